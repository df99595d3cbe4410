#pragma once
// std::from_chars and std::to_chars for floating-point numbers where the
// standard library has them, and a portable stand-in where it has not (the
// web build's libc++). The stand-in keeps their rules: no leading blanks, no
// '+', no hexadecimal, the C locale; and to_chars writes the shortest text
// that reads back as the same float.
#include <charconv>
#include <system_error>
#include <type_traits>

namespace eng {

// The stand-in, on every platform (so that its tests run on the desktop).
namespace portable {
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
std::to_chars_result toChars(char* first, char* last, float value);
}  // namespace portable

#if defined(__cpp_lib_to_chars)
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
inline std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
inline std::to_chars_result toChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
#else
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return portable::fromChars(first, last, value);
}
inline std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return portable::fromChars(first, last, value);
}
inline std::to_chars_result toChars(char* first, char* last, float value) {
    return portable::toChars(first, last, value);
}
#endif

// Whole numbers go to the standard library everywhere.
template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
std::from_chars_result fromChars(const char* first, const char* last, Integer& value) {
    return std::from_chars(first, last, value);
}

}  // namespace eng
