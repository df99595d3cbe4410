#pragma once
// Apple XML property lists, as particle-effect files are written: a tree of
// dicts, arrays, strings, numbers and booleans. Dict entries keep file order.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

struct PlistEntry;

struct PlistValue {
    using Dict = std::vector<PlistEntry>;
    using Array = std::vector<PlistValue>;

    std::variant<std::monostate, bool, int64_t, double, std::string, Dict, Array> value;

    // Defined below the struct: Dict and Array must be complete first.
    bool operator==(const PlistValue& other) const;
    bool isNull() const { return std::holds_alternative<std::monostate>(value); }
    const Dict* dict() const { return std::get_if<Dict>(&value); }
    const Array* array() const { return std::get_if<Array>(&value); }
    // Integers, reals and strings holding a number (" 1.5") read as numbers.
    std::optional<double> asNumber() const;

    // Dict lookup; a key given twice reads as its last value. Null when this is
    // not a dict or the key is missing.
    const PlistValue* find(const std::string& key) const;
    bool has(const std::string& key) const { return find(key) != nullptr; }
    double number(const std::string& key, double def = 0) const;
    std::string string(const std::string& key, const std::string& def = "") const;
};

// One entry of a dict: its key and its value.
struct PlistEntry {
    std::string key;
    PlistValue value;
    bool operator==(const PlistEntry&) const = default;
};

inline bool PlistValue::operator==(const PlistValue& other) const { return value == other.value; }

// Nothing, with a message naming the problem (and its line), for input that
// is not a well-formed plist. The file is found through FileUtils.
std::optional<PlistValue> parsePlistFile(const std::string& path, std::string* error);
std::optional<PlistValue> parsePlistString(const std::string& text, std::string* error);

}  // namespace eng
