// What the desktop game reads before it plays: the command line and the
// script file or stream. Hostile or broken input gets a message, never a
// hang, a read without end or a number that overflows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/shared/LaunchOptions.h"
#include "host/automation/ScriptSource.h"
#include "host/shared/TempFolder.h"
#include "host/automation/TextFormat.h"
#include "tests/support/TestFolder.h"

namespace {

// The restart's state comes back exactly as restart wrote it, or not at all.
TEST(LaunchInputTest, ResumeStateIsReadStrictly) {
    struct Case {
        const char* value;
        bool good;
    } cases[] = {
        {"3,1,200,5000", true},
        {"0,0,0,0", true},
        {"99999999999,0,0,0", false},  // beyond int
        {"3,2147483648,0,0", false},
        {"0,0,0,9300000000000000", false},  // as nanoseconds beyond long long
        {"0,0,9300000000000000000,0", false},
        {"0,0,1000000000000000,1000000000000000", true},
        {"-1,0,0,0", false},
        {" 3,1,2,3", false},
        {"+3,1,2,3", false},
        {"3,1,2", false},
        {"3,1,2,3,", false},
        {"3,1,2,3x", false},
        {"3,,2,3", false},
    };
    for (const Case& c : cases) {
        ParsedOptions parsed = parseLaunchOptions({"--headless", "--script", "-", "--resume", c.value});
        EXPECT_EQ(parsed.error.empty(), c.good) << c.value << ": " << parsed.error;
    }
    ParsedOptions parsed = parseLaunchOptions({"--headless", "--script", "-", "--resume", "3,1,9000000000,5000"});
    EXPECT_EQ(parsed.options.carried.afterLine, 3);
    EXPECT_EQ(parsed.options.carried.failures, 1);
    EXPECT_EQ(parsed.options.carried.frames, 9000000000LL);
    EXPECT_EQ(parsed.options.carried.micros, 5000);
}

// What a message quotes from outside reaches the terminal as text: control
// characters (escapes among them) and bytes that are not UTF-8 as \xNN.
TEST(LaunchInputTest, QuotedTextIsMadePrintable) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"tap 1", "tap 1"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"line\nbreak\ttab\r", "line\nbreak\ttab\\x0d"},
        {std::string("nul\0", 4) + "\x7f", "nul\\x00\\x7f"},
        {"bébé 日 🍼", "bébé 日 🍼"},  // UTF-8 stays
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},  // the one-byte escape of U+009B
        {"\xff\xc3", "\\xff\\xc3"},  // not UTF-8; cut short at the end
        {"\xc3(", "\\xc3("},
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong; a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.text;
    // Through the stream buffer a character may come in pieces.
    std::stringbuf collected;
    {
        PrintableBuffer buffer(&collected);
        std::ostream out(&buffer);
        out << "\xe6" << std::flush << "\x97\xa5" << '\x1b' << "\xe6";
    }
    EXPECT_EQ(collected.str(), "\xe6\x97\xa5\\x1b\\xe6");
}

class ScriptInputTest : public ::testing::Test {
protected:
    TestFolder files{"cradle-script-input"};
};

TEST_F(ScriptInputTest, AScriptThatCannotBeOneIsRefusedWithAMessage) {
    files.write("long-line.script", "wait 1\n" + std::string(ScriptSource::kLongestLine + 1, 'x') + "\n");
    files.write("huge.script", std::string(ScriptSource::kLargestScript + 1, '\n'));
    // A setup line carries a whole store, up to the largest a store can be.
    files.write("long-setup.script", "setup store \"" + std::string(ScriptSource::kLongestSetupLine, 'x') + "\"\n");
    std::filesystem::create_directory(files / "folder.script");
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {files / "folder.script", "cannot read script " + (files / "folder.script") + ": it is a folder"},
        {files / "missing.script", "cannot read script " + (files / "missing.script") + ": No such file"},
        {"/dev/zero", "script /dev/zero is larger than 16 MB"},
        {files / "huge.script", "is larger than 16 MB"},
        {files / "long-line.script", "long-line.script line 2: longer than 65536 bytes"},
        {files / "long-setup.script", "long-setup.script line 1: longer than 4194368 bytes"},
    };
    for (const Case& c : cases) {
        ScriptSource source(c.file);
        EXPECT_NE(source.error().find(c.message), std::string::npos) << c.file << ": " << source.error();
        EXPECT_TRUE(source.fileLines().empty()) << c.file;
    }
}

// Standard input is read as it comes; a line with no end in sight ends the
// script with a message instead of filling memory.
TEST_F(ScriptInputTest, AnEndlessLineOnStandardInputEndsTheScript) {
    std::string path = files.write("stream", "wait 1\n" + std::string(200000, 'x'));
    int stream = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(stream, 0);
    int savedInput = ::dup(STDIN_FILENO);
    ASSERT_GE(::dup2(stream, STDIN_FILENO), 0);
    ::close(stream);

    ScriptSource source("-");
    std::vector<std::string> lines;
    while (auto line = source.nextLine()) lines.push_back(*line);

    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    EXPECT_EQ(lines, std::vector<std::string>{"wait 1"});
    EXPECT_EQ(source.error(), "stdin line 2: longer than 65536 bytes");
}

// Only the runner's own temporary folder is taken over (and so removed at
// the end); one marked by another run, or by hand, stays where it is.
TEST_F(ScriptInputTest, OnlyTheRunnersOwnTemporaryFolderIsTakenOver) {
    std::string problem;
    TempFolder made;
    ASSERT_TRUE(made.create(problem)) << problem;
    const std::string own = made.folder();
    made.release();
    TempFolder adopted;
    EXPECT_TRUE(adopted.adopt(own));

    struct Case {
        const char* label;
        const char* mark;  // null: no mark at all
    } cases[] = {
        {"no mark", nullptr},
        {"an empty mark", ""},
        {"another run's mark", "cradle 1\n"},
    };
    for (const Case& c : cases) {
        const std::string other = files / "other";
        std::filesystem::create_directory(other);
        if (c.mark) files.write("other/.made-by-cradle", c.mark);
        {
            TempFolder stranger;
            EXPECT_FALSE(stranger.adopt(other)) << c.label;
        }
        EXPECT_TRUE(std::filesystem::is_directory(other)) << c.label;
        std::filesystem::remove_all(other);
    }
}

// The headless game itself, on stored text that holds line breaks: with
// --ack every command answers with exactly one line, so a stored value
// must not be able to pass for an answer.
TEST_F(ScriptInputTest, StoredLineBreaksCannotPassForAnswers) {
    const auto cradle = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cradle";
    std::string store = files.write("store.json", R"({"IsFirstTime": true, "note": "x\nok\nfail line 9"})");
    std::string script = files.write("play.script", "store\n");
    std::string out = files / "out";
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + cradle.string() +
                          " --headless --ack --store " + store + " --script " + script + " >" + out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream printed(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ok");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "note x\\nok\\nfail line 9"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ok"), 1);
}

}  // namespace
