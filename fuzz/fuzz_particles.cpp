// A particle effect file as the game loads it: the property-list parser,
// then the effect built from it, played for a second and drawn. Whatever the
// file says, loading and playing it must neither crash nor run away in time
// or memory.
#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Plist.h"
#include "engine/services/Random.h"
#include "engine/widgets/ParticleSystem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeScratch("effect.plist", data, size);
    std::string error;
    auto parsed = eng::parsePlistString(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (parsed) {
        // Lookups on whatever shape came out.
        parsed->number("maxParticles");
        parsed->string("textureFileName");
    }

    eng::Random::shared().seed(7);
    eng::ParticleSystem* effect = eng::ParticleSystem::create(path);
    effect->retain();
    eng::NullRenderer renderer;
    for (int frame = 0; frame < 60; ++frame) {
        effect->update(1.0f / 60);
        if (frame % 20 == 0) effect->draw(renderer, eng::AffineTransform());
    }
    effect->release();
    eng::AutoreleasePool::instance().drain();
    eng::TextureCache::instance().removeUnusedTextures();
    fuzz::drainLog();
    return 0;
}
