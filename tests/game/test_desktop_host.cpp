// The desktop stand-in of the Java host: what each host call shows, the
// overlays' own clicks and back key, and the rewarded video's reward, which
// arrives from a thread of its own while the main loop runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestFolder.h"
#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "game/shell/Globals.h"

#include "host/desktop/DesktopHost.h"
#include "host/desktop/OverlayLayout.h"
#include "host/shared/RecordingHost.h"

namespace fs = std::filesystem;
using eng::Director;
using eng::KeyValueStore;

namespace {

// The window size used both to lay out the overlay boxes and to report clicks. The two must agree,
// or a click aimed at a box would miss it.
constexpr float kScreenW = 1365, kScreenH = 768;

HostCall adCall(HostMethod method) { return {method, {}}; }

// The director, the store and the log are shared by the whole process, so each test sets them up
// afresh and leaves them empty for the next.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setEcho(false);
        eng::FileUtils::instance().setWritablePath(folder);
        KeyValueStore::instance().open(folder + "/store.json");
        // The reward flag must start out unset, since several tests read its presence as proof
        // that a report arrived.
        KeyValueStore::instance().clear();
    }
    void TearDown() override {
        frame();  // a pause or resume still queued for the main thread
        Director::getInstance()->end();
        eng::Log::takeLines();
        eng::Log::setEcho(true);
    }
    // One step of the main loop. The host's pause and resume are queued for the main thread, so
    // they show in the director only after a step.
    static void frame() { Director::getInstance()->mainLoop(1.0f / 60); }
    static bool rewardStored() { return KeyValueStore::instance().getBoolForKey(keys::WatchAdShowSuccessFully); }
    static PixelBox closeOfFullScreen() { return OverlayLayout::forScreen(kScreenW, kScreenH).fullScreenClose; }
    // Clicks the middle of the box and returns whether an overlay took the click. A box of zero
    // width and height therefore stands for one exact point.
    static bool press(DesktopHost& host, const PixelBox& box) {
        return host.pointerPressed(box.x + box.w / 2, box.y + box.h / 2, kScreenW, kScreenH);
    }

    // Must stay above `folder`: members are initialised in order of declaration, and `folder`
    // reads its path.
    TestFolder files{"cradle-host-test"};
    std::string folder = files.path().string();
};

TEST_F(DesktopHostTest, EachCallIsRecordedAndShownAsAPlayerWouldSeeIt) {
    std::ofstream(folder + "/Image_Save.png") << "picture";
    DesktopHost host{AdDisplay::StandIns};
    const OverlayState& shown = host.state();
    struct Step {
        HostCall call;
        std::function<bool(const OverlayState&)> expected;
    } steps[] = {
        {adCall(HostMethod::BannerAdTop), [](const OverlayState& s) { return s.banner; }},
        {{HostMethod::ShowRectangleBanner, 4},
         [](const OverlayState& s) { return s.banner && s.rectangleBanner == 4; }},
        {adCall(HostMethod::HideBanner), [](const OverlayState& s) { return !s.banner && s.rectangleBanner == 4; }},
        {adCall(HostMethod::RectangleBannerHide), [](const OverlayState& s) { return !s.rectangleBanner; }},
        {adCall(HostMethod::MoreApps), [](const OverlayState& s) { return s.notice.title == "More apps"; }},
        {{HostMethod::OpenRateGame, {}},
         [](const OverlayState& s) { return s.notice.title == "Rate the game" && s.notice.secondsLeft > 0; }},
        {{HostMethod::ShareDialog, std::string("Image_Save.png")},
         [this](const OverlayState& s) {
             return s.notice.title == "Share" &&
                    s.notice.detail.find(folder + "/Image_Save.png") != std::string::npos;
         }},
        {{HostMethod::ShareDialog, std::string("Missing.png")},
         [](const OverlayState& s) { return s.notice.detail.find("Nothing to share: Missing.png") == 0; }},
    };
    std::vector<std::string> made;
    for (const Step& step : steps) {
        host.callStaticVoid(step.call);
        made.push_back(step.call.describe());
        EXPECT_TRUE(step.expected(shown)) << "after " << step.call.describe();
    }
    std::vector<std::string> recorded;
    for (const HostCall& call : host.takeCalls()) recorded.push_back(call.describe());
    EXPECT_EQ(recorded, made);

    // The notice goes once its time is up.
    host.update(host.timing().noticeSeconds - 0.1);
    EXPECT_GT(shown.notice.secondsLeft, 0);
    host.update(0.2);
    EXPECT_LE(shown.notice.secondsLeft, 0);
}

// Banners take the clicks that land on them (an ad, not the game below);
// their close controls hide them; clicks elsewhere go to the game.
TEST_F(DesktopHostTest, BannersTakeTheirOwnClicks) {
    const OverlayLayout l = OverlayLayout::forScreen(kScreenW, kScreenH);
    struct Case {
        const char* name;
        PixelBox where;
        bool taken, bannerAfter, rectangleAfter;
    } cases[] = {
        {"banner body", {l.banner.x + 5, l.banner.y + 5, 0, 0}, true, true, true},
        {"banner close", l.bannerClose, true, false, true},
        {"rectangle body", {l.rectangle.x + 5, l.rectangle.y + l.rectangle.h - 5, 0, 0}, true, true, true},
        {"rectangle close", l.rectangleClose, true, true, false},
        {"the game", {kScreenW / 2, kScreenH / 2, 0, 0}, false, true, true},
    };
    for (const Case& c : cases) {
        DesktopHost host{AdDisplay::StandIns};
        host.callStaticVoid(adCall(HostMethod::BannerAdTop));
        host.callStaticVoid({HostMethod::ShowRectangleBanner, 4});
        EXPECT_EQ(press(host, c.where), c.taken) << c.name;
        EXPECT_EQ(host.state().banner, c.bannerAfter) << c.name;
        EXPECT_EQ(host.state().rectangleBanner.has_value(), c.rectangleAfter) << c.name;
        // Hidden banners take nothing.
        host.callStaticVoid(adCall(HostMethod::HideBanner));
        host.callStaticVoid(adCall(HostMethod::RectangleBannerHide));
        EXPECT_FALSE(press(host, c.where)) << c.name;
    }
}

TEST_F(DesktopHostTest, TheBoxesStayOnScreenAtEveryWindowShape) {
    // Wide, nearly square, upright and very small windows.
    const float sizes[][2] = {{1365, 768}, {1024, 768}, {2560, 1440}, {640, 960}, {320, 200}};
    for (const auto& size : sizes) {
        const float w = size[0], h = size[1];
        const OverlayLayout l = OverlayLayout::forScreen(w, h);
        // Checks the left, top and right edges; the 0.01 pixel absorbs float rounding.
        auto inside = [&](const PixelBox& b) { return b.x >= 0 && b.y >= 0 && b.x + b.w <= w + 0.01f; };
        auto within = [](const PixelBox& inner, const PixelBox& outer) {
            return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
                   inner.y + inner.h <= outer.y + outer.h;
        };
        EXPECT_TRUE(inside(l.banner) && inside(l.notice) && inside(l.fullScreenClose)) << w << "x" << h;
        EXPECT_TRUE(within(l.bannerClose, l.banner) && within(l.rectangleClose, l.rectangle)) << w << "x" << h;
        // Position code 4: the bottom-left corner.
        EXPECT_LT(l.rectangle.x, w / 2);
        // Y grows downwards, so the lower edge is y + h. It keeps a margin of 12 scaled pixels: at
        // scale 1 in a window 768 high, it lies at 756.
        EXPECT_NEAR(l.rectangle.y + l.rectangle.h, h - 12 * l.scale, 0.01f) << w << "x" << h;
        // The notice stays clear of the banner strip.
        EXPECT_GE(l.notice.y, l.banner.y + l.banner.h);
    }
}

// The ad's activity pauses the main loop while it covers the game.
TEST_F(DesktopHostTest, FullScreenAdsPauseTheGameAndTakeEveryClickUntilClosed) {
    struct Case {
        const char* call;
        bool byBackKey;
    } cases[] = {{"interstitialAd", false}, {"interstitialAd", true}, {"RewardVideoAD", false}, {"RewardVideoAD", true}};
    for (const Case& c : cases) {
        DesktopHost host{AdDisplay::StandIns};
        host.callStaticVoid(adCall(HostCall::methodNamed(c.call).value()));
        frame();
        EXPECT_TRUE(Director::getInstance()->isPaused()) << c.call;
        EXPECT_TRUE(host.pointerPressed(kScreenW / 2, kScreenH / 2, kScreenW, kScreenH)) << c.call;
        EXPECT_TRUE(host.state().fullScreenAd()) << c.call;
        // A second full-screen ad does not stack on the first.
        host.callStaticVoid(adCall(HostMethod::InterstitialAd));
        host.callStaticVoid(adCall(HostMethod::RewardVideoAD));
        EXPECT_NE(host.state().interstitial, host.state().video.open) << c.call;

        EXPECT_TRUE(c.byBackKey ? host.backPressed() : press(host, closeOfFullScreen())) << c.call;
        EXPECT_FALSE(host.state().fullScreenAd()) << c.call;
        frame();
        EXPECT_FALSE(Director::getInstance()->isPaused()) << c.call;
        // With nothing open, the back key is the game's.
        EXPECT_FALSE(host.backPressed()) << c.call;
    }
}

TEST_F(DesktopHostTest, ARewardedVideoClosedEarlyReportsNothing) {
    for (bool byBackKey : {false, true}) {
        std::atomic<int> reports{0};
        {
            DesktopHost host(AdDisplay::StandIns, {1.0, 2.5}, [&reports] { ++reports; });
            host.callStaticVoid(adCall(HostMethod::RewardVideoAD));
            host.update(0.99);
            if (byBackKey) {
                host.backPressed();
            } else {
                press(host, closeOfFullScreen());
            }
            // Time goes on, but the closed video plays no more.
            for (int i = 0; i < 100; ++i) host.update(0.1);
            EXPECT_FALSE(host.state().video.rewarded);
        }
        EXPECT_EQ(reports, 0) << (byBackKey ? "back key" : "close control");
        EXPECT_FALSE(rewardStored());
    }
}

// Many short videos watched to the end while the main loop runs and polls
// the store as the playroom does (reading and clearing the flag on the main
// thread while the report writes it from its own): each video is reported
// once, never from the main thread.
TEST_F(DesktopHostTest, AWatchedVideoReportsTheRewardFromItsOwnThreadWhileTheGameRuns) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> fromMainThread{0};
    DesktopHost host(AdDisplay::StandIns, {0.02, 2.5}, [&] {
        if (std::this_thread::get_id() == mainThread) ++fromMainThread;
        hostUserEarnedReward();
    });
    auto& store = KeyValueStore::instance();
    const int videos = 200;
    int rewards = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int video = 0; video < videos && std::chrono::steady_clock::now() < deadline; ++video) {
        host.callStaticVoid(adCall(HostMethod::RewardVideoAD));
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            frame();
            host.update(0.005);
            if (store.getBoolForKey(keys::WatchAdShowSuccessFully)) {
                store.setBoolForKey(keys::WatchAdShowSuccessFully, false);
                store.flush();
                seen = true;
            }
        }
        rewards += seen;
        EXPECT_TRUE(host.state().video.rewarded);
        host.backPressed();
    }
    frame();
    EXPECT_EQ(rewards, videos);
    EXPECT_EQ(fromMainThread, 0);
}

// Without ads every ad call is still recorded, but nothing covers the game,
// nothing pauses it and no click is taken; a rewarded video is granted at
// once, from a thread of its own as the ad SDK's callback comes.
TEST_F(DesktopHostTest, WithoutAdsNothingIsShownAndARewardedVideoIsGrantedAtOnce) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> reports{0}, fromMainThread{0};
    {
        DesktopHost host(AdDisplay::Nothing, {}, [&] {
            if (std::this_thread::get_id() == mainThread) ++fromMainThread;
            ++reports;
        });
        const HostCall calls[] = {adCall(HostMethod::BannerAdTop), {HostMethod::ShowRectangleBanner, 4},
                                  adCall(HostMethod::InterstitialAd), adCall(HostMethod::RewardVideoAD), adCall(HostMethod::HideBanner),
                                  adCall(HostMethod::RectangleBannerHide)};
        std::vector<std::string> made;
        const OverlayLayout l = OverlayLayout::forScreen(kScreenW, kScreenH);
        for (const HostCall& call : calls) {
            host.callStaticVoid(call);
            made.push_back(call.describe());
            frame();
            const OverlayState& s = host.state();
            EXPECT_FALSE(s.banner || s.rectangleBanner || s.fullScreenAd()) << call.describe();
            EXPECT_FALSE(Director::getInstance()->isPaused()) << call.describe();
            for (const PixelBox& box : {l.banner, l.rectangle, l.fullScreenClose})
                EXPECT_FALSE(press(host, box)) << call.describe();
            EXPECT_FALSE(host.backPressed()) << call.describe();
        }
        std::vector<std::string> recorded;
        for (const HostCall& call : host.takeCalls()) recorded.push_back(call.describe());
        EXPECT_EQ(recorded, made);
        // Other calls still show their notices.
        host.callStaticVoid(adCall(HostMethod::MoreApps));
        EXPECT_EQ(host.state().notice.title, "More apps");
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(fromMainThread, 0);

    // Through the real callback the flag the playroom polls is set.
    DesktopHost host{AdDisplay::Nothing};
    host.callStaticVoid(adCall(HostMethod::RewardVideoAD));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!rewardStored() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(rewardStored());
}

TEST_F(DesktopHostTest, TheHostWaitsForAReportStillOnItsWay) {
    std::atomic<bool> reported{false};
    {
        DesktopHost host(AdDisplay::StandIns, {0.01, 2.5}, [&reported] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            reported = true;
        });
        host.callStaticVoid(adCall(HostMethod::RewardVideoAD));
        host.update(0.02);
        EXPECT_TRUE(host.state().video.rewarded);
    }
    EXPECT_TRUE(reported);
}

}  // namespace
