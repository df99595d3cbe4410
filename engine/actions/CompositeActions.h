#pragma once
// Actions made of actions: one after another (Sequence), side by side
// (Spawn), a number of times (Repeat) and for ever (RepeatForever).
//
// Time is handed to the parts exactly: when a part ends inside a frame, the
// rest of that frame's time goes on to the next part in the same step, and
// instant parts take no time at all. So Sequence(DelayTime(1), CallFunc)
// calls on frame 60 of 1/60 s frames, and every round of a repeat replays
// its parts (and their callbacks) from the start.
//
// A callback inside may stop the node's actions or remove the node; the
// composite then stops at once and does not touch the node again.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

// What the composites share: handing time to a part and noticing that a
// part's callback stopped (or restarted) the whole action.
class CompositeAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;

protected:
    // Identifies one run; a stop or restart during a part's step changes it.
    uint32_t currentRun() const { return run; }
    bool interrupted(uint32_t runAtStep) const { return target == nullptr || run != runAtStep; }
    // Time the part still needs to finish (zero for instants).
    static double remainingTimeOf(const FiniteTimeAction* part);
    // Steps a part with `budget` seconds. Returns true if the part finished,
    // leaving in `budget` the time it did not use.
    static bool stepPart(FiniteTimeAction* part, double& budget);
    // One round of a repeated action: starts it if needed and steps it with
    // `budget`. True when the round finished and nothing stopped the whole
    // action meanwhile; the inner action is then ready for the next round.
    bool playRound(FiniteTimeAction* inner, bool& innerStarted, double& budget, uint32_t runAtStep);
    // Progress t set from outside (an easing around a composite) only moves
    // forward: the composite steps up to t of its duration.
    void advanceTo(float t);
    void beginStep(float dt);

private:
    uint32_t run = 0;
};

// Runs its actions one after another.
class Sequence : public CompositeAction {
public:
    // Sequence::create(a, b, c); null arguments (such as a trailing nullptr)
    // are skipped.
    template <class... Actions>
    static Sequence* create(Actions... actions) {
        static_assert((std::is_convertible_v<Actions, FiniteTimeAction*> && ...),
                      "a sequence is made of finite-time actions");
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override { advanceTo(t); }
    bool isDone() const override { return started && current >= actions.size(); }

private:
    std::vector<FiniteTimeAction*> actions;
    size_t current = 0;
    bool currentStarted = false;
};

// Runs its actions together; it lasts as long as the longest, and the
// shorter ones stop on their end values.
class Spawn : public CompositeAction {
public:
    template <class... Actions>
    static Spawn* create(Actions... actions) {
        static_assert((std::is_convertible_v<Actions, FiniteTimeAction*> && ...),
                      "a spawn is made of finite-time actions");
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override { advanceTo(t); }
    bool isDone() const override { return started && finishedCount == actions.size(); }

private:
    std::vector<FiniteTimeAction*> actions;
    std::vector<bool> finished;
    size_t finishedCount = 0;
};

// Runs an action `times` times, restarting it from the node's current state
// each round. The count is unsigned 32-bit: 4294967294 rounds is in effect
// for ever. Rounds of a zero-duration action happen at once, in the first
// step, up to kMaxRoundsPerStep a frame, so a huge count of instant rounds
// spreads over frames instead of freezing the game.
class Repeat : public CompositeAction {
public:
    static constexpr uint32_t kMaxRoundsPerStep = 10000;

    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    Repeat* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override { advanceTo(t); }
    bool isDone() const override { return started && roundsDone >= times; }

    unsigned int getTimes() const { return times; }
    unsigned int getRoundsDone() const { return roundsDone; }

private:
    FiniteTimeAction* inner = nullptr;
    uint32_t times = 0;
    uint32_t roundsDone = 0;
    bool innerStarted = false;
};

// Runs an action again and again; it always counts as running. Its duration
// is infinite. A zero-duration action repeats once per step.
class RepeatForever : public CompositeAction {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }

private:
    ActionInterval* inner = nullptr;
    bool innerStarted = false;
};

}  // namespace eng
