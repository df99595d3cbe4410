#include "game/mother/Dressup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "game/mother/DressupPopup.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/OptionalPictures.h"

using namespace eng;

namespace {

using Type = Button::TouchEventType;

constexpr int kFacePopupCategory = 5;

// How a category's item thumbs are stacked from the bottom of its list: a
// running height starting at `startY`, grown by each thumb's height and the
// gap; a thumb's centre sits `centreBelow` under the running height.
struct ItemLayout {
    int startY;
    int gap;
    int centreBelow;
};

// By category.
constexpr ItemLayout itemLayouts[6] = {
    {130, 10, 0}, {109, 60, 50}, {109, 60, 50}, {59, 10, 0}, {59, 10, 0}, {59, 10, 0},
};

// Where each worn item sits on the mother, and how it stacks.
struct WornPlace {
    Vec2 position;
    int z;
};

// By category 0..4.
constexpr WornPlace wornPlaces[5] = {
    {{695, 494}, 8}, {{620, 437}, 5}, {{628, 468}, 6}, {{630, 292}, 6}, {{716, 138}, 4},
};

// The face layer the popup dresses, and its pictures (item number second).
struct FacePicture {
    Sprite* Dressup::*layer;
    int number;
};

}  // namespace

// --- Building the scene ------------------------------------------------------

bool Dressup::init() {
    if (!Layer::init()) return false;
    settingPanel = addLevelPanel(this);
    registerListeners();

    background = createSprite(this, "Dressup_bg.png", {650, 384});
    holdTimer = background;
    sidePanel = createSprite(this, "Dressup_side-panal1.png", {206, 315}, 15);
    itemPanel = createSprite(this, "Dressup_item_panal.png", {344, 357}, 15);
    categoryCount = 6;

    addCategoryList();
    addItemLists();
    // The list of category 4 is open from the start, and counts as opened.
    categories->open(4, 0.2f, 0.5f);
    addMother();
    addWornItems();
    WaterBubble(this, {650, 15}, 0);
    Nudge::addTo(this, [this] { return nextStep(); });
    return true;
}

// Six thumbs 108 apart in a list that never scrolls: it is as tall as they are.
void Dressup::addCategoryList() {
    Size panel = sidePanel->getContentSize();
    mainScroll = ScrollView::create();
    sidePanel->addChild(mainScroll);
    mainScroll->setAnchorPoint({0.5f, 0.5f});
    mainScroll->setPosition(panel.width / 2 + 15, panel.height / 2);
    mainScroll->setDirection(ScrollView::Direction::VERTICAL);
    mainScroll->setContentSize({panel.width, panel.height - 40});
    mainScroll->setBounceEnabled(true);
    mainScroll->setScrollBarEnabled(false);
    mainScroll->setTouchEnabled(false);
    float width = mainScroll->getContentSize().width;
    for (int i = 0; i < categoryCount; ++i) {
        std::string file = numbered("Dressup_MainThumb_", i + 1);
        Button* thumb = Button::create(file, file, file);
        mainThumbs.push_back(thumb);
        thumb->setPosition(width / 2 - 14, 137 + 108 * i);
        mainScroll->addChild(thumb);
        thumb->setTag(i);
        thumb->addTouchEventListener([this](Ref* sender, Type type) { TouchEvent_MainThumb(sender, type); });
    }
    mainScroll->setInnerContainerSize({width, 137 + 108 * 6 - 61});
}

void Dressup::addItemLists() {
    categories.emplace(itemPanel, DressupCategories::Direction::VERTICAL, background);
    for (int c = 0; c < categoryCount; ++c) addItemList(c);
}

// Stacked from the bottom; only the items whose thumbs exist are listed,
// closed up over the gaps.
void Dressup::addItemList(int category) {
    Size panel = itemPanel->getContentSize();
    Size view{panel.width, panel.height - 58};
    const ItemLayout& layout = itemLayouts[category];
    int y = layout.startY;
    auto place = [&](const Button& thumb) {
        Vec2 at{view.width / 2, static_cast<float>(y - layout.centreBelow)};
        y = static_cast<int>(y + thumb.getContentSize().height + layout.gap);
        return at;
    };
    // An empty list gets a negative height here; the view raises it to its own.
    auto content = [&] { return Size{view.width, static_cast<float>(y - layout.gap - 49)}; };
    categories->addList(view, "DV_ThumbItem_%d_%d.png", place, content,
                        [this](Ref* sender, Type type) { TouchEvent_SubThumb(sender, type); });
}

void Dressup::addMother() {
    createSprite(this, "Dressup_EyeWhite.png", {632, 557});
    popupLayer1 = createLayerFromEither(this, "DV_UseItem_Popup_1_0.png", "", {632, 555}, 0);
    createSprite(this, "Dressup_CharacterBody.png", {632, 436});
    popupLayer2 = createLayerFromEither(this, "DV_UseItem_Popup_2_0.png", "", {632, 526}, 0);
    popupLayer4 = createLayerFromEither(this, "DV_UseItem_Popup_4_1.png", "", {632, 559}, 0);
    popupLayer5 = createLayerFromEither(this, "DV_UseItem_Popup_5_1.png", "", {632, 528}, 9);
}

// What she wears at the start: item 0 of each category, or item 1 where
// there is no item 0.
void Dressup::addWornItems() {
    for (int k = 1; k <= 5; ++k) {
        Sprite* worn = createLayerFromEither(this, pictureName("DV_UseItem_%d_%d.png", k, 0),
                                             pictureName("DV_UseItem_%d_%d.png", k, 1), {0, 0}, k + 1);
        wornItems.push_back(worn);
    }
    for (int c = 0; c < 5; ++c) {
        wornItems[c]->setPosition(wornPlaces[c].position);
        wornItems[c]->setLocalZOrder(wornPlaces[c].z);
    }
}

// --- Touches -----------------------------------------------------------------

// The layer only follows the finger; the thumbs do the playing.
bool Dressup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    return true;
}

void Dressup::onTouchMoved(Touch* touch, Event*) { touchLocation = touchInLayer(touch); }

void Dressup::TouchEvent_MainThumb(Ref* sender, Type type) {
    if (type != Type::ENDED) return;
    int category = static_cast<Node*>(sender)->getTag();
    TapSound();
    if (category == kFacePopupCategory)
        openFacePopup();
    else
        categories->open(category, 0.1f, 0.1f);
}

void Dressup::TouchEvent_SubThumb(Ref* sender, Type type) {
    if (type != Type::ENDED) return;
    putOn(static_cast<Button*>(sender));
}

// --- What the child sees -----------------------------------------------------

// Opened as often as its thumb is tapped; it never counts as a category
// opened.
void Dressup::openFacePopup() {
    DressupPopup* popup = createLayer<DressupPopup>();
    if (!popup) return;
    addChild(popup, 1000);
    popup->setScale(0);
    PopupOpen(popup, {0, 0}, 0);
}

void Dressup::putOn(Button* thumb) {
    int c = categories->selected();
    int item = thumb->getTag();
    TapSound();
    ScaleInOutEffectOnce(thumb);
    putOnPicture(wornItems[c], pictureName("DV_UseItem_%d_%d.png", c + 1, item));
    AppriciationSound(this);
    AddParticle(this, wornItems[c]->getPosition(), false, false, 100, true);
    completeOnceAllOpened();
}

// Categories 0..4 opened, then one more item put on: the level is done.
// Later items keep dressing her without opening the panel again.
void Dressup::completeOnceAllOpened() {
    if (isComplete || categories->openedCount() != categoryCount - 1) return;
    isComplete = true;
    AddParticle(this, {384, 650}, false, false, 100, false);
    settingPanel->OpenSettingPanel();
}

std::optional<NudgeStep> Dressup::nextStep() const {
    if (isComplete) return std::nullopt;
    for (int c = 0; c < categoryCount - 1; ++c)
        if (!categories->isOpened(c)) return tapOn(this, mainThumbs[c]);
    return categories->tapOnShownItem(this);
}

void Dressup::ShowFaceItem(FaceLayer layer, int item) {
    static constexpr FacePicture pictures[4] = {
        {&Dressup::popupLayer1, 1},  // Eyes
        {&Dressup::popupLayer2, 2},  // Lips
        {&Dressup::popupLayer4, 4},  // Brows
        {&Dressup::popupLayer5, 5},  // Cheeks
    };
    const FacePicture& picture = pictures[layer];
    putOnPicture(this->*picture.layer, pictureName("DV_UseItem_Popup_%d_%d.png", picture.number, item));
}
