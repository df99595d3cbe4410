#include "engine/services/skeleton/SkeletonAtlas.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "engine/core/Image.h"
#include "engine/services/FileUtils.h"

namespace eng {
namespace {

constexpr int kLargestPage = static_cast<int>(Image::kLargestSide);

// Stays inside this file: parseLine() and pixelValue() throw it, and parse() catches it to add the
// line number.
struct AtlasLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string trimmed(const std::string& text) {
    // Every character the field splitter takes for a blank, so a line of
    // them counts as empty.
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string field; in >> field;) out.push_back(field);
    return out;
}

int pixelValue(const std::string& field, const char* what) {
    int value = 0;
    const char* end = field.data() + field.size();
    auto [rest, status] = std::from_chars(field.data(), end, value);
    // The whole field must be used up, so "12.5" and "12px" are refused, as is a number too large
    // for int.
    if (status != std::errc() || rest != end) {
        throw AtlasLineError(std::string(what) + " '" + field + "' is not a whole number");
    }
    return value;
}

}  // namespace

bool SkeletonAtlas::parse(const std::string& text, std::string* error) {
    pageFiles.clear();
    regionList.clear();
    regionIndex.clear();
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        try {
            parseLine(trimmed(line));
        } catch (const AtlasLineError& failure) {
            if (error) *error = "line " + std::to_string(lineNumber) + ": " + failure.what();
            return false;
        }
    }
    return true;
}

void SkeletonAtlas::parseLine(const std::string& line) {
    if (line.empty() || line.front() == '#') return;
    std::vector<std::string> parts = fields(line);
    if (parts.empty()) return;
    const std::string& keyword = parts.front();
    if (keyword == "page") {
        // Page file names may contain spaces ("main screen.png"): the rest of the line is the name.
        if (parts.size() < 2) throw AtlasLineError("page needs a file name");
        std::string file = trimmed(line.substr(keyword.size()));
        if (!FileUtils::isInsideName(file)) throw AtlasLineError("page '" + file + "' lies outside the asset folders");
        pageFiles.push_back(file);
        return;
    }
    if (keyword != "region") throw AtlasLineError("unknown line '" + keyword + "'");
    if (parts.size() != 6) throw AtlasLineError("region needs NAME X Y W H");
    if (pageFiles.empty()) throw AtlasLineError("region '" + parts[1] + "' comes before any page");
    if (findRegion(parts[1]) >= 0) throw AtlasLineError("region '" + parts[1] + "' is listed twice");
    int x = pixelValue(parts[2], "X");
    int y = pixelValue(parts[3], "Y");
    int width = pixelValue(parts[4], "W");
    int height = pixelValue(parts[5], "H");
    if (x < 0 || y < 0 || width <= 0 || height <= 0) {
        throw AtlasLineError("region '" + parts[1] + "' needs X, Y >= 0 and W, H > 0");
    }
    // Within the largest page a picture can be, so that sums and products
    // of its sides stay small.
    if (x > kLargestPage - width || y > kLargestPage - height) {
        throw AtlasLineError("region '" + parts[1] + "' reaches beyond " + std::to_string(kLargestPage) +
                             " pixels, the largest page");
    }
    regionList.push_back({parts[1], static_cast<int>(pageFiles.size()) - 1,
                          Rect(float(x), float(y), float(width), float(height))});
}

// The parser asks before each region it adds, so an index that catches up
// here keeps the whole parse linear in the number of regions.
int SkeletonAtlas::findRegion(const std::string& name) const {
    for (size_t i = regionIndex.size(); i < regionList.size(); ++i)
        regionIndex.emplace(regionList[i].name, static_cast<int>(i));
    auto found = regionIndex.find(name);
    return found == regionIndex.end() ? -1 : found->second;
}

}  // namespace eng
