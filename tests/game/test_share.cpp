// Sharing the screen: the picture is complete before the host hears of it.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "game/shell/MainScreen.h"
#include "game/toolkit/HostBridge.h"
#include "game/toolkit/demoClass.h"
#include "tests/support/FullDisk.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Notes each call and whether the shared file was whole when it came.
class WatchingHost : public HostBridge {
public:
    explicit WatchingHost(fs::path shared) : file(std::move(shared)) {}
    void callStaticVoid(const HostCall& call) override {
        calls.push_back(call.describe());
        if (call.method == HostMethod::ShareDialog) fileWasReady = fs::exists(file) && fs::file_size(file) > 0;
    }
    fs::path file;
    std::vector<std::string> calls;
    bool fileWasReady = false;
};

class ShareScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        FileUtils::instance().setWritablePath(folder.string());
        FileUtils::instance().addSearchPath(CRADLE_ASSET_DIR);
        Log::setEcho(false);
        Director* d = Director::getInstance();
        d->setFrameSize(1920, 1080);
        d->setDesignResolutionSize(1365.333f, 768, ResolutionPolicy::FIXED_HEIGHT);
        d->runWithScene(MainScreen::createScene());
        d->mainLoop(1.0f / 60);
    }
    void TearDown() override {
        Director::getInstance()->end();
        Log::takeLines();
        Log::setEcho(true);
        fs::remove_all(folder);
    }
    // Shares the screen; the calls the host saw.
    std::vector<std::string> share() {
        WatchingHost host(folder / "Image_Save.png");
        HostBridge::install(&host);
        demoClass::ShareScreen();
        HostBridge::install(nullptr);
        fileWasReady = host.fileWasReady;
        return host.calls;
    }
    fs::path folder = fs::temp_directory_path() / ("cradle-share-" + std::to_string(::getpid()));
    bool fileWasReady = false;
};

TEST_F(ShareScreenTest, WritesTheWholePictureThenCallsTheHost) {
    // An earlier picture is replaced, not appended to.
    { std::ofstream(folder / "Image_Save.png") << "old"; }
    EXPECT_EQ(share(), std::vector<std::string>{"ShareDialog Image_Save.png"});
    EXPECT_TRUE(fileWasReady);
    SDL_Surface* picture = IMG_Load((folder / "Image_Save.png").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1300);
    EXPECT_EQ(picture->h, 768);
    EXPECT_FALSE(SDL_ISPIXELFORMAT_ALPHA(picture->format->format));
    SDL_FreeSurface(picture);
    // The render target was never part of the scene.
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
        EXPECT_EQ(child->getResourceName(), "");
    for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path().filename(), "Image_Save.png");
}

// A picture that could not be written whole is never offered, and what
// stood at its name stays.
TEST_F(ShareScreenTest, APictureNotWrittenIsNotShared) {
    { std::ofstream(folder / "Image_Save.png") << "old"; }
    {
        FullDisk full;
        EXPECT_TRUE(share().empty());
    }
    EXPECT_EQ(readText(folder / "Image_Save.png"), "old");
    fs::remove(folder / "Image_Save.png");
    ASSERT_EQ(::mkfifo((folder / "Image_Save.png").c_str(), 0644), 0);
    EXPECT_TRUE(share().empty());
    EXPECT_TRUE(fs::is_fifo(folder / "Image_Save.png"));
    std::vector<std::string> lines = Log::takeLines();
    ASSERT_EQ(lines.size(), 4u);  // each failure: the writer's reason, then the share's line
    EXPECT_NE(lines[3].find("cannot save the shared picture"), std::string::npos) << lines[3];
}

}  // namespace
