#include "game/shell/Globals.h"

int WhichLevel = 1;
bool music = true;
float BgVolume = 0.2f;
float WidthAdjust = 0;
eng::Vec2 LevelScreenCurrentPosi{0, 0};
bool isMainScreen = false;
int babyPlayingItem = 1;
int WhichJuice = 0;
unsigned int SoundEntry = 0;
unsigned int SoundExit = 0;

void resetGlobals() {
    WhichLevel = 1;
    music = true;
    BgVolume = 0.2f;
    WidthAdjust = 0;
    LevelScreenCurrentPosi = {0, 0};
    isMainScreen = false;
    babyPlayingItem = 1;
    WhichJuice = 0;
    SoundEntry = 0;
    SoundExit = 0;
}
