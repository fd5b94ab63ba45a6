#include "storage/Password.h"
