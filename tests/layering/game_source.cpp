// Compiled as game code: what a level may include builds.
#include "engine/core/Node.h"
#include "game/toolkit/HostBridge.h"

int layeringProbe() { return eng::Node::INVALID_TAG; }
