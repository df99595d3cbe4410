#pragma once
// The headless game: starts the game as the windowed host does, but on a
// virtual clock of exact 1/60 s frames, and plays an automation script
// against it (docs/automation.md). Nothing is drawn unless a
// screenshot is asked for, so game time runs far faster than real time.
#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/core/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/null/NullRenderer.h"
#include "game/shell/AppDelegate.h"
#include "host/automation/FrameProfile.h"
#include "host/shared/LaunchOptions.h"
#include "host/shared/RecordingHost.h"
#include "host/automation/ScriptCommand.h"
#include "host/shared/TempFolder.h"

class ScriptSource;

class HeadlessRunner {
public:
    // `binaryFolder` holds the placeholder asset pack.
    HeadlessRunner(LaunchOptions options, std::string binaryFolder, std::ostream& out, std::ostream& err);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // Plays the script; the exit status: 0 all done, 1 an expect failed,
    // 2 an unreadable script, a bad line or an engine fault.
    int run();

    // For a host that hands over one line at a time (the web page): start()
    // starts the game (false, with the reason on `err`, when it cannot);
    // playLine() carries out one line as a line of standard input would be,
    // with --ack's answers, and is false when that line ends a stream.
    bool start();
    bool playLine(const std::string& line);

private:
    enum class Outcome { Done, CheckFailed, Stop };

    // --monkey N: random events instead of a script (host/automation/Monkey.h).
    int runMonkey();
    bool prepareFolders();
    void startGame();
    void endGame();
    // Carries on in a fresh process that takes over after `line`; returns
    // only when that cannot be done, saying why.
    std::string restartProcess(int line);

    int playFile(ScriptSource& source);
    int playStream(ScriptSource& source);
    Outcome playStreamLine(const std::string& line, int number);
    Outcome runCommand(const ScriptCommand& command);
    // Carries out one command; for a check that fails, says why.
    std::string execute(const ScriptCommand& command);
    void reportBadLine(int line, const std::string& problem);
    int finish(int status);

    // Time and input.
    void advanceFrames(long long count);
    void profileFrames(long long count);
    // One touch event at a point in visible-area units, then one frame.
    void touch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 world);
    void rub(const ScriptCommand& command);
    void randomState(const std::string& text);

    // Queries and checks.
    void printScene();
    void printFind(const std::string& image);
    void printHints();
    void printPopups();
    void printStore();
    void printGlobals();
    void printHostCalls();
    void printSounds();
    void printLog();
    void printDump();
    void saveScreenshot(const std::string& file);
    std::string check(const ScriptCommand& command);

    LaunchOptions options;
    std::string binaryFolder;
    std::ostream& out;
    std::ostream& err;
    TempFolder temp;
    std::string storePath;
    std::string scriptName;

    AppDelegate app;
    RecordingHost host;
    bool gameRunning = false;
    // The store of the script's `setup store` line, if any.
    std::optional<std::string> setupStore;

    int linesPlayed = 0;  // by playLine()
    bool fingerDown = false;
    eng::Vec2 fingerAt;
    int failures = 0;
    long long framesPlayed = 0;
    FrameProfile profile;
    eng::NullRenderer profileBatches;  // its storage is reused frame after frame
    std::chrono::steady_clock::time_point startedAt;
};
