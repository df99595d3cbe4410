// The game in its window, as a player runs it, on SDL's offscreen video
// driver: the cradle binary beside this test plays an event script
// (--window-test) of SDL mouse and key events in window pixels, which take
// the real road: SDL's queue, the host's overlays, then the engine's input.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "host/desktop/WindowHost.h"
#include "tests/game/GameProcess.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

int countLines(const std::string& text, const std::string& part) {
    int n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
    return n;
}

// A picture as 8-bit RGB, or null when it cannot be read; the caller frees it.
SDL_Surface* loadRgb(const fs::path& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    return rgb;
}

// Mean brightness (0..255) of a picture, or -1 when it cannot be read;
// also gives its size.
double meanBrightness(const fs::path& png, int& width, int& height) {
    SDL_Surface* rgb = loadRgb(png);
    if (!rgb) return -1;
    width = rgb->w;
    height = rgb->h;
    double sum = 0;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(rgb->pixels) + y * rgb->pitch;
        for (int x = 0; x < rgb->w * 3; ++x) sum += row[x];
    }
    double mean = sum / (static_cast<double>(rgb->w) * rgb->h * 3);
    SDL_FreeSurface(rgb);
    return mean;
}

// The share (0..1) of a box's pixels within `tolerance` of a colour in each
// channel, or -1 when the picture cannot be read.
double shareOfColour(const fs::path& png, const PixelBox& box, const SDL_Color& colour, int tolerance) {
    SDL_Surface* rgb = loadRgb(png);
    if (!rgb) return -1;
    int near = 0, all = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h) && y < rgb->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(rgb->pixels) + y * rgb->pitch;
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w) && x < rgb->w; ++x, ++all) {
            const unsigned char* p = row + x * 3;
            near += std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                    std::abs(p[2] - colour.b) <= tolerance;
        }
    }
    SDL_FreeSurface(rgb);
    return all > 0 ? static_cast<double>(near) / all : -1;
}

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        cradle = cradleBinary();
        ASSERT_TRUE(fs::exists(cradle)) << "build the cradle target: " << cradle;
    }
    std::string dataHome() const { return "XDG_DATA_HOME=" + (work / "data").string(); }

    // Plays `script` in a window; `environment` holds env(1) options and
    // settings (by default the offscreen driver, and XDG_DATA_HOME in the
    // test's folder).
    GameRun play(const std::string& script, const std::string& options = "", std::string environment = "") {
        std::ofstream(work / "script") << script;
        if (environment.empty()) environment = std::string(kOffscreen) + " " + dataHome();
        return runInShell("env " + environment + " timeout 120 " + cradle.string() + " --window-test " +
                              (work / "script").string() + " " + options,
                          work);
    }

    TestFolder folder{"cradle-window-test"};
    fs::path work = folder.path();
    fs::path cradle;
};

// With a display named and no session bus given, SDL finds the bus by way
// of the display; what libdbus keeps of that until exit is not a leak of the
// game, and the sanitizer build ends the session with status 0.
TEST_F(WindowHostTest, ASessionEndsCleanlyWhereDbusIsReachedThroughTheDisplay) {
    GameRun run = play("wait 0.2\nexpect-scene MainScreen\n", "",
                       "-u DBUS_SESSION_BUS_ADDRESS DISPLAY=:9873 " + std::string(kOffscreen) + " " + dataHome());
    EXPECT_EQ(run.status, 0) << run.err;
}

// Clicks are window pixels: on a 1920 x 1080 window the Play button lies at
// other pixels than on a 1365 x 768 one, and a click at its design-unit
// position misses it.
TEST_F(WindowHostTest, MouseClicksInWindowPixelsLeadFromTheTitleToTheLevelMap) {
    struct Case {
        const char* options;
        int x, y;
        const char* scene;
    } cases[] = {
        {"", 805, 487, "LevelScreen"},
        {"--size 1920x1080", 1133, 685, "LevelScreen"},
        {"--size 1920x1080", 805, 487, "MainScreen"},
    };
    for (const Case& c : cases) {
        std::string script = "wait 0.5\n"
                             "key escape\n"
                             "key backspace\n"
                             "wait 0.2\n"
                             "expect-scene MainScreen\n"
                             "expect-animating true\n"
                             "click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n"
                             "wait 1\n"
                             "expect-scene " + c.scene + "\n";
        GameRun run = play(script, c.options);
        EXPECT_EQ(run.status, 0) << c.options << " click " << c.x << "," << c.y << "\n" << run.err;
    }
}

// An interstitial pauses the game and takes every click: Play tapped under
// it does not start the game. The map's level pictures open one for real;
// closing it lets the paused route go on to level 1.
TEST_F(WindowHostTest, TheInterstitialTakesEveryClickAndClosingItResumesTheGame) {
    GameRun run = play("wait 1\n"
                       "host interstitialAd\n"
                       "click 805 487\n"
                       "wait 0.3\n"
                       "click 1321 44\n"
                       "wait 1\n"
                       "expect-scene MainScreen\n"
                       "click 805 487\n"
                       "wait 4\n"
                       "expect-scene LevelScreen\n"
                       "host-calls\n"
                       "click 130 610\n"
                       "wait 1\n"
                       "expect-scene LevelScreen\n"
                       "host-calls\n"
                       "click 1321 44\n"
                       "wait 1\n"
                       "expect-scene Mommy_Eating\n",
                       "--ad-stand-ins");
    EXPECT_EQ(run.status, 0) << run.err;
    // The script's own and the level picture's.
    EXPECT_EQ(countLines(run.out, "host interstitialAd"), 2) << run.out;
}

// By default the window shows no ads: the title's banner is not drawn, a
// level picture leads straight into the level, and a rewarded video pays at
// once. --ad-stand-ins shows them where the Android app places them. The
// game's calls into the host are the same either way.
TEST_F(WindowHostTest, TheWindowShowsNoAdsUnlessAskedForTheStandIns) {
    struct Case {
        const char* options;
        bool bannerDrawn;
        const char* rewardAfterAMoment;
        const char* sceneAfterALevelPicture;  // an interstitial holds the game on the map
    } cases[] = {
        {"", false, "true", "Mommy_Eating"},
        {"--ad-stand-ins", true, "false", "LevelScreen"},
    };
    const PixelBox banner = OverlayLayout::forScreen(1365, 768).banner;
    for (const Case& c : cases) {
        const fs::path title = work / "title.png";
        fs::remove(title);
        std::ofstream(work / "store.json") << R"({"WatchAdShowSuccessFully": false})";
        GameRun run = play("wait 0.5\n"
                           "screenshot " + title.string() + "\n"
                           "host RewardVideoAD\n"
                           "wait 0.2\n"
                           "expect-store WatchAdShowSuccessFully " + c.rewardAfterAMoment + "\n"
                           "key escape\n"
                           "wait 0.3\n"
                           "click 805 487\n"
                           "wait 3.5\n"
                           "click 130 610\n"
                           "wait 1\n"
                           "expect-scene " + c.sceneAfterALevelPicture + "\n"
                           "host-calls\n",
                           std::string(c.options) + " --seed 3 --store " + (work / "store.json").string());
        EXPECT_EQ(run.status, 0) << "'" << c.options << "'\n" << run.err;
        // The banner's own dark blue covers its box, or none of it.
        double share = shareOfColour(title, banner, {38, 50, 72, 255}, 16);
        ASSERT_GE(share, 0) << "no screenshot with '" << c.options << "'";
        if (c.bannerDrawn) {
            EXPECT_GT(share, 0.5) << "no banner stand-in with '" << c.options << "'";
        } else {
            EXPECT_LT(share, 0.05) << "a banner is drawn with '" << c.options << "'";
        }
        EXPECT_NE(run.out.find("host bannerAdTop\nhost RewardVideoAD\nhost bannerAdTop\nhost rectangleBannerHide\n"
                               "host interstitialAd\n"),
                  std::string::npos)
            << c.options << "\n" << run.out;
    }
}

TEST_F(WindowHostTest, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        const char* watching;
        const char* stored;
    } cases[] = {
        {"watched", "wait 5.6\n", "true"},
        {"closed early", "wait 1\nclick 1321 44\nwait 5\n", "false"},
    };
    for (const Case& c : cases) {
        std::ofstream(work / "store.json") << R"({"WatchAdShowSuccessFully": false})";
        GameRun run = play(std::string("wait 0.3\nhost RewardVideoAD\n") + c.watching +
                           "expect-store WatchAdShowSuccessFully " + c.stored + "\n",
                       "--ad-stand-ins --store " + (work / "store.json").string());
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
        EXPECT_NE(readAll(work / "store.json").find(std::string("\"WatchAdShowSuccessFully\": ") + c.stored),
                  std::string::npos)
            << c.name << ": " << readAll(work / "store.json");
    }
}

TEST_F(WindowHostTest, TheDataFolderHoldsTheStoreAndNumberedScreenshots) {
    fs::create_directories(work / "home");
    struct Case {
        const char* name;
        std::string environment;
        fs::path folder;
    } cases[] = {
        {"XDG_DATA_HOME", std::string(kOffscreen) + " XDG_DATA_HOME=" + (work / "xdg").string(),
         work / "xdg" / "cradle"},
        {"no XDG_DATA_HOME", "-u XDG_DATA_HOME " + std::string(kOffscreen) + " HOME=" + (work / "home").string(),
         work / "home" / ".local" / "share" / "cradle"},
        {"a relative XDG_DATA_HOME",
         std::string(kOffscreen) + " XDG_DATA_HOME=relative HOME=" + (work / "home").string(),
         work / "home" / ".local" / "share" / "cradle"},
    };
    for (const Case& c : cases) {
        fs::remove_all(c.folder);
        GameRun run = play("wait 0.3\nkey f12\nwait 0.1\nkey f12\nwait 0.1\n", "", c.environment);
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
        EXPECT_TRUE(fs::exists(c.folder / "store.json")) << c.name;
        const fs::path first = c.folder / "screenshot-001.png", second = c.folder / "screenshot-002.png";
        EXPECT_EQ(run.out, "screenshot: " + first.string() + "\nscreenshot: " + second.string() + "\n") << c.name;
        int w = 0, h = 0;
        EXPECT_GT(meanBrightness(first, w, h), 0) << c.name;
        EXPECT_EQ(w, 1365);
        EXPECT_EQ(h, 768);
    }
}

// The player hears about the store in one line, and plays on.
TEST_F(WindowHostTest, StoreProblemsAreReportedInOneLineAndPlayGoesOn) {
    std::ofstream(work / "a-file") << "not a folder";
    std::ofstream(work / "damaged.json") << "{ half a store";
    std::ofstream(work / "beyond-double.json") << R"({"AdScaleRatio": 1e400, "IsFirstTime": true})";
    std::ofstream(work / "garbage.json") << std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    fs::create_directory(work / "a-folder.json");
    struct Case {
        fs::path store;
        std::string message;
    } cases[] = {
        {work / "a-file" / "store.json",
         "cradle: progress will not be saved: " + (work / "a-file").string() + " is not a folder; playing on\n"},
        {work / "damaged.json", "cradle: store " + (work / "damaged.json").string() + " is damaged"},
        {work / "beyond-double.json", "cradle: store " + (work / "beyond-double.json").string() + " is damaged"},
        {work / "garbage.json", "cradle: store " + (work / "garbage.json").string() + " is damaged"},
        {work / "a-folder.json", "cradle: store " + (work / "a-folder.json").string() + " is not a file"},
    };
    for (const Case& c : cases) {
        GameRun run = play("wait 0.5\nclick 805 487\nwait 1\nexpect-scene LevelScreen\n", "--store " + c.store.string());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(countLines(run.err, ""), 1) << run.err;
    }
}

// A resize refits the director, so clicks land where the picture now is;
// minimising stops the frame loop and holds the sound, restoring starts
// both again; closing the window ends the game at once with status 0.
TEST_F(WindowHostTest, TheWindowFollowsResizeMinimiseAndClose) {
    GameRun run = play("wait 0.3\n"
                   "resize 1024 768\n"
                   "wait 0.3\n"
                   "click 634 546\n"
                   "wait 1\n"
                   "expect-scene LevelScreen\n"
                   "expect-silent false\n"
                   "window minimized\n"
                   "wait 0.3\n"
                   "expect-animating false\n"
                   "expect-silent true\n"
                   "window restored\n"
                   "wait 0.3\n"
                   "expect-animating true\n"
                   "expect-silent false\n"
                   "window close\n"
                   "wait 1\n"
                   "expect-scene Nowhere\n");
    EXPECT_EQ(run.status, 0) << run.err;
}

// What the player sees at each stage, overlays included; the full-screen
// ads cover the game with a dark screen.
TEST_F(WindowHostTest, ScreenshotsShowTheOverlaysOverTheGame) {
    const fs::path shots = work / "shots";
    fs::create_directories(shots);
    auto shot = [&](const char* name) { return "screenshot " + (shots / name).string() + "\n"; };
    GameRun run = play("wait 0.5\n" + shot("title.png") +
                   "click 805 487\nwait 3.5\n" + shot("map.png") +
                   "click 130 610\nwait 0.3\n" + shot("interstitial.png") +
                   "key escape\nwait 0.5\nhost RewardVideoAD\nwait 2\n" + shot("video.png") +
                   "key escape\nhost moreApps\nwait 0.3\n" + shot("notice.png"),
                   "--ad-stand-ins");
    ASSERT_EQ(run.status, 0) << run.err;
    double brightness[5];
    const char* names[] = {"title.png", "map.png", "interstitial.png", "video.png", "notice.png"};
    for (int i = 0; i < 5; ++i) {
        int w = 0, h = 0;
        brightness[i] = meanBrightness(shots / names[i], w, h);
        EXPECT_EQ(w, 1365) << names[i];
        EXPECT_EQ(h, 768) << names[i];
    }
    EXPECT_LT(brightness[2], brightness[1] * 0.5) << "the interstitial does not cover the map";
    EXPECT_LT(brightness[3], brightness[1] * 0.5) << "the rewarded video does not cover the game";
    EXPECT_GT(brightness[4], brightness[3] * 1.5) << "the video is still shown after Esc";
}

// F11 puts the window on the whole screen (SDL's offscreen screen is
// 1024 x 768) and back to its own size; each change refits the game as a
// resize does, so a click at Play's pixels on the full screen starts it.
TEST_F(WindowHostTest, F11TogglesDesktopFullscreenAndTheGameRefits) {
    const fs::path shots = work / "shots";
    fs::create_directories(shots);
    GameRun run = play("wait 0.3\nkey f11\nwait 0.3\nscreenshot " + (shots / "full.png").string() +
                       "\nkey f11\nwait 0.3\nscreenshot " + (shots / "window.png").string() +
                       "\nkey f11\nwait 0.3\nclick 634 546\nwait 1\nexpect-scene LevelScreen\n");
    ASSERT_EQ(run.status, 0) << run.err;
    struct Shot {
        const char* file;
        int width, height;
    } expected[] = {{"full.png", 1024, 768}, {"window.png", 1365, 768}};
    for (const Shot& e : expected) {
        int w = 0, h = 0;
        EXPECT_GT(meanBrightness(shots / e.file, w, h), 0) << e.file;
        EXPECT_EQ(w, e.width) << e.file;
        EXPECT_EQ(h, e.height) << e.file;
    }
}

TEST(FullscreenKeys, F11AndAltEnterToggleButEnterAloneDoesNot) {
    struct Case {
        int32_t key;
        uint16_t modifiers;
        bool toggles;
    } cases[] = {
        {SDLK_F11, KMOD_NONE, true},      {SDLK_F11, KMOD_LSHIFT, true},  {SDLK_RETURN, KMOD_LALT, true},
        {SDLK_RETURN, KMOD_RALT, true},   {SDLK_KP_ENTER, KMOD_LALT, true}, {SDLK_RETURN, KMOD_NONE, false},
        {SDLK_RETURN, KMOD_LCTRL, false}, {SDLK_F12, KMOD_LALT, false},    {SDLK_a, KMOD_LALT, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isFullscreenKey(c.key, c.modifiers), c.toggles) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
}

TEST_F(WindowHostTest, ABadEventScriptStopsBeforeTheWindowOpens) {
    struct Case {
        const char* script;
        const char* said;
    } cases[] = {
        {"wait 0.1\nclick 10\n", "line 2: usage: click X Y"},
        // A misspelt host call is refused rather than doing nothing.
        {"host RewardVideoAd\n", "line 1: no host method \"RewardVideoAd\" is called by the game"},
    };
    for (const Case& c : cases) {
        GameRun run = play(c.script);
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

// Without a display SDL would draw off screen: a window nobody sees.
TEST_F(WindowHostTest, WithoutADisplayTheGameSaysSoInsteadOfPlayingUnseen) {
    GameRun run = play("wait 0.1\n", "",
                       "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + dataHome());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cradle: no display found"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

}  // namespace
