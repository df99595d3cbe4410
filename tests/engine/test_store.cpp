#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

namespace fs = std::filesystem;
using eng::KeyValueStore;

namespace {

// The store file does not exist at the start of a test; it appears when the test writes it raw or
// flushes a store to it.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setEcho(false);
        std::string pattern = fs::temp_directory_path() / "cradle-store-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, which afterwards holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder + "/store.json";
        eng::Log::takeLines();
    }
    void TearDown() override {
        // With an error code the removal reports failure instead of throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        eng::Log::setEcho(true);
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the test opens it.
    void writeRaw(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

    std::string folder;
    std::string file;
};

TEST_F(KeyValueStoreTest, ValuesKeepTheirTypesAcrossOpen) {
    KeyValueStore store;
    store.open(file);
    store.setBoolForKey("IsFirstTime", true);
    store.setIntegerForKey("Level", 7);
    // The lowest int, written as a subtraction because 2147483648 does not fit an int literal.
    store.setIntegerForKey("Negative", -2147483647 - 1);
    store.setFloatForKey("Volume", 1.0f);
    // 0.1 has no exact binary form, so the equality check after reloading demands enough digits in
    // the file to restore the same float.
    store.setFloatForKey("Tenth", 0.1f);
    // Covers quotes, which JSON must escape, and a two-byte UTF-8 letter.
    store.setStringForKey("Name", "baby \"Mia\" \xC3\xA9");
    store.flush();

    KeyValueStore reloaded;
    reloaded.open(file);
    EXPECT_TRUE(reloaded.getBoolForKey("IsFirstTime"));
    EXPECT_EQ(reloaded.getIntegerForKey("Level"), 7);
    EXPECT_EQ(reloaded.getIntegerForKey("Negative"), -2147483647 - 1);
    EXPECT_EQ(reloaded.getFloatForKey("Volume", -1), 1.0f);
    EXPECT_EQ(reloaded.getFloatForKey("Tenth"), 0.1f);
    EXPECT_EQ(reloaded.getStringForKey("Name"), "baby \"Mia\" \xC3\xA9");
    // A whole float must not come back as an int, nor an int as a float.
    EXPECT_EQ(reloaded.getIntegerForKey("Volume", -1), -1);
    // The default -1 differs from the stored 7, so a silent conversion would show.
    EXPECT_EQ(reloaded.getFloatForKey("Level", -1), -1.0f);
    EXPECT_TRUE(eng::Log::takeLines().empty());
}

// The store is used without being opened, so the values live in memory only.
TEST_F(KeyValueStoreTest, WrongTypedOrMissingReadsGiveTheDefault) {
    KeyValueStore store;
    store.setBoolForKey("b", true);
    store.setIntegerForKey("i", 3);
    store.setFloatForKey("f", 2.5f);
    store.setStringForKey("s", "x");
    for (const char* key : {"i", "f", "s", "missing"}) EXPECT_TRUE(store.getBoolForKey(key, true)) << key;
    // A converted true, 2.5 or text could not come out as 9, so 9 proves the default was taken.
    for (const char* key : {"b", "f", "s", "missing"}) EXPECT_EQ(store.getIntegerForKey(key, 9), 9) << key;
    for (const char* key : {"b", "i", "s", "missing"}) EXPECT_EQ(store.getFloatForKey(key, 9), 9) << key;
    for (const char* key : {"b", "i", "f", "missing"}) EXPECT_EQ(store.getStringForKey(key, "d"), "d") << key;
}

TEST_F(KeyValueStoreTest, EntriesAreSortedAndRenderedAsText) {
    KeyValueStore store;
    store.setStringForKey("zeta", "last word");
    store.setBoolForKey("alpha", false);
    store.setFloatForKey("mid", 0.2f);
    store.setIntegerForKey("beta", -4);
    store.setBoolForKey("alpha", true);  // replaces, no duplicate
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The order is by key, not by insertion. The float 0.2f shows as its short form and not with
    // the digits of its nearest binary value.
    EXPECT_EQ(store.entries(),
              (Entries{{"alpha", "true"}, {"beta", "-4"}, {"mid", "0.2"}, {"zeta", "last word"}}));
    store.clear();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.hasKey("alpha"));
}

TEST_F(KeyValueStoreTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    KeyValueStore store;
    // Opening replaces the whole contents, even when there is no file to read, so this value must
    // be gone afterwards.
    store.setBoolForKey("stale", true);
    store.open(file);
    EXPECT_FALSE(store.hasKey("stale"));
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(eng::Log::takeLines().empty());
}

TEST_F(KeyValueStoreTest, DamagedFileGivesDefaultsAndOneLogLine) {
    // The garbage case passes its length of 9 because its first byte is zero and would otherwise
    // end the string at once. In the case with 1e400 a good value stands beside the bad number,
    // and the whole file is still rejected. The deep nesting would exhaust the stack of a parser
    // that recursed without a limit.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", R"({"IsFirstTime": true, "Level": 3)"},
        {"garbage", std::string("\x00\xff\x13\x89PNG\r\n", 9)},
        {"array at top", R"([true, 1])"},
        {"number at top", "42"},
        {"empty", ""},
        {"bad utf-8", "{\"name\": \"\xff\xfe\"}"},
        {"number beyond double", R"({"AdScaleRatio": 1e400, "IsFirstTime": true})"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& [name, bytes] : cases) {
        writeRaw(bytes);
        KeyValueStore store;
        // Set before opening, so that a value surviving the failed load would be noticed.
        store.setBoolForKey("IsFirstTime", true);
        store.open(file);
        EXPECT_FALSE(store.getBoolForKey("IsFirstTime")) << name;
        EXPECT_TRUE(store.entries().empty()) << name;
        auto lines = eng::Log::takeLines();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
    }
}

// What sits where the store should be is not a store file: the game starts
// with defaults and one line instead of hanging on a pipe or reading a disk,
// and a save never puts a file in place of a folder or a pipe.
TEST_F(KeyValueStoreTest, AnythingButASmallRegularFileGivesDefaultsAndOneLogLine) {
    // The oversized file is valid JSON of a little over 5 MiB, so its size is the only ground for
    // refusing it. It is a regular file, so a save may replace it, unlike the folder and the pipe.
    struct Case {
        const char* label;
        std::function<void()> make;
        const char* problem;
        bool replacedBySave;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(file); }, "it is a folder", false},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "not a regular file", false},
        {"larger than a store",
         [&] { writeRaw(R"({"IsFirstTime": true, "pad": ")" + std::string(5 << 20, 'x') + "\"}"); },
         "more than a store can be", true},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        // Clears whatever the previous case left at the path, be it a folder, a pipe or a saved
        // file.
        fs::remove_all(file, ignored);
        c.make();
        KeyValueStore store;
        store.setBoolForKey("IsFirstTime", true);
        store.open(file);
        EXPECT_TRUE(store.entries().empty()) << c.label;
        // Opening dropped the earlier value, so one is set again to give the save something to
        // write.
        store.setBoolForKey("IsFirstTime", true);
        store.flush();
        // Two saves and still one line in all: after the complaint from opening, a refused save
        // adds nothing to the log.
        store.flush();
        auto lines = eng::Log::takeLines();
        ASSERT_EQ(lines.size(), 1u) << c.label;
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("starting with defaults"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
        EXPECT_EQ(fs::is_regular_file(file), c.replacedBySave) << c.label;
    }
}

TEST_F(KeyValueStoreTest, UnusableValuesAreDroppedAndTheRestKept) {
    // Unlike a file that cannot be parsed, this one loses only its unusable entries: a list, a
    // null, 1e300, which is beyond a float, and 4294967296, which is beyond an int. The four share
    // a single log line.
    writeRaw(R"({"kept": 5, "list": [1], "huge": 1e300, "wide": 4294967296, "nothing": null})");
    KeyValueStore store;
    store.open(file);
    EXPECT_EQ(store.getIntegerForKey("kept"), 5);
    EXPECT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(eng::Log::takeLines().size(), 1u);
}

// However deep a value nests, the store skips it without building it and
// keeps the rest; what it writes back and copies out is flat, so saving
// again never deepens the file.
TEST_F(KeyValueStoreTest, NestedValuesAreSkippedAndTheStoreStaysFlat) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    writeRaw(R"({"IsFirstTime": true, "deep": )" + deep + R"(, "tree": {"a": {"b": )" + deep + R"(}}, "Level": 3})");
    KeyValueStore store;
    store.open(file);
    EXPECT_EQ(store.snapshot(), R"({"IsFirstTime":true,"Level":3})");
    EXPECT_EQ(eng::Log::takeLines().size(), 1u);  // two values ignored
    for (int save = 0; save < 2; ++save) {
        store.setIntegerForKey("Level", 4 + save);
        store.flush();
        KeyValueStore reopened;
        reopened.open(file);
        EXPECT_EQ(reopened.snapshot(), R"({"IsFirstTime":true,"Level":)" + std::to_string(4 + save) + "}");
    }
    std::ifstream saved(file);
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find('['), std::string::npos) << text;
    EXPECT_TRUE(eng::Log::takeLines().empty());
}

// A save that would make a file the store cannot read back is refused: the
// file keeps the last save that fits.
TEST_F(KeyValueStoreTest, ASaveTooLargeToReadBackIsRefusedAndTheFileKept) {
    KeyValueStore store;
    store.open(file);
    store.setBoolForKey("IsFirstTime", true);
    store.flush();
    store.setStringForKey("pad", std::string(eng::kLargestStoreText, 'x'));
    store.flush();
    auto lines = eng::Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("more than a store can be"), std::string::npos) << lines[0];
    KeyValueStore reopened;
    reopened.open(file);
    EXPECT_EQ(reopened.snapshot(), R"({"IsFirstTime":true})");
    EXPECT_TRUE(eng::Log::takeLines().empty());
}

// Two games on one store (two windows): each save reads the file again and
// writes back only what that game changed since it last read the file, so
// an area one game unlocked stays unlocked whatever the other saves later.
TEST_F(KeyValueStoreTest, TwoGamesOnOneStoreKeepEachOthersChanges) {
    struct Case {
        const char* label;
        std::function<void(KeyValueStore&)> second;  // the other game's change, saved first
        std::function<void(KeyValueStore&)> first;   // this game's change, saved after it
        const char* saved;                           // the file at the end, compact
    } cases[] = {
        {"other keys", [](KeyValueStore& b) { b.setBoolForKey("WatchAdLevel2", true); },
         [](KeyValueStore& a) { a.setBoolForKey("isAdLoaded", true); },
         R"({"IsFirstTime":true,"WatchAdLevel2":true,"isAdLoaded":true})"},
        {"a value set again as it was read: set is set", [](KeyValueStore& b) { b.setBoolForKey("WatchAdLevel2", true); },
         [](KeyValueStore& a) { a.setBoolForKey("WatchAdLevel2", false); },
         R"({"IsFirstTime":true,"WatchAdLevel2":false,"isAdLoaded":false})"},
        {"a value changed and changed back", [](KeyValueStore& b) { b.setBoolForKey("WatchAdLevel2", true); },
         [](KeyValueStore& a) {
             a.setBoolForKey("isAdLoaded", true);
             a.setBoolForKey("isAdLoaded", false);
         },
         R"({"IsFirstTime":true,"WatchAdLevel2":true,"isAdLoaded":false})"},
        {"one key changed by both: the later save wins", [](KeyValueStore& b) { b.setBoolForKey("isAdLoaded", true); },
         [](KeyValueStore& a) { a.setFloatForKey("isAdLoaded", 0.5f); },
         R"({"IsFirstTime":true,"WatchAdLevel2":false,"isAdLoaded":0.5})"},
        {"a key the other game added", [](KeyValueStore& b) { b.setStringForKey("note", "from B"); },
         [](KeyValueStore& a) { a.clear(); }, R"({"note":"from B"})"},
    };
    for (const Case& c : cases) {
        writeRaw(R"({"IsFirstTime": true, "WatchAdLevel2": false, "isAdLoaded": false})");
        KeyValueStore a, b;
        a.open(file);
        b.open(file);
        c.second(b);
        b.flush();
        c.first(a);
        a.flush();
        KeyValueStore onDisk;
        onDisk.open(file);
        EXPECT_EQ(onDisk.snapshot(), c.saved) << c.label;
        // The saving game now holds what the file holds.
        EXPECT_EQ(a.snapshot(), c.saved) << c.label;
        EXPECT_TRUE(eng::Log::takeLines().empty()) << c.label;
    }
}

// What a save leaves in the file, whatever happened to it while the game
// ran: this game's whole state where the file is gone or cannot be read
// (nothing else is left to keep), its changes merged over what the file
// holds where there is one.
TEST_F(KeyValueStoreTest, ASaveKeepsEverythingTheGameHoldsWhateverBecameOfTheFile) {
    const char* start = R"({"IsFirstTime": true, "WatchAdLevel3": true, "foreign": "keep-me"})";
    const char* whole = R"({"IsFirstTime":true,"WatchAdLevel3":true,"WatchAdShowSuccessFully":true,"foreign":"keep-me"})";
    struct Case {
        const char* label;
        std::function<void()> meanwhile;  // done to the file while the game runs
        const char* saved;                // the file after the save, compact
        const char* line;                 // the log line the save writes, or nullptr
        bool asRootToo = true;            // root reads a file of mode 000
    } cases[] = {
        {"the file deleted", [&] { fs::remove(file); }, whole, nullptr},
        {"the folder removed and made again",
         [&] {
             fs::remove_all(folder);
             fs::create_directory(folder);
         },
         whole, nullptr},
        {"a folder put there and removed",
         [&] {
             fs::remove(file);
             fs::create_directory(file);
             fs::remove(file);
         },
         whole, nullptr},
        {"a pipe put there and removed",
         [&] {
             fs::remove(file);
             ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
             fs::remove(file);
         },
         whole, nullptr},
        {"the file damaged", [&] { writeRaw(R"({"IsFirstTime": tr)"); }, whole, "could not be read"},
        {"the file grown past a store", [&] { writeRaw(R"({"pad": ")" + std::string(5 << 20, 'x') + "\"}"); }, whole,
         "could not be read"},
        {"the file made unreadable", [&] { fs::permissions(file, fs::perms::none); }, whole, "could not be read",
         false},
        {"the file there, another game's key added",
         [&] { writeRaw(R"({"IsFirstTime": true, "WatchAdLevel3": true, "foreign": "keep-me", "other": 2})"); },
         R"({"IsFirstTime":true,"WatchAdLevel3":true,"WatchAdShowSuccessFully":true,"foreign":"keep-me","other":2})",
         nullptr},
    };
    for (const Case& c : cases) {
        if (!c.asRootToo && geteuid() == 0) continue;
        std::error_code ignored;
        fs::remove_all(file, ignored);
        writeRaw(start);
        KeyValueStore store;
        store.open(file);
        c.meanwhile();
        store.setBoolForKey("WatchAdShowSuccessFully", true);
        store.flush();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
        KeyValueStore onDisk;
        onDisk.open(file);
        EXPECT_EQ(onDisk.snapshot(), c.saved) << c.label;
        EXPECT_EQ(store.snapshot(), c.saved) << c.label;
        auto lines = eng::Log::takeLines();
        ASSERT_EQ(lines.size(), c.line ? 1u : 0u) << c.label;
        if (c.line) {
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << c.label << ": " << lines[0];
        }
    }
}

// First-start values fill only what no game has saved; a key this game sets
// is written even when it holds that value already from another game's
// save; a key kept as this game's own is never taken from another's.
TEST_F(KeyValueStoreTest, AGameThatStartedOnAnEmptyStoreTakesBackNothingAnotherSaved) {
    struct Case {
        const char* label;
        std::function<void(KeyValueStore&)> meanwhile;  // the other game, saving while this one runs
        std::function<void(KeyValueStore&)> game;       // this game, then it saves
        const char* saved;                              // the file at the end, compact
        const char* held;                               // what this game holds at the end
        bool mergedFirst = false;                       // this game first takes in WatchAdLevel3 = true
    } cases[] = {
        {"a first-start value where another game unlocked the area",
         [](KeyValueStore& other) { other.setBoolForKey("WatchAdLevel3", true); },
         [](KeyValueStore& a) {
             a.fillBoolIfAbsent("WatchAdLevel3", false);
             a.fillBoolIfAbsent("WatchAdLevel4", false);
         },
         R"({"WatchAdLevel3":true,"WatchAdLevel4":false})", R"({"WatchAdLevel3":true,"WatchAdLevel4":false})"},
        {"a first-start value then set by the game", [](KeyValueStore& other) { other.setBoolForKey("WatchAdLevel3", true); },
         [](KeyValueStore& a) {
             a.fillBoolIfAbsent("WatchAdLevel3", false);
             a.setBoolForKey("WatchAdLevel3", false);
         },
         R"({"WatchAdLevel3":false})", R"({"WatchAdLevel3":false})"},
        {"a value already merged from another game, set again after a third changed it",
         [](KeyValueStore& other) { other.setBoolForKey("WatchAdLevel3", false); },
         [](KeyValueStore& a) { a.setBoolForKey("WatchAdLevel3", true); }, R"({"WatchAdLevel3":true})",
         R"({"WatchAdLevel3":true})", true},
        {"a key this game keeps as its own",
         [](KeyValueStore& other) { other.setBoolForKey("WatchAdShowSuccessFully", true); },
         [](KeyValueStore& a) {
             a.keepOwn("WatchAdShowSuccessFully");
             a.setBoolForKey("WatchAdLevel3", true);
         },
         R"({"WatchAdLevel3":true,"WatchAdShowSuccessFully":true})", R"({"WatchAdLevel3":true})"},
    };
    for (const Case& c : cases) {
        fs::remove(file);
        KeyValueStore a;
        a.open(file);
        if (c.mergedFirst) {
            // Another game saves true, and this game's save takes it in.
            KeyValueStore first;
            first.open(file);
            first.setBoolForKey("WatchAdLevel3", true);
            first.flush();
            a.flush();
            ASSERT_TRUE(a.getBoolForKey("WatchAdLevel3"));
        }
        KeyValueStore other;
        other.open(file);
        c.meanwhile(other);
        other.flush();
        c.game(a);
        a.flush();
        KeyValueStore onDisk;
        onDisk.open(file);
        EXPECT_EQ(onDisk.snapshot(), c.saved) << c.label;
        EXPECT_EQ(a.snapshot(), c.held) << c.label;
        EXPECT_TRUE(eng::Log::takeLines().empty()) << c.label;
    }
}

// A save held up by another game (a stalled disk, a stopped process) costs
// this game at most 2 s once, one line, and nothing of what it holds: the
// next save after the other's writes it.
TEST_F(KeyValueStoreTest, AStalledSaveElsewhereHoldsThisGameUpTwoSecondsAtMost) {
    writeRaw(R"({"foreign": 1})");
    KeyValueStore store;
    store.open(file);
    int other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    store.setIntegerForKey("Level", 5);
    auto began = std::chrono::steady_clock::now();
    store.flush();
    store.flush();
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 3.5);
    auto lines = eng::Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("another game has been saving"), std::string::npos) << lines[0];
    EXPECT_EQ(store.getIntegerForKey("Level"), 5);
    KeyValueStore onDisk;
    onDisk.open(file);
    EXPECT_FALSE(onDisk.hasKey("Level"));

    ::close(other);
    store.flush();
    onDisk.open(file);
    EXPECT_EQ(onDisk.snapshot(), R"({"Level":5,"foreign":1})");
    EXPECT_TRUE(eng::Log::takeLines().empty());
}

// A folder the game may write in but not list (mode 333) holds a store.
TEST_F(KeyValueStoreTest, AFolderWritableButNotReadableStillTakesTheSave) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any folder";
    KeyValueStore store;
    store.open(file);
    store.setIntegerForKey("Level", 6);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
    store.flush();
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(eng::Log::takeLines().empty());
    KeyValueStore onDisk;
    onDisk.open(file);
    EXPECT_EQ(onDisk.getIntegerForKey("Level"), 6);
}

// The temporary file a save writes is a new file of its own: whatever stands
// at its name (a link planted there, a leftover of a save cut short) is
// replaced, never written through. A store that is itself a link is saved
// through to the file it names; a link that leads nowhere is left alone.
TEST_F(KeyValueStoreTest, SavesNeverWriteThroughALinkTheyDidNotChoose) {
    const std::string victim = folder + "/victim.txt", temporary = file + ".tmp", elsewhere = folder + "/real.json";
    struct Case {
        const char* label;
        std::function<void()> make;
        bool saved;                     // the store reads back the new value
        std::function<void()> check;  // what else must hold
    } cases[] = {
        {"a link to a file at the temporary name", [&] { ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0); },
         true, [&] { EXPECT_EQ(std::ifstream(victim).rdbuf()->sgetc(), 'v'); }},
        {"a link to nothing at the temporary name",
         [&] { ASSERT_EQ(symlink((folder + "/new").c_str(), temporary.c_str()), 0); }, true,
         [&] { EXPECT_FALSE(fs::exists(folder + "/new")); }},
        {"a leftover temporary file", [&] { std::ofstream(temporary) << "{\"half"; }, true, [] {}},
        {"the store a link to a file",
         [&] {
             fs::rename(file, elsewhere);
             ASSERT_EQ(symlink(elsewhere.c_str(), file.c_str()), 0);
         },
         true,
         [&] {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_FALSE(fs::exists(elsewhere + ".tmp"));
         }},
        {"the store a link to nothing",
         [&] {
             fs::remove(file);
             ASSERT_EQ(symlink(elsewhere.c_str(), file.c_str()), 0);
         },
         false, [&] { EXPECT_FALSE(fs::exists(elsewhere)); }},
    };
    for (const Case& c : cases) {
        for (const std::string& name : {file, temporary, elsewhere, victim}) fs::remove(name);
        std::ofstream(victim) << "victim";
        writeRaw(R"({"Level": 1})");
        c.make();
        KeyValueStore store;
        store.open(file);
        store.setIntegerForKey("Level", 2);
        store.flush();
        KeyValueStore reopened;
        reopened.open(file);
        EXPECT_EQ(reopened.getIntegerForKey("Level"), c.saved ? 2 : 0) << c.label;
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary))) << c.label;
        auto lines = eng::Log::takeLines();
        EXPECT_EQ(lines.size(), c.saved ? 0u : 1u) << c.label;
        if (!c.saved && !lines.empty()) {
            EXPECT_NE(lines[0].find("will not save through"), std::string::npos) << lines[0];
        }
        c.check();
    }
}

TEST_F(KeyValueStoreTest, NonFiniteFloatIsRefused) {
    KeyValueStore store;
    store.setFloatForKey("v", 0.5f);
    store.setFloatForKey("v", std::nanf(""));
    store.setFloatForKey("v", INFINITY);
    // Both refused values leave the earlier 0.5 in place, and each costs one log line.
    EXPECT_EQ(store.getFloatForKey("v"), 0.5f);
    EXPECT_EQ(eng::Log::takeLines().size(), 2u);
}

TEST_F(KeyValueStoreTest, FlushFailureIsReportedOncePerRunAndValuesStay) {
    const std::string subfolder = folder + "/later";
    KeyValueStore store;
    // The subfolder does not exist yet and saving does not create it, so the three flushes fail.
    store.open(subfolder + "/store.json");
    store.setIntegerForKey("Level", 4);
    store.flush();
    store.flush();
    store.flush();
    auto lines = eng::Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(subfolder), std::string::npos) << lines[0];
    EXPECT_EQ(store.getIntegerForKey("Level"), 4);

    fs::create_directory(subfolder);
    // The values stayed in memory through the failures, so this flush can write them. Its success
    // also ends the run of failures.
    store.flush();
    EXPECT_TRUE(eng::Log::takeLines().empty());
    EXPECT_TRUE(fs::exists(subfolder + "/store.json"));

    // A new failure after a success is a new run and is reported again.
    fs::remove_all(subfolder);
    store.flush();
    store.flush();
    EXPECT_EQ(eng::Log::takeLines().size(), 1u);
}

// One complete save: every key holds the same generation number, and enough
// keys that a write takes a while and a kill can land inside it.
void writeGeneration(KeyValueStore& store, int generation) {
    // The loop bound must match the one in the check below.
    for (int i = 0; i < 400; ++i) store.setIntegerForKey("k" + std::to_string(i), generation);
    // The letter changes with each generation and repeats after 26, so neighbouring saves differ
    // in the long text too: generation 27 writes 'b'.
    store.setStringForKey("text", std::string(100000, static_cast<char>('a' + generation % 26)));
    store.setIntegerForKey("generation", generation);
}

// Returns the generation shared by all keys, or -1 if one is missing or differs. An empty store
// also gives -1: its missing numbers all read as -1 and agree, but the text does not match.
int checkedGeneration(const KeyValueStore& store) {
    int generation = store.getIntegerForKey("generation", -1);
    for (int i = 0; i < 400; ++i) {
        if (store.getIntegerForKey("k" + std::to_string(i), -1) != generation) return -1;
    }
    if (store.getStringForKey("text") != std::string(100000, static_cast<char>('a' + generation % 26))) return -1;
    return generation;
}

// A game that writes and saves in a loop, from the generation in the file
// on, telling `reports` after each save that completed. Never returns.
[[noreturn]] void saveInALoop(const std::string& file, int reports) {
    KeyValueStore writer;
    writer.open(file);
    int generation = checkedGeneration(writer);
    // Leaves by _exit so that the forked child does not run the test program's exit handlers. The
    // parent sees an ordinary exit instead of a signal and can tell that the writer stopped by
    // itself.
    if (generation < 0) _exit(3);
    for (;;) {
        writeGeneration(writer, ++generation);
        // The flush comes before the report, so a reported generation has already been through its
        // save.
        writer.flush();
        // A write this small to a pipe is atomic, so reports from two writers sharing it cannot
        // interleave.
        if (write(reports, &generation, sizeof generation) != sizeof generation) _exit(2);
    }
}

// The last generation a writer reported before it died.
int lastReported(int reports) {
    // Stays -1 if nothing was reported. Reading ends only when every write end is closed, so
    // callers close their own and wait for the writers to die first.
    int generation = -1, next = 0;
    while (read(reports, &next, sizeof next) == sizeof next) generation = next;
    return generation;
}

// SIGKILL at random moments of a game saving in a loop: the file then holds
// the last save that completed or the one under way when the kill came
// (its rename may have landed before the report), complete, never a mix of
// two, never empty.
TEST_F(KeyValueStoreTest, KillAtAnyMomentLeavesTheLastSaveOrTheOneUnderWay) {
    // One save's time on this machine, so that the kills spread over the
    // first few saves of each writer however fast the disk is: a writer's
    // start and save, each reading the file again.
    {
        KeyValueStore store;
        store.open(file);
        writeGeneration(store, 0);
        store.flush();
    }
    auto started = std::chrono::steady_clock::now();
    {
        KeyValueStore store;
        store.open(file);
        writeGeneration(store, 0);
        store.flush();
    }
    auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const int latest = static_cast<int>(std::clamp<long long>(oneSave.count() * 5, 2000, 200000));
    eng::Random moments;
    moments.seed(2024);
    int lastGeneration = 0;
    for (int round = 0; round < 150; ++round) {
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            saveInALoop(file, reports[1]);
        }
        close(reports[1]);
        // From before its first save is done to a few saves in.
        usleep(static_cast<useconds_t>(moments.intInclusive(0, latest)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer ended by itself";
        int reported = lastReported(reports[0]);
        close(reports[0]);
        int completed = std::max(reported, lastGeneration);

        KeyValueStore reader;
        reader.open(file);
        ASSERT_TRUE(eng::Log::takeLines().empty()) << "round " << round;
        int generation = checkedGeneration(reader);
        ASSERT_TRUE(generation == completed || generation == completed + 1)
            << "round " << round << ": the file holds generation " << generation << " after save " << completed;
        lastGeneration = generation;
    }
    EXPECT_GT(lastGeneration, 50) << "the kills hardly ever let a save complete";
}

// Two games started at once on one store (two windows) save in turn: a
// reader never meets a half-written or mixed file.
TEST_F(KeyValueStoreTest, TwoGamesSavingOneStoreNeverLeaveAMix) {
    {
        KeyValueStore store;
        store.open(file);
        writeGeneration(store, 0);
        store.flush();
    }
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    pid_t writers[2];
    // Both writers count on from the generation they find, separately, so the number in the file
    // may go back as well as forward. The reader therefore checks that a file is whole, not that
    // the numbers rise.
    for (pid_t& writer : writers) {
        writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(reports[0]);
            saveInALoop(file, reports[1]);
        }
    }
    close(reports[1]);
    int damaged = 0;
    for (int attempt = 0; attempt < 300; ++attempt) {
        KeyValueStore reader;
        reader.open(file);
        // Opening must succeed without a log line too: a file that could not be parsed counts as
        // damaged.
        if (checkedGeneration(reader) < 0 || !eng::Log::takeLines().empty()) ++damaged;
        usleep(500);
    }
    for (pid_t writer : writers) kill(writer, SIGKILL);
    // Both writers must be dead before the reports are read, or the read would not come to an end.
    for (pid_t writer : writers) waitpid(writer, nullptr, 0);
    EXPECT_GT(lastReported(reports[0]), 0) << "the games never saved";
    close(reports[0]);
    EXPECT_EQ(damaged, 0);
}

// Here two threads share one store object, unlike the process tests, where each side has its own.
TEST_F(KeyValueStoreTest, HostWriterAndGameReaderRunTogether) {
    KeyValueStore store;
    store.open(file);
    constexpr int writes = 3000;
    std::atomic<bool> done = false;
    std::thread host([&] {
        for (int i = 1; i <= writes; ++i) {
            store.setIntegerForKey("count", i);
            store.setStringForKey("name" + std::to_string(i % 16), std::to_string(i));
            store.setFloatForKey("ratio", static_cast<float>(i) / writes);
            // The last flush falls on i = 3000, the final write, so the file ends up with the
            // final values.
            if (i % 1000 == 0) store.flush();
        }
        done = true;
    });
    int lastSeen = 0;
    bool ordered = true;
    while (!done) {
        int seen = store.getIntegerForKey("count");
        // The writer only counts up, so a smaller number than the one before would mean a stale or
        // torn read.
        ordered = ordered && seen >= lastSeen;
        lastSeen = seen;
        store.getStringForKey("name3");
        ordered = ordered && store.entries().size() <= 18;  // count, ratio, name0..name15
    }
    // The host thread uses the store and locals of this test, so it is joined before the final
    // checks.
    host.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(store.getIntegerForKey("count"), writes);
    KeyValueStore reloaded;
    reloaded.open(file);
    EXPECT_EQ(reloaded.getIntegerForKey("count"), writes);
    // The last ratio is 3000 / 3000, which is exactly 1.
    EXPECT_EQ(reloaded.getFloatForKey("ratio"), 1.0f);
}

}  // namespace
