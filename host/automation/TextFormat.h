#pragma once
// Reading numbers from script and command-line text, strictly (the whole
// word must be the number), writing positions the way every query prints
// them, and showing outside text safely on a terminal.
#include <optional>
#include <streambuf>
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

// Outside text (a script line, an argument, a file name, a stored value, an
// asset's name) as it may be shown on a terminal: control characters and
// bytes that are not UTF-8 are written as \xNN, so that a message can
// neither move the cursor, clear the screen nor retitle the window (a
// terminal escape is a control character followed by plain text). Line
// breaks, tabs and every printable character, in any script, stay.
#include <streambuf>
#include <string>
#include <string_view>

std::string printable(std::string_view text);

// Passes everything written through it on to `target` made printable: the
// game's stderr, where every message ends up.
class PrintableBuffer : public std::streambuf {
public:
    explicit PrintableBuffer(std::streambuf* out) : target(out) {}
    // Writes out what is left of a character cut short.
    ~PrintableBuffer() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::streambuf* target;
    // The bytes of a character begun but not yet whole.
    std::string pending;
    // The UTF-8 bytes still to come for `pending`.
    int missing = 0;

    void feed(unsigned char byte, std::string& out);
};
