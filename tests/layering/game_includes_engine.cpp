// Compiled as game code: must fail, because the game sees platform/ only.
#include "engine/core/World.h"
