#include "engine/services/StoreText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/services/Charconv.h"

namespace eng {
namespace {
using nlohmann::json;

// The parser's message without its "[json.exception...]" prefix.
std::string withoutPrefix(const std::string& text) {
    auto prefixEnd = text.find("] ");
    return prefixEnd == std::string::npos ? text : text.substr(prefixEnd + 2);
}

// Keeps the top-level object's plain values as they stream past. Arrays and
// objects inside it are only counted through, never built, so no depth of
// nesting costs more than a counter (the parser itself keeps one bit a level).
class FlatObjectReader final : public json::json_sax_t {
public:
    StoreText result;
    std::string problem;

    bool null() override { return plain(std::nullopt); }
    bool boolean(bool value) override { return plain(StoreValue(value)); }
    bool number_integer(json::number_integer_t value) override {
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return plain(std::nullopt);
        return plain(StoreValue(static_cast<int>(value)));
    }
    bool number_unsigned(json::number_unsigned_t value) override {
        if (value > static_cast<uint64_t>(std::numeric_limits<int>::max())) return plain(std::nullopt);
        return plain(StoreValue(static_cast<int>(value)));
    }
    bool number_float(json::number_float_t value, const json::string_t&) override {
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return plain(std::nullopt);
        return plain(StoreValue(static_cast<float>(value)));
    }
    bool string(json::string_t& value) override { return plain(StoreValue(std::move(value))); }
    bool binary(json::binary_t&) override { return plain(std::nullopt); }

    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override {
        if (depth == 0) {
            problem = "top level is an array, not an object";
            return false;
        }
        return open();
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(json::string_t& name) override {
        if (depth == 1) currentKey = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        problem = withoutPrefix(error.what());
        return false;
    }

private:
    // A value outside any array or object: at the top it is not a store; in
    // the store it is kept when the store can hold it; deeper it is skipped.
    bool plain(std::optional<StoreValue> value) {
        if (depth == 0) {
            problem = "top level is not an object";
            return false;
        }
        if (depth == 1) keep(std::move(value));
        return true;
    }
    bool open() {
        if (depth == 1) keep(std::nullopt);
        ++depth;
        return true;
    }
    bool close() {
        --depth;
        return true;
    }
    // A later value of the same key replaces the earlier one, as in any JSON reader.
    void keep(std::optional<StoreValue> value) {
        if (value) {
            result.values.insert_or_assign(currentKey, std::move(*value));
        } else {
            result.values.erase(currentKey);
            ++result.unusable;
        }
    }

    long long depth = 0;
    std::string currentKey;
};

// The double written for a float: its shortest decimal form when that reads
// back as the same float, so the file shows 0.2 rather than 0.200000003.
double savedFloat(float value) {
    char text[32];
    auto end = toChars(text, text + sizeof text, value).ptr;
    double shortest = 0;
    fromChars(text, end, shortest);
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

}  // namespace

std::optional<StoreText> parseStoreText(std::string_view text, std::string& problem) {
    if (text.size() > kLargestStoreText) {
        problem = "it is " + std::to_string(text.size()) + " bytes, more than a store can be";
        return std::nullopt;
    }
    FlatObjectReader reader;
    if (!json::sax_parse(text, &reader)) {
        problem = reader.problem.empty() ? "it is not a JSON object" : reader.problem;
        return std::nullopt;
    }
    // Floats can take more room written again than they took in the text;
    // written on one line with its end (a setup line, a store file), the
    // values must still fit.
    size_t written = storeJson(reader.result.values, false).size();
    if (written + 1 > kLargestStoreText) {
        problem = "its values take " + std::to_string(written) + " bytes, more than a store can be";
        return std::nullopt;
    }
    return std::move(reader.result);
}

std::string storeJson(const StoreValues& values, bool indented) {
    json document = json::object();
    for (const auto& [key, value] : values) {
        json& saved = document[key];
        if (const float* number = std::get_if<float>(&value)) saved = savedFloat(*number);
        else std::visit([&saved](const auto& plain) { saved = plain; }, value);
    }
    return document.dump(indented ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

std::string storeValueText(const StoreValue& value) {
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (const float* real = std::get_if<float>(&value)) {
        char text[32];
        auto end = toChars(text, text + sizeof text, *real).ptr;
        return std::string(text, end);
    }
    return std::get<std::string>(value);
}

}  // namespace eng
