/*
 * Builds a wide map as one node carrying the landscape, pictures and decorations, and scrolls it
 * by moving that node sideways. Drags pass through a clamp that keeps the landscape covering the
 * screen, and the place reached is stored in LevelScreenCurrentPosi, from which the next visit
 * starts. A touch is judged when it ends: a short one over a picture starts that level after a
 * brief delay, a longer one was only a drag. A repeating hint points at the picture of the current
 * level or shows the drag that leads to it.
 */
#include "game/shell/LevelScreen.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "game/shell/Globals.h"
#include "game/shell/MainScreen.h"
#include "game/shell/RedirectView.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/Plumora.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

float randomIn(float low, float high) { return low + (high - low) * Random::shared().uniform(); }

// The ends of the landscape (1184 wider than the design area) meet the
// screen's edges at the two ends of the range.
float leftmostMapX() { return WidthAdjust - 1184; }
// The layer itself already sits WidthAdjust to the right, so both ends allow for that shift. With
// WidthAdjust 100 the map runs from -1084 to -100. The clamp in placeMap needs the left end not to
// pass the right one, which holds up to a WidthAdjust of 592.
float rightmostMapX() { return -WidthAdjust; }

// Both durations are drawn once per node and then repeat unchanged, so neighbours drift out of
// step with each other.
void breathe(Node* node) {
    float in = randomIn(1.0f, 1.5f), out = randomIn(1.0f, 1.5f);
    node->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(in, 0.9f), ScaleTo::create(out, 1.0f))));
}

Sprite* decoration(Node* map, const std::string& file, Vec2 position, int z) {
    return createSprite(map, file, position, z);
}

}  // namespace

bool LevelScreen::init() {
    if (!Layer::init()) return false;
    Plumora::showBannerAdsTop();
    Plumora::hideRectangleBanner();
    registerListeners();

    setPositionX(WidthAdjust);
    // Taking WidthAdjust off again cancels the layer's shift and keeps the button 60 from the
    // screen's left edge.
    homeButton = createSprite(this, "LS_home.png", {60 - WidthAdjust, 573}, 11);
    map = Layer::create();
    addChild(map, 0);
    // The position set at launch, {WidthAdjust, 0}, can lie beyond the range; the clamp turns it
    // into the landscape's left end.
    placeMap(LevelScreenCurrentPosi);
    log("LevelScreenCurrentPosi.y===%f", map->getPositionY());
    WaterBubble(this, {650, 0}, 0);
    landscape = createSprite(map, "LS_BG.png", {0, 0});
    landscape->setAnchorPoint({0, 0});
    holdTimer = landscape;

    addLevelPictures();
    addDecorations();
    if (!isMainScreen) panBackToLevelOne();
    // The level to play next, where the map shows it; scrolled away, the
    // hand drags the map its way.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        // WhichLevel is 0 before a level has been chosen, which the clamp turns into level 1,
        // index 0; a value of 10 would give index 8.
        const Sprite* next = levelPictures[size_t(std::clamp(WhichLevel, 1, 9) - 1)];
        if (std::optional<NudgeStep> step = tapOn(this, next)) return step;
        return dragTowards(next);
    });
    return true;
}

// A stroke across the middle of the screen that drags the map towards
// `picture`.
std::optional<NudgeStep> LevelScreen::dragTowards(const Node* picture) const {
    // In layer coordinates: a screen 1500 wide with WidthAdjust 100 has its middle at 650. For a
    // picture to the right, way is -1 and the stroke runs from 900 to 400, pulling the map left.
    const float screenMiddle = Director::getInstance()->getVisibleSize().width / 2 - WidthAdjust;
    const float way = middleIn(this, picture).x > screenMiddle ? -1.0f : 1.0f;
    NudgeStep step;
    step.thing = map;
    step.tap = {screenMiddle - way * 250, 384};
    step.stroke = {step.tap, {screenMiddle + way * 250, 384}};
    return step;
}

void LevelScreen::addLevelPictures() {
    static const Vec2 corners[9] = {{3, 34},     {276, 279},  {473, -65},  {770, 230}, {1114, -24},
                                    {1425, 278}, {1666, 0},   {1930, 301}, {2188, 37}};
    static const Vec2 names[9] = {{155, 328},  {423, 591},  {665, 340},  {998, 607}, {1249, 262},
                                  {1541, 525}, {1793, 260}, {2045, 505}, {2303, 286}};
    for (int n = 1; n <= 9; ++n) {
        // One delay serves both picture and title, so the two pulse together, while different
        // levels fall out of step.
        float delay = randomIn(0.3f, 1.0f);
        Sprite* picture = createSprite(map, "LS_Level" + std::to_string(n) + "_1.png", corners[n - 1], 4);
        picture->setAnchorPoint({0, 0});
        Sprite* title = createSprite(map, "LS_Name" + std::to_string(n) + ".png", names[n - 1], 10);
        for (Node* node : {static_cast<Node*>(picture), static_cast<Node*>(title)})
            node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(delay), ScaleTo::create(1.0f, 0.93f),
                                                                   ScaleTo::create(1.0f, 1.0f))));
        levelPictures[n - 1] = picture;
    }
}

void LevelScreen::addDecorations() {
    static const Vec2 levelOne[4] = {{241, 151}, {291, 180}, {98, 168}, {165, 166}};
    for (int i = 0; i < 4; ++i) breathe(decoration(map, "LS_Level1_" + std::to_string(i + 2) + ".png", levelOne[i], 4));
    breathe(decoration(map, "LS_Level2_2.png", {456, 416}, 4));
    breathe(decoration(map, "LS_Level2_3.png", {456, 416}, 4));
    decoration(map, "LS_Level4_2.png", {1089, 552}, 3);
    decoration(map, "LS_Level4_3.png", {1040, 482}, 3);
    decoration(map, "LS_Level4_4.png", {998, 560}, 4)->runAction(RepeatForever::create(RotateBy::create(3.0f, -360)));
    static const Vec2 levelFour[6] = {{963, 347}, {899, 372}, {931, 401}, {868, 413}, {1099, 416}, {969, 377}};
    for (int i = 0; i < 6; ++i) decoration(map, "LS_Level4_" + std::to_string(i + 5) + ".png", levelFour[i], 4);
    breathe(decoration(map, "LS_Level5_2.png", {1240, 219}, 3));
    decoration(map, "LS_Level6_2.png", {1542, 390}, 4)
        ->runAction(RepeatForever::create(
            Sequence::create(Hide::create(), DelayTime::create(1.5f), Show::create(), DelayTime::create(0.2f))));
    static const Vec2 levelEight[3] = {{2135, 336}, {2035, 302}, {1931, 330}};
    for (int i = 0; i < 3; ++i) {
        Sprite* hopper = decoration(map, "LS_Level8_" + std::to_string(i + 2) + ".png", levelEight[i], 4);
        // The jump has no net movement, so each hop lands where it began and repeating it never
        // shifts the sprite.
        hopper->runAction(RepeatForever::create(JumpBy::create(randomIn(1.8f, 2.8f), {0, 0}, 50, 1)));
    }
}

// The first visit shows the far end of the map, then pans back to level 1.
void LevelScreen::panBackToLevelOne() {
    isMainScreen = true;
    placeMap({WidthAdjust - 1184, 0});
    // The hold of 2.6 s outlasts the 0.5 s wait and the 2 s pan. MoveTo bypasses placeMap, so its
    // target must itself be the right end of the range.
    Touch_Method(2.6f);
    map->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(2.0f, {-WidthAdjust, 0})));
}

void LevelScreen::placeMap(Vec2 at) {
    map->setPosition(std::clamp(at.x, leftmostMapX(), rightmostMapX()), at.y);
}

bool LevelScreen::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return false;
    if (homeButton->getBoundingBox().containsPoint(touchLocation)) {
        goHome();
        return false;
    }
    touchStart = touchLocation;
    map->stopAllActions();
    return true;
}

void LevelScreen::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    // The movement is added to the already clamped position, so dragging past an end builds up
    // nothing and turning back moves the map at once.
    placeMap({map->getPositionX() + touch->getDelta().x, map->getPositionY()});
}

void LevelScreen::letGoOfCancelledTouch() { LevelScreenCurrentPosi = map->getPosition(); }

void LevelScreen::onTouchEnded(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    LevelScreenCurrentPosi = map->getPosition();
    // Only the distance between start and end counts: a finger that wanders off and returns to
    // within 40 still taps.
    if (touchLocation.distance(touchStart) > 40) return;  // a drag, not a tap
    // The pictures are children of the map, so the touch must be converted to its space for the
    // scroll to be accounted for. Where boxes overlap, the lower level wins.
    Vec2 onMap = map->convertToNodeSpace(touch->getLocation());
    for (int n = 1; n <= 9; ++n) {
        if (levelPictures[n - 1]->getBoundingBox().containsPoint(onMap)) {
            startLevel(n);
            return;
        }
    }
    logTouch(touchLocation);
}

void LevelScreen::goHome() {
    TapSound();
    homeButton->runAction(Sequence::create(ScaleTo::create(0.15f, 0.9f), ScaleTo::create(0.15f, 1.0f)));
    Touch_Method(2);
    Director::getInstance()->replaceSceneWithFade(MainScreen::createScene(), 1.0f);
}

void LevelScreen::startLevel(int level) {
    Touch_Method(9);
    TapSound();
    Plumora::showInterstitialAds();
    // WhichLevel changes only when the delay is over, just before the redirect.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([level] {
                                   WhichLevel = level;
                                   log("WhichLevel==%d", level);
                                   RedirectView(level);
                               })));
}
