/*
 * Tests how names are turned into files and where the game may write. Each test lays out small
 * files below a temporary root with put(), points the search path or writable folder there, and
 * checks what lookup, reading and existence queries answer. Missing files must come back as an
 * empty optional, and a writable folder that cannot be made must leave a log line.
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
        savedSearch = files().searchPaths();
        savedWritable = files().getWritablePath();
        std::string pattern = fs::temp_directory_path() / "cradle-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        files().setSearchPaths(savedSearch);
        // An unset writable folder reads back as "./", so that value is turned back into the empty
        // setting it came from.
        files().setWritablePath(savedWritable == "./" ? "" : savedWritable);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    static FileUtils& files() { return FileUtils::instance(); }
    void put(const std::string& relative, const std::string& bytes) {
        // Parent folders are made first, because ofstream does not create them and would fail
        // without a word.
        fs::create_directories(fs::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary) << bytes;
    }

    std::string root;
    std::vector<std::string> savedSearch;
    std::string savedWritable;
};

// The same name sits in both folders with different contents, so the bytes read show which folder
// won. One folder is given with a trailing slash and one without; both forms must work.
TEST_F(FileUtilsTest, EarlierSearchFolderWins) {
    put("real/Mother (1).png", "real");
    put("pack/Mother (1).png", "placeholder");
    put("pack/only in pack.png", "pack");
    files().setSearchPaths({root + "/real", root + "/pack/"});

    EXPECT_EQ(files().fullPathForFilename("Mother (1).png"), root + "/real/Mother (1).png");
    EXPECT_EQ(files().readFile("Mother (1).png"), "real");
    EXPECT_EQ(files().readFile("only in pack.png"), "pack");
    EXPECT_FALSE(files().isFileExist("nowhere.png"));
    EXPECT_EQ(files().readFile("nowhere.png"), std::nullopt);

    // With true the folder goes to the front, although it is already listed last, so its copy now
    // wins.
    files().addSearchPath(root + "/pack", true);
    EXPECT_EQ(files().readFile("Mother (1).png"), "placeholder");
}

TEST_F(FileUtilsTest, AbsoluteNamesBypassTheSearchPath) {
    // The embedded zero byte and explicit length of 3 show that reading keeps binary data whole
    // instead of stopping at the zero.
    put("elsewhere/a.txt", std::string("a\0b", 3));
    files().setSearchPaths({root + "/unrelated"});
    const std::string absolute = root + "/elsewhere/a.txt";
    EXPECT_EQ(files().fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files().readFile(absolute), std::string("a\0b", 3));
    EXPECT_FALSE(files().isFileExist(root + "/elsewhere/missing.txt"));
}

// A folder counts as missing whether it is found through the search path or named absolutely,
// while a file inside it is found by its relative path.
TEST_F(FileUtilsTest, FoldersAreNotFiles) {
    put("assets/sub/x.png", "x");
    files().setSearchPaths({root + "/assets"});
    EXPECT_FALSE(files().isFileExist("sub"));
    EXPECT_FALSE(files().isFileExist(""));
    EXPECT_FALSE(files().readFile(root + "/assets"));
    EXPECT_TRUE(files().isFileExist("sub/x.png"));
}

// Several missing levels are created at once, and the added slash lets callers append a file name
// directly.
TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsInASlash) {
    files().setWritablePath("");
    EXPECT_EQ(files().getWritablePath(), "./");
    const std::string nested = root + "/save/deep/er";
    files().setWritablePath(nested);
    EXPECT_EQ(files().getWritablePath(), nested + "/");
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(FileUtilsTest, UncreatableWritablePathIsLogged) {
    // An ordinary file stands where a parent folder is needed, so creating the folder must fail.
    // The log is emptied beforehand so that exactly one line can be expected.
    put("plainfile", "x");
    eng::Log::setEcho(false);
    eng::Log::takeLines();
    files().setWritablePath(root + "/plainfile/sub");
    EXPECT_EQ(eng::Log::takeLines().size(), 1u);
    eng::Log::setEcho(true);
}

}  // namespace
