/*
 * Builds the title screen and turns a touch on one of its buttons into starting play, switching
 * the sound, sharing or rating. `init` creates the sprites and makes the background the hold
 * timer, and `onTouchBegan` then compares each touch with the button boxes. Play and the sound
 * switch also start a hold, during which further touches do nothing. The sound state is the global
 * `music` flag, which the settings panel reads and flips too, so a choice made on either screen
 * carries over.
 */
#include "game/shell/MainScreen.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/shell/Globals.h"
#include "game/shell/LevelScreen.h"
#include "game/shell/Loading_Screen.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/LevelPacks.h"
#include "game/toolkit/demoClass.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// Grows in with an elastic snap while breathing between 0.95 and 1.
void elasticEntryAndPulse(Node* node, float halfBreath) {
    // Both actions run at once and set the same scale. The entry ends after 0.3 s and the pulse
    // goes on alone, one breath lasting twice `halfBreath`: 1 s for the title, 1.6 s for Play.
    node->runAction(EaseElasticIn::create(ScaleTo::create(0.3f, 1.0f), 0.3f));
    node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(halfBreath, 0.95f), ScaleTo::create(halfBreath, 1.0f))));
}

SkeletonAnimation* idlingCharacter(Node* parent, const char* json, const char* atlas, const char* animation,
                                   Vec2 position) {
    SkeletonAnimation* character = SkeletonAnimation::createWithJsonFile(json, atlas, 1);
    character->setPosition(position);
    character->setAnimation(1, animation, true);
    parent->addChild(character, 3);
    return character;
}

}  // namespace

bool MainScreen::init() {
    if (!Layer::init()) return false;
    registerListeners();

    background = createSprite(this, "MainScreen_Backgrouns.png", {650, 384});
    // `isHeld` counts the actions on this sprite, so it must be one that runs no motion of its
    // own. The pulsing title or Play button would keep the screen held forever.
    holdTimer = background;
    createSprite(this, "MS_fish.png", {938, 523});
    createSprite(this, "MS_fish-2.png", {489, 707});
    createSprite(this, "MS_grass.png", {422, 42});
    createSprite(this, "MS_grass.png", {212, 66})->setScale(0.8f);
    WaterBubble(this, {650, 0}, 0);

    title = createSprite(this, "MainScreen_Title.png", {776, 654}, 3);
    title->setScale(0);
    playButton = createSprite(this, "MainScreen_Play.png", {773, 281}, 3);
    playButton->setScale(0.5f);
    // A child of the button, so it grows and shrinks with it; z -1 draws it behind.
    createSprite(playButton, "MainScreen_Play1.png", centreOf(playButton), -1);
    soundButton = createSprite(this, "MS_SoundOn.png", {707, 100}, 3);
    shareButton = createSprite(this, "MS_Share.png", {841, 13800}, 3);
    rateButton = createSprite(this, "MS_Rateus.png", {841, 98}, 3);
    idlingCharacter(this, "main screen.json", "main screen.atlas", "Idle_EB", {1162, 11});
    idlingCharacter(this, "baby.json", "baby.atlas", "Idle", {369, 193});

    // The sound may have been switched off before this screen was built, so picture and volume
    // follow the flag here.
    if (!music) {
        soundButton->setTexture("MS_SoundOff.png");
        AudioEngine::instance().setBackgroundMusicVolume(0);
    }
    elasticEntryAndPulse(title, 0.5f);
    elasticEntryAndPulse(playButton, 0.8f);
    setPositionX(WidthAdjust);
    // Play.
    Nudge::addTo(this, [this] { return tapOn(this, playButton); });
    return true;
}

bool MainScreen::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    // Touches are claimed during a hold as well, but no button reacts.
    if (isHeld()) return true;
    if (playButton->getBoundingBox().containsPoint(touchLocation)) {
        startPlay();
    } else if (soundButton->getBoundingBox().containsPoint(touchLocation)) {
        switchSound();
    } else if (shareButton->getBoundingBox().containsPoint(touchLocation) &&
               shareButton->getNumberOfRunningActions() == 0) {
        share();
    } else if (rateButton->getBoundingBox().containsPoint(touchLocation)) {
        demoClass::openRateGame();
    }
    return true;
}

void MainScreen::startPlay() {
    TapSound();
    // The scene changes 0.4 s after the tap, when the button has grown and shrunk back. Which
    // scene it is gets decided only then, so a pack that arrives in between still leads straight
    // to the map.
    AddParticle(this, playButton->getPosition(), false, true, 1000, true);
    playButton->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f),
                                           CallFunc::create([] {
                                               // The map's pictures may still be on their way (the web page).
                                               Director::getInstance()->replaceScene(
                                                   levelPackReady(0) ? LevelScreen::createScene()
                                                                     : Loading_Screen::createSceneWaitingFor(0));
                                           })));
    // Far longer than the 0.4 s above, so a second tap cannot queue another scene change.
    Touch_Method(10);
}

void MainScreen::switchSound() {
    TapSound();
    soundButton->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f)));
    // As long as the button's motion, 0.2 s up and 0.2 s down.
    Touch_Method(0.4f);
    // Flipped before the volume and the picture are chosen, as both follow the new value.
    music = !music;
    AudioEngine::instance().setBackgroundMusicVolume(music ? BgVolume : 0);
    soundButton->setTexture(music ? "MS_SoundOn.png" : "MS_SoundOff.png");
}

void MainScreen::share() {
    ScaleInOutEffectOnce(shareButton);
    demoClass::ShareScreen();
}
