#pragma once
// Which content a run was recorded with: a hash of every scene and template file (their names and
// bytes, in name order). A run repeats exactly only on the content it was recorded on.
#include <cstdint>
#include <filesystem>

namespace tb {

// Computed once per content folder and process; 0 when the folder holds no scenes at all.
std::uint64_t contentIdentity(const std::filesystem::path& contentDir);

}  // namespace tb
