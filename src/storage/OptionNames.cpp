#include "storage/OptionNames.h"
