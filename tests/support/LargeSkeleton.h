#pragma once
// A skeleton of any size as the two texts of our format (the atlas and the
// JSON): as many bones, slots, regions and animated bones as asked, for the
// loader's test, its benchmark and its fuzzer.
#include <string>

namespace large_skeleton {

struct Shape {
    // Bone i (from 1) hangs from the bone before it (a chain), from the first
    // (a star), or from one spread over the earlier bones.
    enum class Tree { Chain, Star, Spread };
    int bones = 1;
    Tree tree = Tree::Chain;
    int regions = 1;      // each placed by an attachment entry
    int slots = 0;        // slot i on bone i % bones, showing region i % regions
    int animations = 0;   // each moving `animatedBones` bones
    int animatedBones = 0;
    int keys = 2;         // a timeline's keys, a second apart
};

inline std::string boneName(int i) { return "b" + std::to_string(i); }

inline int parentOf(const Shape& shape, int i) {
    switch (shape.tree) {
    case Shape::Tree::Chain: return i - 1;
    case Shape::Tree::Star: return 0;
    case Shape::Tree::Spread: break;
    }
    return static_cast<int>((static_cast<unsigned>(i) * 2654435761u) % static_cast<unsigned>(i));
}

inline std::string atlas(const Shape& shape) {
    std::string text = "page large.png\n";
    for (int i = 0; i < shape.regions; ++i) text += "region r" + std::to_string(i) + " 0 0 4 4\n";
    return text;
}

inline std::string json(const Shape& shape) {
    std::string text = "{\"bones\": [";
    for (int i = 0; i < shape.bones; ++i) {
        text += i ? ",\n{\"name\": \"" : "\n{\"name\": \"";
        text += boneName(i) + "\"";
        if (i > 0) text += ", \"parent\": \"" + boneName(parentOf(shape, i)) + "\", \"x\": 1, \"rotation\": 1";
        text += "}";
    }
    text += "],\n\"slots\": [";
    for (int i = 0; i < shape.slots; ++i) {
        text += i ? ",\n" : "\n";
        text += "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"" + boneName(i % shape.bones) +
                "\", \"attachment\": \"r" + std::to_string(i % shape.regions) + "\"}";
    }
    text += "],\n\"attachments\": {";
    for (int i = 0; i < shape.regions; ++i) {
        text += i ? ",\n" : "\n";
        text += "\"r" + std::to_string(i) + "\": {\"x\": 1, \"width\": 2, \"height\": 2}";
    }
    text += "},\n\"animations\": {";
    for (int a = 0; a < shape.animations; ++a) {
        text += a ? ",\n" : "\n";
        text += "\"a" + std::to_string(a) + "\": {\"bones\": {";
        for (int b = 0; b < shape.animatedBones; ++b) {
            text += b ? ",\n" : "\n";
            text += "\"" + boneName((a + b) % shape.bones) + "\": {\"rotate\": [";
            for (int k = 0; k < shape.keys; ++k)
                text += (k ? ", " : "") + std::string("{\"time\": ") + std::to_string(k) + ", \"angle\": 5}";
            text += "]}";
        }
        text += "}}";
    }
    return text + "}}\n";
}

}  // namespace large_skeleton
