/*
 * Turns the progress of a timed action into a picture on a sprite. An Animation retains its frames
 * and holds their timing; an Animate retains one Animation, takes its length from it at creation,
 * and on each update maps progress to a frame index. The sprite is touched only when that index
 * changes.
 */
#include "engine/actions/Animation.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/services/Log.h"

namespace eng {

// --- Animation ------------------------------------------------------------------

Animation* Animation::create() { return makeAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : frames) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    frames.push_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& imageName) { addSpriteFrame(SpriteFrame::create(imageName)); }

float Animation::getDuration() const {
    return static_cast<float>(frames.size()) * delayPerUnit * static_cast<float>(loops);
}

// --- Animate ----------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    const float delay = animation->getDelayPerUnit();
    if (delay > 0 && delay < kShortestDelay)
        log("animation of %zu frame(s) at %g s a frame: too short to see, its last frame shows at once",
            animation->getFrames().size(), static_cast<double>(delay));
    auto* a = makeAutoreleased<Animate>();
    animation->retain();
    a->animation = animation;
    // The length is read once, here: frames or loops added to the animation later do not extend
    // this action.
    a->initWithDuration(animation->getDuration());
    return a;
}

Animate::~Animate() {
    if (animation) animation->release();
}

Animate* Animate::clone() const { return create(animation); }

void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // A new run must set its picture again, even if it begins on the index the previous run ended
    // on.
    shownFrame = kNothingShown;
}

size_t Animate::frameAt(float t) const {
    const size_t count = animation->getFrames().size();
    const double delay = animation->getDelayPerUnit();
    // count - 1 needs at least one frame, which update() checks before calling. The delay test
    // also keeps zero out of the division below.
    if (t >= 1 || delay < kShortestDelay) return count - 1;
    // Frame boundaries fall on multiples of the delay; the epsilon keeps a
    // sum of frame times that lands a hair short on the right frame.
    double unit = std::floor((static_cast<double>(t) * duration + kTimeEpsilon) / delay);
    if (unit <= 0) return 0;
    auto index = static_cast<uint64_t>(unit);
    // With 3 frames of 0.1 s and 2 loops, t = 0.5 is 0.3 s: index 3, frame 0 of the second loop.
    // Index 6 would wrap to frame 0 as well, so it is held on the last frame.
    if (index >= static_cast<uint64_t>(count) * animation->getLoops()) return count - 1;
    return static_cast<size_t>(index % count);
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite || animation->getFrames().empty()) return;
    size_t frame = frameAt(t);
    if (frame == shownFrame) return;
    sprite->setSpriteFrame(animation->getFrames()[frame]);
    shownFrame = frame;
}

}  // namespace eng
