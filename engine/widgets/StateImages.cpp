/*
 * Keeps up to three child sprites on a widget and lets one be seen at a time. Position, opacity
 * and colour go to hidden pictures as well, so a change of state needs nothing but new visibility.
 */
#include "engine/widgets/StateImages.h"

namespace eng {

void StateImages::set(Node* owner, State state, Sprite* image) {
    RefPtr<Sprite>& slot = images[state];
    if (slot.get() == image || (image && image->getParent())) return;
    if (slot && slot->getParent() == owner) owner->removeChild(slot.get());
    slot = image;
    if (image) {
        image->setAnchorPoint({0.5f, 0.5f});
        image->setOpacity(owner->getOpacity());
        image->setColor(owner->getColor());
        owner->addChild(image);
    }
    // Runs the choice again for the current state, so a picture set for another state starts
    // hidden, and removing the pressed one while it shows brings back the normal one.
    show(shown);
}

Size StateImages::normalSize() const { return images[Normal] ? images[Normal]->getContentSize() : Size{}; }

void StateImages::show(State state) {
    shown = state;
    Sprite* visible = images[state] ? images[state].get() : images[Normal].get();
    for (const RefPtr<Sprite>& image : images)
        if (image) image->setVisible(image.get() == visible);
}

void StateImages::centreOn(const Size& ownerSize) {
    for (const RefPtr<Sprite>& image : images)
        if (image) image->setPosition(ownerSize.width * 0.5f, ownerSize.height * 0.5f);
}

void StateImages::setOpacity(uint8_t opacity) {
    for (const RefPtr<Sprite>& image : images)
        if (image) image->setOpacity(opacity);
}

void StateImages::setColor(const Color3B& color) {
    for (const RefPtr<Sprite>& image : images)
        if (image) image->setColor(color);
}

}  // namespace eng
