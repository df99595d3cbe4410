// Compiled as game code, it must not build: the game never reaches SDL.
#include <SDL2/SDL.h>
