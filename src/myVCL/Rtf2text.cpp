#include "myVCL/Rtf2text.h"
