#pragma once
// A folder of its own for the running test (named after the process and the
// test, so parallel runs never meet), removed when the fixture goes, and the
// small files a test writes into it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class TestFolder {
public:
    explicit TestFolder(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(folder);
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::string operator/(const std::string& name) const { return (folder / name).string(); }

    // Writes `text` as the whole file and returns its path.
    std::string write(const std::string& name, const std::string& text) const {
        std::string file = *this / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // A transparent PNG of the given size; returns its path.
    std::string writePng(const std::string& name, int width, int height) const {
        std::string file = *this / name;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
        EXPECT_NE(surface, nullptr);
        if (surface) {
            EXPECT_EQ(IMG_SavePNG(surface, file.c_str()), 0) << IMG_GetError();
            SDL_FreeSurface(surface);
        }
        return file;
    }

private:
    std::filesystem::path folder;
};
