// The portable from_chars/to_chars of the web build against the standard
// library's, which the desktop has: same numbers read, same stops, same
// refusals, and float text that reads back as the same float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/services/Charconv.h"

namespace {

template <typename Number>
void expectSameReading(const std::string& text) {
    Number standard = 7, portable = 7;
    auto a = std::from_chars(text.data(), text.data() + text.size(), standard);
    auto b = eng::portable::fromChars(text.data(), text.data() + text.size(), portable);
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
    if (a.ec == std::errc() && !std::isnan(standard)) {
        EXPECT_EQ(standard, portable) << '"' << text << '"';
    }
}

TEST(PortableCharconvTest, ReadsAsTheStandardLibraryDoes) {
    const char* cases[] = {"0",     "1274.67", "-3",    "1e3",   "2.5E-2", "0.1",   ".5",    "5.",     "-.5",
                           "+1",    " 1",      "",      "-",     ".",      "e5",    "1e",    "1e+",    "12abc",
                           "0x1A",  "inf",     "-inf",  "nan",   "1e400",  "1e-400", "3.4e39", "1.5 2", "007",
                           "1,5",   "--1",     "1.2.3", "0.2"};
    for (const char* text : cases) {
        expectSameReading<double>(text);
        expectSameReading<float>(text);
    }
}

TEST(PortableCharconvTest, WritesTheShortestFloatThatReadsBack) {
    const float cases[] = {0.0f, 0.2f, 1.0f, 100.0f, -3.5f, 1.0f / 3, 123456.0f, 1e-7f, 3.4e38f, 0.0001f, 16777216.0f};
    for (float value : cases) {
        char standard[64], portable[64];
        auto a = std::to_chars(standard, standard + sizeof standard, value);
        auto b = eng::portable::toChars(portable, portable + sizeof portable, value);
        ASSERT_EQ(b.ec, std::errc());
        std::string written(portable, b.ptr);
        EXPECT_EQ(std::strtof(written.c_str(), nullptr), value) << written;
        // The same length as the standard's shortest form, in either notation.
        EXPECT_EQ(written.size(), static_cast<size_t>(a.ptr - standard))
            << written << " vs " << std::string(standard, a.ptr);
    }
    char tiny[2];
    EXPECT_EQ(eng::portable::toChars(tiny, tiny + sizeof tiny, 1234.5f).ec, std::errc::value_too_large);
}

}  // namespace
