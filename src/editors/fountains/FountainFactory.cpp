#include "editors/fountains/FountainFactory.h"
