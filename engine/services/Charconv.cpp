/*
 * Converts between text and floating-point numbers with the C library. Reading first measures the
 * prefix that counts as a number and gives strtod() only that, since strtod() alone would also
 * take leading blanks, '+' and hexadecimal. Writing raises the precision until the text reads back
 * as the same float. Failures come back as error codes.
 */
#include "engine/services/Charconv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng::portable {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest prefix of [first, last) that from_chars reads as a decimal
// number ("-1.5e3", "inf", "nan"), or 0.
size_t numberLength(const char* first, const char* last) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    auto word = [&](const char* name) {
        size_t n = std::strlen(name);
        if (static_cast<size_t>(last - p) < n) return false;
        for (size_t i = 0; i < n; ++i)
            if ((p[i] | 0x20) != name[i]) return false;
        p += n;
        return true;
    };
    // The longer word is tried first, or "infinity" would match as "inf" and leave "inity" unread.
    if (word("infinity") || word("inf") || word("nan")) return static_cast<size_t>(p - first);
    const char* digits = p;
    while (p < last && isDigit(*p)) ++p;
    if (p < last && *p == '.') {
        ++p;
        while (p < last && isDigit(*p)) ++p;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "", "-" and "."
    // give 0.
    if (p - digits == 0 || (p - digits == 1 && *digits == '.')) return 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < last && (*e == '+' || *e == '-')) ++e;
        if (e < last && isDigit(*e)) {
            while (e < last && isDigit(*e)) ++e;
            p = e;
        }
    }
    return static_cast<size_t>(p - first);
}

template <typename Number>
std::from_chars_result readNumber(const char* first, const char* last, Number& value) {
    size_t length = numberLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    // strtod() needs a terminating null, which the range need not have, and the copy stops it at
    // the measured length.
    std::string text(first, length);
    errno = 0;
    char* end = nullptr;
    double read = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    // 1e39 is finite as a double but too large for a float, so the narrowed value is checked too.
    // `value` keeps its old content on this path.
    bool outOfRange = errno == ERANGE || (std::isfinite(read) && !std::isfinite(static_cast<Number>(read)));
    if (outOfRange) return {stop, std::errc::result_out_of_range};
    value = static_cast<Number>(read);
    return {stop, std::errc()};
}

}  // namespace

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return readNumber(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return readNumber(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, float value) {
    char text[64];
    int written = std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    if (std::isfinite(value)) {
        // The fewest significant digits that read back as the same float,
        // then the shorter of the plain and the exponent form ("100", not "1e+02").
        int digits = 1;
        while (digits < 9) {
            std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
            if (std::strtof(text, nullptr) == value) break;
            ++digits;
        }
        written = std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        int exponent = std::atoi(std::strchr(text, 'e') + 1);
        // For 100 one digit is enough, giving "1e+02"; with exponent 2, decimals is max(0, 1 - 1 -
        // 2) = 0 and the plain text is "100", which wins with 3 characters against 5. A tie also
        // goes to the plain form.
        int decimals = std::max(0, digits - 1 - exponent);
        char plain[64];
        int plainLength = std::snprintf(plain, sizeof plain, "%.*f", decimals, static_cast<double>(value));
        if (plainLength > 0 && plainLength <= written && plainLength < static_cast<int>(sizeof plain)) {
            std::memcpy(text, plain, static_cast<size_t>(plainLength) + 1);
            written = plainLength;
        }
    }
    // No terminating null is written, and a buffer that is too short is left untouched.
    if (written < 0 || written > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(written));
    return {first + written, std::errc()};
}

}  // namespace eng::portable
