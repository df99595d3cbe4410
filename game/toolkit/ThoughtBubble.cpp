/*
 * Plays each wish as one timed scaling of the bubble, whose child picture scales along; addTo must
 * run first, as it creates both sprites.
 */
#include "game/toolkit/ThoughtBubble.h"

#include <utility>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "game/toolkit/Helpers.h"

using namespace eng;

void ThoughtBubble::addTo(Node* parent, Vec2 tail, const std::string& picture, Vec2 pictureFromCentre) {
    bubble = createSprite(parent, "BE_ThinkingPopup.png", tail);
    // Scaling works from the anchor, so the bubble grows out of its tail.
    bubble->setAnchorPoint({0.2f, 0});
    bubble->setScale(0);
    inside = createSprite(bubble, picture, centreOf(bubble) + pictureFromCentre);
}

void ThoughtBubble::showWish(const std::string& picture, bool shown, const ThoughtTiming& timing,
                             std::function<void()> answer) {
    // Unshown, it scales from 0 to 0, so grow, stay and shrink still take their time.
    bubble->runAction(Sequence::create(ScaleTo::create(timing.grow, shown ? 1.0f : 0.0f),
                                       DelayTime::create(timing.stay), ScaleTo::create(timing.shrink, 0),
                                       timing.waitShrunk > 0 ? DelayTime::create(timing.waitShrunk) : nullptr,
                                       CallFunc::create(std::move(answer))));
    inside->runAction(showPicture(picture));
}
