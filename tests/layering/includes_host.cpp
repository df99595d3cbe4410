// Compiled as game code, it must not build: the game never reaches a host.
#include "host/automation/HeadlessRunner.h"
