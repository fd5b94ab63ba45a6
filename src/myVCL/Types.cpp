#include "myVCL/Types.h"
