/*
 * Writes a play session as script lines while it runs, and adds the last frame count even when a
 * fatal signal ends it. open creates the file and arms the crash handlers, writeHeader puts down
 * the setup, deliverNext comes before a frame, frameStarts and frameEnds go around it, and finish
 * closes the file. Two counters keep the timing: framesDone counts the passes played,
 * framesWritten the frames the script already covers. catchUp writes the difference as a `frames`
 * line ahead of the next command, and noteUnwritten mirrors it into an atomic for the signal
 * handler.
 */
#include "host/desktop/Recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/SdlInput.h"
#include "host/automation/SceneQueries.h"
#include "host/shared/SignalSafeWrite.h"

namespace {

// --- What a fatal signal writes ------------------------------------------
// The handler may use only async-signal-safe calls: write(2) and plain
// loads of lock-free atomics.

std::atomic<int> crashFd{-1};
std::atomic<long long> crashFrames{0};  // frames played since the last line
// An atomic built on a lock could deadlock if the signal interrupted the thread holding that lock.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free);

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Runs parallel to kFatalSignals: entry i is what handled signal i before, used both to pass a
// signal on and to restore it.
struct sigaction previousActions[std::size(kFatalSignals)];
bool handlersInstalled = false;

// The frames up to the crash, so that the replay stops where the game did.
void writeCrashTail(const char* what, int signal) {
    // Taking the descriptor out means the tail is written once: a second fault, or an abort after
    // a sanitizer report, finds -1 and returns.
    int fd = crashFd.exchange(-1);
    if (fd < 0) return;
    long long frames = crashFrames.load();
    if (frames > 0) {
        writeTextSignalSafe(fd, "frames ");
        writeNumberSignalSafe(fd, frames);
        writeTextSignalSafe(fd, "\n");
    }
    writeTextSignalSafe(fd, "# the game ended here: ");
    writeTextSignalSafe(fd, what);
    if (signal > 0) {
        writeTextSignalSafe(fd, " (signal ");
        writeNumberSignalSafe(fd, signal);
        writeTextSignalSafe(fd, ")");
    }
    writeTextSignalSafe(fd, "\n");
    ::fdatasync(fd);
}

extern "C" void onFatalSignal(int signal, siginfo_t* info, void* context) {
    writeCrashTail("a crash", signal);
    // Then whatever handled the signal before: the fault report, the
    // sanitizer's report, or the default end of the process.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] != signal) continue;
        const struct sigaction& before = previousActions[i];
        // SA_SIGINFO tells which of the two handler fields is the valid one.
        if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
            before.sa_sigaction(signal, info, context);
            return;
        }
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
            before.sa_handler(signal);
            return;
        }
    }
    // With no earlier handler to call, the default action is put back. The signal is blocked while
    // its own handler runs, so the raised one takes effect when this returns.
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer ends the process on its own, without a signal.
extern "C" void onSanitizerDeath() { writeCrashTail("a sanitizer report", 0); }
#endif

void installCrashHandlers() {
    // Installing twice would save onFatalSignal as its own predecessor, and passing a signal on
    // would then call itself without end.
    if (handlersInstalled) return;
    handlersInstalled = true;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onFatalSignal;
        // SA_ONSTACK uses the thread's alternate stack if one is set, so a stack overflow can be
        // recorded too.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &previousActions[i]);
    }
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
}

void removeCrashHandlers() {
    if (!handlersInstalled) return;
    handlersInstalled = false;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &previousActions[i], nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(nullptr);
#endif
}

// --- Positions --------------------------------------------------------------

// The shortest text of a world coordinate that a script reads back (as a
// number, then a float) to the very pixel the mouse gave: a replay must
// touch exactly where the player did. `toPixel` is the director's own
// conversion of that axis.
std::string coordinateText(float world, float pixel, const std::function<float(float)>& toPixel) {
    // The world value comes first, then its float neighbours in pairs, up to four steps below and
    // above, since converting there and back may miss the pixel by a rounding step.
    float candidates[9];
    candidates[0] = world;
    float below = world, above = world;
    for (int i = 1; i < 9; i += 2) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        candidates[i] = below;
        candidates[i + 1] = above;
    }
    char text[64];
    // Fewest decimals win. If world and pixel were the same number, 12.5 would fail as \"12\" and
    // \"13\" and be written as \"12.5\".
    for (int decimals = 0; decimals <= 9; ++decimals) {
        for (float candidate : candidates) {
            std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(candidate));
            float read = static_cast<float>(std::strtod(text, nullptr));
            if (toPixel(read) == pixel) return std::strcmp(text, "-0") == 0 ? "0" : text;
        }
    }
    // No candidate hit the pixel; nine significant digits still read back as the same float.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(world));
    return text;
}

std::string pointText(float pixelX, float pixelY) {
    const eng::Director* director = eng::Director::getInstance();
    eng::Vec2 world = director->convertToGL({pixelX, pixelY});
    // The conversion takes a whole point, so each axis is tested with the other held at its world
    // value.
    std::string x = coordinateText(world.x, pixelX, [&](float v) { return director->convertToUI({v, world.y}).x; });
    std::string y = coordinateText(world.y, pixelY, [&](float v) { return director->convertToUI({world.x, v}).y; });
    return x + " " + y;
}

std::string utcNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d at %H:%M:%S UTC", &parts);
    return text;
}

}  // namespace

Recorder::~Recorder() { finish(); }

// The recording is a new file of its own, made beside the name and renamed
// into place: a link at the name is refused (as screenshots refuse one),
// and whatever the name held before is replaced, never written through.
bool Recorder::open(const std::string& file, std::string& problem) {
    struct stat info {};
    // lstat looks at a link itself, where stat would follow it. A name that does not exist yet
    // passes.
    if (::lstat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        problem = "will not write the recording " + file + ": it is not a regular file (" +
                  (S_ISLNK(info.st_mode) ? "a link" : "a folder, pipe or device") + ")";
        return false;
    }
    std::string temporary = file + ".XXXXXX";
    // mkostemp fills in the X's in `temporary`, so the later calls use the real name. It creates
    // the file for its owner only, hence the fchmod.
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0 && (::fchmod(fd, 0644) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0)) {
        // close and unlink may change errno, which the message below still needs.
        const int why = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        fd = -1;
        errno = why;
    }
    if (fd < 0) {
        problem = "cannot write the recording " + file + ": " + std::strerror(errno);
        return false;
    }
    path = file;
    crashFd = fd;
    crashFrames = 0;
    installCrashHandlers();
    return true;
}

void Recorder::writeHeader(const RecordingStart& start) {
    std::string name = std::filesystem::path(path).filename().string();
    writeLine("# A play session recorded with cradle --record on " + utcNow() + ".");
    writeLine("# Replay it with: cradle --headless --script " + name);
    writeLine("# Frames are 1/60 s; positions are in visible-area units (docs/recording.md).");
    if (!start.assetFolder.empty())
        writeLine("# Played with --assets " + start.assetFolder + ": replay with the same option.");
    writeLine("setup size " + std::to_string(start.width) + "x" + std::to_string(start.height));
    writeLine("setup seed " + std::to_string(start.seed));
    writeLine("setup store " + start.store);
    if (start.level) writeLine("setup level " + std::to_string(*start.level));
    sync();
}

// --- Input ------------------------------------------------------------------

void Recorder::queue(const SDL_Event& e) {
    // The key itself is not looked at: the first press of whatever key is queued here becomes the
    // back key.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        // The back key is pressed and released as `key back` does; the
        // real release (and key repeats) are not the game's to see.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) waiting.push_back({Input::BackKey, e});
        return;
    }
    // Only the newest waiting entry is merged, which keeps the order: down, move, move, up becomes
    // down, move, up.
    if (e.type == SDL_MOUSEMOTION && !waiting.empty() && waiting.back().kind == Input::Event &&
        waiting.back().event.type == SDL_MOUSEMOTION) {
        waiting.back().event = e;
        return;
    }
    waiting.push_back({Input::Event, e});
}

void Recorder::deliverNext(eng::SdlInput& input, float ratioX, float ratioY) {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // The release uses up this frame's input and writes nothing, as `key back` already stands for
    // both frames.
    if (backKeyDown) {
        backKeyDown = false;
        dispatcher->dispatchKey(eng::KeyCode::KEY_BACK, false);
        return;
    }
    // Events the game does not take are dropped without using up the frame; the loop stops at the
    // first one that is written.
    while (!waiting.empty()) {
        Waiting next = waiting.front();
        waiting.pop_front();
        if (next.kind == Input::BackKey) {
            catchUp();
            writeLine("key back");
            // One frame for the press and one for the release. framesWritten now runs ahead of
            // framesDone until both have been played.
            framesWritten += 2;
            noteUnwritten();
            dispatcher->dispatchKey(eng::KeyCode::KEY_BACK, true);
            backKeyDown = true;
            return;
        }
        // Only what the game takes counts (not a move with no button down).
        if (input.handle(next.event) && writeTouch(next.event, ratioX, ratioY)) return;
    }
}

bool Recorder::writeTouch(const SDL_Event& e, float ratioX, float ratioY) {
    std::string line;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: line = "down " + pointText(e.button.x * ratioX, e.button.y * ratioY); break;
    case SDL_MOUSEBUTTONUP: line = "up " + pointText(e.button.x * ratioX, e.button.y * ratioY); break;
    case SDL_MOUSEMOTION: line = "move " + pointText(e.motion.x * ratioX, e.motion.y * ratioY); break;
    case SDL_WINDOWEVENT: line = "cancel"; break;  // focus lost with the button down
    default: return false;
    }
    // With 10 frames done and 7 written, this adds \"frames 3\"; the touch line then covers frame
    // 11, the one about to be played.
    catchUp();
    writeLine(line);
    ++framesWritten;
    noteUnwritten();
    return true;
}

// --- Frames -----------------------------------------------------------------

void Recorder::frameStarts() { inFrame = true; }

void Recorder::frameEnds() {
    inFrame = false;
    ++framesDone;
    noteUnwritten();
    // inFrame is already false, so hostEvent writes these lines instead of keeping them again, and
    // the frame just counted comes before them.
    for (const std::string& line : std::exchange(afterFrame, {})) hostEvent(line);
    std::string scene = scene_queries::sceneLayerName(eng::Director::getInstance()->getRunningScene());
    // An empty scene name is passed over and leaves sceneShown as it was, so returning to the same
    // scene adds no line.
    if (!scene.empty() && scene != sceneShown) {
        sceneShown = scene;
        catchUp();
        writeLine("expect scene " + scene);
        sync();
    }
}

void Recorder::hostEvent(const std::string& command) {
    if (inFrame) {
        afterFrame.push_back(command);
        return;
    }
    catchUp();
    writeLine(command);
}

void Recorder::query(const std::string& command) {
    catchUp();
    writeLine(command);
}

void Recorder::comment(const std::string& text, bool syncNow) {
    catchUp();
    writeLine("# " + text);
    if (syncNow) sync();
}

void Recorder::finish() {
    // Also covers a destructor that runs after an explicit finish, or a recording that was not
    // opened.
    if (fd < 0) return;
    catchUp();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(framesDone) / 60);
    writeLine("# the session ended after " + std::to_string(framesDone) + " frames (" + seconds + " s)");
    sync();
    // Cleared before the descriptor is closed, so a late signal cannot write to a number that may
    // by then belong to another file.
    crashFd = -1;
    removeCrashHandlers();
    ::close(fd);
    fd = -1;
}

// --- The file ---------------------------------------------------------------

void Recorder::catchUp() {
    // framesWritten starts at 1, so the first pass leaves nothing to write; after a back key it
    // can be ahead as well.
    if (framesDone <= framesWritten) return;
    writeLine("frames " + std::to_string(framesDone - framesWritten));
    framesWritten = framesDone;
    noteUnwritten();
}

// Clamped because framesWritten may be ahead, and the handler should then write no `frames` line.
void Recorder::noteUnwritten() { crashFrames = std::max(0LL, framesDone - framesWritten); }

void Recorder::writeLine(const std::string& line) {
    // A failure is final: later lines are dropped, so the file does not go on after a gap.
    if (fd < 0 || failed) return;
    std::string text = line + '\n';
    const char* at = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the line, so the loop goes on from where it stopped, and an
        // interrupted call is tried again.
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = true;
            crashFd = -1;
            std::cerr << "cradle: the recording " << path << " cannot be written (" << std::strerror(errno)
                      << "); playing on without it\n";
            return;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
}

void Recorder::sync() {
    if (fd >= 0 && !failed) ::fdatasync(fd);
}
