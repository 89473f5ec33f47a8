/*
 * Gives each test a scratch folder, raw file access, and searches for the corrupt copies and
 * temporaries left in it. The helpers that use dir depend on SetUp having filled it.
 */
#pragma once
// A fresh, empty data folder per test, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tb::test {

class PrefDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tb-prefs-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the X's in this buffer, so tmpl holds the real
        // path only after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path file(const std::string& name) const { return dir / name; }

    static std::string read(const std::filesystem::path& p) {
        // Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty
        // string, just like an empty file.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::filesystem::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // Every prefs.json.corrupt-* file in the folder.
    std::vector<std::filesystem::path> corruptFiles() const {
        std::vector<std::filesystem::path> found;
        // rfind from position 0 matches only at the start of the name. The order of the results is
        // whatever the directory gives.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) found.push_back(e.path());
        return found;
    }

    // Temporaries a write left in `folder` (the data folder unless named).
    std::vector<std::string> temporaries(const std::filesystem::path& folder = {}) const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? dir : folder))
            if (e.path().filename().string().find(".tmp") != std::string::npos)
                found.push_back(e.path().filename().string());
        return found;
    }

    std::filesystem::path dir;
};

}  // namespace tb::test
