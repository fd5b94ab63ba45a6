#include "platform/vcl/Classes.h"
