#pragma once
// The text atlas that goes with a skeleton: which page textures exist and
// where each named region sits in them. Only parsing lives here; finding
// the page files is the skeleton loader's job.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

class SkeletonAtlas {
public:
    struct Region {
        std::string name;
        int page = 0;   // index into pages()
        Rect source;    // pixels in the page, origin at its top-left corner
    };

    // Reads "page FILE" and "region NAME X Y W H" lines. On a bad line,
    // returns false and says which line and why.
    bool parse(const std::string& text, std::string* error);

    const std::vector<std::string>& pages() const { return pageFiles; }
    const std::vector<Region>& regions() const { return regionList; }
    // Index into regions(), or -1; in constant time.
    int findRegion(const std::string& name) const;

private:
    void parseLine(const std::string& line);

    std::vector<std::string> pageFiles;
    std::vector<Region> regionList;
    // Names to indices, caught up with regionList on each look-up.
    mutable std::unordered_map<std::string, int> regionIndex;
};

}  // namespace eng
