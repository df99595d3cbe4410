#pragma once
// Image menus. A Menu is a full-screen layer holding MenuItems; a touch that
// begins on a shown, enabled item presses it, and the item fires its
// callback when that touch ends on the same item. Sliding off releases the
// press, sliding back presses again. Hidden or disabled items, and items
// under a hidden ancestor, never fire. The menu swallows the touches it
// takes, so nothing below sees a tap on an item.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/widgets/StateImages.h"

namespace eng {

class EventListenerTouchOneByOne;
class Touch;

// One entry of a menu: a node (centred on its position) with a callback.
class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;

    static MenuItem* create(Callback callback = nullptr);

    void setCallback(Callback c) { callback = std::move(c); }
    virtual void setEnabled(bool e) { enabled = e; }
    bool isEnabled() const { return enabled; }
    // Pressed: a touch is on the item.
    virtual void selected() { isPressed = true; }
    virtual void unselected() { isPressed = false; }
    bool isSelected() const { return isPressed; }
    // Calls the callback if the item is enabled.
    virtual void activate();

protected:
    MenuItem();

    Callback callback;
    bool enabled = true;
    bool isPressed = false;
};

// A menu item drawn with a normal picture, shown pressed with the selected
// one (which may be the same file) and, optionally, a disabled one. Its
// content size is the normal picture's size, so replacing the picture moves
// the hit area with it.
class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 Callback callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, Callback callback);

    void setNormalImage(Sprite* image);
    void setSelectedImage(Sprite* image);
    void setDisabledImage(Sprite* image);
    Sprite* getNormalImage() const { return images.get(StateImages::Normal); }
    Sprite* getSelectedImage() const { return images.get(StateImages::Pressed); }
    Sprite* getDisabledImage() const { return images.get(StateImages::Disabled); }

    void setEnabled(bool e) override;
    void selected() override;
    void unselected() override;
    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;
    std::string getResourceName() const override;

private:
    MenuItemImage() = default;
    void showCurrentState();

    StateImages images;
};

class Menu : public Layer {
public:
    // Menu::create(a, b, c): the items become children in that order.
    template <class... Items>
    static Menu* create(Items*... items) {
        return createWithArray({static_cast<MenuItem*>(items)...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);

    // A disabled menu takes no touches and lets a press in progress lapse.
    void setEnabled(bool e) { enabled = e; }
    bool isEnabled() const { return enabled; }

    void onEnter() override;
    void cleanup() override;

private:
    Menu() = default;
    void registerTouchListener();
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    void releasePress();
    // The top-most item that a touch at this world point may press.
    MenuItem* itemAt(const Vec2& worldPoint) const;
    bool canFire(const MenuItem* item, const Vec2& worldPoint) const;

    bool enabled = true;
    RefPtr<MenuItem> pressedItem;
    RefPtr<EventListenerTouchOneByOne> listener;
};

}  // namespace eng
