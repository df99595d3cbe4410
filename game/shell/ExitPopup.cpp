/*
 * Lays a dimmed layer with three buttons over the level and turns a press into a delayed answer. A
 * touch is tested against the buttons, and the chosen answer waits in an action on the dimmer;
 * while that action runs, new touches are turned down, so two answers cannot overlap. No and Yes
 * both swap the rectangle banner, shown on opening, for the top one, while More leaves the popup
 * open.
 */
#include "game/shell/ExitPopup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "game/shell/Globals.h"
#include "game/shell/RedirectView.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/Plumora.h"

using namespace eng;

bool ExitPopup::init() {
    if (!Layer::init()) return false;
    Plumora::hideBannerAds();
    Plumora::showRectangleBanner(4);

    Size win = Director::getInstance()->getWinSize();
    dimmer = LayerColor::create({0, 0, 0, 150}, win.width, win.height);
    dimmer->setPosition(0, 0);
    dimmer->setScaleY(4.25f);
    addChild(dimmer);
    // The board lies far to the right: never seen.
    board = createSprite(this, "Exit_Popup.png", {win.width + 4950, win.height - 10}, 1);
    board->setAnchorPoint({1, 1});
    yesButton = createSprite(this, "Exit_Yes.png", {win.width - 100, 450}, 1);
    noButton = createSprite(this, "Exit_No.png", {win.width - 100, 300}, 1);
    moreButton = createSprite(this, "Exit_More.png", {win.width - 100, 150}, 1);

    // The first frame after opening ignores touches.
    scheduleTouchRegister(0, true);
    return true;
}

bool ExitPopup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (dimmer->getNumberOfRunningActions() > 0) return false;
    // A button with an action of its own still running does not count as hit.
    auto hit = [&](Sprite* button) {
        return button->getBoundingBox().containsPoint(touchLocation) && button->getNumberOfRunningActions() == 0;
    };
    if (hit(noButton)) {
        answerAfterPress(noButton, [this] {
            Plumora::hideRectangleBanner();
            Plumora::showBannerAdsTop();
            removeFromParent();
        });
    } else if (hit(yesButton)) {
        answerAfterPress(yesButton, [] {
            Plumora::hideRectangleBanner();
            Plumora::showBannerAdsTop();
            // RedirectView does not write the 0 itself, so the global is set here to match the
            // level map about to be shown.
            WhichLevel = 0;
            RedirectView(0);
        });
    } else if (hit(moreButton)) {
        answerAfterPress(moreButton, [] { Plumora::showMoreApps(); });
    }
    return true;
}

void ExitPopup::answerAfterPress(Sprite* button, std::function<void()> answer) {
    ScaleInOutEffectOnce(button);
    // The dimmer's action count doubles as the lock read in onTouchBegan, so the delay has to run
    // on this node and not on the button.
    dimmer->runAction(Sequence::create(DelayTime::create(0.4f), CallFunc::create(std::move(answer))));
}

void ExitPopup::onTouchMoved(Touch* touch, Event*) { touchLocation = touchInLayer(touch); }
void ExitPopup::onTouchEnded(Touch* touch, Event*) { touchLocation = touchInLayer(touch); }
void ExitPopup::onTouchCancelled(Touch* touch, Event*) { touchLocation = touchInLayer(touch); }
