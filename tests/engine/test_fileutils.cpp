/*
 * Checks how FileUtils turns a name into a file: which search folder wins, which names are
 * refused, how large a file may be, and where writable data goes. Each test builds a small tree
 * under a temporary root with put, points the shared FileUtils at it and asks by name. The search
 * paths and writable folder are restored by the fixture, but other shared settings, such as the
 * size limit and the log echo, are put back by the test that changes them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

// FileUtils is shared, so each test works in its own folder and puts the
// search path and writable folder back afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the assertion below: TearDown runs even when SetUp fails, and needs the
        // real values to put back.
        savedSearch = files().searchPaths();
        savedWritable = files().getWritablePath();
        std::string pattern = fs::temp_directory_path() / "cradle-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        files().setSearchPaths(savedSearch);
        // "./" is what an unset path reads as, so it is restored by setting the empty string.
        files().setWritablePath(savedWritable == "./" ? "" : savedWritable);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    static FileUtils& files() { return FileUtils::instance(); }
    // Makes missing parent folders first. Binary mode and the string's own length keep zero bytes
    // intact.
    void put(const std::string& relative, const std::string& bytes) {
        fs::create_directories(fs::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary) << bytes;
    }

    std::string root;
    std::vector<std::string> savedSearch;
    std::string savedWritable;
};

TEST_F(FileUtilsTest, EarlierSearchFolderWins) {
    put("real/Mother (1).png", "real");
    put("pack/Mother (1).png", "placeholder");
    put("pack/only in pack.png", "pack");
    // One folder is given with a closing slash and one without; both forms must work.
    files().setSearchPaths({root + "/real", root + "/pack/"});

    EXPECT_EQ(files().fullPathForFilename("Mother (1).png"), root + "/real/Mother (1).png");
    EXPECT_EQ(files().readFile("Mother (1).png"), "real");
    EXPECT_EQ(files().readFile("only in pack.png"), "pack");
    EXPECT_FALSE(files().isFileExist("nowhere.png"));
    EXPECT_EQ(files().readFile("nowhere.png"), std::nullopt);

    // true puts the folder in front. The name was already looked up above, so an answer remembered
    // from then must not win.
    files().addSearchPath(root + "/pack", true);
    EXPECT_EQ(files().readFile("Mother (1).png"), "placeholder");
}

TEST_F(FileUtilsTest, AbsoluteNamesBypassTheSearchPath) {
    // The length is given because the literal would otherwise end at its zero byte, and a read
    // that stopped there would go unnoticed.
    put("elsewhere/a.txt", std::string("a\0b", 3));
    files().setSearchPaths({root + "/unrelated"});
    const std::string absolute = root + "/elsewhere/a.txt";
    EXPECT_EQ(files().fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files().readFile(absolute), std::string("a\0b", 3));
    EXPECT_FALSE(files().isFileExist(root + "/elsewhere/missing.txt"));
}

TEST_F(FileUtilsTest, FoldersAreNotFiles) {
    put("assets/sub/x.png", "x");
    files().setSearchPaths({root + "/assets"});
    // The folder does exist under the search path, so existing is not enough: it has to be a file.
    EXPECT_FALSE(files().isFileExist("sub"));
    EXPECT_FALSE(files().isFileExist(""));
    EXPECT_FALSE(files().readFile(root + "/assets"));
    EXPECT_TRUE(files().isFileExist("sub/x.png"));
}

// Names an asset file gives for another (an effect's picture, an atlas's
// page) stay inside the folders searched.
TEST_F(FileUtilsTest, NamesThatClimbOutOfTheSearchPathAreRefused) {
    // Only a whole ".." between slashes counts, so "..x.png" passes. "sub/../x.png" would end up
    // inside but is refused too, because the name is judged as written.
    const std::pair<const char*, bool> names[] = {
        {"x.png", true},          {"sub/x.png", true},   {"..x.png", true},        {"x..png", true},
        {"sub/..x/y.png", true},  {"../x.png", false},   {"sub/../x.png", false}, {"sub/..", false},
        {"..", false},            {"/etc/x.png", false}, {"", false},
    };
    for (const auto& [name, inside] : names) EXPECT_EQ(FileUtils::isInsideName(name), inside) << name;

    // The file really is there, one level above the search folder, so a refusal cannot be put down
    // to a missing file.
    put("secret.txt", "secret");
    put("assets/sub/x.png", "x");
    files().setSearchPaths({root + "/assets"});
    for (const char* climbing : {"../secret.txt", "sub/../../secret.txt"}) {
        EXPECT_FALSE(files().isFileExist(climbing)) << climbing;
        EXPECT_EQ(files().readFile(climbing), std::nullopt) << climbing;
    }
    EXPECT_TRUE(files().isFileExist("sub/x.png"));
}

// An asset file is read whole, so one beyond the limit is refused unread:
// a sparse file of 3 GB takes no time and no memory.
TEST_F(FileUtilsTest, AnAssetFileBeyondTheLimitIsRefusedUnread) {
    put("assets/fits.json", std::string(1000, 'x'));
    put("assets/over.json", std::string(1001, 'x'));
    put("assets/huge.json", "{");
    // 3 << 30 is 3221225472, too big for an int, hence the ull.
    fs::resize_file(root + "/assets/huge.json", 3ull << 30);
    files().setSearchPaths({root + "/assets"});
    std::string problem;
    EXPECT_EQ(files().readFile("huge.json", &problem), std::nullopt);
    EXPECT_NE(problem.find("3221225472 bytes, more than the 67108864"), std::string::npos) << problem;

    // A small limit tests the edge cheaply: 1000 bytes is still allowed, 1001 is not.
    files().setLargestAssetFile(1000);
    EXPECT_EQ(files().readFile("fits.json")->size(), 1000u);
    EXPECT_EQ(files().readFile("over.json", &problem), std::nullopt);
    EXPECT_NE(problem.find("1001 bytes"), std::string::npos) << problem;
    // TearDown does not restore the limit, and later tests would inherit 1000.
    files().setLargestAssetFile(FileUtils::kLargestAssetFile);
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsInASlash) {
    files().setWritablePath("");
    EXPECT_EQ(files().getWritablePath(), "./");
    // Several missing levels and no closing slash: the folders are made and the slash is added.
    const std::string nested = root + "/save/deep/er";
    files().setWritablePath(nested);
    EXPECT_EQ(files().getWritablePath(), nested + "/");
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(FileUtilsTest, UncreatableWritablePathIsLogged) {
    // A plain file stands where a folder is needed, so creating one below it fails whatever the
    // user's rights.
    put("plainfile", "x");
    eng::Log::setEcho(false);
    // Drops earlier lines, so the count below is of this call alone.
    eng::Log::takeLines();
    files().setWritablePath(root + "/plainfile/sub");
    EXPECT_EQ(eng::Log::takeLines().size(), 1u);
    eng::Log::setEcho(true);
}

}  // namespace
