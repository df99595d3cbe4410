#pragma once
// The timed actions that change one property of their node. Each reads the
// property when it starts, moves it towards the target in proportion to the
// time gone, and sets the target exactly at the end, so game code can test
// "scale is 1" or "x equals the slot's x" once the action is over.
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/core/Types.h"

namespace eng {

// Waits: the game's timers and the pauses between steps of a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
};

// Moves the node by an offset from wherever it is when the action starts.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta, from, to;
};

// Moves the node to a position.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 destination;
};

// Scales the node to a scale, uniformly or per axis.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float argX = 1, argY = 1;
    float fromX = 1, fromY = 1, toX = 1, toY = 1;
};

// Multiplies the node's scale by a factor.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
};

// Turns the node to an angle the short way round (at most half a turn); it
// ends on exactly the angle asked for.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float destination = 0, from = 0, turn = 0;
};

// Turns the node by an angle, clockwise for positive degrees.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float degrees = 0, from = 0, to = 0;
};

// Fades the node's own opacity to a value (children keep theirs).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t from = 255, to = 255;
};

// Fades to fully opaque from the current opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

// Fades to fully transparent from the current opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

// Tints the node's own colour to a colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B from, to;
};

// Hops along a straight line: `jumps` parabolic hops of `height` while
// travelling by `delta`. JumpBy((0, 0), h, 1) is a jump in place that lands
// exactly where it took off.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta, from, to;
    float height = 0;
    int jumps = 1;
};

// Hops to a position.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 destination;
};

}  // namespace eng
