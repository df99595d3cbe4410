// Every carried step of every level with arrows: a child who follows the
// hints takes what the hand taps and puts the picture it carries on the
// arrow. The step must take the picture with its centre anywhere from the
// arrow's middle down to where its tip reaches, and 20 units around.
//
// The player here knows nothing of the levels: it presses where the tap hand
// points, and when an arrow shows it finds the picture that follows the
// finger, puts that picture's centre on one of the points below and rubs
// there until the arrow moves, hides or the hand shows again. Each run of a
// level uses one point for every carried step.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameSceneTest.h"
#include "engine/services/Random.h"
#include "game/baby/BabyCare.h"
#include "game/baby/BabySleeping.h"
#include "game/baby/Baby_Eating.h"
#include "game/mother/MommyCleaning.h"
#include "game/mother/Mommy_Born.h"
#include "game/mother/Mommy_Eating.h"
#include "game/mother/SpaView.h"
#include "game/toolkit/HintAnimation.h"

using namespace eng;

namespace {

// What the child does where no hint leads on (steps without an arrow of
// their own, popups without a hand): a press at `from`, rubbed `rubs` times
// at `to`. Tried in order, one each time the player finds no way on.
struct Unhinted {
    Vec2 from, to;
    int rubs;
};

struct Level {
    int number;
    std::function<Scene*()> make;
    std::vector<Unhinted> unhinted;
};

const Level kLevels[] = {
    {1, [] { return Mommy_Eating::createScene(); }, {}},
    {3, [] { return SpaView::createScene(); }, {}},
    {4, [] { return MommyCleaning::createScene(); }, {}},
    // The probe and the towel on the gel.
    {5,
     [] { return Mommy_Born::createScene(); },
     {{{1050, 90}, {643.15f, 140.8f}, 180}, {{1050, 190}, {643.15f, 140.8f}, 240}}},
    // The mouth-spray popup's second and third germs.
    {6,
     [] { return BabyCare::createScene(); },
     {{{650.9f, 288.9f}, {650.9f, 288.9f}, 0}, {{545.6f, 331.5f}, {545.6f, 331.5f}, 0}}},
    {7, [] { return Baby_Eating::createScene(); }, {}},
    // The pacifier's and the sheet's choice popups: a thumbnail, then Done.
    {9, [] { return BabySleeping::createScene(); },
     {{{640.92f, 99}, {640.92f, 99}, 0},
      {{991.61f, 537.62f}, {991.61f, 537.62f}, 0},
      {{1050, 200}, {1050, 200}, 0},
      {{550.92f, 129}, {550.92f, 129}, 0},
      {{991.61f, 567.62f}, {991.61f, 567.62f}, 0}}},
};

// The arrow (80 tall) points down; it bounces 15 further down.
constexpr float kTipReach = 40 + 15;
constexpr float kAround = 20;

struct Around {
    const char* name;
    float fromTip;  // 0: the arrow's middle, 1: where its tip reaches
    Vec2 shift;
};

const Around kPoints[] = {
    {"middle", 0, {0, 0}},           {"tip", 1, {0, 0}},           {"halfway", 0.5f, {0, 0}},
    {"above the middle", 0, {0, kAround}}, {"below the tip", 1, {0, -kAround}},
    {"left of the middle", 0, {-kAround, 0}}, {"right of the middle", 0, {kAround, 0}},
    {"left of the tip", 1, {-kAround, 0}},    {"right of the tip", 1, {kAround, 0}},
};

template <class T>
void collect(Node* node, std::vector<T*>& found) {
    if (auto* t = dynamic_cast<T*>(node)) found.push_back(t);
    for (Node* child : node->getChildren()) collect(child, found);
}

bool inTree(Node* node, const Node* wanted) {
    if (node == wanted) return true;
    for (Node* child : node->getChildren())
        if (inTree(child, wanted)) return true;
    return false;
}

Vec2 centreOnScreen(const Sprite* sprite) {
    const Size size = sprite->getContentSize();
    return sprite->convertToWorldSpace({size.width / 2, size.height / 2});
}

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.number; }
void PrintTo(const Around& where, std::ostream* os) { *os << where.name; }

class CarriedStepTest : public GameSceneTest, public ::testing::WithParamInterface<std::tuple<Level, Around>> {
protected:
    // On the screen: a level may draw its hint layer scaled.
    struct Arrow {
        bool showing = false;
        Vec2 at, tip;
        bool operator==(const Arrow&) const = default;
    };

    static std::vector<HintAnimation*> hintLayers() {
        std::vector<HintAnimation*> layers;
        collect(running(), layers);
        return layers;
    }
    static bool handShowing(Vec2& at) {
        // A rubbing hand shows where the work goes on, not what to take.
        for (HintAnimation* layer : hintLayers())
            if (layer->isTapHandShowing() && !layer->isRubHandShowing()) {
                at = layer->convertToWorldSpace(layer->tapHandPoint());
                return true;
            }
        return false;
    }
    static Arrow arrow() {
        for (HintAnimation* layer : hintLayers())
            if (layer->isArrowShowing()) {
                const Vec2 rest = layer->arrowRestPoint();
                return {true, layer->convertToWorldSpace(rest), layer->convertToWorldSpace(rest - Vec2{0, kTipReach})};
            }
        return {};
    }
    static bool nextShows() {
        for (Node* n = findSprite("Setting_Next.png"); n; n = n->getParent())
            if (!n->isVisible()) return false;
        return findSprite("Setting_Next.png") != nullptr;
    }

    // The picture that follows the finger from `finger`: the outermost
    // sprite whose centre moves with it, the largest if there are several.
    Sprite* carriedPicture(Vec2& finger) {
        // The first move may bring the picture from its place to the finger.
        finger = finger + Vec2{-6, -4};
        touch(Phase::Moved, finger);
        std::vector<Sprite*> sprites;
        collect(running(), sprites);
        std::map<Sprite*, Vec2> before;
        for (Sprite* s : sprites) before[s] = centreOnScreen(s);
        const Vec2 step{6, 4};
        finger = finger + step;
        touch(Phase::Moved, finger);
        std::vector<Sprite*> moved;
        for (Sprite* s : sprites)
            if (inTree(running(), s) && (centreOnScreen(s) - before[s] - step).length() < 0.01f) moved.push_back(s);
        Sprite* best = nullptr;
        for (Sprite* s : moved) {
            bool parentMoved = std::find(moved.begin(), moved.end(), s->getParent()) != moved.end();
            if (parentMoved) continue;
            const Size z = s->getContentSize();
            if (!best || z.width * z.height > best->getContentSize().width * best->getContentSize().height) best = s;
        }
        return best;
    }

    // Rubs the picture's centre at `point` until the arrow changes or the
    // hand shows; true if the step took it.
    bool putPictureAt(Vec2 point, Vec2 offset, const Arrow& shown, Vec2& finger) {
        for (int i = 0; i < 300; ++i) {
            finger = point - offset + Vec2{i % 2 == 0 ? 0.0f : 1.0f, 0};
            touch(Phase::Moved, finger);
            Vec2 hand;
            if (!(arrow() == shown) || handShowing(hand)) return true;
        }
        return false;
    }
    // A rub goes on at the same place until its target is done.
    void keepRubbing(Vec2 finger) {
        Vec2 hand;
        for (int i = 0; i < 600 && !handShowing(hand) && !arrow().showing; ++i)
            touch(Phase::Moved, finger + Vec2{i % 2 == 0 ? 0.0f : 1.0f, 0});
    }

    std::vector<std::string> failures;
    int carriedSteps = 0;

    void doUnhinted(const Unhinted& step) {
        touch(Phase::Began, step.from);
        touch(Phase::Moved, step.to);
        rub(step.to, step.rubs);
        touch(Phase::Ended, step.to);
        wait(3);
    }

    void playThrough(const Level& level, const Around& where) {
        float idle = 0;
        std::optional<Vec2> lastTool;
        size_t unhinted = 0;
        int fruitless = 0;  // presses in a row that showed no arrow at the same place
        Vec2 lastPress;
        for (int presses = 0; !nextShows() && idle < 40 && presses < 400; ++presses) {
            if ((fruitless >= 6 || idle >= 6) && unhinted < level.unhinted.size()) {
                doUnhinted(level.unhinted[unhinted++]);
                fruitless = 0;
                idle = 0;
                continue;
            }
            Vec2 hand;
            // An arrow without a hand points at what to take, below its tip.
            const Arrow waiting = arrow();
            const bool arrowOnly = !handShowing(hand) && waiting.showing;
            if (arrowOnly) hand = waiting.tip;
            // Where no hint shows again, the child takes the last tool again.
            if (!handShowing(hand) && !arrowOnly && !(idle >= 2 && lastTool)) {
                wait(0.25f);
                idle += 0.25f;
                continue;
            }
            if (idle >= 2 && !arrowOnly) hand = *lastTool;
            idle = 0;
            Vec2 finger = hand;
            touch(Phase::Began, finger);
            frames(2);
            Arrow shown = arrow();
            if (arrowOnly && shown == waiting) shown = {};
            fruitless = !shown.showing && finger == lastPress ? fruitless + 1 : 0;
            lastPress = finger;
            if (!shown.showing) {
                touch(Phase::Ended, finger);
                wait(0.5f);
                continue;
            }
            lastTool = hand;
            for (bool first = true; shown.showing; first = false) {
                Sprite* picture = carriedPicture(finger);
                if (!picture) {
                    // After a step (which a tool may take on its way to
                    // the arrow) the tool may go on its own way.
                    if (first && arrow() == shown)
                        failures.push_back("nothing follows the finger to the arrow at " + text(shown.at));
                    break;
                }
                const Vec2 offset = centreOnScreen(picture) - finger;
                const Vec2 point = shown.at + (shown.tip - shown.at) * where.fromTip + where.shift;
                ++carriedSteps;
                if (!putPictureAt(point, offset, shown, finger)) {
                    failures.push_back(picture->getResourceName() + " at " + text(point) + " for the arrow at " +
                                       text(shown.at) + " (it rides " + text(offset) + " from the finger)");
                    // The way on: the fingertip on the arrow.
                    if (!putPictureAt(shown.at, {0, 0}, shown, finger)) break;
                }
                keepRubbing(finger);
                const Arrow now = arrow();
                if (now == shown) break;
                shown = now;
            }
            touch(Phase::Ended, finger);
            wait(0.5f);
        }
        EXPECT_TRUE(nextShows()) << "the level stopped without a hint";
    }

    static std::string text(Vec2 p) {
        std::ostringstream out;
        out << "(" << p.x << ", " << p.y << ")";
        return out.str();
    }
};

TEST_P(CarriedStepTest, ThePictureOnTheArrowIsTaken) {
    const auto& [level, where] = GetParam();
    Random::shared().seed(1);
    WhichLevel = level.number;
    start(level.make());
    playThrough(level, where);
    EXPECT_GT(carriedSteps, 0);
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Levels, CarriedStepTest,
                         ::testing::Combine(::testing::ValuesIn(kLevels), ::testing::ValuesIn(kPoints)),
                         [](const auto& run) {
                             std::string name = "level" + std::to_string(std::get<0>(run.param).number) + "_" +
                                                std::get<1>(run.param).name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
