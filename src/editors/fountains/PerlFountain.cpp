#include "editors/fountains/PerlFountain.h"
