#pragma once
// One line of an automation script, checked and split into its parts before
// anything runs, so a typo is reported with its line number instead of
// half-playing a script.
#include <string>
#include <string_view>
#include <vector>

enum class Verb {
    Wait, Frames,
    Down, Move, Up, Cancel, Tap, Drag, Rub, KeyBack,
    Reward, Pause, Resume, Restart, Background, Foreground, Seed, Random,
    Scene, Find, Hint, Popups, Store, Globals, Host, Sounds, Log, Dump, Screenshot, Echo,
    ExpectScene, ExpectFind, ExpectNofind, ExpectStore, ExpectGlobal,
    Setup,
};

struct ScriptCommand {
    Verb verb = Verb::Echo;
    int line = 0;
    // The line as written, for messages.
    std::string source;
    // Numeric arguments in order, with optional ones filled with defaults.
    std::vector<double> numbers;
    // The image, file, text, store key, global name or setup item.
    std::string text;
    // The expected value of `expect store` and `expect global`, the setup value.
    std::string value;
};

struct ParsedLine {
    enum Kind { Skip, Command, Error };
    Kind kind = Skip;
    ScriptCommand command;
    // What is wrong, when kind is Error.
    std::string error;
};

ParsedLine parseScriptLine(std::string_view line, int lineNumber);
