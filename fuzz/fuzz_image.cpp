// A picture as the engine reads it: the size from the file's header (our
// PNG reader), then the pixels decoded as the renderer asks for them, or
// the placeholder the renderer draws in their place when they cannot be.
#include <cstdlib>

#include "engine/core/Image.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeScratch("picture.png", data, size);
    eng::Texture2D* texture = eng::Texture2D::createFromFile(path, "picture.png");
    if (texture) {
        eng::Image pixels = texture->decode();
        if (pixels.empty()) {
            pixels = eng::Texture2D::createPlaceholder(texture->getName(), texture->getPixelsWide(),
                                                       texture->getPixelsHigh())
                         ->decode();
        }
        if (pixels.empty()) std::abort();
    }
    eng::AutoreleasePool::instance().drain();
    fuzz::drainLog();
    return 0;
}
