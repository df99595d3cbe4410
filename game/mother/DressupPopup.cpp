#include "game/mother/DressupPopup.h"

#include <optional>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "game/mother/Dressup.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/OptionalPictures.h"

using namespace eng;

namespace {

using Type = Button::TouchEventType;


// Where each worn layer sits on the face, and how it stacks; by category.
struct WornPlace {
    Vec2 position;
    int z;
};

constexpr WornPlace wornPlaces[5] = {
    {{650, 402}, 1}, {{652, 335}, 5}, {{652, 413}, 5}, {{650, 413}, 5}, {{646, 338}, 6},
};

// The layer of the mother in the level that an item of each category also
// dresses; category 2 is the popup's own.
constexpr std::optional<Dressup::FaceLayer> levelFaceLayers[5] = {
    Dressup::Eyes, Dressup::Lips, std::nullopt, Dressup::Brows, Dressup::Cheeks,
};

}  // namespace

// --- Building the popup ------------------------------------------------------

bool DressupPopup::init() {
    if (!Layer::init()) return false;
    settingPanel = addLevelPanel(this);
    registerListeners(true);

    backdrop = createSprite(this, "DVP_BlackTransparent.png", {650, 384});
    // Twice the design area, so it dims every screen shape, wide or tall.
    backdrop->setScale(2);
    holdTimer = backdrop;
    addDoneButton();
    addFace();
    categoryPanel = createSprite(this, "DVP_down-panl.png", {650, 156}, 15);
    itemPanel = createSprite(this, "DVP_thumb-panl.png", {650, 183}, 15);
    categoryCount = 5;
    addCategoryList();
    categories.emplace(itemPanel, DressupCategories::Direction::HORIZONTAL, backdrop);
    for (int c = 0; c < categoryCount; ++c) addItemList();
    // Category 0 is open from the start, and counts as opened.
    categories->open(0, 0.2f, 0.5f);
    addWornLayers();
    Nudge::addTo(this, [this] { return nextStep(); });
    return true;
}

void DressupPopup::addDoneButton() {
    doneButton = createSprite(this, "Done.png", {892, 578}, 20);
    doneButton->setOpacity(0);
    ScaleInOutEffect(doneButton);
}

void DressupPopup::addFace() {
    createSprite(this, "DVP_back.png", {650, 425}, 1);
    createSprite(this, "DVP_eye-w.png", {650, 425}, 1);
    createSprite(this, "DVP_character.png", {650, 425}, 5);
    createSprite(this, "DVP_frame.png", {650, 425}, 10);
}

// Five category thumbs side by side, 10 apart.
void DressupPopup::addCategoryList() {
    Size panel = categoryPanel->getContentSize();
    mainScroll = ScrollView::create();
    categoryPanel->addChild(mainScroll);
    mainScroll->setAnchorPoint({0.5f, 0.5f});
    mainScroll->setPosition(panel.width / 2, panel.height / 2 - 32);
    mainScroll->setDirection(ScrollView::Direction::HORIZONTAL);
    mainScroll->setContentSize({panel.width - 25, panel.height});
    mainScroll->setBounceEnabled(true);
    mainScroll->setScrollBarEnabled(false);
    float height = mainScroll->getContentSize().height;
    float x = 42;
    for (int i = 0; i < categoryCount; ++i) {
        std::string file = numbered("DVP_MainThumb_", i + 1);
        Button* thumb = Button::create(file, file, file);
        mainThumbs.push_back(thumb);
        thumb->setPosition(x, height / 2);
        mainScroll->addChild(thumb);
        thumb->setTag(i);
        thumb->addTouchEventListener([this](Ref* sender, Type type) { TouchEvent_MainThumb(sender, type); });
        x += thumb->getContentSize().width + 10;
    }
    mainScroll->setInnerContainerSize({x - 42, height});
}

// Side by side, 10 apart; only the items whose thumbs exist are listed,
// closed up over the gaps.
void DressupPopup::addItemList() {
    Size panel = itemPanel->getContentSize();
    Size view{panel.width - 10, panel.height};
    float x = 42;
    auto place = [&](const Button& thumb) {
        Vec2 at{x, view.height / 2};
        x += thumb.getContentSize().width + 10;
        return at;
    };
    categories->addList(view, "DVP_ThumbItem_%d_%d.png", place, [&] { return Size{x - 30, view.height}; },
                        [this](Ref* sender, Type type) { TouchEvent_SubThumb(sender, type); });
}

// What the face wears at the start: item 0 of each category, or item 1
// where there is no item 0.
void DressupPopup::addWornLayers() {
    for (int k = 1; k <= 5; ++k) {
        Sprite* worn = createLayerFromEither(this, pictureName("DVP_UseItem_%d_%d.png", k, 0),
                                             pictureName("DVP_UseItem_%d_%d.png", k, 1), {0, 0}, 0);
        wornItems.push_back(worn);
    }
    for (int c = 0; c < 5; ++c) {
        wornItems[c]->setPosition(wornPlaces[c].position);
        wornItems[c]->setLocalZOrder(wornPlaces[c].z);
    }
}

// --- Touches -----------------------------------------------------------------

// Every touch is the popup's; only Done, once shown, does something here.
bool DressupPopup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return true;
    if (isDoneTapped()) close();
    return true;
}

void DressupPopup::TouchEvent_MainThumb(Ref* sender, Type type) {
    if (isHeld() || type != Type::ENDED) return;
    TapSound();
    // The first opening shows the row scrolling; the popup waits meanwhile.
    categories->open(static_cast<Node*>(sender)->getTag(), 0.1f, 0.1f);
}

void DressupPopup::TouchEvent_SubThumb(Ref* sender, Type type) {
    if (isHeld() || type != Type::ENDED) return;
    putOn(static_cast<Button*>(sender));
}

// --- What the child sees -----------------------------------------------------

void DressupPopup::putOn(Button* thumb) {
    int c = categories->selected();
    int item = thumb->getTag();
    TapSound();
    ScaleInOutEffectOnce(thumb);
    AppriciationSound(this);
    putOnPicture(wornItems[c], pictureName("DVP_UseItem_%d_%d.png", c + 1, item));
    AddParticle(this, wornItems[c]->getPosition(), false, false, 100, true);
    if (std::optional<Dressup::FaceLayer> layer = levelFaceLayers[c])
        handBackTo<Dressup>([&](Dressup& level) { level.ShowFaceItem(*layer, item); });
    showDoneOnceAllOpened();
}

void DressupPopup::showDoneOnceAllOpened() {
    if (isComplete || categories->openedCount() != categoryCount) return;
    isComplete = true;
    AddParticle(this, {384, 650}, false, false, 100, false);
    doneButton->setOpacity(255);
}

bool DressupPopup::isDoneTapped() const {
    return doneButton->getOpacity() == 255 && doneButton->getBoundingBox().containsPoint(touchLocation);
}

// Shrinks away; nothing in it reacts meanwhile.
void DressupPopup::close() {
    Touch_Method(10);
    TapSound();
    PopupClose(this, {0, 0}, 0);
}

std::optional<NudgeStep> DressupPopup::nextStep() const {
    if (isComplete) return tapOn(this, doneButton);
    for (int c = 0; c < categoryCount; ++c)
        if (!categories->isOpened(c)) return tapOn(this, mainThumbs[c]);
    return categories->tapOnShownItem(this);
}
