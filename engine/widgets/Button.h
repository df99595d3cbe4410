#pragma once
// A touchable picture with normal, pressed and disabled images. It reports
// each phase of a touch on it to its listener: BEGAN, MOVED, then ENDED when
// the touch ends on the button or CANCELED when it ends elsewhere. The game
// acts on ENDED. The pressed image shows while the finger is on the button.
//
// Inside a scroll view the button only takes touches within the view's clip
// area, and passes its touches on to the view: a drag that turns into
// scrolling cancels the press (CANCELED) and scrolls the list instead.
#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/widgets/StateImages.h"

namespace eng {

class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

class Button : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    // An empty pressed or disabled name shows the normal image in that state.
    static Button* create(const std::string& normalImage, const std::string& pressedImage = {},
                          const std::string& disabledImage = {});
    void loadTextures(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage);

    void addTouchEventListener(TouchCallback callback) { touchCallback = std::move(callback); }

    // A disabled button shows its disabled image and takes no touches.
    void setEnabled(bool e);
    bool isEnabled() const { return enabled; }
    // Without touch the button looks the same but takes no touches.
    void setTouchEnabled(bool e) { touchEnabled = e; }
    bool isTouchEnabled() const { return touchEnabled; }
    // On by default: a touch the button takes reaches nothing below it.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches; }
    // The pressed image is showing.
    bool isHighlighted() const { return highlighted; }

    // The content rectangle, seen from the world, contains the point.
    bool hitTest(const Vec2& worldPoint) const;
    // The enclosing scroll view has taken the touch over: the press ends as
    // CANCELED and the rest of the touch only scrolls.
    void cancelPress();

    Sprite* getNormalImage() const { return images.get(StateImages::Normal); }
    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;
    std::string getResourceName() const override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

private:
    Button();
    void registerTouchListener();
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    bool isTouchOnButton(const Vec2& worldPoint) const;
    void setHighlighted(bool h);
    void showCurrentState();
    void report(TouchEventType type);
    ScrollView* enclosingScrollView() const;

    StateImages images;
    TouchCallback touchCallback;
    bool enabled = true;
    bool touchEnabled = true;
    bool swallowTouches = true;
    bool highlighted = false;
    bool pressing = false;        // a touch taken by the button is down
    bool pressCancelled = false;  // ... and has been given up to scrolling
    RefPtr<EventListenerTouchOneByOne> listener;
};

}  // namespace eng
