#pragma once
// Timed changes of a percentage (0..100), for nodes that show one: the
// progress timer bars. The node is found by PercentageTarget; on any other
// node the actions only take their time.
#include "engine/actions/Action.h"

namespace eng {

// A node whose picture shows a percentage.
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual float getPercentage() const = 0;
    virtual void setPercentage(float percentage) = 0;
};

// From the current percentage to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    PercentageTarget* bar = nullptr;
    float from = 0, to = 0;
};

// From `fromPercent` to `toPercent`, whatever the bar showed before.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    float start = 0;
};

}  // namespace eng
