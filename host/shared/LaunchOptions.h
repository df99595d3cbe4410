#pragma once
// The command line of the desktop game: the window mode (the default) and
// the headless mode that plays a script on a virtual clock. Parsing never
// exits; it returns what was asked or a message saying what is wrong.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LaunchOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    // Headless: the frame size. Window mode: the window's first size, when
    // given (sizeGiven); 1365 x 768 otherwise.
    int frameWidth = 1920;
    int frameHeight = 1080;
    bool sizeGiven = false;
    // Window mode without --seed takes a fresh seed at every start.
    uint32_t seed = 1;
    bool seedGiven = false;
    // Empty: a fresh temporary store, deleted at exit.
    std::string storeFile;
    // Empty: only the placeholder pack beside the binary.
    std::string assetFolder;
    // Set: route to this level instead of staying on the title screen.
    std::optional<int> level;
    // "-" reads standard input.
    std::string scriptFile;
    bool ack = false;
    // Prints how fast the script ran compared with real time.
    bool timing = false;
    bool profile = false;  // --profile: frame times by scene (and peak memory headless)
    // Headless: plays this many seeded random events instead of a script
    // (docs/monkey.md); 0: no monkey.
    long long monkeyEvents = 0;
    // With the monkey: each event printed as it is played.
    bool monkeyTrace = false;
    // With the monkey: only follow the hints, and stop at the level's Next.
    bool monkeyFollowHints = false;
    // Window mode: every log line and host call echoed on stderr.
    bool log = false;
    // Window mode: the ads show as stand-ins where the Android app places
    // them; without it the window shows none.
    bool adStandIns = false;
    // Window mode: the session is written to this file as a script.
    std::string recordFile;
    // Window mode, internal: an event script that drives the window (tests).
    std::string windowTestFile;

    // What a `restart` hands to the game that takes over (internal options).
    struct Carried {
        bool active = false;
        int afterLine = 0;       // the restart line; the script goes on after it
        int failures = 0;        // expects failed so far
        long long frames = 0;    // for --timing
        long long micros = 0;    // real time so far, for --timing
        std::string tempFolder;  // the run's temporary folder, kept
    } carried;
    // The command line without the internal options, to start again with.
    std::vector<std::string> userArguments;
};

struct ParsedOptions {
    LaunchOptions options;
    // Empty when the command line is good.
    std::string error;
};

// `arguments` excludes the program name.
ParsedOptions parseLaunchOptions(const std::vector<std::string>& arguments);

// The internal options that hand `carried` to the restarted game.
std::vector<std::string> carriedArguments(const LaunchOptions::Carried& carried);

// One line per option of both modes.
std::string usageText(const std::string& programName);

// Whether two names are one file: the same path once made absolute and
// tidied, or, both there, the same file on the disk (a link, a second name).
bool sameFile(const std::string& a, const std::string& b);
