/*
 * Keeps one language, catalogue and generation number per engine, and answers text lookups from
 * them. Switching checks the code against the language table, gets the compiled catalogue through
 * a cache the whole process shares, raises the generation and sets the number format. Lookups then
 * read the engine's state without a lock and fall back on the English text they were given. The
 * mutex guards the system language, the folder list and the cache, and functions here take it
 * themselves, so none of them may be called while it is held.
 */
#include "platform/i18n/Language.hpp"

#include "platform/core/Formats.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/SafeFile.hpp"
#include "platform/i18n/Catalogue.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace tb::i18n {

namespace {

struct State {
    std::string code = "en";
    std::shared_ptr<const Catalogue> catalogue;
    // 0 marks an engine that has not chosen yet; the shared counter hands out 1 first.
    int generation = 0;
};

PerEngine<State>& state() {
    static PerEngine<State> s;
    return s;
}

// Counted over all engines, so two engines do not get the same number for different catalogues.
std::atomic<int> g_generations{0};

std::mutex g_mutex;  // the process-wide values below
std::string g_system = "en";
// Empty stands for the default folders, which catalogueDirs works out on each call.
std::vector<std::filesystem::path> g_dirs;

// Catalogues read so far, by file, size and time: engines that use the same language share one.
struct CacheKey {
    std::string path;
    // With size and time in the key, a catalogue rebuilt under the same path is read again instead
    // of served from the cache.
    std::uintmax_t size;
    std::filesystem::file_time_type time;
    bool operator<(const CacheKey& o) const { return std::tie(path, size, time) < std::tie(o.path, o.size, o.time); }
};
std::map<CacheKey, std::shared_ptr<const Catalogue>> g_cache;

// No catalogue comes near this.
constexpr std::size_t kMaxCatalogueBytes = 8u << 20;

// The first folder that holds the file decides: if that file cannot be read the search ends with
// null, and later folders are not tried.
std::shared_ptr<const Catalogue> readCatalogue(const std::string& code) {
    for (const std::filesystem::path& dir : Language::catalogueDirs()) {
        const std::filesystem::path file = dir / (code + ".mo");
        // The error_code overloads report failure without throwing, so a folder that cannot be
        // queried counts as one without the file.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        const CacheKey key{file.string(), std::filesystem::file_size(file, ec),
                           std::filesystem::last_write_time(file, ec)};
        {
            // The lock covers only the lookup, not the reading below. Two threads may therefore
            // read the same file at once; the later store replaces the earlier, and both results
            // stay valid through their shared_ptr.
            std::lock_guard lock(g_mutex);
            if (auto it = g_cache.find(key); it != g_cache.end()) return it->second;
        }
        std::string bytes, why;
        if (readRegularFile(file, kMaxCatalogueBytes, bytes, why) != ReadResult::Ok) {
            logf("language {}: {} cannot be read: {}; its texts show in English", code, file.string(), why);
            return nullptr;
        }
        std::vector<std::string> problems;
        auto cat = Catalogue::readMo(bytes, code, problems);
        for (const std::string& p : problems) logf("language {}: {}: {}", code, file.string(), p);
        std::lock_guard lock(g_mutex);
        g_cache[key] = cat;
        return cat;
    }
    return nullptr;
}

std::string lowerCode(std::string_view s) {
    // "de_DE.UTF-8@euro" -> "de"
    std::string code;
    for (char c : s) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        // tolower is undefined for negative values, which a plain char above 127 can have; hence
        // the cast.
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

}  // namespace

// The reference points into the engine's state, so a later use() changes the text behind it.
const std::string& Language::current() { return state().get().code; }

const LanguageInfo& Language::info() {
    const LanguageInfo* l = findLanguage(current());
    return l ? *l : english();
}

bool Language::use(const std::string& code) {
    const LanguageInfo* info = findLanguage(code);
    // Checked before anything is stored, which is what leaves the state untouched for an unknown
    // code.
    if (!info) {
        logf("language: \"{}\" is not one of the game's languages", code);
        return false;
    }
    State& s = state().get();
    s.code = code;
    s.catalogue = readCatalogue(code);
    // English without a catalogue is the normal case and is not logged.
    if (!s.catalogue && code != "en")
        logf("language {}: no catalogue {}.mo in the catalogue folders; its texts show in English", code, code);
    // Raised once the new catalogue is in place, so a text that sees the new number also finds the
    // new translations.
    s.generation = ++g_generations;
    fmtx::setNumberFormat({std::string(info->groupSeparator), std::string(info->decimalSeparator),
                           info->minGroupingDigits, std::string(info->percentSpace)});
    return true;
}

int Language::generation() { return state().get().generation; }

std::shared_ptr<const Catalogue> Language::catalogue() { return state().get().catalogue; }

// Leaves the code and number format alone. Null is allowed and makes lookups return the source
// text.
void Language::useCatalogue(std::shared_ptr<const Catalogue> cat) {
    State& s = state().get();
    s.catalogue = std::move(cat);
    s.generation = ++g_generations;
}

std::string Language::system() {
    std::lock_guard lock(g_mutex);
    return g_system;
}

void Language::setSystem(const std::string& code) {
    std::lock_guard lock(g_mutex);
    g_system = findLanguage(code) ? code : "en";
}

// The first set variable of LC_ALL, LC_MESSAGES and LANG gives the locale; an empty value counts
// as unset. With LANG=de_DE.UTF-8 and LANGUAGE=sv:fr the candidates are sv, fr, de_DE.UTF-8; sv is
// not in the table, so the answer is "fr".
std::string Language::fromLocale(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    auto set = [](const char* v) { return v && *v; };
    const char* locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : set(lang) ? lang : nullptr;
    // gettext's rule: LANGUAGE only counts when a locale other than C is set.
    if (!locale) return "en";
    const std::string loc = locale;
    if (loc == "C" || loc == "POSIX" || loc.rfind("C.", 0) == 0) return "en";
    std::vector<std::string> wanted;
    if (set(language)) {
        std::string_view list = language;
        while (!list.empty()) {
            const size_t colon = list.find(':');
            // Without a colon, find gives npos and substr takes the whole rest. Empty parts match
            // no language and drop out below.
            wanted.emplace_back(list.substr(0, colon));
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    wanted.push_back(loc);
    for (const std::string& w : wanted) {
        const std::string code = lowerCode(w);
        // The offered test keeps the pseudo-locale from being chosen through the environment.
        if (const LanguageInfo* l = findLanguage(code); l && l->offered) return code;
    }
    return "en";
}

std::string Language::fromEnvironment() {
    return fromLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::vector<std::filesystem::path> Language::catalogueDirs() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_dirs.empty()) return g_dirs;
    }
    std::vector<std::filesystem::path> dirs{Paths::contentDir() / "locale"};
    std::error_code ec;
    // This link to the running executable exists on Linux; where it cannot be resolved, ec is set
    // and only the content folder is searched.
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) dirs.push_back(exe.parent_path() / "locale");
    return dirs;
}

// The catalogue in use stays; the new folders count from the next use().
void Language::setCatalogueDirs(std::vector<std::filesystem::path> dirs) {
    std::lock_guard lock(g_mutex);
    g_dirs = std::move(dirs);
}

std::string tr(const std::string& msgid) {
    // In gettext files the empty msgid is the header, whose text must not show up in place of an
    // empty label.
    if (msgid.empty()) return msgid;
    if (const auto& cat = state().get().catalogue)
        if (const std::string* s = cat->find(msgid)) return *s;
    return msgid;
}

std::string trn(const std::string& one, const std::string& many, unsigned long long n) {
    if (const auto& cat = state().get().catalogue)
        if (const std::string* s = cat->findPlural(one, n)) return *s;
    // English's rule on the source texts: 1 gives `one`, 0 and 2 give `many`.
    return n == 1 ? one : many;
}

std::string substitute(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" becomes "{0}" and takes no
        // argument.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            const size_t close = pattern.find('}', i + 1);
            if (close != std::string::npos) {
                const std::string inner = pattern.substr(i + 1, close - i - 1);
                // At most three digits, so stoi below cannot overflow or throw.
                const bool digits = !inner.empty() && inner.size() < 4 &&
                    std::all_of(inner.begin(), inner.end(), [](char d) { return d >= '0' && d <= '9'; });
                if (digits && size_t(std::stoi(inner)) < args.size()) {
                    // The argument goes straight to the output and is not scanned again, so braces
                    // inside it stay as they are.
                    out += *(args.begin() + std::stoi(inner));
                    i = close;
                    continue;
                }
            }
        }
        // A "{" that starts no usable placeholder is copied alone and the rest follows as plain
        // text: "{5}" with two arguments stays "{5}".
        out += c;
    }
    return out;
}

std::string trf(const std::string& msgid, std::initializer_list<std::string> args) {
    // Translating before filling in lets a translation reorder the placeholders, as in "{1}: {0}".
    return substitute(tr(msgid), args);
}

}  // namespace tb::i18n
