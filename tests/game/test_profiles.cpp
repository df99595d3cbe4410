// The frame profiles: headless, a popup's coming in is an opening and not
// the scene's busiest frame; in the window, what was on screen splits the
// frames into openings and steady frames, and each frame's period ends
// where the next one starts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/automation/FrameProfile.h"
#include "host/desktop/WindowProfile.h"

namespace {

// `count` frames of `shown`, each `period` s long and busy for half of it.
void addFrames(WindowProfile& profile, double& clock, int count, double period, const std::string& shown) {
    for (int i = 0; i < count; ++i) {
        profile.addFrame(clock, clock * 2, period / 2, shown);
        clock += period;
    }
}

TEST(FrameProfileTest, APopupComingInIsAnOpeningNotTheScenesBusiestFrame) {
    FrameProfile profile;
    struct Frame {
        double seconds;
        const char* scene;
        const char* popup;
    } frames[] = {
        {0.001, "Room", ""},     {0.002, "Room", ""},
        {0.050, "Room", "Game"},  // the game comes in
        {0.003, "Room", "Game"}, {0.001, "Room", ""},
        {0.040, "Room", "Game"},  // and again
        {0.001, "Room", "Game"},
        {0.030, "Map", ""},  // builds nothing: a switch, not an opening
        {0.001, "Map", ""},      {0.001, "Map", ""},
    };
    for (const Frame& f : frames) profile.addFrame(f.seconds, 0, f.scene, f.popup);
    ASSERT_EQ(profile.openings().size(), 2u);
    EXPECT_EQ(profile.openings()[0].popup, "Game");
    EXPECT_DOUBLE_EQ(profile.openings()[0].seconds, 0.050);
    EXPECT_EQ(profile.openings()[0].frame, 3);
    EXPECT_DOUBLE_EQ(profile.openings()[1].seconds, 0.040);
    ASSERT_EQ(profile.visits().size(), 2u);
    EXPECT_DOUBLE_EQ(profile.visits()[0].busiest(), 0.003);
    EXPECT_EQ(profile.visits()[0].busiestFrame, 4);
}

TEST(WindowProfileTest, OpeningsAreTheFirstHalfSecondOfWhatIsShownAndTheRestIsPooled) {
    WindowProfile profile;
    double clock = 100;
    addFrames(profile, clock, 40, 0.010, "Room");
    addFrames(profile, clock, 35, 0.040, "Room/Game");
    addFrames(profile, clock, 31, 0.020, "Room");
    std::ostringstream out;
    profile.report(out);
    std::string report = out.str();

    struct Expected {
        const char* name;
        const char* line;
    } cases[] = {
        {"the room's first opening",
         "profile window opening Room first 10.00 ms, worst of 30 frames 10.00 ms (busy 5.00 ms)"},
        {"the game's opening",
         "profile window opening Room/Game first 40.00 ms, worst of 30 frames 40.00 ms (busy 20.00 ms)"},
        {"the room again", "profile window opening Room first 20.00 ms, worst of 30 frames 20.00 ms (busy 10.00 ms)"},
        // 10 frames after the first opening and none after the second, whose
        // last frame has no period.
        {"the room's steady frames",
         "profile window steady Room frames 10 period median 10.00 p99 10.00 worst 10.00 ms, busy median 5.00 p99 5.00 "
         "worst 5.00 ms, cpu median 20.00 p99 20.00 worst 20.00 ms"},
        {"the game's steady frames", "profile window steady Room/Game frames 5 period median 40.00"},
    };
    for (const Expected& c : cases) EXPECT_NE(report.find(c.line), std::string::npos) << c.name << "\n" << report;
    EXPECT_NE(report.find("profile build "), std::string::npos);
}

}  // namespace
