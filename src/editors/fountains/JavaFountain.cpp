#include "editors/fountains/JavaFountain.h"
