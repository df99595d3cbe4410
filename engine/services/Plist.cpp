/*
 * Turns the text of an XML property list into a tree of PlistValue that owns all its data. Both
 * entry points at the end go through parseWith, which makes one PlistParser for one text; pugixml
 * builds the node tree, then parseValue walks it, recursing through parseDict and parseArray. The
 * first problem stops the walk: its message, with a line number, stays in the parser while an
 * empty optional passes up through every caller. Parsing is strict, but the lookups on a finished
 * PlistValue are lenient and fall back to the caller's default.
 */
#include "engine/services/Plist.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <string_view>

#include "engine/services/Charconv.h"
#include "engine/services/FileUtils.h"

namespace eng {
namespace {
// Bounds the recursion of parseValue. The outermost value has depth 0 and the test is `>`, so 65
// nested levels pass and a 66th is refused.
constexpr int maxDepth = 64;
// A particle effect holds a few dozen values: a file of more is not one, and
// a million small items would take hundreds of MB once read.
constexpr size_t maxValues = 100000;

// The result is a view into the caller's characters, so they must outlive it. For "  12 " the
// first kept index is 2 and the last 3, giving length 2. All-blank text returns early, since
// substr would throw on npos.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole-text number in the C locale, '+' allowed; nothing for anything else.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    text = trimmed(text);
    // One leading '+' is dropped by hand, but not before '-': otherwise "+-5" would be read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    Number number{};
    auto [end, status] = fromChars(text.data(), text.data() + text.size(), number);
    // The number must reach the end of the text, so "12px" is refused rather than read as 12.
    if (status != std::errc() || end != text.data() + text.size() || text.empty()) return {};
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(number)) return {};
    }
    return number;
}

bool isText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Spaces that are the only content of an element are kept as a node by the parse flags, so `<dict>
// </dict>` has one blank child that the containers must skip.
bool isBlankText(const pugi::xml_node& node) {
    return isText(node) && trimmed(node.value()).empty();
}

class PlistParser {
public:
    explicit PlistParser(const std::string& text) : source(text) {}

    std::optional<PlistValue> parseDocument();
    const std::string& problem() const { return message; }

private:
    std::optional<PlistValue> parseValue(const pugi::xml_node& node, int depth);
    std::optional<PlistValue> parseDict(const pugi::xml_node& node, int depth);
    std::optional<PlistValue> parseArray(const pugi::xml_node& node, int depth);
    std::optional<std::string> textOf(const pugi::xml_node& node);
    std::nullopt_t fail(const pugi::xml_node& node, const std::string& what);
    std::nullopt_t failAt(ptrdiff_t offset, const std::string& what);

    // A reference, not a copy: the text must outlive the parser.
    const std::string& source;
    std::string message;
    size_t values = 0;
};

std::nullopt_t PlistParser::failAt(ptrdiff_t offset, const std::string& what) {
    offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(source.size()));
    auto line = 1 + std::count(source.begin(), source.begin() + offset, '\n');
    message = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
}

std::nullopt_t PlistParser::fail(const pugi::xml_node& node, const std::string& what) {
    return failAt(node.offset_debug(), what);
}

std::optional<PlistValue> PlistParser::parseDocument() {
    // Nodes are only handles into this local document, so whatever goes into the result must be
    // copied out of them before it is destroyed.
    pugi::xml_document document;
    auto parsed = document.load_buffer(source.data(), source.size(),
                                       pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) return failAt(parsed.offset, std::string("not XML: ") + parsed.description());
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "plist") {
        return fail(root, "the root element is <" + std::string(root.name()) + ">, not <plist>");
    }
    pugi::xml_node content;
    for (pugi::xml_node child : root.children()) {
        if (isBlankText(child)) continue;
        if (child.type() != pugi::node_element) return fail(child, "text directly inside <plist>");
        if (content) return fail(child, "<plist> holds more than one value");
        content = child;
    }
    if (!content) return fail(root, "<plist> holds no value");
    return parseValue(content, 0);
}

std::optional<PlistValue> PlistParser::parseValue(const pugi::xml_node& node, int depth) {
    if (depth > maxDepth) return fail(node, "nested too deeply");
    // Containers count as values too, keys do not. The count runs over the whole document.
    if (++values > maxValues) return fail(node, "more than " + std::to_string(maxValues) + " values");
    const std::string_view name = node.name();
    if (name == "dict") return parseDict(node, depth);
    if (name == "array") return parseArray(node, depth);
    if (name == "true" || name == "false") {
        // `<true></true>` passes, while `<true> </true>` is refused because its blank child is
        // kept.
        if (node.first_child()) return fail(node, name == "true" ? "<true/> must be empty" : "<false/> must be empty");
        return PlistValue{name == "true"};
    }
    // Read before the name is checked, so an unknown element with an element inside is reported as
    // holding more than text.
    auto text = textOf(node);
    if (!text) return std::nullopt;
    if (name == "string" || name == "date") return PlistValue{std::move(*text)};
    if (name == "data") {
        // The base64 text may be wrapped over lines; only the blanks go, and it stays encoded.
        std::erase_if(*text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        return PlistValue{std::move(*text)};
    }
    if (name == "real") {
        if (auto number = parseNumber<double>(*text)) return PlistValue{*number};
        return fail(node, "<real> holds '" + *text + "', not a number");
    }
    if (name == "integer") {
        if (auto number = parseNumber<int64_t>(*text)) return PlistValue{*number};
        return fail(node, "<integer> holds '" + *text + "', not a whole number");
    }
    if (name == "key") return fail(node, "<key> outside a dict");
    return fail(node, "unknown element <" + std::string(name) + ">");
}

// Keys and values must alternate; pendingKey holds a key until its value arrives. Repeated keys
// are all stored, in file order.
std::optional<PlistValue> PlistParser::parseDict(const pugi::xml_node& node, int depth) {
    PlistValue::Dict entries;
    std::optional<std::string> pendingKey;
    for (pugi::xml_node child : node.children()) {
        if (isBlankText(child)) continue;
        if (child.type() != pugi::node_element) return fail(child, "text between the entries of a <dict>");
        if (std::string_view(child.name()) == "key") {
            if (pendingKey) return fail(child, "key '" + *pendingKey + "' has no value");
            pendingKey = textOf(child);
            // Only a failed read ends here; an empty `<key>` gives an empty string, which is a
            // valid key.
            if (!pendingKey) return std::nullopt;
            continue;
        }
        if (!pendingKey) return fail(child, "<" + std::string(child.name()) + "> in a <dict> without a <key>");
        auto value = parseValue(child, depth + 1);
        if (!value) return std::nullopt;
        entries.push_back({std::move(*pendingKey), std::move(*value)});
        // A moved-from optional still counts as set, so without the reset the next key would be
        // reported as following one without a value.
        pendingKey.reset();
    }
    if (pendingKey) return fail(node, "key '" + *pendingKey + "' has no value");
    return PlistValue{std::move(entries)};
}

std::optional<PlistValue> PlistParser::parseArray(const pugi::xml_node& node, int depth) {
    PlistValue::Array items;
    for (pugi::xml_node child : node.children()) {
        if (isBlankText(child)) continue;
        if (child.type() != pugi::node_element) return fail(child, "text between the items of an <array>");
        auto value = parseValue(child, depth + 1);
        if (!value) return std::nullopt;
        items.push_back(std::move(*value));
    }
    return PlistValue{std::move(items)};
}

// The text of a leaf element; an element inside it is an error.
std::optional<std::string> PlistParser::textOf(const pugi::xml_node& node) {
    // CDATA sections or dropped comments can split the text into several nodes, so the pieces are
    // joined. An empty element gives an empty string, not a failure.
    std::string text;
    for (pugi::xml_node child : node.children()) {
        if (!isText(child)) {
            std::string problem = "<";
            problem.append(node.name()).append("> may hold only text");
            return fail(child, problem);
        }
        text += child.value();
    }
    return text;
}

std::optional<PlistValue> parseWith(const std::string& text, std::string* error, const std::string& prefix) {
    PlistParser parser(text);
    auto value = parser.parseDocument();
    // On success `error` is left untouched, so callers must test the result, not the message.
    if (!value && error) *error = prefix + parser.problem();
    return value;
}
}  // namespace

// Numeric strings convert too, booleans do not. Integers beyond 2^53 may be rounded.
std::optional<double> PlistValue::asNumber() const {
    if (const double* real = std::get_if<double>(&value)) return *real;
    if (const int64_t* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
    if (const std::string* text = std::get_if<std::string>(&value)) return parseNumber<double>(*text);
    return std::nullopt;
}

// Searches from the back, so the last of several equal keys wins. The pointer leads into this
// value and is valid only while its entries stay unchanged.
const PlistValue* PlistValue::find(const std::string& key) const {
    const Dict* entries = dict();
    if (!entries) return nullptr;
    auto found = std::find_if(entries->rbegin(), entries->rend(), [&](const auto& entry) { return entry.key == key; });
    return found == entries->rend() ? nullptr : &found->value;
}

double PlistValue::number(const std::string& key, double def) const {
    const PlistValue* entry = find(key);
    return entry ? entry->asNumber().value_or(def) : def;
}

// Unlike number(), this converts nothing: an `<integer>` entry gives the default.
std::string PlistValue::string(const std::string& key, const std::string& def) const {
    const PlistValue* entry = find(key);
    const std::string* text = entry ? std::get_if<std::string>(&entry->value) : nullptr;
    return text ? *text : def;
}

std::optional<PlistValue> parsePlistString(const std::string& text, std::string* error) {
    return parseWith(text, error, "");
}

std::optional<PlistValue> parsePlistFile(const std::string& path, std::string* error) {
    std::string problem;
    auto text = FileUtils::instance().readFile(path, &problem);
    if (!text) {
        if (error) *error = path + ": " + problem;
        return std::nullopt;
    }
    return parseWith(*text, error, path + ": ");
}

}  // namespace eng
