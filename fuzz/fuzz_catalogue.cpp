// The catalogues: a compiled .mo as the game reads it (in a language with three plural forms, the
// rule taken from its header), and the same bytes as a .po source checked against themselves as
// check-content does. Neither may crash, hang or hand out a message that would show wrongly.
#include "platform/i18n/Catalogue.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/i18n/PoFile.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto cat = tb::i18n::Catalogue::readMo(bytes, "ru", problems);
    if (!cat) __builtin_trap();
    for (unsigned long long n : {0ULL, 1ULL, 2ULL, 5ULL, 21ULL, 1000000ULL}) cat->findPlural("{0} stop", n);
    // Whatever a message says, substituting its placeholders never throws.
    if (const std::string* s = cat->find("Close in {0} s")) tb::i18n::substitute(*s, {"3"});
    const tb::i18n::PoFile po = tb::i18n::parsePo(bytes);
    tb::i18n::checkCatalogue(po, "ru", po);
    return 0;
}
