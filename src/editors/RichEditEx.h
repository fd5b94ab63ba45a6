#pragma once
// The editor of a node whose body is rich text (being written).

#include "editors/RichEdit.h"
