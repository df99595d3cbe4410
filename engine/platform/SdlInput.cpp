/*
 * Translates SDL events into calls on the director's event dispatcher. The mouse always uses touch
 * id 0, and mouseDown pairs its events: a press sets it, motion is forwarded only while it is set,
 * and a left release or loss of focus clears it and closes the touch.
 */
#include "engine/platform/SdlInput.h"

#include <SDL2/SDL.h>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"

namespace eng {
namespace {

using Phase = EventDispatcher::TouchPhase;

void touch(Phase phase, Vec2 pixels) {
    Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, 0, pixels);
}

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_AC_BACK || key == SDLK_BACKSPACE;
}

}  // namespace

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        mouseDown = true;
        // With a ratio of 2, a click at window position (100, 50) is sent as (200, 100).
        touch(Phase::Began, {e.button.x * ratioX, e.button.y * ratioY});
        return true;
    case SDL_MOUSEMOTION:
        if (!mouseDown) return false;
        touch(Phase::Moved, {e.motion.x * ratioX, e.motion.y * ratioY});
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !mouseDown) return false;
        mouseDown = false;
        touch(Phase::Ended, {e.button.x * ratioX, e.button.y * ratioY});
        return true;
    case SDL_WINDOWEVENT:
        // A press that leaves with the pointer must not stay down for ever.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown) {
            mouseDown = false;
            const Touch* t = Director::getInstance()->getEventDispatcher()->activeTouch();
            // Losing focus carries no position, so the touch is cancelled where it last was. With
            // no active touch the dispatcher ignores the call, and the zero point goes unused.
            touch(Phase::Cancelled, t ? t->getLocationInView() : Vec2{});
            return true;
        }
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats are skipped, so a held key gives one press and one release.
        if (!isBackKey(e.key.keysym.sym) || e.key.repeat) return false;
        Director::getInstance()->getEventDispatcher()->dispatchKey(KeyCode::KEY_BACK, e.type == SDL_KEYDOWN);
        return true;
    default:
        return false;
    }
}

}  // namespace eng
