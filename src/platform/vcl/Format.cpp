#include "platform/vcl/Format.h"
