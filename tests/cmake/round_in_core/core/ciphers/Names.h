#pragma once
// A cipher header that reads a setting: ciphers -> settings, a round on one floor.
#include "core/settings/Keys.h"
