#pragma once
// The shared, read-only half of a skeleton: bones in their setup pose, slots
// in draw order, atlas regions placed in their bones' space, and the named
// animations. Loaded once from our JSON and text atlas (described in
// docs/skeleton-format.md); every SkeletonState posing it shares one copy.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for a root
    float x = 0, y = 0;
    float rotation = 0;  // degrees, positive = clockwise
    float scaleX = 1, scaleY = 1;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    int region = -1;  // index into SkeletonData::regions; -1 draws nothing
    Color4B color;
};

struct SkeletonRegionData {
    std::string name;
    int page = 0;  // index into SkeletonData::pageTextures
    Rect source;   // pixels in the page, origin at its top-left corner
    // The placed quad in its bone's space: bottom-left, bottom-right,
    // top-right, top-left (bottom-left shows the source's bottom-left pixel).
    std::array<Vec2, 4> corners;
};

// One key of a timeline. Rotate keys keep their angle in x.
struct SkeletonKey {
    float time = 0;
    float x = 0, y = 0;
};

struct SkeletonBoneTimeline {
    int bone = 0;
    std::vector<SkeletonKey> rotate, translate, scale;  // each sorted by time
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<SkeletonBoneTimeline> bones;
};

struct SkeletonData {
    std::vector<SkeletonBoneData> bones;  // a parent always precedes its children
    std::vector<SkeletonSlotData> slots;  // in draw order
    std::vector<std::string> pageTextures;  // texture file names, ready for the texture cache
    std::vector<SkeletonRegionData> regions;
    std::vector<SkeletonAnimationData> animations;  // in file order

    // Reads both files through FileUtils. Distances (bone and translate
    // offsets, attachment offsets and sizes) are multiplied by scale. On any
    // fault returns nullptr and puts a one-line reason in *error, or logs it
    // when error is null.
    static std::shared_ptr<SkeletonData> load(const std::string& jsonPath, const std::string& atlasPath,
                                              float scale, std::string* error);

    int findBone(const std::string& name) const;  // -1 when missing
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
};

}  // namespace eng
