#include "platform/teditor/Editor.h"
