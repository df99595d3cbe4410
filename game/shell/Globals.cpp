/*
 * Holds the process-wide state and resets it from one table, which the first call to gameGlobals
 * builds.
 */
#include "game/shell/Globals.h"

int WhichLevel;
bool music;
float BgVolume;
float WidthAdjust;
eng::Vec2 LevelScreenCurrentPosi;
bool isMainScreen;
int babyPlayingItem;
int WhichJuice;
unsigned int SoundEntry;
unsigned int SoundExit;

const std::vector<GameGlobal>& gameGlobals() {
    // Each start value must have exactly the type its pointer points to, because both deduce the
    // same template parameter: 0u for an unsigned int, 0.0f for a float. A global without a row
    // here is passed over by resetGlobals.
    static const std::vector<GameGlobal> globals = {
        {"WhichLevel", &WhichLevel, 1},
        {"music", &music, true},
        {"BgVolume", &BgVolume, 0.2f},
        {"WidthAdjust", &WidthAdjust, 0.0f},
        {"LevelScreenCurrentPosi", &LevelScreenCurrentPosi, eng::Vec2{0, 0}},
        {"isMainScreen", &isMainScreen, false},
        {"babyPlayingItem", &babyPlayingItem, 1},
        {"WhichJuice", &WhichJuice, 0},
        {"SoundEntry", &SoundEntry, 0u},
        {"SoundExit", &SoundExit, 0u},
    };
    return globals;
}

void resetGlobals() {
    for (const GameGlobal& g : gameGlobals()) g.reset();
}

namespace {
// The values at program start, before anything reads them.
const bool kGlobalsStarted = (resetGlobals(), true);
}  // namespace
