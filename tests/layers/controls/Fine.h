// Reaches up into core/ by climbing out of its own folder.
#pragma once
#include "../core/Uses.h"
