/*
 * Lets a menu handle touches on behalf of its items. One listener on the menu finds the item under
 * the finger, keeps it in pressedItem until the touch ends, and runs its callback if the finger
 * lifts over it. The menu drives an item through selected, unselected and activate, and image
 * items answer by changing pictures. A press stays with the item it began on; sliding onto a
 * neighbour does not pass it on.
 */
#include "engine/widgets/Menu.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/widgets/WidgetTouch.h"

namespace eng {

// --- MenuItem -----------------------------------------------------------

MenuItem::MenuItem() { anchorPoint = {0.5f, 0.5f}; }

MenuItem* MenuItem::create(Callback c) {
    auto* item = new MenuItem();
    item->autorelease();
    item->callback = std::move(c);
    return item;
}

void MenuItem::activate() {
    // Tested here as well as in the menu, so calling activate directly on a disabled item does
    // nothing.
    if (!enabled || !callback) return;
    // The callback may remove the item or replace itself.
    RefPtr<MenuItem> keepAlive(this);
    // The copy stays valid if the callback gives the item a new one while it runs.
    Callback call = callback;
    call(this);
}

// --- MenuItemImage ------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback c) {
    return create(normalImage, selectedImage, std::string(), std::move(c));
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Callback c) {
    auto* item = new MenuItemImage();
    item->autorelease();
    item->callback = std::move(c);
    // Set first because it gives the item its size, by which the other two pictures are then
    // centred.
    item->setNormalImage(Sprite::create(normalImage));
    if (!selectedImage.empty()) item->setSelectedImage(Sprite::create(selectedImage));
    if (!disabledImage.empty()) item->setDisabledImage(Sprite::create(disabledImage));
    return item;
}

void MenuItemImage::setNormalImage(Sprite* image) {
    // Null is ignored, so the previous picture and size remain.
    if (!image) return;
    images.set(this, StateImages::Normal, image);
    setContentSize(images.normalSize());
    // A new size moves the centre, so the pictures have to be placed again.
    images.centreOn(contentSize);
}

// Leaves contentSize alone, so a pressed picture of another size does not resize the item; it is
// only centred on it.
void MenuItemImage::setSelectedImage(Sprite* image) {
    images.set(this, StateImages::Pressed, image);
    images.centreOn(contentSize);
}

void MenuItemImage::setDisabledImage(Sprite* image) {
    images.set(this, StateImages::Disabled, image);
    images.centreOn(contentSize);
}

void MenuItemImage::showCurrentState() {
    // Disabled wins over pressed, so an item disabled under the finger changes its picture at
    // once.
    images.show(!enabled ? StateImages::Disabled : isPressed ? StateImages::Pressed : StateImages::Normal);
}

void MenuItemImage::setEnabled(bool e) {
    // The base call comes first here and in the next two methods, because showCurrentState reads
    // the state it updates.
    MenuItem::setEnabled(e);
    showCurrentState();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    showCurrentState();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    showCurrentState();
}

// The pictures are the item itself, so they take its opacity and tint.
void MenuItemImage::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    images.setOpacity(o);
}

void MenuItemImage::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    images.setColor(c);
}

std::string MenuItemImage::getResourceName() const {
    Sprite* normal = getNormalImage();
    return normal ? normal->getResourceName() : std::string();
}

// --- Menu ---------------------------------------------------------------

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    menu->autorelease();
    menu->init();
    // Null entries are skipped. The order matters where items overlap, as itemAt searches from the
    // last child back.
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    return menu;
}

// Registered on entering rather than at creation: a menu removed with
// clean-up and added again gets a fresh listener.
void Menu::onEnter() {
    Layer::onEnter();
    // Leaving without a cleanup keeps the listener, so a later entry must not add another.
    if (!listener) registerTouchListener();
}

void Menu::cleanup() {
    Layer::cleanup();
    listener = nullptr;
    // Unselects the item too, so it does not come back looking pressed when the menu is added
    // again.
    releasePress();
}

void Menu::registerTouchListener() {
    listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), this);
}

void Menu::releasePress() {
    if (pressedItem) pressedItem->unselected();
    pressedItem = nullptr;
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    // An item's bounding box is in its parent's space, so the point is brought into the menu's
    // space before the comparison.
    Vec2 local = convertToNodeSpace(worldPoint);
    const std::vector<Node*>& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items are passed over, so an item beneath one can still take the
        // touch.
        if (item && item->isVisible() && item->isEnabled() && item->getBoundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::canFire(const MenuItem* item, const Vec2& worldPoint) const {
    // Repeated on each move and at the end, because the item may have been removed, disabled or
    // hidden since the touch began. The parent is tested early because the box only compares with
    // the point while the item is a child of this menu.
    return enabled && item->getParent() == this && item->isEnabled() && isVisibleWithAncestors(item) &&
           item->getBoundingBox().containsPoint(convertToNodeSpace(worldPoint));
}

bool Menu::onTouchBegan(Touch* touch) {
    releasePress();  // a press whose end never came (the menu left the scene meanwhile)
    if (!enabled || !isVisibleWithAncestors(this)) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    // This reference keeps the item alive until the touch ends, even if the game removes it from
    // the menu.
    pressedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!pressedItem) return;
    bool over = canFire(pressedItem.get(), touch->getLocation());
    // Both lines compare with isSelected, so selected and unselected run only when the finger
    // crosses the edge and not on every move.
    if (over && !pressedItem->isSelected()) pressedItem->selected();
    if (!over && pressedItem->isSelected()) pressedItem->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    // The press leaves the field before any callback runs, so a callback that starts a cleanup
    // does not work on it again, and the local reference holds the item meanwhile.
    RefPtr<MenuItem> item = std::move(pressedItem);
    if (!item) return;
    item->unselected();
    // Runs after unselected, so the callback finds the item released. Keep it the last step: the
    // callback may remove the menu, and nothing after it uses the menu.
    if (canFire(item.get(), touch->getLocation())) item->activate();
}

void Menu::onTouchCancelled() { releasePress(); }

}  // namespace eng
