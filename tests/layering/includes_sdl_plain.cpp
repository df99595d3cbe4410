// Compiled as game code, it must not build, in SDL's own spelling either.
#include <SDL.h>
