#pragma once
// Easings: wrap a timed action and run it along a curve instead of at an
// even pace (popups grow with a back-out overshoot, things drop in with an
// elastic wobble). The wrapped action still starts and ends exactly where it
// would alone; only the pace in between changes. The curves themselves are
// in Easing.h.
//
// Around a sequence, spawn or repeat, the curve can only push time forward:
// while a back or elastic curve swings backwards, such an action waits.
#include "engine/actions/Action.h"
#include "engine/actions/Easing.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner; }

protected:
    // Takes a reference to the action and its duration.
    void wrap(ActionInterval* action);
    virtual float ease(float t) const = 0;

    ActionInterval* inner = nullptr;
};

// An easing by a fixed curve. Derived classes only name the curve.
template <class Derived>
class EaseCurve : public ActionEase {
public:
    static Derived* create(ActionInterval* action) {
        if (!action) return nullptr;
        auto* e = makeAutoreleased<Derived>();
        e->wrap(action);
        return e;
    }
    ActionEase* clone() const override { return create(inner->clone()); }
};

// An easing by a curve with one parameter (a rate or a period).
template <class Derived>
class EaseCurveWithParameter : public ActionEase {
public:
    static Derived* make(ActionInterval* action, float parameter) {
        if (!action) return nullptr;
        auto* e = makeAutoreleased<Derived>();
        e->wrap(action);
        e->parameter = parameter;
        return e;
    }
    ActionEase* clone() const override { return make(inner->clone(), parameter); }

protected:
    float parameter = 1;
};

// t^rate: slow start.
class EaseIn : public EaseCurveWithParameter<EaseIn> {
public:
    static EaseIn* create(ActionInterval* action, float rate) { return make(action, rate); }

protected:
    float ease(float t) const override { return easing::easeIn(t, parameter); }
};

// Slow end.
class EaseOut : public EaseCurveWithParameter<EaseOut> {
public:
    static EaseOut* create(ActionInterval* action, float rate) { return make(action, rate); }

protected:
    float ease(float t) const override { return easing::easeOut(t, parameter); }
};

class EaseInOut : public EaseCurveWithParameter<EaseInOut> {
public:
    static EaseInOut* create(ActionInterval* action, float rate) { return make(action, rate); }

protected:
    float ease(float t) const override { return easing::easeInOut(t, parameter); }
};

class EaseSineIn : public EaseCurve<EaseSineIn> {
protected:
    float ease(float t) const override { return easing::sineIn(t); }
};

class EaseSineOut : public EaseCurve<EaseSineOut> {
protected:
    float ease(float t) const override { return easing::sineOut(t); }
};

class EaseSineInOut : public EaseCurve<EaseSineInOut> {
protected:
    float ease(float t) const override { return easing::sineInOut(t); }
};

class EaseExponentialIn : public EaseCurve<EaseExponentialIn> {
protected:
    float ease(float t) const override { return easing::exponentialIn(t); }
};

class EaseExponentialOut : public EaseCurve<EaseExponentialOut> {
protected:
    float ease(float t) const override { return easing::exponentialOut(t); }
};

// Pulls back before going.
class EaseBackIn : public EaseCurve<EaseBackIn> {
protected:
    float ease(float t) const override { return easing::backIn(t); }
};

// Overshoots, then settles on the target.
class EaseBackOut : public EaseCurve<EaseBackOut> {
protected:
    float ease(float t) const override { return easing::backOut(t); }
};

class EaseBackInOut : public EaseCurve<EaseBackInOut> {
protected:
    float ease(float t) const override { return easing::backInOut(t); }
};

// Wobbles with growing swings, then goes.
class EaseElasticIn : public EaseCurveWithParameter<EaseElasticIn> {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = easing::kDefaultElasticPeriod) {
        return make(action, period);
    }

protected:
    float ease(float t) const override { return easing::elasticIn(t, parameter); }
};

// Arrives and wobbles to rest.
class EaseElasticOut : public EaseCurveWithParameter<EaseElasticOut> {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = easing::kDefaultElasticPeriod) {
        return make(action, period);
    }

protected:
    float ease(float t) const override { return easing::elasticOut(t, parameter); }
};

}  // namespace eng
