/*
 * Plays a run of events against the running game, either drawn at random by weight or chosen by
 * following the hints on screen. play() is the loop: each event is carried out, then the scene is
 * noted, a hang is looked for and the records of the engine and host are emptied. Events act
 * through touch() and frame(), which advance the game by fixed steps of 1/60 s, so the length of
 * an event is counted in frames. Aiming reads the lists that collectTargets() filled, so that has
 * to run before an event aims. The counters stuckFrames and touchesOffered link the touch code,
 * noteScene() and checkStuck().
 */
#include "host/automation/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <ostream>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/Log.h"
#include "engine/widgets/ParticleSystem.h"
#include "game/shell/Globals.h"
#include "game/shell/RedirectView.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/HostBridge.h"
#include "host/shared/RecordingHost.h"
#include "host/automation/MonkeyWatch.h"
#include "host/automation/SceneQueries.h"
#include "host/automation/TextFormat.h"

using eng::Director;
using eng::Rect;
using eng::Vec2;
using monkey_watch::Busy;
using monkey_watch::Watchdog;
using monkey_watch::writeCrashLine;

namespace {

constexpr float kFrameSeconds = 1.0f / 60;

// The comparisons are strict, so boxes that only share an edge do not intersect: one spanning x 0
// to 10 and one spanning 10 to 20 are apart.
bool intersects(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

std::string point(Vec2 p) { return fixed2(p.x) + " " + fixed2(p.y); }

}  // namespace

// The plan is moved out of the parameter, so the body must read `plan` and not `p`. The host may
// be null, in which case drain() takes no calls from it. The streams are kept by reference and
// have to outlive the monkey.
Monkey::Monkey(Plan p, RecordingHost* recordingHost, std::ostream& output, std::ostream& errors)
    : plan(std::move(p)), host(recordingHost), out(output), err(errors) {
    // Its own generator: the game's shared one is seeded with the same
    // number, but what the monkey draws never shifts what the game draws.
    random.seed(plan.seed ^ 0x9e3779b9u);
    monkey_watch::beginRun(plan.events, plan.seed);
    route = GoToLevel;
}

Monkey::~Monkey() = default;

std::optional<int> Monkey::watchOverChild(long long total, uint32_t seed) {
    return monkey_watch::watchOverChild(total, seed);
}

// --- The run ---------------------------------------------------------------

void Monkey::watchStart(const std::function<void()>& start, int limitSeconds) {
    Watchdog dog(limitSeconds, "the start");
    Busy busy;
    start();
}

int Monkey::play() {
    // Declared outside the try block so that its longest time can still be read after an exception
    // has ended the loop.
    Watchdog dog(kFrameLimitSeconds, "a frame");
    int status = 0;
    try {
        // Noted before the first event, because a run sent to a level takes the first named scene
        // as levelScene, and an event might already leave it.
        noteScene();
        for (event = 1; event <= plan.events; ++event) {
            monkey_watch::atEvent(event);
            if (plan.followHintsOnly)
                followHintsOnly();
            else
                playEvent();
            // This has to come before checkStuck(): a scene or popup that changed during the event
            // clears the counters here, and would otherwise be counted as part of a hang.
            noteScene();
            checkStuck();
            // The hook runs before drain() takes the event's log lines, sounds and host calls.
            if (afterEvent) afterEvent(event);
            drain();
            // Set by tapNextIfShown() once a tap on Next has led out of the level scene; the run
            // is then over before its events are used up.
            if (nextTapped) break;
        }
        // A loop that runs to its end leaves the counter one too high: with 500 events it stops at
        // 501 and is brought back to 500. After a break the number is already that of the last
        // event played.
        event = std::min(event, plan.events);
    } catch (const std::exception& e) {
        err << "cradle: monkey: engine fault: " << e.what() << '\n';
        status = 2;
    } catch (...) {
        err << "cradle: monkey: engine fault: an unknown exception\n";
        status = 2;
    }
    longestFrame = dog.longestSeconds();
    if (status != 0) reportFault();
    return status;
}

void Monkey::playEvent() {
    // Weights of the kinds of event; a jump now and then.
    struct Weight {
        Kind kind;
        float weight;
    };
    static const Weight kWeights[] = {
        {Kind::Tap, 27},     {Kind::Drag, 22},  {Kind::Rub, 9},     {Kind::FollowHint, 14}, {Kind::BackKey, 2},
        {Kind::Wait, 13},    {Kind::Pause, 2},  {Kind::Reward, 2},  {Kind::Jump, 0.4f},
    };
    float total = 0;
    for (const Weight& w : kWeights) total += w.weight;
    // The pick walks down the table, taking off each weight it passes. The weights add up to 91.4;
    // a pick of 50 leaves 23 after Tap and 1 after Drag, which is below 9, so it lands on Rub.
    // Should rounding carry it past the last entry, the kind stays Tap.
    float pick = uniform() * total;
    Kind kind = Kind::Tap;
    for (const Weight& w : kWeights) {
        if (pick < w.weight) {
            kind = w.kind;
            break;
        }
        pick -= w.weight;
    }
    // A child sent to one level who has wandered off to the map or the title
    // is brought back to it after a while.
    if (plan.level && !levelScene.empty()) {
        // Counts events in a row that begin away from the level. From the 61st on, each one
        // becomes a jump whatever was drawn, until lastScene is the level's again; the jump itself
        // does not reset the count.
        eventsAway = lastScene == levelScene ? 0 : eventsAway + 1;
        if (eventsAway > 60) kind = Kind::Jump;
    }
    // Frames played within an event do not refresh these lists, so an event that needs the marks
    // as they are now has to ask scene_queries itself, as followHint() does for the arrows.
    collectTargets();
    switch (kind) {
    case Kind::Tap: tap(); break;
    case Kind::Drag: drag(); break;
    case Kind::Rub: rub(); break;
    case Kind::FollowHint: followHint(); break;
    case Kind::BackKey: backKey(); break;
    case Kind::Wait: waitAWhile(); break;
    case Kind::Pause: pauseAndResume(); break;
    case Kind::Reward: reward(); break;
    case Kind::Jump: jump(); break;
    }
}

void Monkey::reportFault() const {
    err.flush();
    std::fflush(nullptr);
    writeCrashLine();
}

void Monkey::failureSaid() { monkey_watch::failureSaid(); }

// --- Events ---------------------------------------------------------------

void Monkey::tap() {
    Vec2 at = aimedPoint();
    // Even a hold of 0 keeps the finger down for a frame, since touch() plays one after each
    // phase.
    int hold = chance(0.7f) ? 0 : whole(1, 20);
    traceEvent("tap " + point(at) + " held " + std::to_string(hold) + " frames");
    touch(Phase::Began, at);
    frames(hold);
    if (chance(0.2f)) touch(Phase::Moved, clampToView(at + Vec2{between(-6, 6), between(-6, 6)}));
    release(at);
}

void Monkey::drag() {
    bool fromHand = !hands.empty() && chance(0.35f);
    // A drag from a hint hand goes to an arrow in 70% of cases when one shows; that is the move a
    // hint asks for.
    Vec2 from = fromHand ? hands[static_cast<size_t>(whole(0, int(hands.size()) - 1))] : chance(0.15f) ? onTheEdge()
                                                                                                        : aimedPoint();
    Vec2 to;
    if (fromHand && !arrows.empty() && chance(0.7f)) {
        to = arrows[static_cast<size_t>(whole(0, int(arrows.size()) - 1))];
    } else if (chance(0.15f)) {
        to = onTheEdge();  // off the edge of the screen
    } else {
        to = chance(0.7f) ? aimedPoint() : anywhere();
    }
    int steps = whole(1, 60);
    // Each move costs one frame plus this many, so the longest drag of 60 moves at slowness 3
    // takes 240 frames, or 4 s of game time.
    int slowness = chance(0.7f) ? 0 : whole(1, 3);
    float wiggle = chance(0.5f) ? 0 : between(1, 25);
    traceEvent("drag " + point(from) + " to " + point(to) + " in " + std::to_string(steps) + " moves");
    touch(Phase::Began, from);
    // Now and then something else happens while the finger is down.
    enum class Meanwhile { Nothing, OtherFinger, BackKey, Pause, Jump };
    // One draw is split into bands: 5% a second finger, 2% the back key, 1% a pause, 1% a jump,
    // and nothing in the remaining 91%.
    float r = uniform();
    Meanwhile meanwhile = r < 0.05f   ? Meanwhile::OtherFinger
                          : r < 0.07f ? Meanwhile::BackKey
                          : r < 0.08f ? Meanwhile::Pause
                          : r < 0.09f ? Meanwhile::Jump
                                      : Meanwhile::Nothing;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Vec2 p = from + (to - from) * t;
        // The last move is left without wiggle so that the finger arrives exactly at `to`, where
        // it is then released.
        if (i < steps) p = p + Vec2{between(-wiggle, wiggle), between(-wiggle, wiggle)};
        touch(Phase::Moved, clampToView(p));
        frames(slowness);
        // The interruption comes once, halfway: at move 3 of 7. A drag of a single move has its
        // middle at 0, which the loop never reaches, so it is not interrupted.
        if (i != steps / 2) continue;
        switch (meanwhile) {
        case Meanwhile::Nothing: break;
        case Meanwhile::OtherFinger: otherFinger(); break;
        case Meanwhile::BackKey: backKey(); break;
        case Meanwhile::Jump: jump(); break;  // the level goes while the finger is down
        case Meanwhile::Pause:
            // An ad covers the game: the system cancels the touch, the host pauses.
            traceEvent("the host pauses mid-drag");
            touch(Phase::Cancelled, clampToView(p));
            hostPause();
            frames(whole(2, 60));
            hostResume();
            frame();
            // The touch has already ended with Cancelled, so the drag must not go on to release()
            // and end it a second time.
            return;
        }
    }
    release(to);
}

void Monkey::rub() {
    Vec2 at = aimedPoint();
    touch(Phase::Began, at);
    if (chance(0.5f)) {
        // Carry the finger to another spot first, then rub there.
        Vec2 to = aimedPoint();
        int steps = whole(3, 20);
        // These points need no clamping: both ends lie in the view, and so does the straight line
        // between them.
        for (int i = 1; i <= steps; ++i) touch(Phase::Moved, at + (to - at) * (float(i) / float(steps)));
        at = to;
    }
    int count = whole(4, 120);
    // The finger swings from one side of `at` to the other. With `up` at 0 the stroke is level;
    // otherwise both offsets change sign together and it runs along a diagonal.
    float across = between(2, 40), up = chance(0.6f) ? 0 : between(2, 30);
    int slowness = chance(0.8f) ? 0 : 1;
    traceEvent("rub " + point(at) + " " + std::to_string(count) + " moves of " + fixed2(across));
    for (int i = 0; i < count; ++i) {
        float side = i % 2 == 0 ? -1.0f : 1.0f;
        touch(Phase::Moved, clampToView(at + Vec2{side * across, side * up}));
        frames(slowness);
        if (i == count / 2 && chance(0.05f)) otherFinger();
    }
    release(at);
}

void Monkey::followHint() {
    if (hands.empty() && arrows.empty()) {
        tap();
        return;
    }
    auto pick = [this](const std::vector<Vec2>& marks) { return marks[size_t(whole(0, int(marks.size()) - 1))]; };
    // With arrows but no hand there is no shown place to start from, so the finger goes down at an
    // aimed point instead.
    Vec2 at = !hands.empty() ? pick(hands) : aimedPoint();
    traceEvent("follow the hints from " + point(at));
    touch(Phase::Began, at);
    // The finger heads for the arrow as it is now (it moves on as the task
    // goes). What the finger carries may ride above it, so when nothing
    // happens at the arrow the finger tries lower spots below it; a child
    // who only follows the hints first puts what it carries on the arrow.
    std::vector<Vec2> spots{{0, 0}, {0, -50}, {0, -100}, {0, -150}};
    // A random run starts at any of the four spots and wraps round: starting at 2 it tries 2, 3,
    // 0, 1. A run that only follows hints starts at 0, which is the carried picture's spot if one
    // was found.
    int first = whole(0, 3), tries = 0;
    if (plan.followHintsOnly) {
        first = 0;
        if (std::optional<Vec2> carried = carriedOffset(at)) {
            // The offset is turned round so that the picture, not the finger, lands on the arrow:
            // a picture riding 80 above the finger sends the finger 80 below the arrow.
            // carriedOffset() also moves `at` along with the finger.
            spots.insert(spots.begin(), Vec2{0, 0} - *carried);
            // Something rides the finger and no arrow shows yet: a child holds
            // it and looks about, and a nudge may show where it goes.
            for (int waited = 0; waited < 480 && !arrowShown(); waited += 10) frames(10);
        }
    }
    const int spotCount = static_cast<int>(spots.size());
    Vec2 offset = spots[size_t(first)];
    float speed = between(15, 70);
    int settled = 0;
    // The arrows are read afresh for every move, and the loop ends as soon as none shows. The
    // limit of 200 moves ends the chase when an arrow stays or keeps moving.
    for (int move = 0; move < 200; ++move) {
        std::vector<Vec2> now;
        for (const auto& mark : scene_queries::shownHints(Director::getInstance()->getRunningScene()))
            if (!mark.isHand) now.push_back(mark.point);
        if (now.empty()) break;
        Vec2 goal = clampToView(now.front() + offset);
        Vec2 way = goal - at;
        float length = way.length();
        if (length < 1) {
            // At the goal the finger is nudged three times, and the fourth arrival gives up this
            // spot for the next. The nudges leave `at` unchanged, so the distance to the goal
            // still counts from the spot itself.
            if (++settled < 4) {
                touch(Phase::Moved, clampToView(goal + Vec2{between(-3, 3), between(-3, 3)}));
                continue;
            }
            if (++tries == spotCount) break;
            settled = 0;
            offset = spots[size_t((first + tries) % spotCount)];
            continue;
        }
        // Steps are at most `speed` long and the last one is cut to fit, so the finger does not
        // overshoot: at speed 40, a distance of 100 is covered in moves of 40, 40 and 20.
        at = at + way * std::min(1.0f, speed / length);
        touch(Phase::Moved, at);
    }
    if (plan.followHintsOnly) {
        // The arrow has gone: rub on where a hand rubs; the child who lifts
        // at once otherwise does.
        frames(1);
        if (rubHandShown()) {
            traceEvent("rub where the hand rubs at " + point(at));
            rubWhileTheHandRubs(at);
            release(at);
            return;
        }
        if (plan.liftWhenArrowGoes) {
            release(at);
            return;
        }
    }
    if (chance(0.5f)) {
        int rubs = whole(40, 260);
        float across = between(4, 20);
        for (int i = 0; i < rubs; ++i) touch(Phase::Moved, clampToView(at + Vec2{i % 2 == 0 ? -across : across, 0}));
    }
    frames(chance(0.5f) ? 0 : whole(1, 40));
    release(at);
}

bool Monkey::arrowShown() const {
    for (const auto& mark : scene_queries::shownHints(Director::getInstance()->getRunningScene()))
        if (!mark.isHand) return true;
    return false;
}

// Next comes before any hint. After that an event either waits, repeats the last place shown,
// copies a stroke drawn by a hand, or hands over to followHint().
void Monkey::followHintsOnly() {
    collectTargets();
    if (tapNextIfShown()) return;
    // A rubbing hand alone says where the work goes on, not what to take:
    // nothing to follow yet.
    if (hands.empty() && arrows.empty()) {
        // Nothing shows: the child tries the last thing it was shown again,
        // every 3 s.
        if (lastShown && framesSinceTry >= kTryAgainFrames) {
            traceEvent("tap the last thing shown at " + point(*lastShown));
            framesSinceTry = 0;
            touch(Phase::Began, *lastShown);
            release(*lastShown);
            return;
        }
        traceEvent("wait for a hint");
        frames(10);
        framesSinceTry += 10;
        return;
    }
    framesSinceTry = 0;
    // A hand without an arrow may be tapping or drawing, which only watching it over some frames
    // can tell. A stroke of more than one point is copied; anything else is treated as a hint to
    // follow.
    if (arrows.empty()) {
        std::vector<Vec2> stroke = watchTheHandDraw();
        if (stroke.size() > 1) {
            lastShown = stroke.front();
            traceEvent("draw the hand's stroke from " + point(stroke.front()));
            touch(Phase::Began, stroke.front());
            for (size_t i = 1; i < stroke.size(); ++i) touch(Phase::Moved, stroke[i]);
            release(stroke.back());
            return;
        }
        // Watching has played frames, so the marks gathered before it are out of date and the hand
        // may be gone.
        collectTargets();
        if (hands.empty()) return;
    }
    if (!hands.empty()) lastShown = hands.front();
    followHint();
}

bool Monkey::rubHandShown() const {
    for (const auto& mark : scene_queries::shownHints(Director::getInstance()->getRunningScene()))
        if (mark.rubs) return true;
    return false;
}

// Ends when the rubbing hand goes, which is looked up on every tenth move, so up to nine more
// moves may follow. At one frame a move, the limit of 2400 is 40 s of game time.
void Monkey::rubWhileTheHandRubs(Vec2 at) {
    for (int i = 0; i < 2400; ++i) {
        if (i % 10 == 0 && !rubHandShown()) break;
        touch(Phase::Moved, clampToView(at + Vec2{i % 2 == 0 ? -12.0f : 12.0f, 0}));
    }
}

bool Monkey::tapNextIfShown() {
    eng::Size view = Director::getInstance()->getVisibleSize();
    for (const auto& next : scene_queries::findImage(Director::getInstance()->getRunningScene(), "Setting_Next.png")) {
        // The button counts only when it is fully opaque and its centre is within the view, so one
        // still fading or sliding in is left for a later event.
        Vec2 at{next.box.getMidX(), next.box.getMidY()};
        if (!next.visible || next.opacity != 255 || at.x < 0 || at.y < 0 || at.x > view.width || at.y > view.height)
            continue;
        traceEvent("tap Next at " + point(at));
        touch(Phase::Began, at);
        touch(Phase::Ended, at);
        // Gives the game a second to change scene before lastScene is compared. If the level is
        // still there, nextTapped stays unset and a later event can tap Next again.
        frames(60);
        noteScene();
        if (lastScene != levelScene) nextTapped = static_cast<float>(framesPlayed) * kFrameSeconds;
        return true;
    }
    return false;
}

// Needs at least one entry in `hands`. Follows the first hand for up to 600 frames, adding a point
// when it has moved more than 1 unit, and returns nothing when the hand vanishes or is still at
// its start after nine frames. The test for a closed stroke waits for more than 10 points, so that
// a start that lingers near the first point does not end it.
std::vector<Vec2> Monkey::watchTheHandDraw() {
    std::vector<Vec2> path{hands.front()};
    for (int i = 0; i < 600; ++i) {
        frame();
        std::vector<Vec2> now;
        for (const auto& mark : scene_queries::shownHints(Director::getInstance()->getRunningScene()))
            if (mark.isHand) now.push_back(mark.point);
        if (now.empty()) return {};
        if (now.front().distance(path.back()) > 1) path.push_back(now.front());
        // Still after a while: a tapping hand, not a drawing one.
        if (i == 8 && path.size() == 1) return {};
        // Back at the start: the whole stroke has been seen.
        if (path.size() > 10 && now.front().distance(path.front()) < 1) break;
    }
    return path;
}

// Finds the picture the finger carries: the one whose centre moved by the same (6, 6) as the
// finger, to within half a unit, say from (200, 300) to (206, 306). Of several, the nearest to the
// finger wins. The finger must already be down, and `finger` is updated to where it ends up.
std::optional<Vec2> Monkey::carriedOffset(Vec2& finger) {
    // The world centre of every picture shown, before and after a small move.
    auto centres = [] {
        std::vector<std::pair<const eng::Node*, Vec2>> found;
        std::function<void(const eng::Node*)> walk = [&](const eng::Node* node) {
            if (!node->isVisible() || dynamic_cast<const HintAnimation*>(node)) return;
            if (!node->getResourceName().empty() && node->getParent()) {
                Rect box = node->getParent()->getNodeToWorldTransform().applyToRect(node->getBoundingBox());
                found.push_back({node, {box.getMidX(), box.getMidY()}});
            }
            for (const eng::Node* child : node->getChildren()) walk(child);
        };
        if (const eng::Scene* scene = Director::getInstance()->getRunningScene()) walk(scene);
        return found;
    };
    // What the finger takes may come to it only as it starts to move.
    touch(Phase::Moved, finger);
    auto before = centres();
    Vec2 step{6, 6};
    finger = clampToView(finger + step);
    touch(Phase::Moved, finger);
    std::optional<Vec2> best;
    for (const auto& now : centres()) {
        // Nodes from the earlier list are only compared by address and not followed, because the
        // frame in between may have removed them. A node that was not there before the move is
        // skipped.
        auto was = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == now.first; });
        if (was == before.end() || (now.second - was->second - step).length() > 0.5f) continue;
        Vec2 offset = now.second - finger;
        if (!best || offset.length() < best->length()) best = offset;
    }
    return best;
}

void Monkey::backKey() {
    traceEvent("key back");
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    {
        Busy busy;
        dispatcher->dispatchKey(eng::KeyCode::KEY_BACK, true);
    }
    frame();
    {
        Busy busy;
        dispatcher->dispatchKey(eng::KeyCode::KEY_BACK, false);
    }
    frame();
}

void Monkey::waitAWhile() {
    float r = uniform();
    // 60% of waits are up to 20 frames, 32% up to 3 s and 8% up to 15 s.
    int count = r < 0.6f ? whole(1, 20) : r < 0.92f ? whole(20, 180) : whole(180, 900);
    traceEvent("wait " + std::to_string(count) + " frames");
    frames(count);
}

void Monkey::pauseAndResume() {
    int count = whole(1, 90);
    bool rewardMeanwhile = chance(0.3f);
    traceEvent("pause for " + std::to_string(count) + " frames" + (rewardMeanwhile ? " with a reward" : ""));
    hostPause();
    frame();
    frames(count / 2);
    if (rewardMeanwhile) RecordingHost::reportRewardFromSdkThread();
    // The second half is what remains, so an odd count is not shortened: 7 frames are played as 3
    // and 4.
    frames(count - count / 2);
    hostResume();
    frame();
}

void Monkey::reward() {
    traceEvent("reward");
    RecordingHost::reportRewardFromSdkThread();
    frame();
}

void Monkey::jump() {
    int level = plan.level ? *plan.level : whole(0, 9);
    traceEvent("jump to level " + std::to_string(level));
    if (route) {
        Busy busy;
        route(level);
    }
    frame();
}

// --- Touch and time -------------------------------------------------------

void Monkey::frame() {
    Director* director = Director::getInstance();
    {
        Busy busy;
        director->mainLoop(kFrameSeconds);
    }
    ++framesPlayed;
    // Paused frames are left out, so a long pause by the host does not look like a hang.
    if (!director->isPaused()) ++stuckFrames;
}

void Monkey::frames(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
        // Looks in every 30 frames so that a popup that comes and goes during a long wait is still
        // recorded, and its change still clears the hang counters.
        if (i % 30 == 29) noteScene();
    }
}

void Monkey::touch(Phase phase, Vec2 world, int finger) {
    Director* director = Director::getInstance();
    auto* dispatcher = director->getEventDispatcher();
    {
        Busy busy;
        dispatcher->dispatchTouch(phase, finger, director->convertToUI(world));
    }
    // Only the first finger going down tells whether the game still takes input. The claim is read
    // straight after the dispatch, before the frame that follows can change it.
    if (phase == Phase::Began && finger == 0) {
        if (dispatcher->isTouchClaimed()) {
            stuckFrames = 0;
            touchesOffered = 0;
        } else {
            ++touchesOffered;
        }
    }
    frame();
}

// A child following the hints lifts the finger; no ad or call cancels it.
void Monkey::release(Vec2 world) {
    touch(!plan.followHintsOnly && chance(0.08f) ? Phase::Cancelled : Phase::Ended, world);
}

void Monkey::otherFinger() {
    Vec2 at = aimedPoint();
    touch(Phase::Began, at, 1);
    touch(Phase::Ended, at, 1);
}

// --- Aiming ---------------------------------------------------------------

void Monkey::collectTargets() {
    targets.clear();
    hands.clear();
    arrows.clear();
    eng::Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    eng::Size view = Director::getInstance()->getVisibleSize();
    Rect screen{0, 0, view.width, view.height};
    float screenArea = view.width * view.height;
    std::function<void(const eng::Node*)> walk = [&](const eng::Node* node) {
        // Skipping a hidden node skips its children too. Hint pictures are no targets; their marks
        // are gathered separately below.
        if (!node->isVisible() || dynamic_cast<const HintAnimation*>(node)) return;
        if (!node->getResourceName().empty() && !dynamic_cast<const eng::ParticleSystem*>(node)) {
            const eng::Node* parent = node->getParent();
            Rect box = node->getBoundingBox();
            if (parent) box = parent->getNodeToWorldTransform().applyToRect(box);
            // Backgrounds fill the screen; a tap anywhere covers them.
            if (box.size.width > 0 && box.size.height > 0 && intersects(box, screen) &&
                box.size.width * box.size.height < 0.6f * screenArea)
                targets.push_back({box});
        }
        for (const eng::Node* child : node->getChildren()) walk(child);
    };
    walk(scene);
    // A rubbing mark goes only into rubHands, even if it is a hand, so that no event picks it as a
    // place to take something from.
    rubHands.clear();
    for (const auto& mark : scene_queries::shownHints(scene))
        (mark.rubs ? rubHands : mark.isHand ? hands : arrows).push_back(mark.point);
}

Vec2 Monkey::aimedPoint() {
    if (!hands.empty() && chance(0.25f))
        return clampToView(hands[static_cast<size_t>(whole(0, int(hands.size()) - 1))] +
                           Vec2{between(-12, 12), between(-12, 12)});
    if (!arrows.empty() && chance(0.1f))
        return clampToView(arrows[static_cast<size_t>(whole(0, int(arrows.size()) - 1))] +
                           Vec2{between(-20, 20), between(-20, 20)});
    if (targets.empty() || chance(0.12f)) return anywhere();
    // Later in drawing order is on top: a child taps what is in front (an
    // open popup) more often than what it covers.
    int last = int(targets.size()) - 1;
    // The higher of two draws favours late entries, and the walk lists nodes in tree order. With
    // 10 targets the last is picked 19% of the time and the first 1%.
    const Rect& box = targets[static_cast<size_t>(std::max(whole(0, last), whole(0, last)))].box;
    // On the picture, or just beside it.
    float margin = chance(0.7f) ? 0.0f : 60.0f;
    return clampToView({between(box.getMinX() - margin, box.getMaxX() + margin),
                        between(box.getMinY() - margin, box.getMaxY() + margin)});
}

Vec2 Monkey::anywhere() {
    eng::Size view = Director::getInstance()->getVisibleSize();
    return {between(0, view.width), between(0, view.height)};
}

Vec2 Monkey::onTheEdge() {
    eng::Size view = Director::getInstance()->getVisibleSize();
    switch (whole(0, 3)) {
    case 0: return {0, between(0, view.height)};
    case 1: return {view.width, between(0, view.height)};
    case 2: return {between(0, view.width), 0};
    default: return {between(0, view.width), view.height};
    }
}

Vec2 Monkey::clampToView(Vec2 p) const {
    eng::Size view = Director::getInstance()->getVisibleSize();
    return {std::clamp(p.x, 0.0f, view.width), std::clamp(p.y, 0.0f, view.height)};
}

// --- What was seen --------------------------------------------------------

void Monkey::noteScene() {
    eng::Scene* scene = Director::getInstance()->getRunningScene();
    std::string name = scene_queries::sceneLayerName(scene);
    // The first scene of a run sent to a level is that level's.
    if (plan.level && levelScene.empty() && !name.empty()) levelScene = name;
    std::string popups;
    if (!name.empty()) {
        auto it = std::find_if(seen.begin(), seen.end(), [&](const SceneSeen& s) { return s.name == name; });
        // insert() returns the place of the new entry, so `it` is usable below whether the scene
        // was known or not. Scenes therefore stay in the order of their first visit, each listed
        // once.
        if (it == seen.end()) it = seen.insert(seen.end(), {name, {}});
        for (const auto& [popup, tag] : scene_queries::popups(scene)) {
            popups += popup + ",";
            if (std::find(it->popups.begin(), it->popups.end(), popup) == it->popups.end()) it->popups.push_back(popup);
        }
    }
    // The joined popup names serve as a fingerprint, so one popup opening or closing counts as a
    // change. A running transition counts as well, which keeps a slow one from adding up to a
    // hang.
    if (name != lastScene || popups != lastPopups || Director::getInstance()->isInTransition()) {
        lastScene = name;
        lastPopups = popups;
        stuckFrames = 0;
        touchesOffered = 0;
    }
}

void Monkey::checkStuck() {
    // Both conditions are needed: a long stretch in which few touches were offered is only quiet
    // play, and refused touches soon after a change prove nothing yet.
    if (stuckFrames > static_cast<long long>(kStuckSeconds * 60) && touchesOffered >= 20)
        fault("no scene or popup changed and no touch was taken for " + std::to_string(int(kStuckSeconds)) +
              " s of play (" + std::to_string(touchesOffered) + " touches offered) on " +
              (lastScene.empty() ? std::string("a scene without a game layer") : lastScene));
}

void Monkey::fault(const std::string& why) {
    // Does not return. The message is flushed here because _exit() runs no destructors and flushes
    // no streams; the process ends with status 3.
    err << "cradle: monkey: " << why << ": the game hangs\n" << std::flush;
    writeCrashLine();
    std::fflush(nullptr);
    ::_exit(3);
}

void Monkey::drain() {
    eng::Log::takeLines();
    eng::AudioEngine::instance().takeRecord();
    if (!host) return;
    // The calls are taken on every run, but only a run that follows hints answers a reward video;
    // a random run reports rewards as events of their own.
    for (const HostCall& call : host->takeCalls())
        // A child who taps "watch" sits through the video.
        if (plan.followHintsOnly && call.method == HostMethod::RewardVideoAD) RecordingHost::reportRewardFromSdkThread();
}

void Monkey::traceEvent(const std::string& text) {
    if (plan.trace) out << "event " << event << ": " << text << '\n';
}

std::vector<std::string> Monkey::sceneNames() const {
    std::vector<std::string> names;
    for (const SceneSeen& s : seen) names.push_back(s.name);
    return names;
}

std::vector<std::string> Monkey::popupNames() const {
    std::vector<std::string> names;
    // A popup seen in several scenes is listed once, at its first sighting.
    for (const SceneSeen& s : seen)
        for (const std::string& p : s.popups)
            if (std::find(names.begin(), names.end(), p) == names.end()) names.push_back(p);
    return names;
}

// Builds a text such as "A (p, q), B", where a scene without popups gets no brackets.
std::string Monkey::scenesVisited() const {
    std::string text;
    for (const SceneSeen& s : seen) {
        if (!text.empty()) text += ", ";
        text += s.name;
        if (s.popups.empty()) continue;
        text += " (";
        for (size_t i = 0; i < s.popups.size(); ++i) text += (i ? ", " : "") + s.popups[i];
        text += ")";
    }
    return text;
}
