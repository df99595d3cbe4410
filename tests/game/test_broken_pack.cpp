// Every level played by the monkey on an asset pack from which a tenth of
// the files were removed or cut short: the game plays on, and says each bad
// file it meets in one log line, never more, and never blames a good file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "host/automation/Monkey.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WholeGame.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { Removed, CutShort };

// The placeholder pack copied into `to`, a tenth of its files (chosen by
// `seed`) removed or cut to a random shorter length.
std::map<std::string, Damage> copyBroken(const fs::path& from, const fs::path& to, uint32_t seed) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(from))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    eng::Random random;
    random.seed(seed);
    random.shuffle(files);
    std::map<std::string, Damage> broken;
    for (size_t i = 0; i < files.size(); ++i) {
        fs::path relative = fs::relative(files[i], from);
        fs::path target = to / relative;
        fs::create_directories(target.parent_path());
        if (i >= files.size() / 10) {
            fs::copy_file(files[i], target);
            continue;
        }
        if (i % 2 == 0) {
            broken[relative.string()] = Damage::Removed;
            continue;
        }
        std::ifstream in(files[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t keep = bytes.empty() ? 0 : static_cast<size_t>(random.intInclusive(0, int(bytes.size()) - 1));
        std::ofstream(target, std::ios::binary) << bytes.substr(0, keep);
        broken[relative.string()] = Damage::CutShort;
    }
    return broken;
}

// The engine's lines about a file that let the game down.
bool isAssetProblem(const std::string& line) {
    for (const char* start : {"missing image ", "image ", "cannot decode image ", "audio: sound file not found",
                              "particle effect ", "skeleton '"})
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

// A cut-short file whose kind shows it: a picture, a property list or a
// skeleton. A cut-short sound or atlas may still play or load in part.
bool mustBeNoticed(const std::string& file, Damage damage) {
    if (damage == Damage::Removed) return true;
    std::string ext = fs::path(file).extension().string();
    return ext == ".png" || ext == ".plist" || ext == ".json";
}

void collectResources(const eng::Node* node, std::set<std::string>& into) {
    std::string resource = node->getResourceName();
    if (!resource.empty()) into.insert(resource);
    for (const eng::Node* child : node->getChildren()) collectResources(child, into);
}

class BrokenPackTest : public ::testing::TestWithParam<int> {
protected:
    TestFolder folder{"cradle-broken-pack"};
};

TEST_P(BrokenPackTest, PlaysOnAndSaysEachBadFileOnce) {
    const int level = GetParam();
    std::map<std::string, Damage> broken = copyBroken(CRADLE_ASSET_DIR, folder.path() / "pack", 1000 + level);
    ASSERT_GT(broken.size(), 50u);
    const uint32_t seed = static_cast<uint32_t>(level + 1);
    WholeGame game((folder.path() / "pack").string(), folder.path().string(), level, seed);

    std::vector<std::string> lines;
    std::set<std::string> used;
    auto look = [&] {
        for (std::string& line : eng::Log::takeLines()) lines.push_back(std::move(line));
        for (const eng::SoundEvent& e : eng::AudioEngine::instance().takeRecord()) used.insert(e.file);
        collectResources(eng::Director::getInstance()->getRunningScene(), used);
    };
    look();
    for (const std::string& line : lines)
        if (line.find("no scene for level") != std::string::npos) GTEST_SKIP() << "level " << level << " is not built";

    std::ostringstream out, err;
    Monkey monkey({1500, seed, level, false}, &game.host, out, err);
    monkey.afterEvent = [&](long long) { look(); };
    ASSERT_EQ(monkey.play(), 0) << err.str();

    std::map<std::string, int> said;
    for (const std::string& line : lines) {
        if (!isAssetProblem(line)) continue;
        bool named = false;
        for (const auto& [file, damage] : broken)
            if (line.find(file) != std::string::npos) {
                ++said[file];
                named = true;
            }
        EXPECT_TRUE(named) << "a good file is blamed: " << line;
    }
    for (const auto& [file, count] : said) EXPECT_EQ(count, 1) << file << " is said " << count << " times";
    int met = 0;
    for (const auto& [file, damage] : broken) {
        if (!used.count(file) || !mustBeNoticed(file, damage)) continue;
        ++met;
        EXPECT_EQ(said[file], 1) << file << (damage == Damage::Removed ? " (removed)" : " (cut short)")
                                 << " was used and not said once";
    }
    EXPECT_GT(met, 0) << "the run met none of the bad files, so it shows nothing";
}

// The level map and every level the router knows (a level without a scene
// is skipped).
INSTANTIATE_TEST_SUITE_P(EveryLevel, BrokenPackTest, ::testing::Range(0, 10));

}  // namespace
