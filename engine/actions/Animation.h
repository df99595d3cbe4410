#pragma once
// Frame animation: whole pictures shown one after another on a sprite.
//
// Frame i shows from time i * delay; after the last frame the animation
// starts over for each further loop. When the action ends the last frame
// stays on the sprite (nothing is restored). A one-frame animation of 0.1 s
// sets its picture at its first step and keeps the node running for 0.1 s,
// which the game uses to swap a picture while counting as busy.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class SpriteFrame;

// The frames and their timing; shared by the Animate actions that play it.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    // Adds the whole image `imageName` as a frame (a missing image becomes
    // the placeholder picture).
    void addSpriteFrameWithFile(const std::string& imageName);
    const std::vector<SpriteFrame*>& getFrames() const { return frames; }

    // Seconds each frame shows.
    void setDelayPerUnit(float seconds) { delayPerUnit = seconds < 0 ? 0 : seconds; }
    float getDelayPerUnit() const { return delayPerUnit; }
    // Times the frames play; at least once.
    void setLoops(unsigned int n) { loops = n == 0 ? 1 : n; }
    unsigned int getLoops() const { return loops; }
    // All loops together.
    float getDuration() const;

private:
    std::vector<SpriteFrame*> frames;
    float delayPerUnit = 0;
    unsigned int loops = 1;
};

// Plays an animation on a sprite; does nothing on other nodes.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return animation; }

    // A frame shown for less than this (a thousandth of a second) is never
    // seen: such an animation shows its last frame at once, with a line.
    static constexpr float kShortestDelay = 0.001f;

private:
    static constexpr size_t kNothingShown = static_cast<size_t>(-1);
    size_t frameAt(float t) const;

    Animation* animation = nullptr;
    size_t shownFrame = kNothingShown;
};

}  // namespace eng
