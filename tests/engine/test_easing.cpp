// Easing curves and the easing actions that wrap other actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "tests/engine/SceneTest.h"

using namespace eng;

namespace {

// Maps elapsed time, as a fraction from 0 to 1, to progress. Progress may leave that range on the
// way, as the back and elastic curves do.
struct Curve {
    const char* name;
    std::function<float(float)> f;
};

const std::vector<Curve>& allCurves() {
    // Lambdas fix the rate or period. The elastic curves need one even without a period, because
    // they are also called with two arguments and their bare names would not fit a one-argument
    // function.
    static const std::vector<Curve> curves = {
        {"linear", easing::linear},
        {"easeIn", [](float t) { return easing::easeIn(t, 2); }},
        {"easeOut", [](float t) { return easing::easeOut(t, 2); }},
        {"easeInOut", [](float t) { return easing::easeInOut(t, 3); }},
        {"sineIn", easing::sineIn},
        {"sineOut", easing::sineOut},
        {"sineInOut", easing::sineInOut},
        {"exponentialIn", easing::exponentialIn},
        {"exponentialOut", easing::exponentialOut},
        {"backIn", easing::backIn},
        {"backOut", easing::backOut},
        {"backInOut", easing::backInOut},
        {"elasticIn", [](float t) { return easing::elasticIn(t); }},
        {"elasticOut", [](float t) { return easing::elasticOut(t); }},
        {"elasticIn period 0.45", [](float t) { return easing::elasticIn(t, 0.45f); }},
        {"attenuated", easing::attenuated},
    };
    return curves;
}

// The ends are compared exactly, since an action has to finish on its target and not merely near
// it.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (const Curve& c : allCurves()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(0.0f), 0.0f);
        EXPECT_EQ(c.f(1.0f), 1.0f);
        // No jump just inside the ends.
        EXPECT_NEAR(c.f(1e-6f), 0.0f, 2e-3);
        EXPECT_NEAR(c.f(1.0f - 1e-6f), 1.0f, 2e-3);
    }
}

// Worked points for the formulas. easeOut at 0.25 with rate 2 is 0.25^(1/2) = 0.5. exponentialOut
// at 0.5 is 1 - 2^-5 = 0.96875, divided by 1 - 2^-10 so that the curve ends on 1, which gives
// 0.9696970. The out forms of back and elastic mirror the in forms: 1 + 0.0876975 and 1 +
// 0.015625.
TEST(Easing, MidValues) {
    struct Case {
        const char* name;
        float value, expected;
    } cases[] = {
        {"easeIn 0.5 rate 2", easing::easeIn(0.5f, 2), 0.25f},
        {"easeOut 0.25 rate 2", easing::easeOut(0.25f, 2), 0.5f},
        {"sineOut 0.5", easing::sineOut(0.5f), 0.7071068f},
        {"sineInOut 0.5", easing::sineInOut(0.5f), 0.5f},
        {"exponentialOut 0.5", easing::exponentialOut(0.5f), 0.9696970f},
        {"backIn 0.5 pulls back", easing::backIn(0.5f), -0.0876975f},
        {"backOut 0.5 overshoots", easing::backOut(0.5f), 1.0876975f},
        {"elasticIn 0.5", easing::elasticIn(0.5f, 0.3f), -0.015625f},
        {"elasticOut 0.5", easing::elasticOut(0.5f, 0.3f), 1.015625f},
        {"attenuated 0.5", easing::attenuated(0.5f), 0.875f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-5) << c.name;
}

// Cuts the curve into 100 equal time steps: each must move forward, and none may be larger than
// the one before. The 1e-6 absorbs float rounding, and starting previousStep at 1 lets the first
// step through.
TEST(Easing, AttenuatedGlideOnlySlowsDown) {
    float previous = 0, previousStep = 1;
    for (int i = 1; i <= 100; ++i) {
        float v = easing::attenuated(static_cast<float>(i) / 100);
        float step = v - previous;
        EXPECT_GT(step, 0.0f) << i;
        EXPECT_LE(step, previousStep + 1e-6f) << i;
        previous = v;
        previousStep = step;
    }
}

// Puts a bare node into the running scene, so its actions advance only when a test asks for
// frames.
class EaseActionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    static constexpr float kDt = kFrame;
    Node* node = nullptr;
};

// Runs each easing around the same one-second move and compares the node with the bare curve.
// EaseElasticIn is created without a period and checked against 0.3, which pins its default.
TEST_F(EaseActionTest, EachEasingFollowsItsCurveAndLandsOnTheTarget) {
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        std::function<float(float)> curve;
    } cases[] = {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 2); }, [](float t) { return easing::easeIn(t, 2); }},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 3); }, [](float t) { return easing::easeOut(t, 3); }},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, easing::sineOut},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, easing::sineInOut},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, easing::exponentialOut},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, easing::backIn},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, easing::backOut},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); },
         [](float t) { return easing::elasticIn(t, 0.3f); }},
        {"EaseElasticOut period 0.5", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.5f); },
         [](float t) { return easing::elasticOut(t, 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node is reused and MoveTo starts from wherever it stands, so without this reset
        // later cases would begin at 100 and not move at all.
        node->setPosition(0, 0);
        node->runAction(c.wrap(MoveTo::create(1, {100, 0})));
        frames(20);
        // 20 frames are a third of the move: EaseIn with rate 2 gives 100 * (1/3)^2, about 11.1.
        EXPECT_NEAR(node->getPositionX(), 100 * c.curve(20 * kDt), 1e-3);
        frames(39);
        // After 59 of 60 frames the action must still be running; the last frame lands exactly on
        // 100 and removes it.
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        frames(1);
        EXPECT_EQ(node->getPositionX(), 100.0f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

// Half a second is 30 frames. Halfway, at frame 15, the curve already gives about 1.088, so the
// 1.05 threshold is passed well before the scale settles on exactly 1.
TEST_F(EaseActionTest, BackOutPopupOvershootsThenEndsOnScaleOne) {
    node->setScale(0);
    node->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1)));
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        largest = std::max(largest, node->getScale());
    }
    EXPECT_GT(largest, 1.05f);
    EXPECT_EQ(node->getScale(), 1.0f);
}

// The easing bends the time of the whole sequence, not of each part. The call at its end takes no
// time and must run once, when the last frame completes both moves.
TEST_F(EaseActionTest, EasedSequenceRunsItsPartsAlongTheCurve) {
    int calls = 0;
    node->runAction(EaseIn::create(Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {10, 0}),
                                                    CallFunc::create([&] { ++calls; })),
                                   2));
    frames(30);  // eased time 0.25 s: halfway through the first move
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
    EXPECT_EQ(calls, 0);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 20.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Extra frames show that the finished sequence does not fire its call again.
    frames(5);
    EXPECT_EQ(calls, 1);
}

// The wrapped move has to be cloned along with the easing. If both shared one inner move, starting
// it on the second node would take it away from the first, and they could not both end at 40.
TEST_F(EaseActionTest, CloneEasesItsOwnCopy) {
    Node* other = Node::create();
    scene->addChild(other);
    ActionInterval* eased = EaseBackIn::create(MoveBy::create(0.5f, {40, 0}));
    node->runAction(eased);
    other->runAction(eased->clone());
    frames(30);
    EXPECT_EQ(node->getPositionX(), 40.0f);
    EXPECT_EQ(other->getPositionX(), 40.0f);
}

}  // namespace
