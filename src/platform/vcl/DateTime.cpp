#include "platform/vcl/DateTime.h"
