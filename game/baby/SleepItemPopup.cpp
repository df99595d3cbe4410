/*
 * Drives a popup whose state shows in the Done button's opacity: nothing chosen yet, or a choice
 * that can still be changed. Tapping a thumbnail stores its number as the preview's tag, and Done
 * passes that tag to the subclass through reportChoice. The subclass also supplies the pictures,
 * and doneTapped shuts out further taps.
 */
#include "game/baby/SleepItemPopup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "game/toolkit/Helpers.h"

using namespace eng;

bool SleepItemPopup::init() {
    if (!Layer::init()) return false;
    addDimBackdrop(this, 150);
    background = createSprite(this, pictures.background, {632.86f, 469.94f});
    holdTimer = background;
    itemPanel = createSprite(this, "BS_P2_penal.png", {637, 179});
    for (int k = 1; k <= 5; ++k) {
        Sprite* item = createSprite(this, numbered(pictures.thumbnails, k), {100000, 100000});
        item->setPosition(k == 1 ? Vec2{460.92f, 179.14f} : Vec2{460.92f + 90.0f * (k - 1), 179});
        choiceItems[k - 1] = item;
    }
    choicePreview = createSprite(this, numbered(pictures.previews, 1), {632, 386});
    choicePreview->setOpacity(0);
    doneButton = createSprite(this, "Done_btn.png", {991.61f, 617.62f}, 15);
    doneButton->setOpacity(0);
    scheduleTouchRegister(2.0f);
    Nudge::addTo(this, [this] { return nextStep(); }, Nudge::kNoHintsSeconds);
    return true;
}

bool SleepItemPopup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld() || doneTapped) return true;
    if (doneButton->getBoundingBox().containsPoint(touchLocation) && doneButton->getOpacity() == 255) {
        tapDone();
        // Returns here so that the same tap cannot also change the choice through a thumbnail.
        return true;
    }
    for (int k = 1; k <= 5; ++k) {
        Sprite* item = choiceItems[k - 1];
        // A thumbnail still bouncing from the last tap does not count again.
        if (item->getBoundingBox().containsPoint(touchLocation) && item->getNumberOfRunningActions() == 0)
            chooseItem(k);
    }
    return true;
}

std::optional<NudgeStep> SleepItemPopup::nextStep() const {
    if (doneTapped) return std::nullopt;
    return doneButton->getOpacity() == 255 ? tapOn(this, doneButton) : tapOn(this, choiceItems[0]);
}

void SleepItemPopup::onTouchMoved(Touch* touch, Event*) { touchLocation = touchInLayer(touch); }

void SleepItemPopup::tapDone() {
    TapButtonSound();
    HoldTouchOFF(1.0f);
    doneTapped = true;
    // The tag is read half a second later but still holds the confirmed choice: doneTapped is
    // already set and makes onTouchBegan return before it reaches chooseItem.
    holdThen(0.5f, [this] { reportChoice(choicePreview->getTag()); });
}

// Another thumbnail replaces the preview and the number reported.
void SleepItemPopup::chooseItem(int k) {
    TapButtonSound();
    Sprite* item = choiceItems[k - 1];
    // The bounce takes 0.4 s in all, and only this thumbnail ignores taps meanwhile; the other
    // four still answer.
    item->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f)));
    choicePreview->setOpacity(255);
    choicePreview->setTag(k);
    choicePreview->setTexture(numbered(pictures.previews, k));
    AppriciationSound(this);
    AddParticle(this, choicePreview->getPosition(), false, true, 1000, true);
    // Done becomes visible only here, after the tag is set, so tapDone has a number from 1 to 5 to
    // report.
    doneButton->setOpacity(255);
}
