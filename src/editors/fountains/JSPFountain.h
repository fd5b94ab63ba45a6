#pragma once
// Colouring scheme (being written).

#include "editors/heFountain.h"
