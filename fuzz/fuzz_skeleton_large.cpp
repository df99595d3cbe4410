// Skeletons far larger than the game's, loaded under libFuzzer's time limit:
// a load that is not linear in the number of bones, slots, regions or
// animated bones shows as a time-out. The input is not the file itself (no
// fuzzer input grows to megabytes) but a description of one:
//
//   bytes 0-1  bones (up to 100,000)     byte 2  the tree (chain, star, spread)
//   bytes 3-4  slots (up to 100,000)     bytes 5-6  regions (up to 20,000)
//   byte 7     animations (up to 4)      bytes 8-9  bones each animates (up to 10,000)
//   byte 10    keys a timeline (1 to 3)  byte 11  a fault put in (none, or one the loader must name)
//
// The largest take about a second each under the fuzzer's sanitizers, well
// inside its 10 s limit on a small machine; a quadratic load of 100,000
// bones takes minutes.
//
// A sound description must load and one with a fault must not; whatever
// loads is posed by each animation in turn.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/services/skeleton/SkeletonData.h"
#include "engine/services/skeleton/SkeletonState.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/LargeSkeleton.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned byte() { return at < size ? data[at++] : 0; }
    unsigned word() { return byte() << 8 | byte(); }
};

// A fault a large file can hide anywhere, each found only by looking a name
// up among all the others; false when none was put in.
bool putFault(unsigned fault, std::string& json, std::string& atlas, const large_skeleton::Shape& shape) {
    const std::string lastBone = large_skeleton::boneName(shape.bones - 1);
    switch (fault % 6) {
    case 1:  // a bone listed twice
        if (shape.bones < 2) return false;
        json.replace(json.find("\"name\": \"" + lastBone + "\""), 9 + lastBone.size() + 1, "\"name\": \"b0\"");
        return true;
    case 2:  // a parent that comes later
        json.replace(json.find("{\"name\": \"b0\"}"), 14, "{\"name\": \"b0\", \"parent\": \"" + lastBone + "\"}");
        return true;
    case 3:  // a slot showing a region the atlas lacks
        if (shape.slots < 1) return false;
        json.replace(json.find("\"attachment\": \"r0\""), 18, "\"attachment\": \"nowhere\"");
        return true;
    case 4:  // a region listed twice
        atlas += "region r0 0 0 1 1\n";
        return true;
    case 5:  // an animated bone that does not exist
        json.replace(json.rfind("}}\n"), 3,
                     std::string(shape.animations > 0 ? ", " : "") + "\"broken\": {\"bones\": {\"nobody\": {}}}}}\n");
        return true;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using large_skeleton::Shape;
    Reader in{data, size};
    Shape shape;
    shape.bones = 1 + static_cast<int>(in.word() * 99999u / 65535u);
    shape.tree = static_cast<Shape::Tree>(in.byte() % 3);
    shape.slots = static_cast<int>(in.word() * 100000u / 65535u);
    shape.regions = 1 + static_cast<int>(in.word() * 19999u / 65535u);
    shape.animations = static_cast<int>(in.byte() % 5);
    shape.animatedBones = static_cast<int>(in.word() * 10000u / 65535u);
    shape.keys = 1 + static_cast<int>(in.byte() % 3);
    std::string atlas = large_skeleton::atlas(shape);
    std::string json = large_skeleton::json(shape);
    const bool faulty = putFault(in.byte(), json, atlas, shape);

    std::string error;
    auto skeleton = eng::SkeletonData::load(fuzz::writeScratch("large.json", json),
                                            fuzz::writeScratch("large.atlas", atlas), 1, &error);
    // A sound skeleton loads, and a fault is found, however large the file.
    if (faulty == static_cast<bool>(skeleton)) std::abort();
    if (skeleton) {
        eng::SkeletonState state(skeleton);
        for (const std::string& name : state.animationNames()) {
            state.setAnimation(0, name, true);
            state.update(0.5f);
        }
    }
    fuzz::drainLog();
    return 0;
}
