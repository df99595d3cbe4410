#pragma once
// Turns SDL's window events into the engine's input: the mouse (or the first
// finger of a touch screen) is the one finger, Escape, Backspace and the
// Android back button are the back key. Positions are scaled from window
// coordinates to the drawable's pixels, which is what the director's frame
// size counts.
union SDL_Event;

namespace eng {

class SdlInput {
public:
    // Pixels of the drawable per window coordinate (above 1 on high-density
    // displays).
    void setPixelRatio(float x, float y) {
        ratioX = x;
        ratioY = y;
    }
    // Returns true when the event was input and has been delivered.
    bool handle(const SDL_Event& event);

private:
    float ratioX = 1, ratioY = 1;
    bool mouseDown = false;
};

}  // namespace eng
