#include "NotebookGenerator.h"
