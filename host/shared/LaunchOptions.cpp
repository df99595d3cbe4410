/*
 * Turns the command line into a LaunchOptions, or into one message saying what is wrong with it.
 * parseLaunchOptions walks the arguments from left to right and hands each option to applyOption,
 * which takes a value through the shared Cursor and stores it; the first error ends the walk.
 * Rules between options wait for checkCombination, after the last argument, so the order on the
 * command line does not matter to them. In the other direction, carriedArguments writes the state
 * that parseCarried reads back after a restart. An empty error string means success.
 */
#include "host/shared/LaunchOptions.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string_view>

#include "host/automation/TextFormat.h"

namespace {

// "1920x1080" with both sides positive.
bool parseSize(const std::string& text, int& width, int& height) {
    // The first x splits the text, so "1920x1080" gives "1920" and "1080". The outputs are written
    // only once both sides have passed; a bad size leaves them as they were.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto w = parseInteger(std::string_view(text).substr(0, x));
    auto h = parseInteger(std::string_view(text).substr(x + 1));
    // The limit of 16384 a side also keeps the casts to int below from losing anything.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// The frames and real time a restarted run can have behind it: far beyond
// any run (about 500,000 years of frames, 31 years of microseconds), and
// far enough within long long that adding to them, or turning the time into
// nanoseconds, cannot overflow.
constexpr long long kLargestCarriedFrames = 1'000'000'000'000'000LL;
// At the limit, 10^15 microseconds make 10^18 nanoseconds, and a long long holds about 9.2 times
// that.
constexpr long long kLargestCarriedMicros = 1'000'000'000'000'000LL;

// "LINE,FAILURES,FRAMES,MICROSECONDS", four whole numbers from 0, the first
// two within int: what restart writes, and nothing else.
bool parseCarried(const std::string& text, LaunchOptions::Carried& carried) {
    long long parts[4] = {};
    std::string_view rest = text;
    for (size_t i = 0; i < 4; ++i) {
        // The first three fields must end in a comma; the last takes all that remains. With
        // "12,0,3400,56000" the passes cut "12", "0", "3400" and "56000".
        size_t comma = i < 3 ? rest.find(',') : rest.size();
        if (comma == std::string_view::npos) return false;
        auto number = parseInteger(rest.substr(0, comma));
        // A leading plus is refused separately, since the text must have the form std::to_string
        // gives it in carriedArguments.
        if (!number || *number < 0 || rest.substr(0, 1) == "+") return false;
        parts[i] = *number;
        // For the last field comma equals the size, so comma + 1 would go past the end, which
        // remove_prefix does not allow.
        rest.remove_prefix(std::min(rest.size(), comma + 1));
    }
    constexpr long long intMax = std::numeric_limits<int>::max();
    if (parts[0] > intMax || parts[1] > intMax || parts[2] > kLargestCarriedFrames ||
        parts[3] > kLargestCarriedMicros)
        return false;
    carried.afterLine = static_cast<int>(parts[0]);
    carried.failures = static_cast<int>(parts[1]);
    carried.frames = parts[2];
    carried.micros = parts[3];
    return true;
}

// The place in the argument list, shared by the parsing loop and applyOption so that an option can
// consume the argument after it. It only refers to the list, which must outlive it.
struct Cursor {
    const std::vector<std::string>& arguments;
    size_t index = 0;
    // The value of "--name=value", or else the next argument.
    std::optional<std::string> inlineValue;

    bool done() const { return index >= arguments.size(); }
};

// Applies one option to o and returns an empty string, or the message to show. name comes without
// its "=value" part. Names that take a value are checked before the value is taken, so an unknown
// option consumes nothing.
std::string applyOption(const std::string& name, Cursor& cursor, LaunchOptions& o) {
    // An inline value wins, even an empty one as in "--store=". Otherwise the next argument is
    // taken whatever it begins with, which lets "--script -" work.
    auto takeValue = [&](std::string& value) -> bool {
        if (cursor.inlineValue) {
            value = *cursor.inlineValue;
            return true;
        }
        if (cursor.done()) return false;
        value = cursor.arguments[cursor.index++];
        return true;
    };
    auto flag = [&](bool& target) -> std::string {
        if (cursor.inlineValue) return name + " takes no value";
        target = true;
        return {};
    };

    if (name == "--help" || name == "-h") return flag(o.help);
    if (name == "--version") return flag(o.version);
    if (name == "--ad-stand-ins") return flag(o.adStandIns);
    if (name == "--headless") return flag(o.headless);
    if (name == "--ack") return flag(o.ack);
    if (name == "--timing") return flag(o.timing);
    if (name == "--profile") return flag(o.profile);
    if (name == "--log") return flag(o.log);
    if (name == "--trace") return flag(o.monkeyTrace);
    if (name == "--follow-hints") return flag(o.monkeyFollowHints);

    std::string value;
    if (name == "--resume" || name == "--temp-folder") {
        if (!takeValue(value) || value.empty()) return name + " needs a value";
        if (name == "--temp-folder") {
            o.carried.tempFolder = value;
            return {};
        }
        o.carried.active = true;
        if (!parseCarried(value, o.carried))
            return "--resume wants LINE,FAILURES,FRAMES,MICROSECONDS as restart writes them: whole numbers from 0, "
                   "the first two up to 2147483647, the others up to 10^15 (got \"" + value + "\")";
        return {};
    }
    // A new option with a value needs its name here and a branch below; with the name alone, a
    // non-empty value would end in the last branch and set the script file.
    if (name == "--size" || name == "--seed" || name == "--store" || name == "--assets" || name == "--level" ||
        name == "--script" || name == "--window-test" || name == "--record" || name == "--monkey") {
        if (!takeValue(value)) return name + " needs a value";
    } else {
        return "unknown option " + name;
    }

    if (name == "--size") {
        if (!parseSize(value, o.frameWidth, o.frameHeight))
            return "--size wants WIDTHxHEIGHT in pixels, such as 1920x1080 (got \"" + value + "\")";
        o.sizeGiven = true;
    } else if (name == "--seed") {
        auto seed = parseInteger(value);
        // The range is tested before the cast, which would wrap: 4294967296 would become seed 0.
        if (!seed || *seed < 0 || *seed > std::numeric_limits<uint32_t>::max())
            return "--seed wants a whole number from 0 to 4294967295 (got \"" + value + "\")";
        o.seed = static_cast<uint32_t>(*seed);
        o.seedGiven = true;
    } else if (name == "--level") {
        auto level = parseInteger(value);
        // Level 0 is stored like the others, so the optional separates the level map from no level
        // given.
        if (!level || *level < 0 || *level > 1000) return "--level wants a level number, 0 for the level map (got \"" + value + "\")";
        o.level = static_cast<int>(*level);
    } else if (name == "--monkey") {
        auto events = parseInteger(value);
        if (!events || *events < 1 || *events > 1'000'000'000'000LL)
            return "--monkey wants a number of events from 1 on (got \"" + value + "\")";
        o.monkeyEvents = *events;
    } else if (value.empty()) {
        // From here on the values are names of files or folders. An empty one would look like an
        // option never given, as empty strings mark that in LaunchOptions.
        return name + " needs a non-empty value";
    } else if (name == "--store") {
        o.storeFile = value;
    } else if (name == "--assets") {
        o.assetFolder = value;
    } else if (name == "--window-test") {
        o.windowTestFile = value;
    } else if (name == "--record") {
        o.recordFile = value;
    } else {
        o.scriptFile = value;
    }
    return {};
}

// Checks that only make sense once every option is known.
std::string checkCombination(const LaunchOptions& o) {
    // With help or version asked for, the rules below are skipped: "--help --ack" is accepted,
    // though "--ack" alone is not.
    if (o.help || o.version) return {};
    if (o.monkeyEvents > 0 && !o.headless) return "--monkey works only with --headless";
    if (o.monkeyEvents > 0 && !o.scriptFile.empty()) return "--monkey plays instead of a script: give one of them";
    if (o.monkeyTrace && o.monkeyEvents == 0) return "--trace works only with --monkey N";
    // !o.level asks whether a level was given at all, so --level 0 passes.
    if (o.monkeyFollowHints && (o.monkeyEvents == 0 || !o.level))
        return "--follow-hints works only with --monkey N and --level L";
    if (o.monkeyEvents > 0 && o.ack) return "--ack works only with --script";
    if (o.monkeyEvents > 0 && o.profile) return "--profile works only with --script";
    if (o.headless && o.scriptFile.empty() && o.monkeyEvents == 0)
        return "--headless needs --script FILE (or --script - for standard input) or --monkey N";
    if (!o.headless && !o.scriptFile.empty()) return "--script works only with --headless";
    if (!o.headless && o.ack) return "--ack works only with --headless";
    if (!o.headless && o.timing) return "--timing works only with --headless";
    if (o.headless && o.log) return "--log works only in the window (headless runs keep the log for the log query)";
    if (o.headless && !o.windowTestFile.empty()) return "--window-test works only without --headless";
    if (o.headless && o.adStandIns)
        return "--ad-stand-ins works only in the window (a headless run draws no ads and records every host call)";
    if (o.headless && !o.recordFile.empty()) return "--record works only in the window (a headless run plays a script already)";
    // sameFile compares more than the text, so "store.json" and "./store.json" are caught as one
    // file too.
    if (!o.recordFile.empty() && !o.storeFile.empty() && sameFile(o.recordFile, o.storeFile))
        return "--record and --store name the same file: the recording would take the place of the store";
    return {};
}

}  // namespace

// Whether two names are one file: the same path once made absolute and
// tidied, or, both there, the same file on the disk (a link, a second name).
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    // lexically_normal works on the text alone, so names of a file that does not exist yet can
    // still match: "a/../b" and "b" are equal here.
    std::error_code code;
    fs::path first = fs::absolute(a, code).lexically_normal();
    fs::path second = fs::absolute(b, code).lexically_normal();
    if (first == second) return true;
    struct stat one {}, other {};
    // An inode number is unique only within its device, so both must agree. If either file is
    // missing the answer is false.
    return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

// On an error the options read so far stay in the result, so the caller must look at error first.
// An option with a value, given twice, keeps the last one.
ParsedOptions parseLaunchOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Cursor cursor{arguments, 0, std::nullopt};
    while (!cursor.done()) {
        std::string name = arguments[cursor.index++];
        // Without this, the value of an earlier "--size=800x600" would be given to the next option
        // as well.
        cursor.inlineValue.reset();
        if (name.rfind("--", 0) == 0) {
            // Only the first equals sign splits, so "--store=a=b" gives the value "a=b".
            size_t equals = name.find('=');
            if (equals != std::string::npos) {
                cursor.inlineValue = name.substr(equals + 1);
                name.resize(equals);
            }
        } else if (name != "-h") {
            parsed.error = "unexpected argument \"" + name + "\" (options start with --)";
            return parsed;
        }
        // The index has already moved past the name. For "--seed 7" at positions 0 and 1, first is
        // 0 and the index ends at 2, so both arguments are copied below.
        size_t first = cursor.index - 1;
        parsed.error = applyOption(name, cursor, parsed.options);
        if (!parsed.error.empty()) return parsed;
        // The two restart options describe a single takeover and are left out; carriedArguments
        // produces fresh ones for the next.
        if (name != "--resume" && name != "--temp-folder")
            for (size_t i = first; i < cursor.index; ++i) parsed.options.userArguments.push_back(arguments[i]);
    }
    parsed.error = checkCombination(parsed.options);
    return parsed;
}

std::vector<std::string> carriedArguments(const LaunchOptions::Carried& c) {
    std::vector<std::string> args = {"--resume", std::to_string(c.afterLine) + "," + std::to_string(c.failures) + "," +
                                                     std::to_string(c.frames) + "," + std::to_string(c.micros)};
    // Left out when empty, since applyOption refuses an empty value and the restarted game would
    // stop on it.
    if (!c.tempFolder.empty()) {
        args.push_back("--temp-folder");
        args.push_back(c.tempFolder);
    }
    return args;
}

// Where the guides the help names are: installed with the package, or in
// the source's docs folder.
std::string guidesFolder() {
#ifdef CRADLE_GUIDES_FOLDER
    return CRADLE_GUIDES_FOLDER;
#else
    return "the docs folder of the source";
#endif
}

// Laid out as help2man reads it (the manual page is made from it): each way
// to start on one line, each option with its text two spaces after it or on
// the lines below, indented.
std::string usageText(const std::string& program) {
    // The options and defaults below are plain text that nothing ties to applyOption or
    // LaunchOptions, so a change there has to be repeated here by hand.
    return "Usage:\n"
           "  " + program + " [--size WxH] [--seed N] [--store FILE] [--assets DIR] [--level N] [--log] [--record FILE] [--ad-stand-ins] [--profile]\n"
           "      plays the game in a window (the mouse is the finger; Esc or Backspace is the back key,\n"
           "      F11 or Alt+Enter toggles fullscreen, F12 saves a screenshot)\n"
           "  " + program + " --headless --script FILE [--ack] [--timing] [--profile] [--size WxH] [--seed N] [--store FILE] [--assets DIR] [--level N]\n"
           "      plays an automation script on a virtual clock, without a window or sound\n"
           "  " + program + " --headless --monkey N [--seed S] [--level L] [--size WxH] [--trace] [--follow-hints]\n"
           "      plays N seeded random touches, keys, waits, host pauses and rewards (monkey.md)\n"
           "\n"
           "Options:\n"
           "  --headless     no window and no audio device; time advances only as the script says\n"
           "  --script FILE  the automation script to play (headless only); - reads standard input\n"
           "  --ack          print \"ok\" or \"fail MESSAGE\" after each script command (headless only)\n"
           "  --timing       print on stderr how much faster than real time the script ran (headless only)\n"
           "  --monkey N     headless: play N random events instead of a script; the same seed, the same run\n"
           "  --trace        with --monkey: print each event as it is played\n"
           "  --follow-hints  with --monkey and --level: only do what the hints show, and stop once\n"
           "                  the level's Next has been tapped (monkey.md)\n"
           "  --profile      headless: print on stderr each scene's busiest frame (update plus draw batches),\n"
           "                 each popup's opening, each scene switch's time and the peak memory (draws into a\n"
           "                 null renderer); window: each frame's wall time by what was on screen\n"
           "  --size WxH     headless: frame size in pixels (default 1920x1080);\n"
           "                 window: the window's first size (default 1365x768)\n"
           "  --seed N       seed of the shared random generator (default: 1 headless, a new one each\n"
           "                 start in the window)\n"
           "  --store FILE   persistent store file (default headless: a fresh temporary store deleted at\n"
           "                 exit; window: store.json in the data folder)\n"
           "  --assets DIR   asset folder searched before the placeholder pack, replacing it file by file\n"
           "  --level N      start at level N (0 is the level map) instead of the title screen\n"
           "  --log          print the game's log lines and its calls into the host on stderr (window only)\n"
           "  --record FILE  write the session to FILE as a script that --headless --script FILE replays\n"
           "                 frame for frame (window only; frames are then exactly 1/60 s; recording.md)\n"
           "  --ad-stand-ins  show stand-ins for the ads where the Android app places them (window\n"
           "                  only; without it the window shows no ads and a rewarded video is granted at once)\n"
           "  --version      print the game's version\n"
           "  --help, -h     show this help\n"
           "  --resume STATE, --temp-folder DIR\n"
           "                 internal: written by the script command restart for the game that takes over\n"
           "  --window-test FILE\n"
           "                 internal: drives the window with an event script (the window host's tests)\n"
           "\n"
           "The window's data folder is $XDG_DATA_HOME/cradle, else ~/.local/share/cradle: the store,\n"
           "the shared picture and F12 screenshots go there (desktop.md).\n"
           "Exit status: 0 done, 1 an expect failed, 2 a bad command line, script line or engine fault\n"
           "(or no window could be opened); a run stopped by a signal ends by that signal. Scripts:\n"
           "automation.md.\n"
           "The guides named here are in " + guidesFolder() + ".\n";
}
