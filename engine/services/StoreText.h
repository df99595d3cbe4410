#pragma once
// The store's values and their text: one JSON object of bool, int, float and
// string values. The store file, a script's `setup store` line and a
// recording's copy of the store all go through here, so they hold the same
// values and are read and written the same bounded way: a value nested in
// an array or object is skipped without building it (whatever its depth),
// and what is written is flat.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

using StoreValue = std::variant<bool, int, float, std::string>;
using StoreValues = std::map<std::string, StoreValue>;

// The largest store text read or written: a store holds a few dozen small
// values, and anything near this size is not one.
inline constexpr size_t kLargestStoreText = 4u << 20;

struct StoreText {
    StoreValues values;
    // Values of a type or range the store cannot hold (arrays, objects,
    // null, numbers beyond int or float), left out.
    int unusable = 0;
};

// The values of a JSON object, or nothing with `problem` saying why the
// text is not one (a syntax error, a number beyond a double, another type
// at the top, kLargestStoreText exceeded by the text or by its values).
std::optional<StoreText> parseStoreText(std::string_view text, std::string& problem);

// The values as JSON: compact on one line, or indented for the file. Floats
// are written in their shortest form that reads back as the same float.
// Strings that are not valid UTF-8 (the host may give such) have their bad
// bytes replaced.
std::string storeJson(const StoreValues& values, bool indented);

// A value as text, as `store` and the tests print it: bools as true/false.
std::string storeValueText(const StoreValue& value);

}  // namespace eng
