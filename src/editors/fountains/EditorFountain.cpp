#include "editors/fountains/EditorFountain.h"
