/*
 * Turns a script file into a list of checked commands before anything plays, then plays them
 * against the running window, a little on each pass of its loop. load parses every line up front,
 * so a typing mistake stops the run at the start and run can rely on checked names. beforeFrame
 * first works off what earlier commands left behind (a deferred event, frames to pass, seconds to
 * wait) and only then takes further commands, until one of them needs a frame. Input is pushed
 * onto SDL's queue, while the expects read the engine's state directly and count failures. load
 * and setHooks must come before the first beforeFrame.
 */
#include "host/desktop/WindowTest.h"

#include <SDL2/SDL.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Random.h"
#include "host/automation/GameGlobals.h"
#include "host/automation/SceneQueries.h"
#include "host/automation/TextFormat.h"

namespace {

using Kind = WindowTestCommand::Kind;

// parse refuses a key that is not in this table, which is why run can look it up with at() and not
// throw. The usage text in parse repeats the names by hand, so a new key goes in both places.
const std::map<std::string, SDL_Keycode> kKeys = {
    {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE}, {"f11", SDLK_F11}, {"f12", SDLK_F12}};

const std::map<std::string, SDL_WindowEventID> kWindowEvents = {{"minimized", SDL_WINDOWEVENT_MINIMIZED},
                                                                {"restored", SDL_WINDOWEVENT_RESTORED},
                                                                {"hidden", SDL_WINDOWEVENT_HIDDEN},
                                                                {"shown", SDL_WINDOWEVENT_SHOWN},
                                                                {"close", SDL_WINDOWEVENT_CLOSE}};

// Splits on any white space, so the carriage return of a file with Windows line ends never becomes
// part of the last word.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The line after its first `skip` words.
std::string rest(const std::string& line, size_t skip) {
    // When the line has fewer words than `skip`, `at` becomes npos and stays there through the
    // later searches, giving an empty result. With skip 1, "screenshot  my shot.png" moves `at`
    // from 0 to 10 to 12 and returns "my shot.png".
    size_t at = 0;
    for (size_t i = 0; i < skip; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
    }
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    size_t end = line.find_last_not_of(" \t\r");
    return line.substr(at, end - at + 1);
}

// Fills `c` from the words of one line; empty when good, else the problem.
std::string parse(const std::string& line, WindowTestCommand& c) {
    std::vector<std::string> w = words(line);
    // Needs at least one word in the line; load skips blank lines before calling parse.
    const std::string& verb = w[0];
    // Fills x, y, count and radius in that order from the words after the verb, so `count` may be
    // 4 at most. A command with one number, such as frames or wait, therefore finds it in x.
    auto numbers = [&](size_t count, const char* usage) -> std::string {
        if (w.size() != count + 1) return std::string("usage: ") + usage;
        double* targets[] = {&c.x, &c.y, &c.count, &c.radius};
        for (size_t i = 1; i <= count; ++i) {
            auto n = parseNumber(w[i]);
            if (!n || *n < 0) return "\"" + w[i] + "\" is not a number of 0 or more; usage: " + usage;
            *targets[i - 1] = *n;
        }
        return {};
    };
    auto word = [&](Kind kind, const char* usage) -> std::string {
        c.kind = kind;
        if (w.size() != 2) return std::string("usage: ") + usage;
        c.text = w[1];
        return {};
    };
    if (verb == "click") {
        c.kind = Kind::Click;
        return numbers(2, "click X Y");
    }
    if (verb == "drag") {
        c.kind = Kind::Drag;
        const char* usage = "usage: drag X1 Y1 X2 Y2 MOVES";
        if (w.size() != 6) return usage;
        // Drag has its own loop because its third and fourth numbers belong in x2 and y2, not in
        // count and radius, and its fifth is an int.
        double* into[4] = {&c.x, &c.y, &c.x2, &c.y2};
        for (size_t i = 1; i <= 5; ++i) {
            auto n = parseNumber(w[i]);
            if (!n || *n < 0) return "\"" + w[i] + "\" is not a number of 0 or more; " + usage;
            // The fraction of MOVES is cut off before the check below: 2.7 gives 2 moves, while
            // 0.5 becomes 0 and is refused. At least one move is required because continueDrag
            // divides by this number.
            if (i <= 4) *into[i - 1] = *n;
            else c.moves = static_cast<int>(*n);
        }
        return c.moves >= 1 ? "" : std::string("MOVES must be 1 or more; ") + usage;
    }
    if (verb == "down" || verb == "move" || verb == "up") {
        c.kind = verb == "down" ? Kind::Down : verb == "move" ? Kind::Move : Kind::Up;
        return numbers(2, "down|move|up X Y");
    }
    if (verb == "frames") {
        c.kind = Kind::Frames;
        std::string problem = numbers(1, "frames N");
        // The round trip through long long drops a fraction, so 2.5 comes back as 2 and is
        // refused. 0 is accepted and lets no frame pass.
        if (problem.empty() && c.x != static_cast<double>(static_cast<long long>(c.x)))
            problem = "\"" + w[1] + "\" is not a whole number; usage: frames N";
        return problem;
    }
    if (verb == "clock") {
        c.kind = Kind::ClockFixed;
        const char* usage = "usage: clock fixed [DRAW-EVERY]";
        if ((w.size() != 2 && w.size() != 3) || w[1] != "fixed") return usage;
        // Without DRAW-EVERY each frame is drawn.
        c.x = 1;
        if (w.size() == 3) {
            auto n = parseInteger(w[2]);
            if (!n || *n < 1 || *n > 1000) return std::string("DRAW-EVERY must be a whole number from 1 to 1000; ") + usage;
            c.x = static_cast<double>(*n);
        }
        return {};
    }
    if (verb == "seed") {
        c.kind = Kind::Seed;
        // A wrong number of words also ends as nullopt, so the one test below covers both
        // mistakes. The upper bound is the largest uint32_t, the type run casts to, and a double
        // holds every whole number in that range exactly.
        auto n = w.size() == 2 ? parseInteger(w[1]) : std::nullopt;
        if (!n || *n < 0 || *n > 4294967295LL) return "usage: seed N (a whole number from 0 to 4294967295)";
        c.x = static_cast<double>(*n);
        return {};
    }
    if (verb == "random") {
        c.kind = Kind::Random;
        // Parsed here only to refuse a bad state at load time; the text itself is kept, and run
        // parses it again.
        if (w.size() != 2 || !parseRandomState(w[1])) return "usage: random STATE (as the headless random query prints it)";
        c.text = w[1];
        return {};
    }
    if (verb == "close-ad") {
        c.kind = Kind::CloseAd;
        return w.size() == 1 ? "" : "close-ad takes no arguments";
    }
    if (verb == "expect-global") {
        c.kind = Kind::ExpectGlobal;
        if (w.size() != 3) return "usage: expect-global NAME VALUE";
        c.text = w[1];
        c.value = w[2];
        // Text returned by this check counts as a problem with the line, so load refuses it before
        // the game plays.
        return checkGlobalValue(c.text, c.value);
    }
    if (verb == "fast-click") {
        c.kind = Kind::FastClick;
        return numbers(2, "fast-click X Y");
    }
    if (verb == "press" || verb == "release") {
        c.kind = verb == "press" ? Kind::Press : Kind::Release;
        return numbers(2, verb == "press" ? "press X Y" : "release X Y");
    }
    if (verb == "rub") {
        c.kind = Kind::Rub;
        return numbers(4, "rub X Y N R");
    }
    if (verb == "resize") {
        c.kind = Kind::Resize;
        return numbers(2, "resize WIDTH HEIGHT");
    }
    if (verb == "wait") {
        c.kind = Kind::Wait;
        return numbers(1, "wait SECONDS");
    }
    if (verb == "key") {
        std::string problem = word(Kind::Key, "key escape|backspace|f11|f12");
        // The look-up waits until `problem` is known to be empty, so a usage message for a wrong
        // word count is not overwritten.
        if (problem.empty() && !kKeys.count(c.text)) problem = "unknown key \"" + c.text + "\"; usage: key escape|backspace|f11|f12";
        return problem;
    }
    if (verb == "window") {
        std::string problem = word(Kind::Window, "window minimized|restored|hidden|shown|close");
        if (problem.empty() && !kWindowEvents.count(c.text)) problem = "unknown window event \"" + c.text + "\"";
        return problem;
    }
    if (verb == "expect-scene") return word(Kind::ExpectScene, "expect-scene NAME");
    if (verb == "expect-animating") {
        std::string problem = word(Kind::ExpectAnimating, "expect-animating true|false");
        if (problem.empty() && c.text != "true" && c.text != "false") problem = "usage: expect-animating true|false";
        return problem;
    }
    if (verb == "expect-silent") {
        std::string problem = word(Kind::ExpectSilent, "expect-silent true|false");
        if (problem.empty() && c.text != "true" && c.text != "false") problem = "usage: expect-silent true|false";
        return problem;
    }
    if (verb == "expect-store") {
        c.kind = Kind::ExpectStore;
        if (w.size() != 3) return "usage: expect-store KEY VALUE";
        c.text = w[1];
        c.value = w[2];
        return {};
    }
    if (verb == "host") {
        c.kind = Kind::Host;
        if (w.size() < 2 || w.size() > 3) return "usage: host METHOD [ARGUMENT]";
        c.text = w[1];
        if (w.size() == 3) c.value = w[2];
        return HostCall::methodNamed(c.text) ? "" : "no host method \"" + c.text + "\" is called by the game";
    }
    if (verb == "screenshot") {
        c.kind = Kind::Screenshot;
        // Takes the rest of the line instead of the second word, so a file name may contain
        // spaces.
        c.text = rest(line, 1);
        return c.text.empty() ? "usage: screenshot FILE" : "";
    }
    if (verb == "dump") {
        c.kind = Kind::Dump;
        return w.size() == 1 ? "" : "dump takes no arguments";
    }
    if (verb == "host-calls" || verb == "quit") {
        c.kind = verb == "quit" ? Kind::Quit : Kind::HostCalls;
        return w.size() == 1 ? "" : verb + " takes no arguments";
    }
    return "unknown command \"" + verb + "\"";
}

// The method is known: parsing refused any other name.
HostCall callFor(const WindowTestCommand& c) {
    HostCall call{HostCall::methodNamed(c.text).value_or(HostMethod::BannerAdTop), {}};
    if (c.value.empty()) return call;
    // A value that reads as a whole number is passed as an int, anything else as text: "12"
    // becomes the number 12, "a.mp3" stays a string. No value leaves the argument empty.
    if (auto n = parseInteger(c.value)) {
        call.argument = static_cast<int>(*n);
    } else {
        call.argument = c.value;
    }
    return call;
}

}  // namespace

// Stops at the first bad line, leaving the commands before it in the list, so a false result means
// the object should not be played. Commands are appended: a second load adds to the first.
bool WindowTest::load(const std::string& file, std::string& error) {
    name = file;
    std::ifstream in(file);
    if (!in) {
        error = "cannot read window test " + file;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> w = words(line);
        // A `#` counts only at the start of a line's first word. "click 1 2 # note" has five words
        // and is refused.
        if (w.empty() || w[0][0] == '#') continue;
        WindowTestCommand c;
        c.line = number;
        c.source = rest(line, 0);
        std::string problem = parse(line, c);
        if (!problem.empty()) {
            error = file + " line " + std::to_string(number) + ": " + problem;
            return false;
        }
        commands.push_back(std::move(c));
    }
    return true;
}

// The calls pile up over the frames until a host-calls command prints and empties the list.
void WindowTest::noteHostCalls(const std::vector<HostCall>& calls) {
    hostCalls.insert(hostCalls.end(), calls.begin(), calls.end());
}

void WindowTest::beforeFrame(double dt, std::ostream& out, std::ostream& err) {
    // Counted before anything can return, so drawsThisFrame, asked after this call, speaks of the
    // frame about to play. The count runs from the first pass, not from the clock command: with 3,
    // frames 3, 6 and 9 of the whole run are drawn.
    ++framesPlayed;
    if (pending) {
        // `pending` is emptied before the call because a drag or rub step stores its follow-up
        // there while it runs; clearing it afterwards would lose that step. The deferred event
        // takes the whole pass, so after a click the next command runs on the third pass.
        std::exchange(pending, nullptr)();
        return;
    }
    if (framesLeft > 0) {
        // `frames 3` leaves 2 here: its own pass and these two go by, and the next command runs on
        // the fourth.
        --framesLeft;
        return;
    }
    if (waitLeft > 0) {
        waitLeft -= dt;
        // Frame times added up in floating point can leave a tiny remainder, which would otherwise
        // cost an extra frame. Once the time is used up, the following commands run in this same
        // pass.
        if (waitLeft > 1e-9) return;
        // A remainder below the tolerance must go, or the loop's waitLeft test would stop after a
        // single command.
        waitLeft = 0;
    }
    while (next < commands.size()) {
        waitsForFrame = false;
        // `next` moves on before the command runs, so the end position that Quit sets is not
        // overwritten. Commands that need no frame, such as seed or the expects, run one after
        // another in the same pass.
        run(commands[next++], out, err);
        if (waitsForFrame || waitLeft > 0) return;
    }
    // The loop may come round again after the quit event is pushed; the flag keeps it to one.
    if (!quitSent) {
        quitSent = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

void WindowTest::run(const WindowTestCommand& c, std::ostream& out, std::ostream& err) {
    switch (c.kind) {
    case Kind::Click: {
        int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        push(SDL_MOUSEBUTTONDOWN, x, y);
        // The release waits for the next pass so that the game sees the button held for a frame.
        // The position is captured by value, since the closure outlives this call.
        pending = [this, x, y] { push(SDL_MOUSEBUTTONUP, x, y); };
        waitsForFrame = true;
        break;
    }
    case Kind::Down:
    case Kind::Up:
        push(c.kind == Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, static_cast<int>(c.x), static_cast<int>(c.y));
        waitsForFrame = true;
        break;
    case Kind::Move:
        pushMotion(static_cast<int>(c.x), static_cast<int>(c.y));
        waitsForFrame = true;
        break;
    case Kind::Frames:
        // This pass is the first of the frames.
        framesLeft = static_cast<long long>(c.x) - 1;
        waitsForFrame = c.x > 0;
        break;
    case Kind::ClockFixed:
        clockFixed = true;
        drawEvery = static_cast<long long>(c.x);
        break;
    case Kind::Seed: eng::Random::shared().seed(static_cast<uint32_t>(c.x)); break;
    case Kind::Random: eng::Random::shared().setState(parseRandomState(c.text).value_or(0)); break;
    case Kind::CloseAd: {
        // Asked when the command plays, as the place depends on the ad shown then. An unset hook
        // counts as no ad, and the command fails.
        auto at = hooks.adClose ? hooks.adClose() : std::nullopt;
        if (!at) {
            fail(c, "no full-screen ad is shown", err);
            break;
        }
        auto [x, y] = *at;
        push(SDL_MOUSEBUTTONDOWN, x, y);
        pending = [this, x, y] { push(SDL_MOUSEBUTTONUP, x, y); };
        waitsForFrame = true;
        break;
    }
    case Kind::ExpectGlobal: {
        GlobalComparison result = compareGlobal(c.text, c.value);
        if (!result.equal) fail(c, c.text + " is " + result.actual, err);
        break;
    }
    case Kind::Drag:
        push(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.x), static_cast<int>(c.y));
        // Only the button press goes out in this pass. With 4 moves the drag takes 6 passes: the
        // press, the moves, the release.
        continueDrag(c, 1);
        waitsForFrame = true;
        break;
    case Kind::FastClick:
        push(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.x), static_cast<int>(c.y));
        // Both events are in the queue before the frame starts, with no pass in between and
        // nothing left in `pending`.
        push(SDL_MOUSEBUTTONUP, static_cast<int>(c.x), static_cast<int>(c.y));
        waitsForFrame = true;
        break;
    case Kind::Press:
    case Kind::Release:
        push(c.kind == Kind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, static_cast<int>(c.x),
             static_cast<int>(c.y));
        waitsForFrame = true;
        break;
    case Kind::Rub:
        // The first step plays now and the others follow through `pending`. N of 0 moves nothing
        // but still lets a frame pass.
        rubStep(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.count), static_cast<int>(c.radius));
        waitsForFrame = true;
        break;
    case Kind::Key: {
        SDL_Keycode key = kKeys.at(c.text);
        pushKey(SDL_KEYDOWN, key);
        pending = [this, key] { pushKey(SDL_KEYUP, key); };
        waitsForFrame = true;
        break;
    }
    // The countdown starts on the next pass, so this pass's frame time is not counted. `wait 0`
    // goes straight on to the next command.
    case Kind::Wait: waitLeft = c.x; break;
    case Kind::Window:
        pushWindowEvent(kWindowEvents.at(c.text));
        waitsForFrame = true;
        break;
    case Kind::Resize:
        if (hooks.resize) hooks.resize(static_cast<int>(c.x), static_cast<int>(c.y));
        waitsForFrame = true;
        break;
    case Kind::Host: HostBridge::call(callFor(c)); break;
    case Kind::HostCalls:
        // The exchange empties the list as it is read, so a call is printed by one host-calls
        // only.
        for (const HostCall& call : std::exchange(hostCalls, {})) out << "host " << call.describe() << '\n';
        out.flush();
        break;
    case Kind::Screenshot:
        if (hooks.screenshot) hooks.screenshot(c.text);
        waitsForFrame = true;
        break;
    case Kind::ExpectScene: {
        // The expects let no frame pass, so several in a row check the same moment.
        std::string scene = scene_queries::sceneLayerName(eng::Director::getInstance()->getRunningScene());
        if (scene != c.text) fail(c, "the scene is " + (scene.empty() ? std::string("none") : scene), err);
        break;
    }
    case Kind::ExpectStore: {
        auto& store = eng::KeyValueStore::instance();
        std::string actual;
        // Kept apart from the value so that a missing key and a key stored with an empty value
        // give different results.
        bool found = false;
        for (const auto& [key, value] : store.entries()) {
            if (key != c.text) continue;
            found = true;
            actual = value;
        }
        if (!found) {
            fail(c, "the store has no key " + c.text, err);
        } else if (actual != c.value) {
            fail(c, "the stored value is " + actual, err);
        }
        break;
    }
    case Kind::ExpectAnimating: {
        bool animating = eng::Director::getInstance()->isAnimating();
        if (animating != (c.text == "true")) fail(c, animating ? "the game runs" : "the game is stopped", err);
        break;
    }
    case Kind::ExpectSilent: {
        bool silent = eng::AudioEngine::instance().isPaused();
        if (silent != (c.text == "true")) fail(c, silent ? "the sound is held" : "the sound plays", err);
        break;
    }
    case Kind::Dump: {
        const eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        out << (scene ? scene_queries::dumpTree(scene).dump() : std::string("null")) << '\n' << std::flush;
        if (hooks.query) hooks.query("dump");
        break;
    }
    case Kind::Quit: {
        // Marks the quit as sent so the end of the script does not push a second one; moving
        // `next` to the end drops the commands after this one.
        quitSent = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        next = commands.size();
        waitsForFrame = true;
        break;
    }
    }
}

// Only counts and reports; the script plays on, so one run can show several failures.
void WindowTest::fail(const WindowTestCommand& c, const std::string& why, std::ostream& err) {
    ++failed;
    err << "cradle: " << name << " line " << c.line << ": " << c.source << " failed: " << why << '\n' << std::flush;
}

// The state has to agree with the type, and the window id ties the event to the game's window. SDL
// copies the event into its queue, so a local one is enough.
void WindowTest::push(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = hooks.windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The left button is reported as held whether or not a press came before, so these moves read as a
// drag. The relative motion stays 0.
void WindowTest::pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = hooks.windowId;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// Works as a chain: each closure pushes one event and stores the next, until `i` passes the number
// of moves and the release ends it. The closure holds its own copy of the command.
void WindowTest::continueDrag(const WindowTestCommand& c, int i) {
    pending = [this, c, i] {
        if (i > c.moves) {
            push(SDL_MOUSEBUTTONUP, static_cast<int>(c.x2), static_cast<int>(c.y2));
            return;
        }
        // The cast avoids integer division, which would give 0 for every move but the last. From
        // (0, 0) to (100, 50) in 4 moves the points are (25, 12), (50, 25), (75, 37) and (100,
        // 50), fractions cut off; the last is the end point itself.
        double t = static_cast<double>(i) / c.moves;
        pushMotion(static_cast<int>(c.x + (c.x2 - c.x) * t), static_cast<int>(c.y + (c.y2 - c.y) * t));
        continueDrag(c, i + 1);
    };
}

// One frame of a rub; the rest follow frame by frame.
void WindowTest::rubStep(int x, int y, int left, int radius) {
    if (left <= 0) return;
    pushMotion(x, y);
    // `left` counts down, so its parity switches the side each frame: x 100, radius 10 and 3
    // frames give 110, 90, 110, with a return to 100 before each.
    pushMotion(left % 2 == 0 ? x - radius : x + radius, y);
    // Nothing is stored after the last step, so a rub of 3 takes 3 passes, with no idle one at its
    // end.
    if (left > 1) pending = [this, x, y, left, radius] { rubStep(x, y, left - 1, radius); };
}

void WindowTest::pushKey(uint32_t type, int key) {
    SDL_Event e{};
    e.type = type;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = hooks.windowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    // The scancode is looked up from the key code, so both fields describe the same key under the
    // current keyboard layout.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

// Sends only the notice: the real window is not minimized or hidden by it, and the game just
// reacts as if it had been.
void WindowTest::pushWindowEvent(uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.timestamp = SDL_GetTicks();
    e.window.windowID = hooks.windowId;
    e.window.event = event;
    SDL_PushEvent(&e);
}
