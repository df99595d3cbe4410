// A session played in the window with --record (SDL's offscreen video
// driver, SDL events pushed by the window's test driver) and the script it
// writes, replayed by the headless runner: the same node tree at the same
// frames, and a recording that is whole on disk however the game ends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "tests/game/GameProcess.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// The node trees a run printed (each dump is one JSON line).
std::vector<std::string> dumps(const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& line : lines(out))
        if (!line.empty() && line[0] == '{') found.push_back(line);
    return found;
}

// Empty when equal; else both texts around where they first part.
std::string firstDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    size_t from = at > 80 ? at - 80 : 0;
    return "at " + std::to_string(at) + ":\n  " + a.substr(from, 160) + "\n  " + b.substr(from, 160);
}

bool hasLine(const std::string& text, const std::string& start) {
    for (const std::string& line : lines(text))
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        cradle = cradleBinary();
        ASSERT_TRUE(fs::exists(cradle)) << "build the cradle target: " << cradle;
    }

    GameRun shell(const std::string& command) { return runInShell(command, work); }

    // The window playing `events`, recording into `into` (the test's
    // recording by default).
    std::string windowCommand(const std::string& events, const std::string& options, fs::path into = {}) {
        std::ofstream(work / "events") << events;
        return "env " + std::string(kOffscreen) + " XDG_DATA_HOME=" + (work / "data").string() + " " +
               cradle.string() + " --window-test " + (work / "events").string() + " --record " +
               (into.empty() ? recording : into).string() + " " + options;
    }

    GameRun replay(const std::string& options = "") {
        return shell("timeout 300 " + cradle.string() + " --headless --script " + recording.string() + " " + options);
    }

    TestFolder folder{"cradle-recording-test"};
    fs::path work = folder.path();
    fs::path recording = work / "session.script";
    fs::path cradle;
};

// Sessions as a tester plays them, in window pixels of the 1365 x 768
// window; each dump in the window must come out the same from the headless
// replay of the recording, and the recording must hold what the session did.
//
// Level 1: the sandwich popup's first button, the knife rubbed over the
// bread (two mouse moves a frame, faster than the frame rate), two more
// buttons (one clicked faster than a frame), the back key; the store holds
// something of its own, which the replay starts with.
// The level map with the ad stand-ins: a level picture opens an
// interstitial, which pauses the game until it is closed; a rewarded video
// pays; the window is minimised and restored. Without ads the picture leads
// straight into the level and the video pays at once.
// The level map dragged on a window where a pixel is not a visible-area unit
// (0.77 pixels to the unit): the recording must turn pixels into units.
struct Session {
    const char* id;  // the test's name
    const char* name;
    const char* options;
    const char* events;
    std::vector<const char*> recorded;  // lines (or their starts) the recording must hold
} const kSessions[] = {
    {"Level1", "level 1", "--level 1 --seed 4",
     "wait 5.2\n"
     "dump\n"
     "click 452 678\n"
     "wait 1.1\n"
     "press 824 407\n"
     "rub 677 299 240 8\n"
     "release 677 299\n"
     "wait 0.5\n"
     "dump\n"
     "fast-click 567 678\n"
     "wait 0.2\n"
     "dump\n"
     "wait 0.9\n"
     "click 682 678\n"
     "wait 1.1\n"
     "dump\n"
     "key escape\n"
     "wait 1\n"
     "dump\n",
     {"setup size 1365x768", "setup seed 4", "setup level 1", "expect scene Mommy_Eating", "down 452 90",
      "move ", "up 677 469", "down 567 90", "key back"}},
    {"LevelMapAndAds", "the level map and the ads", "--ad-stand-ins",
     "wait 0.5\n"
     "click 805 487\n"
     "wait 3.5\n"
     "dump\n"
     "click 130 610\n"
     "wait 0.3\n"
     "dump\n"
     "click 1321 44\n"
     "wait 1\n"
     "dump\n"
     "host RewardVideoAD\n"
     "wait 5.6\n"
     "window minimized\n"
     "wait 0.3\n"
     "window restored\n"
     "wait 0.5\n"
     "dump\n",
     {"setup seed ", "expect scene LevelScreen", "pause", "resume", "expect scene Mommy_Eating", "reward",
      "background", "foreground"}},
    {"LevelMapWithoutAds", "the level map without ads", "",
     "wait 0.5\n"
     "click 805 487\n"
     "wait 3.5\n"
     "dump\n"
     "click 130 610\n"
     "wait 1\n"
     "dump\n"
     "host RewardVideoAD\n"
     "wait 0.2\n"
     "dump\n",
     {"expect scene LevelScreen", "expect scene Mommy_Eating", "reward"}},
    {"LevelMapOnAnOddScale", "the level map panned on a 1000 x 701 window", "--size 1000x701",
     "wait 0.5\n"
     "click 594 485\n"
     "wait 3.5\n"
     "dump\n"
     "drag 800 350 300 360 20\n"
     "wait 0.5\n"
     "dump\n"
     "drag 300 360 700 300 7\n"
     "wait 0.3\n"
     "dump\n",
     {"setup size 1000x701", "down 772.2 280.8", "expect scene LevelScreen", "move ", "up "}},
};

// Test names show the session's name, not its bytes.
void PrintTo(const Session& session, std::ostream* out) { *out << session.id; }

class RecordingSessionTest : public RecordingTest, public ::testing::WithParamInterface<Session> {};

TEST_P(RecordingSessionTest, ReplaysHeadlessToTheSameNodeTrees) {
    const Session& c = GetParam();
    const fs::path store = work / "store.json";
    const nlohmann::json stored = {{"WatchAdShowSuccessFully", false}, {"note", "from the tester"}};
    std::ofstream(store) << stored.dump(2);
    GameRun window = shell("timeout 300 " + windowCommand(c.events, std::string(c.options) + " --store " +
                                                                        store.string()));
    ASSERT_EQ(window.status, 0) << c.name << "\n" << window.err;
    const std::string script = readAll(recording);
    for (const char* start : c.recorded)
        EXPECT_TRUE(hasLine(script, start)) << c.name << ": " << start << " is not in the recording:\n" << script;
    nlohmann::json recordedStore;
    for (const std::string& line : lines(script)) {
        if (line.rfind("setup store ", 0) == 0) recordedStore = nlohmann::json::parse(line.substr(12));
    }
    EXPECT_EQ(recordedStore, stored) << c.name;

    GameRun replayed = replay();
    EXPECT_EQ(replayed.status, 0) << c.name << "\n" << replayed.err;
    std::vector<std::string> seen = dumps(window.out), replayedDumps = dumps(replayed.out);
    ASSERT_GE(seen.size(), 3u) << c.name << "\n" << window.out;
    ASSERT_EQ(replayedDumps.size(), seen.size()) << c.name << "\n" << replayed.out;
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(firstDifference(seen[i], replayedDumps[i]), "") << c.name << ": dump " << i + 1;
    // The session changed the scene between the dumps, or they prove nothing.
    EXPECT_NE(firstDifference(seen.front(), seen.back()), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sessions, RecordingSessionTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& session) { return std::string(session.param.id); });

// The recording is whole on disk however the game ends: a fatal signal
// writes the frames played since the last line; F12 puts everything up to
// it on the disk, so even a kill that no handler sees leaves a script that
// replays to that point.
TEST_F(RecordingTest, TheRecordingIsWholeOnDiskWhenTheGameDies) {
    struct Case {
        const char* name;
        const char* events;
        const char* waitFor;  // in the recording, before the signal
        int signal;
        const char* lastLine;
    } cases[] = {
        {"a crash", "wait 0.5\nclick 805 487\nwait 30\n", "expect scene LevelScreen", SIGSEGV,
         "# the game ended here: a crash (signal 11)"},
        {"F12, then killed", "wait 0.5\nclick 805 487\nwait 1\nkey f12\nwait 30\n", "# F12", SIGKILL,
         "# F12: the window saved screenshot-001.png"},
    };
    for (const Case& c : cases) {
        fs::remove(recording);
        fs::remove_all(work / "data");
        const std::string file = recording.string();
        // Killed 2 s after the line shows: on a loaded machine the window
        // still runs frames that only the dying game can write down.
        GameRun window = shell(windowCommand(c.events, "") + " & game=$!; for i in $(seq 600); do grep -qF '" +
                               c.waitFor + "' " + file + " 2>/dev/null && break; sleep 0.1; done; sleep 2; kill -" +
                               std::to_string(c.signal) + " $game; wait $game");
        EXPECT_NE(window.status, 0) << c.name << ": the game was not stopped by the signal";
        std::vector<std::string> written = lines(readAll(recording));
        ASSERT_GE(written.size(), 2u) << c.name;
        EXPECT_EQ(written.back(), c.lastLine) << c.name;
        if (c.signal == SIGSEGV) {
            EXPECT_EQ(written[written.size() - 2].rfind("frames ", 0), 0u) << c.name << ": the last frames are lost";
        }
        GameRun replayed = replay();
        EXPECT_EQ(replayed.status, 0) << c.name << "\n" << replayed.err;
    }
}

// The recording starts from the store as the game opened it, read once by
// the store's own reader: a value nested deeper than any writer would go is
// left out (the copy is flat), a store beyond a script line's usual length
// still fits its setup line, and a pipe or a device in the store's place
// gives the empty store the game starts with, instead of a window that
// hangs or fills memory. Each recording replays.
TEST_F(RecordingTest, TheRecordingStartsFromTheStoreTheGameOpened) {
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    const std::string large = R"({"WatchAdLevel2":true,"note":")" + std::string(100000, 'n') + R"("})";
    struct Case {
        const char* name;
        std::string store;  // the --store file, made by `make`
        std::function<void()> make;
        std::string recorded;  // the setup store line's JSON
    } cases[] = {
        {"nested 20,000 deep", work / "deep.json",
         [&] { std::ofstream(work / "deep.json") << R"({"WatchAdLevel2":true,"deep":)" + deep + "}"; },
         R"({"WatchAdLevel2":true})"},
        {"over 64 KB", work / "large.json", [&] { std::ofstream(work / "large.json") << large; }, large},
        {"a named pipe", work / "pipe.json", [&] { ASSERT_EQ(mkfifo((work / "pipe.json").c_str(), 0600), 0); }, "{}"},
        {"an endless device", "/dev/zero", [] {}, "{}"},
    };
    for (const Case& c : cases) {
        c.make();
        fs::remove(recording);
        GameRun window = shell("timeout 120 " + windowCommand("wait 0.3\n", "--store " + c.store));
        ASSERT_EQ(window.status, 0) << c.name << "\n" << window.err;
        std::string recorded;
        for (const std::string& line : lines(readAll(recording)))
            if (line.rfind("setup store ", 0) == 0) recorded = line.substr(12);
        EXPECT_EQ(recorded, c.recorded) << c.name;
        GameRun replayed = replay();
        EXPECT_EQ(replayed.status, 0) << c.name << "\n" << replayed.err;
    }
}

// A hand-made setup line nested deep starts the run with the flat store.
TEST_F(RecordingTest, ASetupStoreNestedDeepStartsTheRunFlat) {
    std::ofstream(recording) << R"(setup store {"IsFirstTime":true,"WatchAdLevel2":true,"deep":)"
                             << std::string(20000, '[') << std::string(20000, ']')
                             << "}\nexpect store WatchAdLevel2 true\nstore\n";
    GameRun run = replay();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("deep"), std::string::npos) << run.out;
}

// A setup line the runner cannot honour stops the run before the game starts.
TEST_F(RecordingTest, SetupLinesThatCannotBeHonouredAreBadLines) {
    struct Case {
        const char* script;
        bool fromStdin;
        const char* message;
    } cases[] = {
        {"wait 1\nsetup seed 3\n", false, "line 2: setup lines must come before every other command"},
        {"setup store [1]\n", false, "line 1: setup store wants the store as one JSON object"},
        {"setup store {\"half\": \n", false, "line 1: setup store wants the store as one JSON object"},
        {"setup size 0x768\n", false, "line 1: setup size wants WIDTHxHEIGHT"},
        {"setup speed 2\n", false, "line 1: unknown setup \"speed\""},
        {"setup seed 3\n", true, "line 1: setup works only at the top of a script file"},
    };
    for (const Case& c : cases) {
        std::ofstream(recording) << c.script;
        GameRun run = c.fromStdin ? shell(cradle.string() + " --headless --script - <" + recording.string()) : replay();
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << "\n" << run.err;
    }
}

// A recording never destroys a file it was not meant to: through a link
// (its target stays as it was) or over the store the same run opens (the
// same file by name or by a second name).
TEST_F(RecordingTest, ARecordingThatCannotBeMadeStopsBeforeTheWindowOpens) {
    const fs::path store = work / "store.json", target = work / "target.txt";
    const std::string storeText = R"({"WatchAdLevel3": true})";
    struct Case {
        std::string command;
        const char* message;
        std::function<void()> make = [] {};
    } cases[] = {
        {cradle.string() + " --headless --script - --record " + recording.string() + " </dev/null",
         "--record works only in the window"},
        {windowCommand("wait 0.1\n", "", work / "no-folder" / "session.script"), "cannot write the recording"},
        {windowCommand("wait 0.1\n", ""), "will not write the recording",
         [&] { fs::create_symlink(target, recording); }},
        {windowCommand("wait 0.1\n", "--store " + store.string(), store), "--record and --store name the same file"},
        {windowCommand("wait 0.1\n", "--store " + (work / "." / "store.json").string(), store),
         "--record and --store name the same file"},
        {windowCommand("wait 0.1\n", "--store " + store.string(), work / "second-name.json"),
         "--record and --store name the same file", [&] { fs::create_hard_link(store, work / "second-name.json"); }},
        // The data folder's own store, without --store.
        {windowCommand("wait 0.1\n", "", work / "data" / "cradle" / "store.json"), "--record names the store",
         [&] {
             fs::create_directories(work / "data" / "cradle");
             fs::copy_file(store, work / "data" / "cradle" / "store.json", fs::copy_options::overwrite_existing);
         }},
    };
    for (const Case& c : cases) {
        for (const fs::path& name : {recording, work / "second-name.json"}) fs::remove(name);
        std::ofstream(store) << storeText;
        std::ofstream(target) << "kept";
        c.make();
        GameRun run = shell(c.command);
        EXPECT_EQ(run.status, 2) << c.command;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(readAll(store), storeText) << c.command;
        EXPECT_EQ(readAll(target), "kept") << c.command;
        if (fs::exists(work / "data" / "cradle" / "store.json")) {
            EXPECT_EQ(readAll(work / "data" / "cradle" / "store.json"), storeText) << c.command;
        }
    }
}

// A closed terminal (SIGHUP), SIGQUIT and a closed output (SIGPIPE) end a
// recorded window as SIGTERM does: the frames since the last line and the
// end line are written, and the recording replays.
TEST_F(RecordingTest, AStopSignalEndsTheRecordingAsClosingTheWindowDoes) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        fs::remove(recording);
        fs::remove_all(work / "data");
        GameRun window = shell(windowCommand("wait 0.5\nclick 805 487\nwait 30\n", "") +
                               " & game=$!; for i in $(seq 600); do grep -qF 'expect scene LevelScreen' " +
                               recording.string() + " 2>/dev/null && break; sleep 0.1; done; sleep 1; kill -" +
                               std::to_string(signal) + " $game; wait $game");
        EXPECT_EQ(window.status, 0) << "signal " << signal << "\n" << window.err;
        std::vector<std::string> written = lines(readAll(recording));
        ASSERT_GE(written.size(), 2u) << signal;
        EXPECT_EQ(written.back().rfind("# the session ended after ", 0), 0u) << signal << ": " << written.back();
        EXPECT_EQ(written[written.size() - 2].rfind("frames ", 0), 0u) << signal << ": the last frames are lost";
        GameRun replayed = replay();
        EXPECT_EQ(replayed.status, 0) << signal << "\n" << replayed.err;
    }
}

}  // namespace
