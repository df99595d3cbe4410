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

TEST_F(LogTest, TheSinkSeesEveryLineAsItIsWritten) {
    std::vector<std::string> seen;
    eng::Log::setSink([&seen](const std::string& line) { seen.push_back(line); });
    eng::log("touch cancelled\n");
    eng::log("level %d", 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"touch cancelled", "level 4"}));
}

}  // namespace
