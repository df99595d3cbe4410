// A missing or damaged asset is said once, however often the game uses it:
// pictures (missing, cut short, not a picture), sounds, particle effects and
// skeletons, and files too large to read whole. A new search path starts
// afresh.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "tests/engine/SceneTest.h"
#include "tests/support/TestFolder.h"

using namespace eng;

namespace {

class AssetProblemsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Log::setEcho(false);
        saved = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({files.path().string()});
        // A 40 x 30 picture cut after its head: the size is known, the pixels lost.
        std::string whole = files.writePng("whole.png", 40, 30);
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files.write("cut.png", bytes.substr(0, bytes.size() - 20));
        files.write("garbage.png", "not a picture at all");
        files.write("broken.plist", "<plist><dict><key>maxParticles</key>");
        // Files of 3 GB, sparse: a whole picture's head and end around nothing.
        files.write("huge.png", bytes.substr(0, 33));
        hugeFile("huge.png", bytes.substr(bytes.size() - 12));
        files.write("huge.mp3", "ID3");
        hugeFile("huge.mp3", "");
        files.write("huge.plist", "<plist><dict>");
        hugeFile("huge.plist", "</dict></plist>");
        files.write("huge.json", "{");
        hugeFile("huge.json", "}");
        files.write("small.atlas", "page whole.png\nregion r 0 0 4 4\n");
        Log::takeLines();
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths(saved);
        SkeletonAnimation::purgeDataCache();
        Log::takeLines();
        Log::setEcho(true);
        SceneTest::TearDown();
    }

    // Makes the file 3 GB long, ending in `tail`.
    void hugeFile(const std::string& name, const std::string& tail) {
        const std::uintmax_t size = 3ull << 30;
        std::filesystem::resize_file(files / name, size - tail.size());
        std::ofstream(files / name, std::ios::binary | std::ios::app) << tail;
    }

    TestFolder files{"cradle-asset-problems"};
    std::vector<std::string> saved;
};

TEST_F(AssetProblemsTest, EachBadFileIsSaidOnceHoweverOftenItIsUsed) {
    const char* kTooLarge = "it is 3221225472 bytes, more than the 67108864 an asset file may have";
    struct Case {
        const char* file;
        std::function<void()> use;
        Size pictureSize;  // for pictures: what the placeholder measures
        const char* says = "";
    } cases[] = {
        {"nowhere.png", [] { Sprite::create("nowhere.png"); }, {64, 64}},
        {"cut.png", [] { Sprite::create("cut.png"); }, {40, 30}},
        {"garbage.png", [] { Sprite::create("garbage.png"); }, {64, 64}},
        {"silence.mp3", [] { AudioEngine::instance().playEffect("silence.mp3"); }, {}},
        {"broken.plist", [] { ParticleSystem::create("broken.plist"); }, {}},
        {"nobody.json", [] { SkeletonAnimation::createWithJsonFile("nobody.json", "nobody.atlas"); }, {}},
        {"huge.png", [] { Sprite::create("huge.png"); }, {40, 30}, kTooLarge},
        {"huge.mp3", [] { AudioEngine::instance().playEffect("huge.mp3"); }, {}, kTooLarge},
        {"huge.plist", [] { ParticleSystem::create("huge.plist"); }, {}, kTooLarge},
        {"huge.json", [] { SkeletonAnimation::createWithJsonFile("huge.json", "small.atlas"); }, {}, kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (int time = 0; time < 3; ++time) {
            c.use();
            // What was made is freed at the end of the frame, and textures
            // no scene uses are dropped between scenes: the next use loads again.
            frames(1);
            TextureCache::instance().removeUnusedTextures();
        }
        std::vector<std::string> lines = Log::takeLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        if (c.pictureSize.width > 0) {
            Texture2D* texture = TextureCache::instance().addImage(c.file);
            EXPECT_EQ(texture->getContentSize(), c.pictureSize);
        }
    }
    // A good picture says nothing.
    Sprite::create("whole.png");
    EXPECT_TRUE(Log::takeLines().empty());
    // Another search path may hold good copies: the first use there is said again.
    FileUtils::instance().setSearchPaths({files.path().string()});
    Sprite::create("nowhere.png");
    EXPECT_EQ(Log::takeLines().size(), 1u);
}

}  // namespace
