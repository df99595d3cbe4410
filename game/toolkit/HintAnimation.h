#pragma once
// The hint layer a scene lays over its content: a tapping hand that shows
// what to take, and a bouncing arrow that shows where to use it. Hidden
// hints are parked far off screen.
#include <vector>

#include "engine/core/Scene.h"

namespace eng {
class FiniteTimeAction;
class Sprite;
}

class HintAnimation : public eng::Layer {
public:
    bool init() override;
    // A hand waits for its screen to take touches, and turns to stay whole
    // on the screen.
    void update(float dt) override;

    // The hand's fingertip (its top-left corner) taps at `position`.
    void ShowTapHintHand(eng::Vec2 position, float rotation, float delay);
    // The arrow bounces at `position` in one of eight directions (0 down,
    // 1 up, 2 right, 3 left, 4 down-left, 5 up-right, 6 down-right,
    // 7 up-left); any other code keeps it still.
    void ShowArrowHint(eng::Vec2 position, float rotation, float delay, int direction);
    // The hand's fingertip moves along `stroke` again and again, as a finger
    // drawing it would.
    void ShowTracingHand(const std::vector<eng::Vec2>& stroke, float delay);
    void HideHint();
    void HideArrowHint();
    // The tapping hand only; an arrow stays.
    void HideTapHand();
    // The hand rubs side to side with its fingertip over `position`: the
    // work there goes on.
    void ShowRubHand(eng::Vec2 position);

    // What the child sees now: a hint is showing once its delay is over
    // and until it is hidden or shown again.
    bool isTapHandShowing() const;
    // The hand shown is the rubbing one.
    bool isRubHandShowing() const { return rubbing && isTapHandShowing(); }
    bool isArrowShowing() const { return arrowShowing; }
    // Whether a carried picture is on the arrow the child sees: its centre
    // within 20 units of the arrow, from its middle down to where its tip
    // reaches at the bottom of its bounce.
    bool isOnArrow(const eng::Node* picture) const { return arrowShowing && isOnArrowAt(picture, arrowRest); }
    // The same for an arrow resting at `rest`, shown or not (a rub goes on
    // after its arrow has gone).
    bool isOnArrowAt(const eng::Node* picture, eng::Vec2 rest) const;
    // The hand's fingertip and the arrow's resting point, in layer space.
    eng::Vec2 tapHandPoint() const;
    eng::Vec2 arrowRestPoint() const { return arrowRest; }
    // What the child sees of the hand and of the arrow, in world units.
    eng::Rect tapHandWorldBox() const;
    eng::Rect arrowWorldBox() const;

private:
    eng::Sprite* hand = nullptr;
    eng::Sprite* ring = nullptr;
    eng::Sprite* tapHand = nullptr;
    eng::Sprite* arrow = nullptr;
    // Shows the hand once its screen takes touches: a hand that shows
    // must answer a tap at its fingertip.
    eng::FiniteTimeAction* showWhenTouchable();
    // Turns a hand the caller did not turn so that all of it lies on the
    // screen, its fingertip where it was.
    void keepHandOnScreen();

    bool arrowShowing = false;
    eng::Vec2 arrowRest;
    bool rubbing = false;
    eng::Vec2 handHome;
    // The hand waits for its screen's touches.
    bool handWaits = false;
    bool handTurnable = true;
};
