#include "core/Globals.h"

Globals g;
