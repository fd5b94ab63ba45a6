#include "editors/fountains/CppFountain.h"
