/*
 * Runs actions inside actions by handing each step's seconds down to the parts. A composite's
 * step() records the time, then starts, steps and stops its parts with the help of stepPart(),
 * which reports what a finished part left unused: Sequence and the repeats pass that rest on,
 * while Spawn offers each unfinished part the whole step. A part's callback can stop or restart
 * the composite, so step() notes the run number first and leaves the state alone once
 * interrupted() is true. Progress set through update() becomes a forward step in advanceTo(),
 * except in RepeatForever, which ignores it.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>
#include <limits>

namespace eng {
namespace {

// Drops null entries and takes one reference to each action kept; the destructors give these back
// through releaseAll().
std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    kept.reserve(actions.size());
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        kept.push_back(a);
    }
    return kept;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) a->release();
    actions.clear();
}

std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions.size());
    for (const FiniteTimeAction* a : actions) copies.push_back(a->clone());
    return copies;
}

}  // namespace

// --- CompositeAction ----------------------------------------------------------

void CompositeAction::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // After a restart inside a callback the target is set again, so only the changed number tells
    // the outer step that its run is over.
    ++run;
}

double CompositeAction::remainingTimeOf(const FiniteTimeAction* part) { return part->remainingTime(); }

bool CompositeAction::playRound(FiniteTimeAction* inner, bool& innerStarted, double& budget, uint32_t runAtStep) {
    if (!innerStarted) {
        inner->startWithTarget(target);
        innerStarted = true;
    }
    bool finished = stepPart(inner, budget);
    // When interrupted, innerStarted already belongs to the stop or the new run and must not be
    // overwritten here.
    if (interrupted(runAtStep) || !finished) return false;
    inner->stop();
    innerStarted = false;
    return true;
}

bool CompositeAction::stepPart(FiniteTimeAction* part, double& budget) {
    // Read before stepping, since the step uses up the remaining time. A budget of 0.5 s with 0.2
    // s needed leaves 0.3 s; an unfinished part leaves the budget unchanged, and callers then stop
    // handing it on.
    double need = remainingTimeOf(part);
    part->step(static_cast<float>(budget));
    if (!part->isDone()) return false;
    budget = std::max(0.0, budget - need);
    return true;
}

void CompositeAction::advanceTo(float t) {
    // The step is the gap between the time t stands for and the time already played: for a 2 s
    // action at 0.5 s, t = 0.5 gives 0.5 s. A t that swings back gives a negative gap and nothing
    // is stepped.
    double delta = static_cast<double>(t) * duration - elapsed;
    // The last update must end every part, whatever the rounding.
    if (t >= 1) delta = std::max(delta, 0.0) + kTimeEpsilon;
    if (delta > 0) step(static_cast<float>(delta));
}

void CompositeAction::beginStep(float dt) {
    // isDone() of the finite composites requires this flag, so even an empty sequence is done only
    // after its first step.
    started = true;
    elapsed += dt;
}

// --- Sequence -------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& parts) {
    auto* s = makeAutoreleased<Sequence>();
    s->actions = retainAll(parts);
    float total = 0;
    for (const FiniteTimeAction* a : s->actions) total += a->getDuration();
    s->initWithDuration(total);
    return s;
}

Sequence::~Sequence() { releaseAll(actions); }

Sequence* Sequence::clone() const { return create(cloneAll(actions)); }

void Sequence::startWithTarget(Node* t) {
    CompositeAction::startWithTarget(t);
    current = 0;
    currentStarted = false;
}

void Sequence::stop() {
    // Only the part under way needs stopping: earlier ones were stopped as they finished, and
    // later ones have not been started.
    if (currentStarted && current < actions.size()) actions[current]->stop();
    currentStarted = false;
    CompositeAction::stop();
}

void Sequence::step(float dt) {
    beginStep(dt);
    if (!target) return;
    const uint32_t runAtStep = currentRun();
    double budget = dt;
    while (current < actions.size()) {
        FiniteTimeAction* part = actions[current];
        if (!currentStarted) {
            part->startWithTarget(target);
            currentStarted = true;
        }
        bool finished = stepPart(part, budget);
        // After an interruption, current and currentStarted may describe a new run, so they are
        // left as they are.
        if (interrupted(runAtStep) || !finished) return;
        part->stop();
        currentStarted = false;
        ++current;
    }
}

// --- Spawn ------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& parts) {
    auto* s = makeAutoreleased<Spawn>();
    s->actions = retainAll(parts);
    float longest = 0;
    for (const FiniteTimeAction* a : s->actions) longest = std::max(longest, a->getDuration());
    s->initWithDuration(longest);
    return s;
}

Spawn::~Spawn() { releaseAll(actions); }

Spawn* Spawn::clone() const { return create(cloneAll(actions)); }

void Spawn::startWithTarget(Node* t) {
    CompositeAction::startWithTarget(t);
    finished.assign(actions.size(), false);
    finishedCount = 0;
    // All parts start here, in list order, whereas a sequence starts each part only when its turn
    // comes.
    for (FiniteTimeAction* a : actions) a->startWithTarget(t);
}

void Spawn::stop() {
    // The loop follows the flags, not the actions: before the first start there are none, so
    // nothing is stopped. Setting them all to true afterwards keeps a second stop from reaching
    // the parts again.
    for (size_t i = 0; i < finished.size(); ++i)
        if (!finished[i]) actions[i]->stop();
    finished.assign(actions.size(), true);
    CompositeAction::stop();
}

void Spawn::step(float dt) {
    beginStep(dt);
    if (!target) return;
    const uint32_t runAtStep = currentRun();
    for (size_t i = 0; i < actions.size(); ++i) {
        if (finished[i]) continue;
        // A fresh budget for each part, because they run side by side; what a finished part leaves
        // over is dropped.
        double budget = dt;
        bool done = stepPart(actions[i], budget);
        if (interrupted(runAtStep)) return;
        if (!done) continue;
        actions[i]->stop();
        finished[i] = true;
        ++finishedCount;
    }
}

// --- Repeat -------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* r = makeAutoreleased<Repeat>();
    action->retain();
    r->inner = action;
    r->times = times;
    r->initWithDuration(action->getDuration() * static_cast<float>(times));
    return r;
}

Repeat::~Repeat() {
    if (inner) inner->release();
}

Repeat* Repeat::clone() const { return create(inner->clone(), times); }

void Repeat::startWithTarget(Node* t) {
    CompositeAction::startWithTarget(t);
    roundsDone = 0;
    innerStarted = false;
}

void Repeat::stop() {
    if (innerStarted) inner->stop();
    innerStarted = false;
    CompositeAction::stop();
}

void Repeat::step(float dt) {
    beginStep(dt);
    if (!target) return;
    const uint32_t runAtStep = currentRun();
    double budget = dt;
    // The cap counts rounds in this step only, while roundsDone carries over: 25000 instant rounds
    // take three steps, of 10000, 10000 and 5000. With times = 0 no round runs and the action is
    // done after its first step.
    for (uint32_t rounds = 0; roundsDone < times && rounds < kMaxRoundsPerStep; ++rounds) {
        if (!playRound(inner, innerStarted, budget, runAtStep)) return;
        ++roundsDone;
    }
}

// --- RepeatForever ------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = makeAutoreleased<RepeatForever>();
    action->retain();
    r->inner = action;
    r->initWithDuration(std::numeric_limits<float>::infinity());
    return r;
}

RepeatForever::~RepeatForever() {
    if (inner) inner->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner->clone()); }

void RepeatForever::startWithTarget(Node* t) {
    CompositeAction::startWithTarget(t);
    innerStarted = false;
}

void RepeatForever::stop() {
    if (innerStarted) inner->stop();
    innerStarted = false;
    CompositeAction::stop();
}

void RepeatForever::step(float dt) {
    beginStep(dt);
    if (!target) return;
    const uint32_t runAtStep = currentRun();
    double budget = dt;
    // Goes on while rounds finish within the step: with a 0.25 s action and dt = 0.6, two rounds
    // end and the third starts with about 0.1 s.
    while (playRound(inner, innerStarted, budget, runAtStep)) {
        // A round that takes no time would otherwise repeat without end.
        if (inner->getDuration() <= kTimeEpsilon) return;
    }
}

}  // namespace eng
