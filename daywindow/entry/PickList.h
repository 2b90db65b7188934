#pragma once
// The pick list lives with the library windows, which use it as well.
#include "libraries/picking/PickList.h"
