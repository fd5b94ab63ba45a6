#include "editors/fountains/HTMLFountain.h"
