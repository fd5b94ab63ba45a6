#include "storage/TreeViewEx.h"
