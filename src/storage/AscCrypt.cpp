#include "storage/AscCrypt.h"
