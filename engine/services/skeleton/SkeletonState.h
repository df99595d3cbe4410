#pragma once
// One posed instance of a SkeletonData: the animation tracks, the bones'
// local and world transforms, and the quads to draw. Time only moves in
// update(dt). Skeleton space has y up and its origin where the owning node
// sits; root bones are placed relative to that origin.
//
// Tracks: setAnimation replaces what a track plays and forgets its queue;
// addAnimation queues after the track's last entry. A queued entry starts
// `delay` seconds after its predecessor ends: a once entry ends at its
// duration, a looping one at the end of its loop pass (the pass under way
// when the entry was queued, or the first pass if it was queued earlier).
// A finished once entry with nothing after it holds its last pose.
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/services/skeleton/SkeletonData.h"

namespace eng {

// One region to draw, in slot order.
struct SkeletonQuad {
    std::string texture;            // page texture file name
    Rect source;                    // pixels in the page, origin at its top-left corner
    std::array<Vec2, 4> corners{};  // skeleton space: bottom-left, bottom-right, top-right, top-left
    Color4B color;
};

class SkeletonState {
public:
    static constexpr int kTrackCount = 8;  // tracks 0..7

    // A null data gives an empty skeleton that draws nothing.
    explicit SkeletonState(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *skeleton; }

    // Both return false, log one line and change nothing for an unknown name
    // or a track outside 0..kTrackCount-1. The pose follows at once.
    bool setAnimation(int track, const std::string& name, bool loop);
    // On an idle track the entry starts now, holding its first pose for `delay`.
    bool addAnimation(int track, const std::string& name, bool loop, float delay);

    // Negative or non-finite dt counts as 0.
    void update(float dt);

    // Empty when the track plays nothing.
    std::string currentAnimationName(int track) const;
    // Whether the current entry loops; false when the track plays nothing.
    bool isCurrentLooping(int track) const;
    // The names waiting behind the current entry, first to play first.
    std::vector<std::string> queuedAnimationNames(int track) const;
    // True once the current entry has played through once (for a looping
    // entry: its first pass), and for a track that plays nothing.
    bool isComplete(int track) const;
    std::vector<std::string> animationNames() const;

    const std::vector<SkeletonQuad>& drawList() const { return quads; }
    // Null for an unknown bone name.
    const AffineTransform* boneLocalTransform(const std::string& bone) const;
    const AffineTransform* boneWorldTransform(const std::string& bone) const;

private:
    struct Entry {
        const SkeletonAnimationData* animation = nullptr;
        bool loop = false;
        float delay = 0;
        float time = 0;  // negative while a delayed first entry waits
    };
    struct Track {
        std::optional<Entry> current;
        std::deque<Entry> queue;
        float switchAt = 0;  // current.time at which queue.front() takes over
    };
    struct BonePose {
        float x, y, rotation, scaleX, scaleY;
    };

    const SkeletonAnimationData* findForTrack(int track, const std::string& name) const;
    static float endOfCurrent(const Entry& current, float since);
    static float poseTime(const Entry& entry);
    void advance(Track& track, float dt);
    void applyAnimation(const Entry& entry);
    void refreshPose();

    std::shared_ptr<const SkeletonData> skeleton;
    std::array<Track, kTrackCount> tracks;
    std::vector<BonePose> poses;
    std::vector<AffineTransform> locals;
    std::vector<AffineTransform> worlds;
    std::vector<SkeletonQuad> quads;
};

}  // namespace eng
