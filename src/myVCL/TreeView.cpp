#include "myVCL/TreeView.h"
