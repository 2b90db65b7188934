// A settings file that reads a scrambled name: settings -> ciphers.
#include "core/ciphers/Names.h"
