#include "myVCL/Jconv.h"
