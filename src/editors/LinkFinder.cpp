#include "editors/LinkFinder.h"
