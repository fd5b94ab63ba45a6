#include "platform/vcl/TreeView.h"
