/*
 * Shows the video offer over a dimmed screen and answers its two buttons. `init` registers a
 * swallowing touch listener and makes the board the hold timer; `onTouchBegan` then calls `close`,
 * which shrinks and removes the popup, or `watch`, which asks for the video and leaves the popup
 * standing.
 */
#include "game/shell/WatchAdPopup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/Nudge.h"
#include "game/toolkit/Plumora.h"

using namespace eng;

bool WatchAdPopup::init() {
    if (!Layer::init()) return false;
    registerListeners(true);
    LayerColor* dimmer = LayerColor::create({0, 0, 0, 150}, 3900, 2304);
    dimmer->setPosition(0, 0);
    // Scaled well beyond the design area, so the dimming leaves no bright edge on wide screens.
    dimmer->setScale(3);
    addChild(dimmer);
    board = createSprite(this, "VideoPopupPopup.png", {666, 327});
    holdTimer = board;
    closeButton = createSprite(this, "VideoPopupClose.png", {895, 540});
    watchButton = createSprite(this, "VideoPopupWatchButton.png", {676, 101});
    PlaySound("popup in.mp3");
    Nudge::addTo(this, [this] { return tapOn(this, watchButton); });
    return true;
}

bool WatchAdPopup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return false;
    if (closeButton->getBoundingBox().containsPoint(touchLocation)) {
        close();
    } else if (watchButton->getBoundingBox().containsPoint(touchLocation)) {
        watch();
    }
    // Claimed in every case, so the playroom below sees nothing.
    return true;
}

void WatchAdPopup::onTouchMoved(Touch* touch, Event*) { touchLocation = touchInLayer(touch); }

void WatchAdPopup::close() {
    TapSound();
    ScaleInOutEffectOnce(closeButton);
    // Outlasts the 0.5 s shrinking below, so neither button can be tapped again before the popup
    // removes itself.
    Touch_Method(1.0f);
    PlaySound("popup out.mp3");
    runAction(Sequence::create(ScaleTo::create(0.5f, 0), RemoveSelf::create()));
}

void WatchAdPopup::watch() {
    TapSound();
    ScaleInOutEffectOnce(watchButton);
    // Keeps a quick second tap from asking for another video.
    Touch_Method(0.5f);
    Plumora::showRewardAds();
}
