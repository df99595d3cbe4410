#pragma once
// Shows the scene of a level: 0 is the level map, 1 to 9 the levels. After
// level 9 (`WhichLevel` 10) the game starts again at level 1. Any other
// number keeps the running scene. A level whose pack has not arrived (the
// web page) is shown once it has, after the loading screen waited for it.
void RedirectView(int level);
// Into a level as a tap on the level map takes the child there: the level
// to play, then its scene. The one route of a launch into a level (--level)
// and of the monkey's jumps.
void GoToLevel(int level);
