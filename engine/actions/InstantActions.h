#pragma once
// Actions that act once, at their first step: callbacks, visibility, a jump
// to a position, flipping a sprite and a node removing itself. In a
// sequence they take no time, so several in a row all happen in one frame.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/core/Types.h"

namespace eng {

// Calls a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> function;
};

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> function;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

// Sets the position at once.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 position;
};

// Removes the node from its parent, by default with clean-up (its actions,
// schedules and listeners stop). Safe as a step of the node's own sequence:
// the rest of that sequence does not run, and the node itself lives until
// the frame ends.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool cleanup = true;
};

// Mirrors a sprite horizontally (the scale keeps its sign). Does nothing on
// other nodes.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    FlipX* clone() const override;
    void update(float t) override;

private:
    bool flipped = false;
};

// Mirrors a sprite vertically. Does nothing on other nodes.
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    FlipY* clone() const override;
    void update(float t) override;

private:
    bool flipped = false;
};

}  // namespace eng
