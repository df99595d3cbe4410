/*
 * Plays a script file, a stream of commands or the monkey's events against the game without a
 * window, and turns the result into an exit status. run takes over what a restarted process
 * carried, then goes to runMonkey, playFile or playStream; both script paths feed runCommand,
 * which calls execute and sorts the result into done, failed check or stop. Script time moves
 * through advanceFrames, a sixtieth of a second a frame. The folders and the store path must be
 * ready before startGame, and finish ends the game before it settles the status.
 */
#include "host/automation/HeadlessRunner.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/sdl/RenderDevice.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "host/shared/FaultReport.h"
#include "host/automation/GameGlobals.h"
#include "host/shared/AssetSearch.h"
#include "host/automation/Monkey.h"
#include "host/automation/SceneQueries.h"
#include "host/automation/SessionSetup.h"
#include "host/automation/ScriptSource.h"
#include "host/automation/TextFormat.h"

using eng::Director;
using eng::Vec2;
using Phase = eng::EventDispatcher::TouchPhase;

namespace {

// The step is fixed, not measured, so the same script gives the game the same times on a slow
// machine and on a fast one.
constexpr float kFrameSeconds = 1.0f / 60;

// A line that parses but cannot be carried out as written (exit status 2).
struct ScriptMisuse : std::runtime_error {
    using std::runtime_error::runtime_error;
};

eng::Scene* runningScene() { return Director::getInstance()->getRunningScene(); }

// Stored text and an expected value: the same text, or the same number.
bool storeValueMatches(const std::string& actual, const std::string& expected) {
    if (actual == expected) return true;
    auto a = parseNumber(actual), e = parseNumber(expected);
    if (!a || !e) return false;
    // The scale is at least 1, so small values get a fixed tolerance of 0.00001 and large ones a
    // relative one: for 200000 it is 2.
    double scale = std::max({1.0, std::abs(*a), std::abs(*e)});
    return std::abs(*a - *e) <= 1e-5 * scale;
}

}  // namespace

HeadlessRunner::HeadlessRunner(LaunchOptions o, std::string folder, std::ostream& output, std::ostream& errors)
    : options(std::move(o)), binaryFolder(std::move(folder)), out(output), err(errors) {
    // No window and no sound card: drawing goes to an offscreen surface,
    // sound to SDL's silent driver (the engine's own default is silent too).
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The game's lines are for the `log` query; stderr keeps only ours.
    eng::Log::setEcho(false);
}

// Covers a run that returns before finish, such as a failed start; after finish the game is no
// longer running and endGame does nothing.
HeadlessRunner::~HeadlessRunner() { endGame(); }

// Returns the exit status: 0 when all went well, 1 when a check failed, 2 when the script or the
// start was bad or the engine threw. After a restart the same method runs again in the new
// process, with options.carried holding what the old one had counted.
int HeadlessRunner::run() {
    // Set back by the time already spent, so that the timing line covers the processes before a
    // restart as well: with 3 s carried, the clock starts 3 s ago.
    startedAt = std::chrono::steady_clock::now() - std::chrono::microseconds(options.carried.micros);
    failures = options.carried.failures;
    framesPlayed = options.carried.frames;
    {
        // Taken over first, so that it goes at the end whatever happens, a
        // signal included.
        auto hold = stop_signals::holdOff();
        // The monkey forks first and waits for the signals after.
        stop_signals::takeOver(options.monkeyEvents == 0);
        if (!options.carried.tempFolder.empty() && !temp.adopt(options.carried.tempFolder))
            err << "cradle: " << options.carried.tempFolder << " is not a folder the runner made; using a fresh one\n";
        stop_signals::removeOnStop(temp.folder());
    }

    if (options.monkeyEvents > 0) return runMonkey();

    ScriptSource source(options.scriptFile);
    if (!source.error().empty()) {
        err << "cradle: " << source.error() << '\n';
        return 2;
    }
    scriptName = source.displayName();
    source.skipTo(options.carried.afterLine);

    // A file is checked whole before the game starts.
    bool allGood = true;
    const auto& lines = source.fileLines();
    for (size_t i = static_cast<size_t>(options.carried.afterLine); i < lines.size(); ++i) {
        ParsedLine parsed = parseScriptLine(lines[i], static_cast<int>(i) + 1);
        if (parsed.kind == ParsedLine::Error) {
            reportBadLine(static_cast<int>(i) + 1, parsed.error);
            allGood = false;
        }
    }
    if (!allGood) return 2;
    if (!source.isStream()) {
        // A recorded session says how its game started (setup lines).
        std::string problem;
        int badLine = 0;
        // Gathered from the whole file, after a restart too, because the new process begins again
        // from the user's own arguments and would otherwise lose these settings.
        SessionSetup setup = gatherSetup(lines, problem, badLine);
        if (!problem.empty()) {
            reportBadLine(badLine, problem);
            return 2;
        }
        applySetup(setup, options);
        setupStore = setup.store;
    }
    if (!start()) return 2;
    // The answer to the restart command itself: the process that read it was replaced before it
    // could write one.
    if (options.carried.active && options.ack) out << "ok\n" << std::flush;
    return source.isStream() ? playStream(source) : playFile(source);
}

// --- Start and end --------------------------------------------------------

bool HeadlessRunner::start() {
    if (!prepareFolders()) return false;
    try {
        startGame();
    } catch (const std::exception& e) {
        err << "cradle: engine fault during start-up: " << e.what() << '\n';
        return false;
    } catch (...) {
        err << "cradle: engine fault during start-up\n";
        return false;
    }
    return true;
}

int HeadlessRunner::runMonkey() {
    if (!prepareFolders()) return 2;
    // The parent only watches; the child plays.
    if (std::optional<int> status = Monkey::watchOverChild(options.monkeyEvents, options.seed)) return *status;
    Monkey monkey({options.monkeyEvents, options.seed, options.level, options.monkeyTrace, options.monkeyFollowHints},
                  &host, out, err);
    int status = 0;
    try {
        monkey.watchStart([this] { startGame(); });
        status = monkey.play();
    } catch (...) {
        // Only the start can throw here: the monkey catches its own.
        err << "cradle: engine fault during start-up\n";
        monkey.reportFault();
        status = 2;
    }
    framesPlayed += monkey.frames();
    if (options.timing) {
        char text[80];
        std::snprintf(text, sizeof text, "monkey: the longest frame took %.3f s of real time\n",
                      monkey.longestFrameSeconds());
        err << text;
    }
    if (status == 0 && options.monkeyFollowHints) {
        std::optional<float> after = monkey.nextTappedAfter();
        char text[96];
        if (after)
            std::snprintf(text, sizeof text, "monkey followed the hints to Next in %.1f s of play\n", *after);
        else
            std::snprintf(text, sizeof text, "cradle: monkey: the hints did not lead to Next in %lld events\n",
                          options.monkeyEvents);
        (after ? out : err) << text;
        if (!after) {
            status = 1;
            Monkey::failureSaid();
        }
    }
    // Ended before the closing line, so that a fault while the game is torn down comes ahead of
    // it; the endGame inside finish then has nothing left to do.
    endGame();
    // A leak is found at exit, after this line; the watching parent then
    // writes the fault line.
    if (status == 0)
        out << "monkey finished: " << options.monkeyEvents << " events, scenes visited: " << monkey.scenesVisited()
            << '\n';
    return finish(status);
}

// Settles where the store, the assets and the writable files live. A temporary folder adopted in
// run is kept, so a store.json in it carries on through a restart.
bool HeadlessRunner::prepareFolders() {
    std::string problem;
    if (temp.folder().empty()) {
        // With signals held off, none can fall between making the folder and naming it for
        // removal, which would leave it behind.
        auto hold = stop_signals::holdOff();
        if (!temp.create(problem)) {
            err << "cradle: " << problem << '\n';
            return false;
        }
        stop_signals::removeOnStop(temp.folder());
    }
    storePath = options.storeFile.empty() ? temp.folder() + "/store.json" : absolutePath(options.storeFile);
    // The store a recorded session started with; after a restart the store
    // file already holds what the game made of it since.
    if (setupStore && options.storeFile.empty() && !options.carried.active) {
        std::ofstream file(storePath, std::ios::trunc);
        file << *setupStore << '\n';
        // The text may still sit in the buffer, so a full disk can show up at the flush and not at
        // the write above.
        if (!file.flush()) {
            err << "cradle: cannot write the setup store to " << storePath << '\n';
            return false;
        }
    }
    if (!setUpAssetSearchPath(options, binaryFolder, err)) return false;
    eng::FileUtils::instance().setWritablePath(temp.folder() + "/writable");
    return true;
}

void HeadlessRunner::startGame() {
    // Pixels, when a script asks for them, come from SDL's device off screen.
    eng::RenderDevice::install();
    eng::KeyValueStore::instance().open(storePath);
    Director::getInstance()->setFrameSize(static_cast<float>(options.frameWidth),
                                          static_cast<float>(options.frameHeight));
    HostBridge::install(&host);
    // Set before the start, so that endGame still cleans up when app.start throws.
    gameRunning = true;
    app.start(options.seed, options.level);
    // The first scene is running before the script's first line.
    advanceFrames(1);
}

// May be called more than once: the flag lets the first call through. The director ends while the
// drawing device and the host are still there for whatever its scenes do on the way out, and the
// bridge is emptied last so that it keeps no pointer to this runner's host.
void HeadlessRunner::endGame() {
    if (!gameRunning) return;
    gameRunning = false;
    Director::getInstance()->end();
    eng::RenderDevice::instance().close();
    HostBridge::install(nullptr);
}

// Replaces this process with a new one of the same program, so it returns only on failure, with
// the reason. The line passed in is that of the restart command; the new process goes on after it.
std::string HeadlessRunner::restartProcess(int line) {
#ifdef __EMSCRIPTEN__
    // A web page has no process to hand over to.
    (void)line;
    return "a web page cannot start the game again; reload the page instead";
#endif
    LaunchOptions::Carried carried;
    carried.active = true;
    carried.afterLine = line;
    carried.failures = failures;
    carried.frames = framesPlayed;
    carried.micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - startedAt).count();
    carried.tempFolder = temp.folder();

    std::vector<std::string> arguments = {"cradle"};
    arguments.insert(arguments.end(), options.userArguments.begin(), options.userArguments.end());
    for (std::string& a : carriedArguments(carried)) arguments.push_back(std::move(a));
    // The pointers lead into the strings of arguments, so this list is made once that one is
    // complete; a later push_back there could move them.
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    // A successful execv drops whatever is still in the buffers, so they are written out first.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    // A signal from here on waits for the new game, which takes it.
    stop_signals::stopWaiting();
    // The process ends here as far as the game can tell: nothing it kept in
    // memory survives, the store file does.
    ::execv("/proc/self/exe", argv.data());
    stop_signals::startWaiting();
    return std::string("cannot start the game again: ") + std::strerror(errno);
}

// --- The script -----------------------------------------------------------

int HeadlessRunner::playFile(ScriptSource& source) {
    while (auto line = source.nextLine()) {
        ParsedLine parsed = parseScriptLine(*line, source.lineNumber());
        if (parsed.kind != ParsedLine::Command) continue;  // errors were reported before the start
        // A failed check does not end the run; it is counted in failures, and finish turns the
        // status into 1.
        if (runCommand(parsed.command) == Outcome::Stop) return finish(2);
    }
    return finish(0);
}

int HeadlessRunner::playStream(ScriptSource& source) {
    while (auto line = source.nextLine()) {
        if (playStreamLine(*line, source.lineNumber()) == Outcome::Stop) return finish(2);
    }
    // A line too long to be a command ends the stream.
    if (!source.error().empty()) {
        err << "cradle: " << source.error() << '\n' << std::flush;
        if (options.ack) out << "error " << printable(source.error()) << '\n' << std::flush;
        return finish(2);
    }
    return finish(0);
}

HeadlessRunner::Outcome HeadlessRunner::playStreamLine(const std::string& line, int number) {
    ParsedLine parsed = parseScriptLine(line, number);
    // A skipped line gets no answer, even with ack, so a sender must not wait for one.
    if (parsed.kind == ParsedLine::Skip) return Outcome::Done;
    if (parsed.kind == ParsedLine::Command && parsed.command.verb == Verb::Setup) {
        parsed.kind = ParsedLine::Error;
        parsed.error = "setup works only at the top of a script file (the game has started)";
    }
    if (parsed.kind == ParsedLine::Error) {
        reportBadLine(number, parsed.error);
        return Outcome::Stop;
    }
    return runCommand(parsed.command);
}

// Plays one line handed in from outside, counting the lines itself. False means stop; a failed
// check still returns true.
bool HeadlessRunner::playLine(const std::string& line) {
    if (scriptName.empty()) scriptName = "page";
    return playStreamLine(line, ++linesPlayed) != Outcome::Stop;
}

void HeadlessRunner::reportBadLine(int line, const std::string& problem) {
    err << "cradle: " << scriptName << " line " << line << ": " << problem << '\n' << std::flush;
    if (options.ack) out << "error line " << line << ": " << printable(problem) << '\n' << std::flush;
}

// Carries out one command and sorts what comes of it. Text returned by execute is a failed check:
// it is counted and the run goes on. An exception, a misuse or a restart that returned is an error
// that stops the run. With ack, the command's own output is followed by one answer: ok, fail or
// error.
HeadlessRunner::Outcome HeadlessRunner::runCommand(const ScriptCommand& command) {
    setFaultLine(command.line);
    std::string failure;
    std::string fault;
    try {
        if (command.verb == Verb::Restart) {
            fault = restartProcess(command.line);
        } else {
            failure = execute(command);
        }
    } catch (const ScriptMisuse& e) {
        // Caught ahead of std::exception, which it derives from; otherwise a script's mistake
        // would be reported as an engine fault.
        reportBadLine(command.line, e.what());
        return Outcome::Stop;
    } catch (const std::exception& e) {
        fault = std::string("engine fault: ") + e.what();
    } catch (...) {
        fault = "engine fault: an unknown exception";
    }
    setFaultLine(0);
    if (!fault.empty()) {
        reportBadLine(command.line, command.source + ": " + fault);
        return Outcome::Stop;
    }
    Outcome outcome = Outcome::Done;
    if (!failure.empty()) {
        ++failures;
        std::string message = "line " + std::to_string(command.line) + ": " + command.source + " failed: " + failure;
        err << "cradle: " << scriptName << ' ' << message << '\n';
        if (options.ack) out << "fail " << printable(message) << '\n';
        outcome = Outcome::CheckFailed;
    } else if (options.ack) {
        out << "ok\n";
    }
    // A reader that waits for the answer before sending the next command would hang on buffered
    // output.
    out.flush();
    err.flush();
    // A closed output (`| head`) is the end of the run: nobody reads on.
    if (!out) return Outcome::Stop;
    return outcome;
}

// Ends the game, prints the reports and settles the status. Failed checks raise a 0 to 1, but a 2
// stays a 2.
int HeadlessRunner::finish(int status) {
    endGame();
    if (options.profile) profile.report(err);
    if (status == 0 && failures > 0) status = 1;
    if (options.timing) {
        double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
        // 600 frames are 10 s of game time; played in 0.5 s, they show as 20.0 times real time.
        double game = static_cast<double>(framesPlayed) / 60;
        char text[200];
        std::snprintf(text, sizeof text,
                      "timing: %lld frames (%.2f s of game time) in %.3f s of real time: %.1f times real time\n",
                      framesPlayed, game, real, real > 0 ? game / real : 0.0);
        err << text << std::flush;
    }
    return status;
}

// Returns the reason of a failed check, or an empty text. Verbs other than the expect ones report
// trouble by throwing, which runCommand turns into a stop.
std::string HeadlessRunner::execute(const ScriptCommand& c) {
    const std::vector<double>& n = c.numbers;
    // The point made of numbers i and i + 1.
    auto at = [&n](size_t i) { return Vec2{static_cast<float>(n[i]), static_cast<float>(n[i + 1])}; };
    switch (c.verb) {
    // Rounded to whole frames: wait 0.5 gives 30, wait 0.01 gives 0.6 and so 1, wait 0.005 gives
    // 0.3 and so none.
    case Verb::Wait: advanceFrames(std::llround(n[0] * 60)); break;
    case Verb::Frames: advanceFrames(static_cast<long long>(n[0])); break;
    case Verb::Down:
        touch(Phase::Began, at(0));
        fingerDown = true;
        break;
    case Verb::Move: touch(Phase::Moved, at(0)); break;
    case Verb::Up:
        touch(Phase::Ended, at(0));
        fingerDown = false;
        break;
    case Verb::Cancel:
        // The command has no point of its own, so the touch is cancelled where the finger last
        // was.
        touch(Phase::Cancelled, fingerAt);
        fingerDown = false;
        break;
    case Verb::Tap:
        touch(Phase::Began, at(0));
        touch(Phase::Ended, at(0));
        fingerDown = false;
        break;
    case Verb::Drag: {
        Vec2 from = at(0), to = at(2);
        long long steps = static_cast<long long>(n[4]);
        touch(Phase::Began, from);
        // From 0 to 100 in 4 steps the finger moves to 25, 50, 75 and 100; i runs up to steps so
        // that the last move lands on the goal. With the press and the release, that is 6 frames.
        for (long long i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            touch(Phase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        touch(Phase::Ended, to);
        fingerDown = false;
        break;
    }
    case Verb::Rub: rub(c); break;
    case Verb::KeyBack: {
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->dispatchKey(eng::KeyCode::KEY_BACK, true);
        advanceFrames(1);
        dispatcher->dispatchKey(eng::KeyCode::KEY_BACK, false);
        advanceFrames(1);
        break;
    }
    case Verb::Reward: RecordingHost::reportRewardFromSdkThread(); break;
    case Verb::Pause: hostPause(); break;
    case Verb::Resume: hostResume(); break;
    case Verb::Restart: break;  // carried out by runCommand
    case Verb::Seed: eng::Random::shared().seed(static_cast<uint32_t>(n[0])); break;
    case Verb::Random: randomState(c.text); break;
    case Verb::Background: app.applicationDidEnterBackground(); break;
    case Verb::Foreground: app.applicationWillEnterForeground(); break;
    case Verb::Setup: break;  // taken before the start
    case Verb::Scene: printScene(); break;
    case Verb::Find: printFind(c.text); break;
    case Verb::Hint: printHints(); break;
    case Verb::Popups: printPopups(); break;
    case Verb::Store: printStore(); break;
    case Verb::Globals: printGlobals(); break;
    case Verb::Host: printHostCalls(); break;
    case Verb::Sounds: printSounds(); break;
    case Verb::Log: printLog(); break;
    case Verb::Dump: printDump(); break;
    case Verb::Screenshot: saveScreenshot(c.text); break;
    case Verb::Echo: out << c.text << '\n'; break;
    case Verb::ExpectScene:
    case Verb::ExpectFind:
    case Verb::ExpectNofind:
    case Verb::ExpectStore:
    case Verb::ExpectGlobal: return check(c);
    }
    return {};
}

// --- Time and input -------------------------------------------------------

void HeadlessRunner::advanceFrames(long long count) {
    Director* director = Director::getInstance();
    if (options.profile) {
        profileFrames(count);
        return;
    }
    for (long long i = 0; i < count; ++i) {
        director->mainLoop(kFrameSeconds);
        ++framesPlayed;
    }
}

// Each frame as the window draws it, but into a renderer that only builds
// the draw batches: the frame's CPU work without the pixels.
void HeadlessRunner::profileFrames(long long count) {
    Director* director = Director::getInstance();
    for (long long i = 0; i < count; ++i) {
        double start = threadCpuSeconds();
        director->mainLoop(kFrameSeconds);
        double updated = threadCpuSeconds();
        profileBatches.reset();
        director->drawScene(profileBatches);
        double drawn = threadCpuSeconds();
        ++framesPlayed;
        // Scene and popup are read after the frame, so a frame that switched scenes is booked
        // under the new one.
        profile.addFrame(updated - start, drawn - updated, scene_queries::sceneLayerName(runningScene()),
                         scene_queries::topPopup(runningScene()));
    }
}

// Sends one event of finger 0 and plays a frame, so that the game gets an update between any two
// events. The dispatcher is given UI points, hence the conversion from world ones. fingerAt is
// kept for a later cancel.
void HeadlessRunner::touch(Phase phase, Vec2 world) {
    Director* director = Director::getInstance();
    director->getEventDispatcher()->dispatchTouch(phase, 0, director->convertToUI(world));
    fingerAt = world;
    advanceFrames(1);
}

void HeadlessRunner::rub(const ScriptCommand& c) {
    // Thrown as misuse and not returned as a failed check, so the run ends with status 2 instead
    // of going on.
    if (!fingerDown) throw ScriptMisuse("rub needs a finger that is down; start with down X Y");
    long long count = static_cast<long long>(c.numbers[2]);
    float radius = static_cast<float>(c.numbers[3]);
    Vec2 centre{static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])};
    for (long long i = 0; i < count; ++i) {
        // Centre 100 and radius 10 give x = 90, 110, 90 and so on, one frame each at the same
        // height; the finger stays down at the last of these points.
        float side = i % 2 == 0 ? -radius : radius;
        touch(Phase::Moved, {centre.x + side, centre.y});
    }
}

// Without a state, prints the shared generator's; with one, puts it there.
void HeadlessRunner::randomState(const std::string& text) {
    if (text.empty()) {
        out << "random " << eng::Random::shared().getState() << '\n';
        return;
    }
    // The line was checked when it was read.
    eng::Random::shared().setState(parseRandomState(text).value_or(0));
}

// --- Queries --------------------------------------------------------------

void HeadlessRunner::printScene() {
    std::string name = scene_queries::sceneLayerName(runningScene());
    out << "scene " << (name.empty() ? "none" : name) << '\n';
}

void HeadlessRunner::printFind(const std::string& image) {
    // The first two numbers are the centre of the node's box, not its corner; then come width,
    // height, opacity, 1 or 0 for visible, and the tag. Hidden nodes are listed too, and no match
    // prints nothing.
    for (const auto& node : scene_queries::findImage(runningScene(), image)) {
        out << "node " << image << ' ' << fixed2(node.box.getMidX()) << ' ' << fixed2(node.box.getMidY()) << ' '
            << fixed2(node.box.size.width) << ' ' << fixed2(node.box.size.height) << ' ' << node.opacity << ' '
            << (node.visible ? 1 : 0) << ' ' << node.tag << '\n';
    }
}

void HeadlessRunner::printHints() {
    for (const auto& mark : scene_queries::shownHints(runningScene()))
        out << (mark.rubs ? "rub " : mark.isHand ? "hand " : "arrow ") << fixed2(mark.point.x) << ' ' << fixed2(mark.point.y) << '\n';
}

void HeadlessRunner::printPopups() {
    for (const auto& [name, tag] : scene_queries::popups(runningScene())) out << "popup " << name << ' ' << tag << '\n';
}

void HeadlessRunner::printStore() {
    for (const auto& [key, value] : eng::KeyValueStore::instance().entries())
        out << oneLine(key) << ' ' << oneLine(value) << '\n';
}

void HeadlessRunner::printGlobals() {
    for (const auto& [name, value] : currentGlobals()) out << name << ' ' << value << '\n';
}

void HeadlessRunner::printHostCalls() {
    for (const HostCall& call : host.takeCalls()) out << "host " << call.describe() << '\n';
}

void HeadlessRunner::printSounds() {
    for (const eng::SoundEvent& e : eng::AudioEngine::instance().takeRecord()) {
        switch (e.kind) {
        case eng::SoundEvent::Effect: out << "effect " << e.file << '\n'; break;
        case eng::SoundEvent::Music: out << "music " << e.file << ' ' << fixed2(e.volume) << '\n'; break;
        case eng::SoundEvent::Volume: out << "volume " << fixed2(e.volume) << '\n'; break;
        case eng::SoundEvent::MusicStop: break;  // the next music line says what plays
        }
    }
}

void HeadlessRunner::printLog() {
    for (const std::string& line : eng::Log::takeLines()) out << "log " << line << '\n';
}

void HeadlessRunner::printDump() {
    eng::Scene* scene = runningScene();
    // Without a scene the line is the word null, which is valid JSON too, so a reader can parse
    // the line either way.
    out << (scene ? scene_queries::dumpTree(scene).dump() : std::string("null")) << '\n';
}

void HeadlessRunner::saveScreenshot(const std::string& file) {
    // The drawing device opens on the first screenshot only.
    auto& device = eng::RenderDevice::instance();
    std::string problem;
    // A throw here ends the run as an engine fault with status 2; it is not counted as a failed
    // check.
    if (!device.ensureOpen(&problem)) throw std::runtime_error("no drawing device: " + problem);
    if (!device.getRenderer()->saveScreenshot(absolutePath(file), &problem))
        throw std::runtime_error("cannot save the screenshot: " + problem);
}

// --- Checks ---------------------------------------------------------------

std::string HeadlessRunner::check(const ScriptCommand& c) {
    // An empty text means that the check holds; any other text becomes the failure message of
    // runCommand.
    switch (c.verb) {
    case Verb::ExpectScene: {
        std::string name = scene_queries::sceneLayerName(runningScene());
        if (name == c.text) return {};
        return name.empty() ? "the running scene has no game layer" : "the scene is " + name;
    }
    case Verb::ExpectFind:
    case Verb::ExpectNofind: {
        int shown = 0, hidden = 0;
        // Hidden nodes are counted apart: they neither satisfy the find check nor break the nofind
        // one, but the first names them in its message, to tell a hidden image from a missing one.
        for (const auto& node : scene_queries::findImage(runningScene(), c.text)) ++(node.visible ? shown : hidden);
        if (c.verb == Verb::ExpectFind) {
            if (shown > 0) return {};
            return hidden > 0 ? std::to_string(hidden) + " node(s) show it, none of them visible"
                              : "no node shows it";
        }
        if (shown == 0) return {};
        return std::to_string(shown) + " visible node(s) show it";
    }
    case Verb::ExpectStore: {
        auto& store = eng::KeyValueStore::instance();
        if (!store.hasKey(c.text)) return "the store has no key " + c.text;
        // The value goes through storeValueMatches, so a stored 2.50 satisfies an expected 2.5.
        for (const auto& [key, value] : store.entries())
            if (key == c.text) return storeValueMatches(value, c.value) ? std::string() : "the stored value is " + value;
        return "the store has no key " + c.text;
    }
    case Verb::ExpectGlobal: {
        GlobalComparison result = compareGlobal(c.text, c.value);
        return result.equal ? std::string() : c.text + " is " + result.actual;
    }
    default: return {};
    }
}
