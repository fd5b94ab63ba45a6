#include "editors/fountains/DelphiFountain.h"
