#pragma once
// Reading numbers from script and command-line text, strictly (the whole
// word must be the number), and writing positions the way every query
// prints them.
#include <optional>
#include <string>
#include <string_view>

// A decimal integer such as "12" or "-3".
std::optional<long long> parseInteger(std::string_view text);
// A finite decimal number such as "1274.67", "-3" or "1e3".
std::optional<double> parseNumber(std::string_view text);
// The shared generator's state as the `random` query prints it: a decimal
// whole number from 0 to 2^64 - 1.
std::optional<unsigned long long> parseRandomState(std::string_view text);
// Two decimals, never "-0.00": "1274.67".
std::string fixed2(double value);
// Text from a file (a stored value) on one output line: line breaks are
// written as \n and \r, so they cannot pass for lines of their own.
std::string oneLine(const std::string& text);
