#pragma once
// Every action and easing in one include, for game code.
#include "engine/actions/Action.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/Easing.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/ProgressTo.h"
