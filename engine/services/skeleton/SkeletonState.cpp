/*
 * Plays keyed animations on several tracks and turns them into bone transforms and textured quads.
 * setAnimation, addAnimation and update change the tracks, then refreshPose rebuilds everything
 * derived from them; an addAnimation that only queues skips the rebuild, as nothing visible
 * changes yet. Each rebuild starts from the setup pose, applies the tracks in order, combines
 * bones with their parents and then places the quads. The track entries hold bare pointers to
 * animations, so the state keeps the shared skeleton data for as long as it lives.
 */
#include "engine/services/skeleton/SkeletonState.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Log.h"

namespace eng {
namespace {

// Holds the first key before it and the last key after it; linear between.
Vec2 sample(const std::vector<SkeletonKey>& keys, float time) {
    // Finds the first key strictly later than time, so a time exactly on a key uses that key as
    // the left end. The keys must be sorted, and not empty because front() is read below;
    // applyAnimation checks for that.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const SkeletonKey& key) { return t < key.time; });
    if (after == keys.begin()) return {keys.front().x, keys.front().y};
    const SkeletonKey& before = *(after - 1);
    if (after == keys.end()) return {before.x, before.y};
    // The divisor is above zero even with duplicate key times, since before.time <= time <
    // after->time. Keys at 1 s and 3 s with x 10 and 30 give f = 0.25 and x = 15 at 1.5 s.
    float f = (time - before.time) / (after->time - before.time);
    return {before.x + (after->x - before.x) * f, before.y + (after->y - before.y) * f};
}

}  // namespace

// A null pointer is swapped for an empty skeleton here, so the other methods can use skeleton
// without a check.
SkeletonState::SkeletonState(std::shared_ptr<const SkeletonData> data)
    : skeleton(data ? std::move(data) : std::make_shared<const SkeletonData>()) {
    // Fills the transforms and quads at once, so they can be read before the first update.
    refreshPose();
}

const SkeletonAnimationData* SkeletonState::findForTrack(int track, const std::string& name) const {
    if (track < 0 || track >= kTrackCount) {
        log("skeleton: no track %d for animation '%s'", track, name.c_str());
        return nullptr;
    }
    const SkeletonAnimationData* animation = skeleton->findAnimation(name);
    if (!animation) {
        log("skeleton: unknown animation '%s' on track %d, keeping '%s'", name.c_str(), track,
            currentAnimationName(track).c_str());
    }
    return animation;
}

bool SkeletonState::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimationData* animation = findForTrack(track, name);
    if (!animation) return false;
    Track& lane = tracks[static_cast<size_t>(track)];
    // switchAt may keep an old value here: it is read only while something is queued, and
    // addAnimation sets it when it queues the first entry.
    lane.current = Entry{animation, loop, 0, 0};
    lane.queue.clear();
    refreshPose();
    return true;
}

bool SkeletonState::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonAnimationData* animation = findForTrack(track, name);
    if (!animation) return false;
    Track& lane = tracks[static_cast<size_t>(track)];
    Entry entry{animation, loop, std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0f, 0};
    if (!lane.current) {
        // A delay of 0.5 starts the entry at -0.5. poseTime clamps that to 0, which holds the
        // first pose until the wait is over.
        entry.time = -entry.delay;
        lane.current = entry;
        refreshPose();
        return true;
    }
    // Only the front of the queue has a switch time; entries behind it get theirs in advance()
    // when their predecessor starts. With a looping entry of 2 s now at 2.5 and a delay of 0.5,
    // the pass ends at 4 and switchAt is 4.5.
    if (lane.queue.empty()) lane.switchAt = endOfCurrent(*lane.current, lane.current->time) + entry.delay;
    lane.queue.push_back(entry);
    return true;
}

// Where the current entry ends for whoever follows, counting from `since`
// (its time when the follower was queued, or 0 when it has just started).
// A looping entry ends at the close of the pass under way, so a queue behind
// it never waits forever.
float SkeletonState::endOfCurrent(const Entry& current, float since) {
    float duration = current.animation->duration;
    // A first entry still waiting has a negative time. Unclamped, -0.5 in a 2 s loop would round
    // down to an end at 0, before the loop had played at all.
    since = std::max(since, 0.0f);
    // A once entry that finished earlier ends now, not in the past: with duration 1 and since 3
    // the result is 3, so the follower's delay counts from the moment it was queued.
    if (!current.loop) return std::max(duration, since);
    if (duration <= 0) return since;
    return (std::floor(since / duration) + 1) * duration;
}

float SkeletonState::poseTime(const Entry& entry) {
    float duration = entry.animation->duration;
    float time = std::max(entry.time, 0.0f);
    if (!entry.loop) return std::min(time, duration);
    // Wraps 2.5 in a 2 s loop to 0.5, and exactly 2 to 0. A loop without length stays at 0, as
    // fmod has no result for a zero divisor.
    return duration > 0 ? std::fmod(time, duration) : 0;
}

void SkeletonState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (Track& track : tracks) advance(track, dt);
    refreshPose();
}

// One long step may pass several queued entries; each next one starts with
// the time left over, so the outcome does not depend on the frame rate.
void SkeletonState::advance(Track& track, float dt) {
    if (!track.current) return;
    track.current->time += dt;
    while (!track.queue.empty() && track.current->time >= track.switchAt) {
        // Must be taken before current is replaced: a switch due at 1.0 and reached at 1.25 starts
        // the next entry at 0.25.
        float leftover = track.current->time - track.switchAt;
        track.current = track.queue.front();
        track.queue.pop_front();
        track.current->time = leftover;
        // Counts from 0 and not from the leftover, so a loop with a follower already waiting plays
        // one pass even when the leftover spans several. The while loop then checks this new
        // switch time too.
        if (!track.queue.empty()) track.switchAt = endOfCurrent(*track.current, 0) + track.queue.front().delay;
    }
}

std::string SkeletonState::currentAnimationName(int track) const {
    if (track < 0 || track >= kTrackCount) return {};
    const auto& current = tracks[static_cast<size_t>(track)].current;
    return current ? current->animation->name : std::string();
}

bool SkeletonState::isCurrentLooping(int track) const {
    if (track < 0 || track >= kTrackCount) return false;
    const auto& current = tracks[static_cast<size_t>(track)].current;
    return current && current->loop;
}

std::vector<std::string> SkeletonState::queuedAnimationNames(int track) const {
    std::vector<std::string> names;
    if (track < 0 || track >= kTrackCount) return names;
    for (const Entry& entry : tracks[static_cast<size_t>(track)].queue) names.push_back(entry.animation->name);
    return names;
}

bool SkeletonState::isComplete(int track) const {
    if (track < 0 || track >= kTrackCount) return true;
    const auto& current = tracks[static_cast<size_t>(track)].current;
    // time is not wrapped for loops, only poseTime wraps it, so a loop stays complete after its
    // first pass.
    return !current || current->time >= current->animation->duration;
}

std::vector<std::string> SkeletonState::animationNames() const {
    std::vector<std::string> names;
    for (const SkeletonAnimationData& animation : skeleton->animations) names.push_back(animation.name);
    return names;
}

const AffineTransform* SkeletonState::boneLocalTransform(const std::string& bone) const {
    int index = skeleton->findBone(bone);
    return index < 0 ? nullptr : &locals[static_cast<size_t>(index)];
}

const AffineTransform* SkeletonState::boneWorldTransform(const std::string& bone) const {
    int index = skeleton->findBone(bone);
    return index < 0 ? nullptr : &worlds[static_cast<size_t>(index)];
}

// Keys are offsets from the setup pose: rotate and translate add, scale multiplies.
void SkeletonState::applyAnimation(const Entry& entry) {
    float time = poseTime(entry);
    for (const SkeletonBoneTimeline& timeline : entry.animation->bones) {
        const SkeletonBoneData& setup = skeleton->bones[static_cast<size_t>(timeline.bone)];
        BonePose& pose = poses[static_cast<size_t>(timeline.bone)];
        // Built from the setup value and not from pose, so a higher track replaces a lower one
        // instead of adding to it. With setup 10, a lower key of 20 and a higher key of 5, the
        // result is 15, not 35. Channels without keys keep what lower tracks set.
        if (!timeline.rotate.empty()) pose.rotation = setup.rotation + sample(timeline.rotate, time).x;
        if (!timeline.translate.empty()) {
            Vec2 offset = sample(timeline.translate, time);
            pose.x = setup.x + offset.x;
            pose.y = setup.y + offset.y;
        }
        if (!timeline.scale.empty()) {
            Vec2 factor = sample(timeline.scale, time);
            pose.scaleX = setup.scaleX * factor.x;
            pose.scaleY = setup.scaleY * factor.y;
        }
    }
}

void SkeletonState::refreshPose() {
    const auto& bones = skeleton->bones;
    poses.resize(bones.size());
    locals.resize(bones.size());
    worlds.resize(bones.size());
    // Without this reset, a bone that its track no longer animates would keep its last animated
    // pose.
    for (size_t i = 0; i < bones.size(); ++i) {
        poses[i] = {bones[i].x, bones[i].y, bones[i].rotation, bones[i].scaleX, bones[i].scaleY};
    }
    // Higher tracks apply later, so they win on a bone both animate.
    for (const Track& track : tracks) {
        if (track.current) applyAnimation(*track.current);
    }
    // One forward pass is enough because a parent precedes its children, so its world transform is
    // already new when a child reads it.
    for (size_t i = 0; i < bones.size(); ++i) {
        const BonePose& pose = poses[i];
        locals[i] = AffineTransform::translation(pose.x, pose.y) * AffineTransform::rotation(pose.rotation) *
                    AffineTransform::scaling(pose.scaleX, pose.scaleY);
        int parent = bones[i].parent;
        worlds[i] = parent < 0 ? locals[i] : worlds[static_cast<size_t>(parent)] * locals[i];
    }

    // This condition must match the skip in the loop below, or next would run past the end of
    // quads or leave stale ones behind.
    quads.resize(static_cast<size_t>(std::count_if(skeleton->slots.begin(), skeleton->slots.end(),
                                                   [](const SkeletonSlotData& slot) { return slot.region >= 0; })));
    size_t next = 0;
    for (const SkeletonSlotData& slot : skeleton->slots) {
        if (slot.region < 0) continue;
        const SkeletonRegionData& region = skeleton->regions[static_cast<size_t>(slot.region)];
        const AffineTransform& world = worlds[static_cast<size_t>(slot.bone)];
        SkeletonQuad& quad = quads[next++];
        quad.texture = skeleton->pageTextures[static_cast<size_t>(region.page)];
        quad.source = region.source;
        for (size_t corner = 0; corner < 4; ++corner) quad.corners[corner] = world.apply(region.corners[corner]);
        quad.color = slot.color;
    }
}

}  // namespace eng
