/*
 * Builds a SkeletonData from a skeleton's JSON text and its text atlas, giving either a complete
 * result or none. SkeletonData::load hands the work to loadOrThrow, which parses the atlas, then
 * the JSON, and lets a SkeletonReader turn the JSON tree into bones, slots, region quads and
 * animations. Names are resolved to indices on the way, so a reference to an unknown bone or
 * region ends the load. The small helpers on top check one member each and throw FormatError with
 * the place of the problem; load turns that exception into a message and a null pointer.
 */
#include "engine/services/skeleton/SkeletonData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/skeleton/SkeletonAtlas.h"

namespace eng {
namespace {

// Objects are sorted maps: a skeleton's objects (attachments, an
// animation's bones) can have as many members as it has bones, and a map
// keeping file order finds each member by a linear search. Only the
// animations' order matters, and a second, light reading notes it
// (animationsInFileOrder).
using Json = nlohmann::json;

// Carries any problem with the input up to SkeletonData::load, the one place that turns it into a
// message; loadOrThrow also catches it once on the way, to put the file's path in front.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets a caller go on using a pointer or index right after its check, with no
// return path for the bad case.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw FormatError(where + ": " + what);
}

std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

// A member that is null counts as missing, so a file may write "parent": null for a root bone. The
// pointer leads into the JSON tree and is good only as long as that tree stands.
const Json* optionalMember(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

const Json& requiredMember(const Json& object, const char* key, const std::string& where) {
    const Json* member = optionalMember(object, key);
    if (!member) fail(where, std::string("missing '") + key + "'");
    return *member;
}

const Json& expectObject(const Json& value, const std::string& where) {
    if (!value.is_object()) fail(where, "must be an object");
    return value;
}

const Json& expectArray(const Json& value, const std::string& where) {
    if (!value.is_array()) fail(where, "must be an array");
    return value;
}

// Integers and reals are both accepted and go through double, so a value too large for a float is
// refused before the narrowing cast: 1e39 fails, as the largest float is about 3.4e38.
float toFloat(const Json& value, const std::string& where, const char* key) {
    if (!value.is_number()) fail(where, std::string("'") + key + "' must be a number");
    double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        fail(where, std::string("'") + key + "' is out of range");
    }
    return static_cast<float>(number);
}

// Only a missing or null member gives the fallback; one of the wrong type, such as "x": "5", still
// fails.
float numberOr(const Json& object, const char* key, float fallback, const std::string& where) {
    const Json* member = optionalMember(object, key);
    return member ? toFloat(*member, where, key) : fallback;
}

float requiredNumber(const Json& object, const char* key, const std::string& where) {
    return toFloat(requiredMember(object, key, where), where, key);
}

// An empty string is refused like a wrong type, so names used as keys and in messages always have
// some text.
std::string requiredString(const Json& object, const char* key, const std::string& where) {
    const Json& member = requiredMember(object, key, where);
    if (!member.is_string() || member.get<std::string>().empty()) {
        fail(where, std::string("'") + key + "' must be a non-empty string");
    }
    return member.get<std::string>();
}

// Returns 0 to 15, or -1 for a character that is not a hex digit; both letter cases are read.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two hex digits a channel: "FF8000FF" gives 255, 128, 0, 255. A value that is not a string
// becomes an empty text and fails the length check with the same message.
Color4B parseColor(const Json& value, const std::string& where) {
    std::string text = value.is_string() ? value.get<std::string>() : std::string();
    uint8_t channels[4] = {};
    bool valid = text.size() == 8;
    for (size_t i = 0; valid && i < 4; ++i) {
        int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
        valid = high >= 0 && low >= 0;
        // With a bad digit this stores a meaningless byte, but valid is already false, so the loop
        // ends and fail is called before the channels are used.
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    if (!valid) fail(where, "'color' must be \"RRGGBBAA\" in hex");
    return {channels[0], channels[1], channels[2], channels[3]};
}

// The page texture next to the atlas when it is there, else the bare name
// for the search path.
std::string pageTexture(const std::string& page, const std::string& atlasPath) {
    // For an atlas at "anims/hero.atlas" and a page "hero.png" the first candidate is
    // "anims/hero.png". An atlas path without a slash has no folder to put in front, so the page
    // name is returned as it is.
    size_t slash = atlasPath.find_last_of('/');
    if (page.front() == '/' || slash == std::string::npos) return page;
    std::string besideAtlas = atlasPath.substr(0, slash + 1) + page;
    return FileUtils::instance().isFileExist(besideAtlas) ? besideAtlas : page;
}

// Fills one SkeletonData from a parsed JSON tree, for a single call of read. It appends to the
// data it is given and uses positions in its vectors as indices, so that data must start empty. On
// a FormatError the data is left half filled and must be dropped.
class SkeletonReader {
public:
    SkeletonReader(SkeletonData& out, const SkeletonAtlas& regions, float scaleBy)
        : data(out), atlas(regions), scale(scaleBy) {}

    void read(const Json& root, const std::vector<std::string>& animationOrder) {
        expectObject(root, "skeleton");
        // The order matters. Regions come first because attachments overwrite their quads, and
        // bones come before slots and animations because both look up bone names in the index that
        // readBones fills.
        readRegions();
        readBones(expectArray(requiredMember(root, "bones", "skeleton"), "'bones'"));
        readSlots(expectArray(requiredMember(root, "slots", "skeleton"), "'slots'"));
        if (const Json* attachments = optionalMember(root, "attachments")) {
            readAttachments(expectObject(*attachments, "'attachments'"));
        }
        if (const Json* animations = optionalMember(root, "animations")) {
            readAnimations(expectObject(*animations, "'animations'"), animationOrder);
        }
    }

private:
    // Every atlas region starts as a quad of its own pixel size centred on its bone.
    void readRegions() {
        // Appending in atlas order keeps data.regions parallel to atlas.regions(), so an index
        // from atlas.findRegion is valid in both.
        for (const SkeletonAtlas::Region& region : atlas.regions()) {
            SkeletonRegionData placed{region.name, region.page, region.source, {}};
            placeQuad(placed, 0, 0, 0, region.source.size.width * scale, region.source.size.height * scale, 1, 1);
            data.regions.push_back(placed);
        }
    }

    // Sets the four corners around the centre, in turn from (-halfW, -halfH) by way of (halfW,
    // -halfH). A 64 by 32 pixel region at load scale 0.5 arrives here as 32 by 16, so its corners
    // lie at plus or minus 16 and 8 before the placement is applied.
    static void placeQuad(SkeletonRegionData& region, float x, float y, float rotation, float width,
                          float height, float scaleX, float scaleY) {
        AffineTransform place = AffineTransform::translation(x, y) * AffineTransform::rotation(rotation) *
                                AffineTransform::scaling(scaleX, scaleY);
        float halfW = width / 2, halfH = height / 2;
        region.corners = {place.apply({-halfW, -halfH}), place.apply({halfW, -halfH}),
                          place.apply({halfW, halfH}), place.apply({-halfW, halfH})};
    }

    void readBones(const Json& bones) {
        if (bones.empty()) fail("'bones'", "needs at least one bone");
        for (const Json& entry : bones) {
            std::string where = "bone " + std::to_string(data.bones.size());
            expectObject(entry, where);
            SkeletonBoneData bone;
            bone.name = requiredString(entry, "name", where);
            where = "bone " + inQuotes(bone.name);
            // The index entry is made before the parent is looked up, with the position this bone
            // will get once it is pushed below.
            if (!boneIndex.emplace(bone.name, static_cast<int>(data.bones.size())).second)
                fail(where, "is listed twice");
            if (optionalMember(entry, "parent")) {
                std::string parent = requiredString(entry, "parent", where);
                bone.parent = findBone(parent);
                // Bones further down are not in the index yet and give -1. A bone naming itself is
                // found, but at the index equal to data.bones.size(): the third bone gets 2 while
                // the size is still 2, and fails. Every parent index is thus smaller than its
                // child's, which rules out cycles and lets one forward pass meet parents first.
                if (bone.parent < 0 || bone.parent >= static_cast<int>(data.bones.size()))
                    fail(where, "parent " + inQuotes(parent) + " is unknown or comes later");
            }
            // The load scale applies to distances only; rotation and the bone's own scale factors
            // are ratios or angles and stay as written.
            bone.x = numberOr(entry, "x", 0, where) * scale;
            bone.y = numberOr(entry, "y", 0, where) * scale;
            bone.rotation = numberOr(entry, "rotation", 0, where);
            bone.scaleX = numberOr(entry, "scaleX", 1, where);
            bone.scaleY = numberOr(entry, "scaleY", 1, where);
            data.bones.push_back(bone);
        }
    }

    void readSlots(const Json& slots) {
        for (const Json& entry : slots) {
            std::string where = "slot " + std::to_string(data.slots.size());
            expectObject(entry, where);
            SkeletonSlotData slot;
            slot.name = requiredString(entry, "name", where);
            where = "slot " + inQuotes(slot.name);
            if (!slotNames.insert(slot.name).second) fail(where, "is listed twice");
            std::string bone = requiredString(entry, "bone", where);
            slot.bone = findBone(bone);
            if (slot.bone < 0) fail(where, "unknown bone " + inQuotes(bone));
            // Without an attachment the slot keeps the default region of SkeletonSlotData. A named
            // one must exist in the atlas, whether or not 'attachments' mentions it, since every
            // atlas region already has a quad.
            if (optionalMember(entry, "attachment")) {
                std::string region = requiredString(entry, "attachment", where);
                slot.region = atlas.findRegion(region);
                if (slot.region < 0) fail(where, "region " + inQuotes(region) + " is not in the atlas");
            }
            if (const Json* color = optionalMember(entry, "color")) slot.color = parseColor(*color, where);
            data.slots.push_back(slot);
        }
    }

    // Replaces the whole default quad of each region named here. Missing members fall back to the
    // values readRegions used, so an empty object changes nothing.
    void readAttachments(const Json& attachments) {
        for (const auto& [name, entry] : attachments.items()) {
            std::string where = "attachment " + inQuotes(name);
            int index = atlas.findRegion(name);
            if (index < 0) fail(where, "region is not in the atlas");
            expectObject(entry, where);
            SkeletonRegionData& region = data.regions[static_cast<size_t>(index)];
            placeQuad(region, numberOr(entry, "x", 0, where) * scale, numberOr(entry, "y", 0, where) * scale,
                      numberOr(entry, "rotation", 0, where),
                      numberOr(entry, "width", region.source.size.width, where) * scale,
                      numberOr(entry, "height", region.source.size.height, where) * scale,
                      numberOr(entry, "scaleX", 1, where), numberOr(entry, "scaleY", 1, where));
        }
    }

    // Walks the names in file order rather than the sorted map, so data.animations keeps the order
    // of the file; the map only serves to find each entry.
    void readAnimations(const Json& animations, const std::vector<std::string>& order) {
        for (const std::string& name : order) {
            auto found = animations.find(name);
            if (found == animations.end()) continue;  // in an earlier "animations" the last one replaced
            const Json& entry = *found;
            std::string where = "animation " + inQuotes(name);
            expectObject(entry, where);
            SkeletonAnimationData animation;
            animation.name = name;
            // Raised by each readBoneTimeline call to the latest key time seen so far, across all
            // bones of this animation.
            float lastKey = 0;
            if (const Json* bones = optionalMember(entry, "bones")) {
                for (const auto& [boneName, timelines] : expectObject(*bones, where + " 'bones'").items()) {
                    animation.bones.push_back(readBoneTimeline(boneName, timelines, where, lastKey));
                }
            }
            animation.duration = lastKey;
            // A written duration wins over the last key, in either direction: with keys ending at
            // 1.2, a duration of 2 holds on past them and one of 1 ends before them. An animation
            // without keys or a duration gets 0.
            if (optionalMember(entry, "duration")) {
                animation.duration = requiredNumber(entry, "duration", where);
                if (animation.duration < 0) fail(where, "'duration' must not be negative");
            }
            data.animations.push_back(std::move(animation));
        }
    }

    SkeletonBoneTimeline readBoneTimeline(const std::string& boneName, const Json& timelines,
                                          const std::string& animationWhere, float& lastKey) {
        std::string where = animationWhere + " bone " + inQuotes(boneName);
        SkeletonBoneTimeline timeline;
        timeline.bone = findBone(boneName);
        if (timeline.bone < 0) fail(where, "unknown bone");
        for (const auto& [kind, keys] : expectObject(timelines, where).items()) {
            std::string keysWhere = where + " " + kind;
            if (kind == "rotate") {
                // Only translation keys are distances, so only they take the load scale; angles
                // and scale factors pass with 1.
                timeline.rotate = readKeys(keys, keysWhere, "angle", nullptr, 1);
            } else if (kind == "translate") {
                timeline.translate = readKeys(keys, keysWhere, "x", "y", scale);
            } else if (kind == "scale") {
                timeline.scale = readKeys(keys, keysWhere, "x", "y", 1);
            } else {
                // A typo such as "rotation" would otherwise animate nothing, silently.
                fail(where, "unknown timeline " + inQuotes(kind));
            }
        }
        // readKeys has made sure the times do not go down, so the last key of a track holds its
        // latest time.
        for (const auto* keys : {&timeline.rotate, &timeline.translate, &timeline.scale}) {
            if (!keys->empty()) lastKey = std::max(lastKey, keys->back().time);
        }
        return timeline;
    }

    // Reads one track, checking its order as it goes. A null yKey means the track has a single
    // value, as rotation does, and y keeps its default.
    static std::vector<SkeletonKey> readKeys(const Json& keys, const std::string& where, const char* xKey,
                                             const char* yKey, float distanceScale) {
        std::vector<SkeletonKey> out;
        for (const Json& entry : expectArray(keys, where)) {
            std::string keyWhere = where + " key " + std::to_string(out.size());
            expectObject(entry, keyWhere);
            SkeletonKey key;
            key.time = requiredNumber(entry, "time", keyWhere);
            if (key.time < 0) fail(keyWhere, "'time' must not be negative");
            // Equal times pass, so two keys may share a moment, which allows a jump in value.
            if (!out.empty() && key.time < out.back().time) fail(keyWhere, "keys must be in time order");
            key.x = requiredNumber(entry, xKey, keyWhere) * distanceScale;
            if (yKey) key.y = requiredNumber(entry, yKey, keyWhere) * distanceScale;
            out.push_back(key);
        }
        return out;
    }

    // Knows only the bones read so far, which is what the parent check in readBones relies on;
    // once readBones is done it covers them all.
    int findBone(const std::string& name) const {
        auto found = boneIndex.find(name);
        return found == boneIndex.end() ? -1 : found->second;
    }

    SkeletonData& data;
    const SkeletonAtlas& atlas;
    float scale;
    // Bone names to positions in data.bones; it also reveals a name listed twice.
    std::unordered_map<std::string, int> boneIndex;
    std::unordered_set<std::string> slotNames;
};

// Notes the names of the animations in file order, each once, as a reader
// of parse events that builds nothing: the member keys of the top-level
// "animations" object.
class AnimationOrder : public nlohmann::json_sax<Json> {
public:
    std::vector<std::string> names;

    bool key(string_t& text) override {
        // Set anew at each top-level key, so it stays true exactly while the value of "animations"
        // is being read. In {"animations": {"run": {"bones": {}}}} the key "animations" comes at
        // depth 1, "run" at depth 2 and is noted, and "bones" at depth 3 is ignored.
        if (depth == 1) inAnimations = text == "animations";
        if (depth == 2 && inAnimations && seen.insert(text).second) names.push_back(text);
        return true;
    }
    bool start_object(std::size_t) override { return ++depth, true; }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return ++depth, true; }
    bool end_array() override { return --depth, true; }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Open objects and arrays together. Counting arrays too keeps keys of objects inside a
    // top-level array at depth 3 or more, away from the names.
    int depth = 0;
    bool inAnimations = false;
    std::unordered_set<std::string> seen;
};

// The names of the animations of a sound JSON text, in file order.
std::vector<std::string> animationsInFileOrder(const std::string& text) {
    AnimationOrder order;
    Json::sax_parse(text, &order);
    return std::move(order.names);
}

// Every failure found here leaves as a FormatError that starts with the path of the file at fault.
std::shared_ptr<SkeletonData> loadOrThrow(const std::string& jsonPath, const std::string& atlasPath, float scale) {
    // Written as !(scale > 0) so that NaN, for which every comparison is false, is refused along
    // with zero and negative values.
    if (!(scale > 0) || !std::isfinite(scale)) fail(jsonPath, "scale must be positive");
    FileUtils& files = FileUtils::instance();
    std::string problem;
    std::optional<std::string> atlasText = files.readFile(atlasPath, &problem);
    if (!atlasText) fail(atlasPath, "cannot read the file (" + problem + ")");
    SkeletonAtlas atlas;
    std::string atlasError;
    if (!atlas.parse(*atlasText, &atlasError)) fail(atlasPath, atlasError);

    std::optional<std::string> jsonText = files.readFile(jsonPath, &problem);
    if (!jsonText) fail(jsonPath, "cannot read the file (" + problem + ")");
    Json root;
    try {
        // This full parse must come before animationsInFileOrder, which ignores the result of its
        // own reading and depends on the text being sound.
        root = Json::parse(*jsonText);
    } catch (const Json::exception& parseError) {
        fail(jsonPath, std::string("malformed JSON: ") + parseError.what());
    }

    auto data = std::make_shared<SkeletonData>();
    // Kept in the order of atlas.pages(), because a region's page number is an index into this
    // list.
    for (const std::string& page : atlas.pages()) data->pageTextures.push_back(pageTexture(page, atlasPath));
    try {
        SkeletonReader(*data, atlas, scale).read(root, animationsInFileOrder(*jsonText));
    } catch (const FormatError& formatError) {
        // Puts the path before the place inside the file, giving for example "hero.json: bone
        // 'arm': is listed twice".
        fail(jsonPath, formatError.what());
    } catch (const Json::exception& jsonError) {
        // Not expected after the checks above; kept so a bad file can never escape as an exception.
        fail(jsonPath, jsonError.what());
    }
    return data;
}

}  // namespace

// A caller that passes error gets the message and nothing is logged; without it the message goes
// to the log. On success error is left untouched. Only FormatError is caught, so an exception of
// another kind, such as a failed allocation, still reaches the caller.
std::shared_ptr<SkeletonData> SkeletonData::load(const std::string& jsonPath, const std::string& atlasPath,
                                                 float scale, std::string* error) {
    try {
        return loadOrThrow(jsonPath, atlasPath, scale);
    } catch (const FormatError& failure) {
        if (error) {
            *error = failure.what();
        } else {
            log("skeleton: %s", failure.what());
        }
        return nullptr;
    }
}

// Searches from the front, so the cost grows with the number of bones; a caller that needs a bone
// often can keep the index. Returns -1 when no bone has the name.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into the animations vector: it ends with this SkeletonData, or earlier if the
// vector is changed. Null when no animation has the name.
const SkeletonAnimationData* SkeletonData::findAnimation(const std::string& name) const {
    for (const SkeletonAnimationData& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

}  // namespace eng
