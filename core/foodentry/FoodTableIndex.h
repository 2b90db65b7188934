#pragma once
// The food table's index is the data module's now; this path stays for the
// benchmarks that still include it here.
#include "core/datamodule/FoodTableIndex.h"
