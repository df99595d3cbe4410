#pragma once
// The base of every timed action. An action is started on a target node by
// Node::runAction and stepped by the ActionManager once per frame with the
// frame's dt. It counts as running from runAction until the step in which it
// completes; it then ends exactly on its end values.
#include <algorithm>

#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* node) { target = node; }
    virtual void stop() { target = nullptr; }
    // Advances by dt seconds of the director's clock.
    virtual void step(float dt) = 0;
    // Places the action at progress t in [0, 1].
    virtual void update(float /*t*/) {}
    virtual bool isDone() const = 0;
    // A fresh copy that can run on another target.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target; }
    int getTag() const { return tag; }
    void setTag(int t) { tag = t; }

protected:
    Node* target = nullptr;
    int tag = INVALID_TAG;
};

// An action with a duration, possibly zero.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration; }
    void setDuration(float d) { duration = d; }
    // Seconds left until the action completes; an instant has none.
    virtual double remainingTime() const { return 0.0; }
    virtual FiniteTimeAction* clone() const override = 0;

protected:
    float duration = 0;
};

// Runs over time: each step adds dt and updates with elapsed / duration.
// A zero duration completes at its first step, which is the next frame.
class ActionInterval : public FiniteTimeAction {
public:
    // Frames of 1/60 s do not add up exactly; an action due to end at 1 s
    // ends on frame 60.
    static constexpr double kTimeEpsilon = 1e-6;

    void startWithTarget(Node* node) override {
        FiniteTimeAction::startWithTarget(node);
        elapsed = 0;
        started = false;
    }
    void step(float dt) override {
        if (!started) started = true;
        elapsed += dt;
        update(progress());
    }
    bool isDone() const override { return started && elapsed + kTimeEpsilon >= duration; }
    double getElapsed() const { return elapsed; }
    double remainingTime() const override { return std::max(0.0, static_cast<double>(duration) - elapsed); }
    virtual ActionInterval* clone() const override = 0;

protected:
    float progress() const {
        if (duration <= 0 || elapsed + kTimeEpsilon >= duration) return 1.0f;
        return static_cast<float>(elapsed / duration);
    }
    void initWithDuration(float d) { duration = d < 0 ? 0 : d; }

    double elapsed = 0;
    bool started = false;
};

// Completes at its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* node) override {
        FiniteTimeAction::startWithTarget(node);
        done = false;
    }
    void step(float /*dt*/) override {
        done = true;
        update(1.0f);
    }
    bool isDone() const override { return done; }
    virtual ActionInstant* clone() const override = 0;

protected:
    bool done = false;
};

}  // namespace eng
