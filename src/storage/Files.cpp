#include "storage/Files.h"
