/*
 * Turns one line of script text into a checked ScriptCommand. The first word is looked up in a
 * table of shapes, each giving the verb, the kind of arguments and the usage text; what follows
 * `expect` has a table of its own. The rest of the line goes to readArguments, which fills the
 * command and returns a message that is empty when the line is good, and lists of numbers go on
 * from there to readNumbers. No state passes from one line to the next: the tables are built once
 * and then only read.
 */
#include "host/automation/ScriptCommand.h"

#include <cmath>
#include <cstdio>

#include "host/automation/GameGlobals.h"
#include "host/automation/SessionSetup.h"
#include "host/automation/TextFormat.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps everything after it, trimmed.
std::string_view firstWord(std::string_view s, std::string_view& rest) {
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    // `s` is a copy, so a caller may pass the same view as input and as `rest`, as words() does. "
    // tap 10 20 " gives "tap" and leaves "10 20".
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::string_view rest;
    // firstWord gives an empty word only when nothing but blanks is left, which ends the loop. The
    // words are views into the caller's text and must not outlive it.
    for (std::string_view w = firstWord(s, rest); !w.empty(); w = firstWord(rest, rest)) out.push_back(w);
    return out;
}

// A number argument: its limits and whether it must be whole. Positions
// stay within a million units of the screen, counts and times within what
// a run can play.
struct NumberArg {
    const char* name;
    bool whole = false;
    double minimum = -1e6;
    // Arguments are matched by position, so optional ones have to stand at the end of a shape's
    // list.
    bool optional = false;
    double fallback = 0;
    double maximum = 1e6;
};

// The table rows fill these fields by position, so a new field belongs at the end, with a default.
struct Shape {
    const char* name;
    Verb verb;
    // Rest needs some text and OptionalRest may have none; both keep inner spaces. Word is exactly
    // one word. The two Key kinds split off a first word and need something after it, which for
    // KeyAndWord must be a single word.
    enum Args { NoArgs, Numbers, Rest, OptionalRest, Word, KeyAndRest, KeyAndWord } args;
    std::vector<NumberArg> numbers = {};
    const char* usage = "";
};

// Both are required and keep the default limits of a million either way.
const NumberArg kX{"X"}, kY{"Y"};

// "0", "1000000", "0.5".
std::string compact(double v) {
    // Ten digits are enough to print the largest limit, 4294967295, in full; plain %g would show
    // 4.29497e+09.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// `key` and `expect` have no row because parseScriptLine handles them first. A row such as {"N",
// true, 1, true, 20, 1e7} reads: a whole number from 1 to 10000000 that may be left out and is
// then 20. findShape hands out pointers into this vector, so it has to stay static and unchanged.
const std::vector<Shape>& plainShapes() {
    static const std::vector<Shape> shapes = {
        {"wait", Verb::Wait, Shape::Numbers, {{"S", false, 0, false, 0, 1e7}}, "wait S"},
        {"frames", Verb::Frames, Shape::Numbers, {{"N", true, 0, false, 0, 1e9}}, "frames N"},
        {"down", Verb::Down, Shape::Numbers, {kX, kY}, "down X Y"},
        {"move", Verb::Move, Shape::Numbers, {kX, kY}, "move X Y"},
        {"up", Verb::Up, Shape::Numbers, {kX, kY}, "up X Y"},
        {"cancel", Verb::Cancel, Shape::NoArgs, {}, "cancel"},
        {"tap", Verb::Tap, Shape::Numbers, {kX, kY}, "tap X Y"},
        {"drag", Verb::Drag, Shape::Numbers,
         {{"X1"}, {"Y1"}, {"X2"}, {"Y2"}, {"N", true, 1, true, 20, 1e7}}, "drag X1 Y1 X2 Y2 [N]"},
        {"rub", Verb::Rub, Shape::Numbers, {kX, kY, {"N", true, 1, true, 300, 1e7}, {"R", false, 0, true, 8}},
         "rub X Y [N] [R]"},
        {"reward", Verb::Reward, Shape::NoArgs, {}, "reward"},
        {"pause", Verb::Pause, Shape::NoArgs, {}, "pause"},
        {"resume", Verb::Resume, Shape::NoArgs, {}, "resume"},
        {"restart", Verb::Restart, Shape::NoArgs, {}, "restart"},
        {"random", Verb::Random, Shape::OptionalRest, {}, "random [STATE]"},
        {"seed", Verb::Seed, Shape::Numbers, {{"N", true, 0, false, 0, 4294967295.0}}, "seed N"},
        {"background", Verb::Background, Shape::NoArgs, {}, "background"},
        {"foreground", Verb::Foreground, Shape::NoArgs, {}, "foreground"},
        {"setup", Verb::Setup, Shape::KeyAndRest, {}, "setup size WxH | seed N | level N | store JSON"},
        {"scene", Verb::Scene, Shape::NoArgs, {}, "scene"},
        {"find", Verb::Find, Shape::Rest, {}, "find IMAGE"},
        {"hint", Verb::Hint, Shape::NoArgs, {}, "hint"},
        {"popups", Verb::Popups, Shape::NoArgs, {}, "popups"},
        {"store", Verb::Store, Shape::NoArgs, {}, "store"},
        {"globals", Verb::Globals, Shape::NoArgs, {}, "globals"},
        {"host", Verb::Host, Shape::NoArgs, {}, "host"},
        {"sounds", Verb::Sounds, Shape::NoArgs, {}, "sounds"},
        {"log", Verb::Log, Shape::NoArgs, {}, "log"},
        {"dump", Verb::Dump, Shape::NoArgs, {}, "dump"},
        {"screenshot", Verb::Screenshot, Shape::Rest, {}, "screenshot FILE"},
        {"echo", Verb::Echo, Shape::OptionalRest, {}, "echo TEXT"},
    };
    return shapes;
}

// Kept apart from the plain table because names such as "scene", "find" and "store" occur in both
// with different verbs.
const std::vector<Shape>& expectShapes() {
    static const std::vector<Shape> shapes = {
        {"scene", Verb::ExpectScene, Shape::Word, {}, "expect scene NAME"},
        {"find", Verb::ExpectFind, Shape::Rest, {}, "expect find IMAGE"},
        {"nofind", Verb::ExpectNofind, Shape::Rest, {}, "expect nofind IMAGE"},
        {"store", Verb::ExpectStore, Shape::KeyAndRest, {}, "expect store KEY VALUE"},
        {"global", Verb::ExpectGlobal, Shape::KeyAndWord, {}, "expect global NAME VALUE"},
    };
    return shapes;
}

// The match is exact, including case; null when no row has the name.
const Shape* findShape(const std::vector<Shape>& shapes, std::string_view name) {
    for (const Shape& s : shapes)
        if (name == s.name) return &s;
    return nullptr;
}

std::string readNumbers(const Shape& shape, std::string_view args, ScriptCommand& command) {
    std::vector<std::string_view> given = words(args);
    size_t required = 0;
    // `drag` has four required numbers out of five, so four or five words pass the count check.
    for (const NumberArg& a : shape.numbers) required += a.optional ? 0 : 1;
    if (given.size() < required || given.size() > shape.numbers.size())
        return std::string("wrong number of arguments; usage: ") + shape.usage;
    for (size_t i = 0; i < shape.numbers.size(); ++i) {
        const NumberArg& a = shape.numbers[i];
        if (i >= given.size()) {
            // After success the command holds one number for each entry of the shape, so later
            // code can index them without checking: "rub 10 20" gives 10, 20, 300, 8. Fallbacks
            // are not tested against the limits.
            command.numbers.push_back(a.fallback);
            continue;
        }
        std::optional<double> n = parseNumber(given[i]);
        // A whole number is read again as an integer and that result replaces the first, so "1e3"
        // and "2.0" are refused here although parseNumber takes them. The limits of the whole
        // arguments lie far below 2^53, so the conversion to double is exact.
        if (a.whole) {
            auto whole = parseInteger(given[i]);
            n = whole ? std::optional<double>(static_cast<double>(*whole)) : std::nullopt;
        }
        std::string what = std::string(a.name) + " (\"" + std::string(given[i]) + "\")";
        if (!n) return what + (a.whole ? " is not a whole number" : " is not a number") + "; usage: " + shape.usage;
        // Both limits are allowed values. parseNumber lets no NaN through, which would slip past
        // both comparisons.
        if (*n < a.minimum || *n > a.maximum)
            return what + " must be from " + compact(a.minimum) + " to " + compact(a.maximum) + "; usage: " + shape.usage;
        command.numbers.push_back(*n);
    }
    return {};
}

// `args` has been trimmed by firstWord, so empty means that nothing was given. On an error the
// command may already be partly filled; the caller marks the line as Error.
std::string readArguments(const Shape& shape, std::string_view args, ScriptCommand& command) {
    command.verb = shape.verb;
    std::string usage = std::string("usage: ") + shape.usage;
    switch (shape.args) {
    case Shape::NoArgs:
        return args.empty() ? std::string() : shape.name + std::string(" takes no arguments; ") + usage;
    case Shape::Numbers:
        return readNumbers(shape, args, command);
    case Shape::Rest:
        if (args.empty()) return "missing argument; " + usage;
        command.text = args;
        return {};
    case Shape::OptionalRest:
        command.text = args;
        // `random` and `echo` share this kind, but only a state given to `random` has a format to
        // check.
        if (shape.verb == Verb::Random && !args.empty() && !parseRandomState(args))
            return "STATE (\"" + std::string(args) + "\") is not a state as the random query prints it; " + usage;
        return {};
    case Shape::Word:
        if (words(args).size() != 1) return "wants one word; " + usage;
        command.text = args;
        return {};
    case Shape::KeyAndRest:
    case Shape::KeyAndWord: {
        std::string_view rest;
        // "expect store a b c" gives the key "a" and the value "b c".
        command.text = firstWord(args, rest);
        command.value = rest;
        if (command.text.empty() || command.value.empty()) return "missing argument; " + usage;
        if (shape.args == Shape::KeyAndWord && words(rest).size() != 1) return "VALUE must be one word; " + usage;
        if (shape.verb == Verb::ExpectGlobal) return checkGlobalValue(command.text, command.value);
        // A bad setup value is refused while the line is parsed, so gatherSetup only meets values
        // that have passed.
        if (shape.verb == Verb::Setup) return checkSetupItem(command.text, command.value);
        return {};
    }
    }
    return {};
}

}  // namespace

ParsedLine parseScriptLine(std::string_view raw, int lineNumber) {
    ParsedLine parsed;
    std::string_view line = trim(raw);
    // The kind is still Skip here. '#' starts a comment only at the beginning of a line: "tap 1 2
    // # here" counts as four arguments and is an error.
    if (line.empty() || line.front() == '#') return parsed;
    parsed.command.line = lineNumber;
    parsed.command.source = line;

    std::string_view args;
    std::string_view verb = firstWord(line, args);
    const Shape* shape = nullptr;
    if (verb == "key") {
        if (args != "back") {
            parsed.kind = ParsedLine::Error;
            parsed.error = "unknown key \"" + std::string(args) + "\"; usage: key back";
            return parsed;
        }
        parsed.kind = ParsedLine::Command;
        parsed.command.verb = Verb::KeyBack;
        return parsed;
    }
    if (verb == "expect") {
        // For "expect find a.png" this leaves "find" in `what` and "a.png" in `args`.
        std::string_view what = firstWord(args, args);
        shape = findShape(expectShapes(), what);
        if (!shape) {
            parsed.kind = ParsedLine::Error;
            parsed.error = "unknown check \"expect " + std::string(what) +
                           "\"; the checks are expect scene, find, nofind, store and global";
            return parsed;
        }
    } else {
        shape = findShape(plainShapes(), verb);
        if (!shape) {
            parsed.kind = ParsedLine::Error;
            parsed.error = "unknown command \"" + std::string(verb) + "\"";
            return parsed;
        }
    }
    parsed.error = readArguments(*shape, args, parsed.command);
    // The message alone decides the kind, so each failure in readArguments has to return some
    // text.
    parsed.kind = parsed.error.empty() ? ParsedLine::Command : ParsedLine::Error;
    return parsed;
}
