// The log keeps what a host has not drained yet, but never more than its
// bound, and hands every line to the platform's sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Log.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setEcho(false);
        eng::Log::takeLines();
    }
    void TearDown() override {
        eng::Log::setSink(nullptr);
        eng::Log::takeLines();
        eng::Log::setEcho(true);
    }
};

TEST_F(LogTest, AnUndrainedLogKeepsOnlyTheNewestLinesAndSaysHowManyWent) {
    const size_t written = eng::Log::kKeptLines + 25;
    for (size_t i = 0; i < written; ++i) eng::log("Vec2(%zu,0)", i);
    std::vector<std::string> lines = eng::Log::takeLines();
    ASSERT_EQ(lines.size(), eng::Log::kKeptLines + 1);
    EXPECT_EQ(lines.front(), "(25 earlier lines dropped)");
    EXPECT_EQ(lines[1], "Vec2(25,0)");
    EXPECT_EQ(lines.back(), "Vec2(" + std::to_string(written - 1) + ",0)");

    eng::log("after");
    EXPECT_EQ(eng::Log::takeLines(), std::vector<std::string>{"after"});
}

// A message quoting a damaged file can be as long as the file: the kept
// lines stay bounded in bytes too, and the cut says how long it was.
TEST_F(LogTest, ALongLineIsCutAndSaysHowLongItWas) {
    const std::string quoted(5 * 1024 * 1024, 'x');
    eng::log("<real> holds '%s', not a number", quoted.c_str());
    eng::log("%s", std::string(eng::Log::kLongestLine, 'y').c_str());
    std::vector<std::string> lines = eng::Log::takeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), eng::Log::kLongestLine);
    EXPECT_EQ(lines[0].rfind("<real> holds 'xxx", 0), 0u) << lines[0].substr(0, 40);
    const std::string tail = "... (" + std::to_string(quoted.size() + 29) + " bytes in all)";
    EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
    EXPECT_EQ(lines[1], std::string(eng::Log::kLongestLine, 'y')) << "a line of the longest length is kept whole";
}

TEST_F(LogTest, LineBreaksInsideALineAreWrittenOut) {
    eng::log("<real> holds '%s', not a number\n", "1\nok\r\n2");
    EXPECT_EQ(eng::Log::takeLines(), std::vector<std::string>{"<real> holds '1\\nok\\r\\n2', not a number"});
}

TEST_F(LogTest, TheSinkSeesEveryLineAsItIsWritten) {
    std::vector<std::string> seen;
    eng::Log::setSink([&seen](const std::string& line) { seen.push_back(line); });
    eng::log("touch cancelled\n");
    eng::log("level %d", 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"touch cancelled", "level 4"}));
}

}  // namespace
