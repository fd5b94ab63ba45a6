#include "editors/RichEditEx.h"
