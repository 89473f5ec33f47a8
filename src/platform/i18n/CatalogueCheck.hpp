#pragma once
// check-content's look at the catalogues in <content>/locale: the sources (the template
// townbus.pot and one <language>.po for each language of the game and the pseudo-locale), each
// problem with its file and line; or, in an installed game that only has the compiled catalogues,
// whether each of those reads.
#include "platform/scene/LoadContext.hpp"

#include <filesystem>
#include <vector>

namespace tb::i18n {

void checkCatalogueFiles(const std::filesystem::path& contentDir, std::vector<ContentProblem>& out);

}  // namespace tb::i18n
