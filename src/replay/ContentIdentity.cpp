/*
 * Condenses the .json files directly under a content folder's scenes and templates into one 64-bit
 * FNV-1a hash. compute lists and sorts the names, then feeds name and bytes into the hash;
 * contentIdentity keeps the result per canonical path, so later edits to the files go unseen until
 * the process ends.
 */
#include "replay/ContentIdentity.hpp"

#include "platform/core/SafeFile.hpp"
#include "replay/Bytes.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tb {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kMaxContentFile = 64u << 20;

std::uint64_t compute(const fs::path& dir) {
    std::vector<std::string> names;
    for (const char* sub : {"scenes", "templates"}) {
        std::error_code ec;
        // A folder that cannot be opened yields an empty range through ec, so it adds no names.
        for (const auto& e : fs::directory_iterator(dir / sub, ec)) {
            if (e.path().extension() != ".json") continue;
            names.push_back(std::string(sub) + "/" + e.path().filename().string());
        }
    }
    if (names.empty()) return 0;
    // Directory order is unspecified; sorting gives equal content equal hashes.
    std::sort(names.begin(), names.end());
    std::uint64_t h = bytes::fnv1a("townbus content");
    for (const std::string& name : names) {
        std::string text, why;
        // A file that cannot be read counts as empty: the game will refuse it when it loads it.
        if (readRegularFile(dir / name, kMaxContentFile, text, why) != ReadResult::Ok) text.clear();
        h = bytes::fnv1a(name, h);
        // The zero byte and the size mark where name and bytes end. The explicit length 1 is
        // needed, as the literal alone would count as empty.
        h = bytes::fnv1a(std::string_view("\0", 1), h);
        h = bytes::fnv1a(std::to_string(text.size()), h);
        h = bytes::fnv1a(text, h);
    }
    return h == 0 ? 1 : h;
}
}  // namespace

std::uint64_t contentIdentity(const fs::path& contentDir) {
    static std::mutex m;
    static std::map<std::string, std::uint64_t> cache;
    std::error_code ec;
    const std::string key = fs::weakly_canonical(contentDir, ec).string();
    std::lock_guard lock(m);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const std::uint64_t h = compute(contentDir);
    cache[key] = h;
    return h;
}

}  // namespace tb
