/*
 * Checks the translation files in the content directory's "locale" folder and appends what it
 * finds to the caller's list. Which files are checked depends on townbus.pot: with it, the .po
 * sources are compared against that template and .mo files are not opened; without it, each .mo
 * file is read the way the game reads it. A file that fails is reported and the loop moves on to
 * the next, but an unreadable template ends the check.
 */
#include "platform/i18n/CatalogueCheck.hpp"

#include "platform/core/SafeFile.hpp"
#include "platform/i18n/Catalogue.hpp"
#include "platform/i18n/Languages.hpp"
#include "platform/i18n/PoFile.hpp"

#include <algorithm>

namespace tb::i18n {

namespace {

// 8 MiB, the most that is read from one file.
constexpr std::size_t kMaxBytes = 8u << 20;

bool read(const std::filesystem::path& file, const std::string& name, std::string& text,
          std::vector<ContentProblem>& out) {
    std::string why;
    if (readRegularFile(file, kMaxBytes, text, why) == ReadResult::Ok) return true;
    out.push_back({name, "", "cannot be read: " + why, 0});
    return false;
}

void add(std::vector<ContentProblem>& out, const std::string& file, const PoProblem& p) {
    out.push_back({file, "", p.reason, std::max(1, p.line)});
}

}  // namespace

void checkCatalogueFiles(const std::filesystem::path& contentDir, std::vector<ContentProblem>& out) {
    namespace fs = std::filesystem;
    const fs::path dir = contentDir / "locale";
    std::error_code ec;
    // Content without a locale folder is not a problem.
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> sources, compiled;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".po") sources.push_back(e.path());
        if (e.path().extension() == ".mo") compiled.push_back(e.path());
    }
    // Directory order is unspecified; sorting keeps the reports in the same order from run to run.
    std::sort(sources.begin(), sources.end());
    std::sort(compiled.begin(), compiled.end());
    const fs::path potFile = dir / "townbus.pot";
    if (!fs::exists(potFile, ec)) {
        if (!sources.empty()) out.push_back({"locale/townbus.pot", "", "missing: run tools/i18n/extract.py", 0});
        for (const fs::path& mo : compiled) {
            const std::string name = "locale/" + mo.filename().string();
            const std::string lang = mo.stem().string();
            if (!findLanguage(lang)) {
                out.push_back({name, "", "\"" + lang + "\" is not one of the game's languages", 0});
                continue;
            }
            std::string bytes;
            if (!read(mo, name, bytes, out)) continue;
            std::vector<std::string> problems;
            // Only the problems matter here, so the catalogue itself is dropped. The file's stem
            // serves as the language: "de.mo" is checked against the plural rule of "de".
            Catalogue::readMo(bytes, lang, problems);
            for (auto& p : problems) out.push_back({name, "", p, 0});
        }
        return;
    }
    std::string potText;
    // Every source is compared with the template, so nothing further can be checked without it.
    // Problems inside a readable template are reported and the work goes on.
    if (!read(potFile, "locale/townbus.pot", potText, out)) return;
    const PoFile pot = parsePo(potText);
    for (const PoProblem& p : pot.problems) add(out, "locale/townbus.pot", p);
    for (const LanguageInfo& l : languages()) {
        // Only the test for a missing file is skipped; an en.po that exists still goes through the
        // loop below.
        if (l.code == "en") continue;  // the source texts themselves; a catalogue is optional
        if (!fs::exists(dir / (std::string(l.code) + ".po"), ec))
            out.push_back({"locale/" + std::string(l.code) + ".po", "",
                           "missing: the game speaks " + std::string(l.nativeName) + " and needs its catalogue", 0});
    }
    for (const fs::path& po : sources) {
        const std::string name = "locale/" + po.filename().string();
        const std::string lang = po.stem().string();
        if (!findLanguage(lang)) {
            out.push_back(
                {name, "", "\"" + lang + "\" is not one of the game's languages (src/platform/i18n/Languages.cpp)", 0});
            continue;
        }
        std::string text;
        if (!read(po, name, text, out)) continue;
        for (const PoProblem& p : checkCatalogue(parsePo(text), lang, pot)) add(out, name, p);
    }
}

}  // namespace tb::i18n
