#include "editors/fountains/JSPFountain.h"
