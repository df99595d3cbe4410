/*
 * Converts text to numbers and back, and makes outside text printable. The number readers give a
 * value only when the whole text was used up. For printable text there is one path: printable()
 * and each write to a PrintableBuffer pass their bytes to feed(), which holds an unfinished UTF-8
 * character in `pending` until it is complete or broken. A character may therefore be split
 * between two writes.
 */
#include "host/automation/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/services/Charconv.h"

std::optional<long long> parseInteger(std::string_view text) {
    // std::from_chars does not accept a leading plus, so one is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12px" converts to 12 but stops at the 'p', so the end test refuses it; a number too large
    // for the type sets the error code.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = eng::fromChars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result = text;
    // A small negative value such as -0.001 rounds to "-0.00".
    if (result == "-0.00") result = "0.00";
    return result;
}

std::optional<unsigned long long> parseRandomState(std::string_view text) {
    unsigned long long value = 0;
    // The type is unsigned, so "-1" fails, and no plus is taken off here, so "+5" fails too.
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string oneLine(const std::string& text) {
    std::string line;
    // Backslashes already in the text are not doubled, so the result is for reading and cannot be
    // turned back reliably.
    for (char c : text) line += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return line;
}

namespace {

void escape(unsigned char byte, std::string& out) {
    // Room for the backslash, the 'x', two digits and the closing zero.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

// Line feed and tab pass, but a carriage return counts as a control character and is escaped.
bool isControl(unsigned char byte) { return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f; }

// The length of the UTF-8 character a byte starts, 0 for a byte that cannot
// start one.
int sequenceLength(unsigned char byte) {
    // 0xc0 and 0xc1 could only begin overlong forms, and bytes above 0xf4 would go past U+10FFFF.
    if (byte >= 0xc2 && byte <= 0xdf) return 2;
    if (byte >= 0xe0 && byte <= 0xef) return 3;
    if (byte >= 0xf0 && byte <= 0xf4) return 4;
    return 0;
}

// Whether `byte` may follow the first `sofar` bytes: no overlong form, no
// surrogate, nothing past U+10FFFF.
bool continues(const std::string& sofar, unsigned char byte) {
    if (byte < 0x80 || byte > 0xbf) return false;
    // Only the second byte has limits that depend on the first; later ones may be anything from
    // 0x80 to 0xbf.
    if (sofar.size() != 1) return true;
    const auto lead = static_cast<unsigned char>(sofar[0]);
    if (lead == 0xe0) return byte >= 0xa0;
    if (lead == 0xed) return byte <= 0x9f;
    if (lead == 0xf0) return byte >= 0x90;
    if (lead == 0xf4) return byte <= 0x8f;
    return true;
}

}  // namespace

void PrintableBuffer::feed(unsigned char byte, std::string& out) {
    if (missing > 0) {
        if (continues(pending, byte)) {
            pending += static_cast<char>(byte);
            if (--missing > 0) return;
            // U+0080 to U+009F are control characters too (0x9b starts an escape).
            const bool c1 = static_cast<unsigned char>(pending[0]) == 0xc2 && static_cast<unsigned char>(pending[1]) < 0xa0;
            if (c1) {
                for (char c : pending) escape(static_cast<unsigned char>(c), out);
            } else {
                out += pending;
            }
            pending.clear();
            return;
        }
        // The character broke off: its bytes are escaped and the current byte is then treated as a
        // fresh start, since it may be good itself. The bytes c3 41 come out as "\xc3A".
        for (char c : pending) escape(static_cast<unsigned char>(c), out);
        pending.clear();
        missing = 0;
    }
    if (byte < 0x80) {
        if (isControl(byte)) {
            escape(byte, out);
        } else {
            out += static_cast<char>(byte);
        }
    } else if (int length = sequenceLength(byte)) {
        pending = static_cast<char>(byte);
        // For the bytes e2 82 ac this is 2, and nothing is written until the third has come.
        missing = length - 1;
    } else {
        escape(byte, out);
    }
}

// Writes to `target`, which therefore has to outlive this buffer.
PrintableBuffer::~PrintableBuffer() {
    std::string out;
    for (char c : pending) escape(static_cast<unsigned char>(c), out);
    if (!out.empty()) target->sputn(out.data(), static_cast<std::streamsize>(out.size()));
}

PrintableBuffer::int_type PrintableBuffer::overflow(int_type c) {
    // An end-of-file value means there is no character to write; not_eof turns it into a result
    // that signals success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    // This class sets up no put area, so single characters arrive here and take the same path as
    // longer writes.
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize PrintableBuffer::xsputn(const char* text, std::streamsize count) {
    std::string out;
    out.reserve(static_cast<size_t>(count));
    for (std::streamsize i = 0; i < count; ++i) feed(static_cast<unsigned char>(text[i]), out);
    // Escaping changes the length and an unfinished character is held back, so success is judged
    // by the length of `out` but reported as the caller's `count`.
    if (target->sputn(out.data(), static_cast<std::streamsize>(out.size())) != static_cast<std::streamsize>(out.size()))
        return 0;
    return count;
}

// Bytes in `pending` stay held on a flush, because the rest of the character may still come.
int PrintableBuffer::sync() { return target->pubsync(); }

std::string printable(std::string_view text) {
    std::stringbuf collected;
    {
        // The inner scope ends the buffer before the text is taken, so a character cut off at the
        // end is included in escaped form.
        PrintableBuffer buffer(&collected);
        buffer.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return collected.str();
}
