// Sharing the screen: the picture is complete before the host hears of it.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "game/shell/MainScreen.h"
#include "game/toolkit/HostBridge.h"
#include "game/toolkit/demoClass.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Notes each call and whether the shared file was whole when it came.
class WatchingHost : public HostBridge {
public:
    explicit WatchingHost(fs::path file) : file(std::move(file)) {}
    // Looks at the file during the call itself. A look after ShareScreen returns could not tell a
    // picture written before the call from one written after it.
    void callStaticVoid(const HostCall& call) override {
        calls.push_back(call.describe());
        // Existence is tested first, because file_size throws for a missing file.
        if (call.method == "ShareDialog") fileWasReady = fs::exists(file) && fs::file_size(file) > 0;
    }
    fs::path file;
    std::vector<std::string> calls;
    // Stays false if ShareDialog never comes.
    bool fileWasReady = false;
};

TEST(ShareScreen, WritesTheWholePictureThenCallsTheHost) {
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("cradle-share-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    FileUtils::instance().setWritablePath(folder.string());
    FileUtils::instance().addSearchPath(CRADLE_ASSET_DIR);
    Log::setEcho(false);
    Director* d = Director::getInstance();
    d->setFrameSize(1920, 1080);
    // At a fixed height of 768, a 1920 x 1080 frame is 768 * 1920 / 1080 = 1365.333 units wide.
    d->setDesignResolutionSize(1365.333f, 768, ResolutionPolicy::FIXED_HEIGHT);
    d->runWithScene(MainScreen::createScene());
    d->mainLoop(1.0f / 60);

    // An earlier picture is replaced, not appended to.
    { std::ofstream(folder / "Image_Save.png") << "old"; }
    WatchingHost host(folder / "Image_Save.png");
    // Installed only around the share, so the list holds no other calls, and taken out again
    // before the local host goes out of scope.
    HostBridge::install(&host);
    demoClass::ShareScreen();
    HostBridge::install(nullptr);

    EXPECT_EQ(host.calls, std::vector<std::string>{"ShareDialog Image_Save.png"});
    EXPECT_TRUE(host.fileWasReady);
    SDL_Surface* picture = IMG_Load((folder / "Image_Save.png").c_str());
    ASSERT_NE(picture, nullptr);
    // The picture is 1300 wide, narrower than the 1365.333 units of the view set above.
    EXPECT_EQ(picture->w, 1300);
    EXPECT_EQ(picture->h, 768);
    EXPECT_FALSE(SDL_ISPIXELFORMAT_ALPHA(picture->format->format));
    SDL_FreeSurface(picture);
    // The render target was never part of the scene.
    for (Node* child : d->getRunningScene()->getChildren()) EXPECT_EQ(child->getResourceName(), "");
    // The picture must be the only thing left in the folder; a helper file forgotten beside it
    // fails here.
    for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path().filename(), "Image_Save.png");

    // The Director and the log echo outlive this test, so both are put back for the tests that
    // follow.
    d->end();
    Log::setEcho(true);
    fs::remove_all(folder);
}

}  // namespace
