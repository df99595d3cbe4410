// A skeleton as the game loads it: the text atlas and the JSON, then the
// node built from them, every animation played on both tracks and drawn.
// The input is the atlas, a line "----", then the JSON; without that line
// the whole input is the JSON beside a small fixed atlas.
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/services/skeleton/SkeletonAtlas.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "fuzz/FuzzSupport.h"

namespace {
constexpr std::string_view kSeparator = "\n----\n";
constexpr std::string_view kFixedAtlas = "page body.png\nregion body 0 0 8 8\nregion head 8 0 8 8\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find(kSeparator);
    std::string atlasText(split == std::string_view::npos ? kFixedAtlas : input.substr(0, split + 1));
    std::string jsonText(split == std::string_view::npos ? input : input.substr(split + kSeparator.size()));

    eng::SkeletonAtlas atlas;
    std::string error;
    if (atlas.parse(atlasText, &error)) {
        for (const auto& region : atlas.regions()) atlas.findRegion(region.name);
    }

    const std::string atlasPath = fuzz::writeScratch("skeleton.atlas", atlasText);
    const std::string jsonPath = fuzz::writeScratch("skeleton.json", jsonText);
    eng::SkeletonAnimation::purgeDataCache();
    for (float scale : {1.0f, 0.5f}) {
        eng::SkeletonAnimation* node = eng::SkeletonAnimation::createWithJsonFile(jsonPath, atlasPath, scale);
        eng::NullRenderer renderer;
        node->draw(renderer, eng::AffineTransform());
        int track = 0;
        for (const std::string& name : node->getAnimationNames()) {
            node->setAnimation(track, name, track == 0);
            node->addAnimation(1 - track, name, false, 0.25f);
            track = 1 - track;
            for (float dt : {0.0f, 1.0f / 60, 0.5f, 3.0f}) {
                node->update(dt);
                node->draw(renderer, eng::AffineTransform());
            }
        }
    }
    eng::AutoreleasePool::instance().drain();
    eng::SkeletonAnimation::purgeDataCache();
    eng::TextureCache::instance().removeUnusedTextures();
    fuzz::drainLog();
    return 0;
}
