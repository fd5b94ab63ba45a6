#include "storage/Password2.h"
