#pragma once
// A scene-graph node that shows one animated skeleton (the baby, the
// mother). It owns a SkeletonState, advances it with the frame's dt while
// the node is running, and draws its quads by the node's world transform,
// tinted by the node's colour and opacity so fades on the node work.
//
// Placement: the skeleton's origin (usually between the feet) sits at the
// node's position, so scaling, mirroring (scale -1) and rotation happen
// about that origin. The content is the setup pose's box of attachments
// (setupBounds(), in skeleton space); the anchor is the origin's place in
// that box, so the bounding box covers what is drawn.
//
// Skeleton files are loaded once per (json, atlas, scale) and shared by
// every node that shows them. A file that fails to load logs one line and
// gives an empty node: it draws nothing, and animation calls on it log the
// unknown name and change nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/services/skeleton/SkeletonState.h"

namespace eng {

class Texture2D;

class SkeletonAnimation : public Node {
public:
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                 float scale = 1.0f);
    ~SkeletonAnimation() override;

    // Forward to the state; false (and one log line) for an unknown name or
    // track.
    bool setAnimation(int track, const std::string& name, bool loop);
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    // Empty when the track plays nothing.
    std::string getCurrentAnimationName(int track) const;
    bool isCurrentLooping(int track) const { return state.isCurrentLooping(track); }
    // What waits behind the current animation, in playing order.
    std::vector<std::string> getQueuedAnimationNames(int track) const { return state.queuedAnimationNames(track); }
    bool isComplete(int track) const;
    std::vector<std::string> getAnimationNames() const;

    const SkeletonState& getState() const { return state; }
    // The setup pose's attachments in node space; empty for an empty node.
    const Rect& setupBounds() const { return bounds; }
    bool isLoaded() const { return loaded; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    // The json file name as given to createWithJsonFile.
    std::string getResourceName() const override { return jsonFile; }

    // Forgets the shared skeleton files (nodes alive keep theirs).
    static void purgeDataCache();

private:
    SkeletonAnimation(std::shared_ptr<const SkeletonData> data, std::string jsonFile);
    void measureSetupPose();
    void retainPageTextures();
    Texture2D* textureFor(const std::string& page) const;

    SkeletonState state;
    std::string jsonFile;
    bool loaded = false;
    Rect bounds;
    std::vector<Texture2D*> pageTextures;  // parallel to the data's page list, retained
};

}  // namespace eng
