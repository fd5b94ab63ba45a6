#include "platform/win/Files.h"
