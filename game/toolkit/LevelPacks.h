#pragma once
// The level map's and each level's pictures and sounds may come in a pack of
// their own, after the title (the web page downloads them in the background,
// in play order). A screen whose pack has not arrived waits on the loading
// screen. Where the host has every file at the start (desktop, headless,
// Android) every one is ready at once.
#include <string>

// "map" for the level map (0), "level1" to "level9"; the title, the loading
// screen and the popups need none of their own.
std::string levelPackName(int level);
bool levelPackReady(int level);
// How much of the level's pack has arrived, 0 to 1.
double levelPackFraction(int level);
// The level is next: its pack is fetched before the others.
void wantLevelPack(int level);
