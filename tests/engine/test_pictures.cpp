// Pictures as the engine reads them from an asset pack that may hold
// damaged or foreign files: each bad file shows as a placeholder, with one
// line, and nothing hangs or asks for gigabytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Image.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"
#include "engine/services/AssetProblems.h"
#include "engine/services/Log.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestFolder.h"

using namespace eng;

namespace {

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

uint32_t crc32Of(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

std::string chunk(const std::string& type, const std::string& data) {
    return be32(uint32_t(data.size())) + type + data + be32(crc32Of(type + data));
}

// Pixel bytes as a zlib stream of one stored (uncompressed) block.
std::string storedZlib(const std::string& raw) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const auto n = static_cast<uint16_t>(raw.size());
    std::string block = {'\x78', '\x01', '\x01', char(n & 0xff), char(n >> 8), char(~n & 0xff), char((~n >> 8) & 0xff)};
    return block + raw + be32((b << 16) | a);
}

// What the code under test writes to stderr meanwhile.
std::string stderrOf(const std::function<void()>& run, const std::string& scratch) {
    std::fflush(stderr);
    int saved = dup(2);
    int file = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    ::close(file);
    std::ifstream in(scratch);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

std::string header(uint32_t width, uint32_t height) {
    return chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5));
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::takeLines();
    }
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        AutoreleasePool::instance().drain();
        Log::takeLines();
        Log::setEcho(true);
    }
    TestFolder files{"cradle-pictures"};
};

TEST_F(PictureTest, ABadPictureShowsAsAPlaceholderWithOneLine) {
    const std::string bmp = "BM" + std::string(16, '\0') + be32(0x82020000) + be32(0x00200000);
    struct Case {
        const char* label;
        std::string bytes;
        const char* problem;
        // The decoder still writes to stderr: pixels that unpack wrongly past
        // their start are unpacked for the log line only after it failed.
        bool decoderSpeaks = false;
    } cases[] = {
        {"a bitmap claiming a terabyte", bmp + std::string(40, '\x01'), "not a PNG picture"},
        {"a header of 60000 a side", kSignature + header(60000, 60000) + chunk("IEND", ""), "60000x60000"},
        {"a header of no size", kSignature + header(0, 5) + chunk("IEND", ""), "0x5"},
        // Cut inside a chunk: the decoder would read on past the end.
        {"a chunk running past the end", kSignature + header(2, 2) + be32(11) + "tRNSaaaaa", "ends inside a chunk"},
        {"no end mark", kSignature + header(2, 2) + chunk("IDAT", "x"), "ends inside a chunk"},
        {"no pixels", kSignature + header(2, 2) + chunk("IEND", ""), "holds no pixels"},
        {"pixels that do not inflate", kSignature + header(2, 2) + chunk("IDAT", "not zlib") + chunk("IEND", ""),
         "its pixels cannot be unpacked (incorrect header check)"},
        {"pixels that end early", kSignature + header(2, 2) + chunk("IDAT", storedZlib(std::string(9, '\0'))) + chunk("IEND", ""),
         "its pixels end early", true},
        // Said through the log, not by the decoder on stderr.
        {"a chunk that fails its check",
         [] {
             std::string bytes = kSignature + header(2, 2) + chunk("IDAT", "not zlib") + chunk("IEND", "");
             bytes[bytes.size() - 13] ^= 1;
             return bytes;
         }(),
         "its IDAT chunk is damaged (CRC error)"},
        // A few KB that would decode to 64 M pixels.
        {"a palette picture of 8192 a side",
         kSignature + chunk("IHDR", be32(8192) + be32(8192) + std::string("\x01\x03\x00\x00\x00", 5)) +
             chunk("PLTE", std::string("\xff\x00\x00", 3)) + chunk("IDAT", "x") + chunk("IEND", ""),
         "more than 16777216 pixels to decode"},
    };
    for (const Case& c : cases) {
        std::string path = files.write("picture.png", c.bytes);
        forgetAssetProblems();  // each case breaks the same file anew
        std::string written = stderrOf(
            [&] {
                Texture2D* texture = TextureCache::instance().addImage(path);
                // A refused file is a placeholder at once; one whose pixels fail shows
                // the placeholder the renderer draws when decoding gives nothing.
                EXPECT_TRUE(texture->isPlaceholder() || texture->decode().empty()) << c.label;
            },
            files / "stderr");
        if (!c.decoderSpeaks) {
            EXPECT_EQ(written, "") << c.label;
        }
        std::vector<std::string> lines = Log::takeLines();
        ASSERT_EQ(lines.size(), 1u) << c.label;
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.problem), std::string::npos) << c.label << ": " << lines[0];
        TextureCache::instance().removeAllTextures();
    }
}

// A reader that decodes at once (the window's icon) gets the same size
// limit as one that asks for the size first.
TEST_F(PictureTest, DecodingRefusesAHeaderBeyondTheLargestSide) {
    for (uint32_t side : {0u, 8193u, 60000u}) {
        std::string path =
            files.write("icon.png", kSignature + header(side, side) + chunk("IDAT", "x") + chunk("IEND", ""));
        std::string error;
        EXPECT_TRUE(Image::load(path, &error).empty()) << side;
        EXPECT_NE(error.find("beyond 1 to 8192 pixels a side"), std::string::npos) << side << ": " << error;
    }
}

// Pixels that name colours past the end of the palette show black, with a line.
TEST_F(PictureTest, APaletteIndexPastThePaletteIsSaid) {
    const std::string ihdr = be32(4) + be32(1) + std::string("\x08\x03\x00\x00\x00", 5);
    std::string path = files.write("palette.png", kSignature + chunk("IHDR", ihdr) + chunk("PLTE", std::string("\xff\x00\x00\x00\xff\x00", 6)) +
                                                      chunk("IDAT", storedZlib(std::string("\x00\x00\x01\x05\x09", 5))) +
                                                      chunk("IEND", ""));
    Image image = Image::load(path);
    ASSERT_EQ(image.width, 4);
    EXPECT_EQ(image.at(1, 0).g, 255);
    std::vector<std::string> lines = Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("names colour 9 of a palette of 2"), std::string::npos) << lines[0];
}

TEST_F(PictureTest, ASoundPictureDecodesAtItsSize) {
    std::string path = files.writePng("sound.png", 5, 3);
    Texture2D* texture = TextureCache::instance().addImage(path);
    ASSERT_FALSE(texture->isPlaceholder());
    Image pixels = texture->decode();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.width, 5);
    EXPECT_EQ(pixels.height, 3);
    EXPECT_TRUE(Log::takeLines().empty());
}

// The checker of a large placeholder is stretched over its size rather than
// drawn pixel for pixel.
TEST_F(PictureTest, ALargePlaceholderKeepsItsSizeButFewPixels) {
    Texture2D* placeholder = Texture2D::createPlaceholder("wall.png", 8000, 300);
    EXPECT_EQ(placeholder->getPixelsWide(), 8000);
    Image pixels = placeholder->decode();
    EXPECT_EQ(pixels.width, 1024);
    EXPECT_EQ(pixels.height, 300);
    EXPECT_FALSE(pixels.empty());
}

// A picture that cannot be written whole is a failure with its reason, and
// only a regular file is ever replaced; whatever stood at the name stays.
TEST_F(PictureTest, APictureIsWrittenWholeOverARegularFileOrNotAtAll) {
    Image picture = Image::blank(64, 48);
    picture.fill({200, 40, 40, 255});
    files.write("kept.txt", "kept");
    std::filesystem::create_directory(files / "folder.png");
    ASSERT_EQ(::mkfifo((files / "pipe.png").c_str(), 0644), 0);
    std::filesystem::create_symlink(files / "kept.txt", files / "link.png");
    struct Case {
        const char* name;
        bool fullDisk;
        const char* problem;  // empty: written
    } cases[] = {
        {"new.png", false, ""},
        {"kept.txt", false, ""},  // a regular file is replaced
        {"folder.png", false, "is not a regular file"},
        {"pipe.png", false, "is not a regular file"},
        {"link.png", false, "is not a regular file"},
        {"missing/new.png", false, "No such file"},
        {"full.png", true, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        bool written = false;
        {
            std::optional<FullDisk> full;
            if (c.fullDisk) full.emplace();
            written = picture.savePng(files / c.name, &problem);
        }
        EXPECT_EQ(written, *c.problem == 0) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        if (written) {
            Image back = Image::load(files / c.name);
            EXPECT_EQ(back.width, 64);
            EXPECT_EQ(back.at(3, 3), (Color4B{200, 40, 40, 255}));
        } else {
            EXPECT_EQ(Log::takeLines().size(), 1u);
        }
    }
    // What was not replaced is as it was, and nothing was left beside it.
    EXPECT_TRUE(std::filesystem::is_directory(files / "folder.png"));
    EXPECT_TRUE(std::filesystem::is_fifo(files / "pipe.png"));
    EXPECT_TRUE(std::filesystem::is_symlink(files / "link.png"));
    EXPECT_FALSE(std::filesystem::exists(files / "full.png"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(files.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.png", "kept.txt", "link.png", "new.png", "pipe.png"}));
}

}  // namespace
