#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tbtest {

// A fresh directory under the system temp dir, removed when the test ends.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("townbus-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void write(const std::string& rel, const std::string& text) const {
        auto p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // The game's sprite sheet at sprites/sheet.json, so a content folder made here may name its
    // sprites as the game's scenes do (the loader refuses a sprite the sheet does not have).
    void addGameSprites() const {
        std::filesystem::create_directories(path / "sprites");
        std::filesystem::copy_file(std::filesystem::path(TB_SOURCE_CONTENT) / "sprites/sheet.json",
                                   path / "sprites/sheet.json", std::filesystem::copy_options::overwrite_existing);
    }
};

}  // namespace tbtest
