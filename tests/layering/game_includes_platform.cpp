// Compiled as game code: must build (the control for the failing probe).
#include "messaging/EventManager.h"
#include "platform/engine.h"
