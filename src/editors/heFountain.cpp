#include "editors/heFountain.h"
