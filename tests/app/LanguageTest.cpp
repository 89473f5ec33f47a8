// The language a game starts in: the player's stored choice, else the device's; a run's own
// language; and the command line's --language, through the built executable.
#include "support/TempDir.hpp"

#include "app/Game.hpp"
#include "persistence/LanguagePref.hpp"
#include "platform/core/Engine.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using tb::i18n::Language;

// Sets the language the game takes for the device's and puts "en" back when it goes out of scope,
// whatever was set before. The setting is static, so it would otherwise reach later tests in the
// same process. Declare it before the Game objects that depend on it, so that it outlives them.
struct DeviceLanguage {
    explicit DeviceLanguage(const std::string& code) { Language::setSystem(code); }
    ~DeviceLanguage() { Language::setSystem("en"); }
};

// Five games run one after another over the same data folder, and the stored value is the only
// link between them: nothing at first, then 102 (German), 100 (the device's) and 7 (unknown). The
// first four are closed in scopes of their own before the next one starts.
TEST(LanguageChoice, TheDevicesLanguageUntilThePlayerChoosesThenTheChoiceInEveryLaterRun) {
    DeviceLanguage device("fr");
    tbtest::TempDir data;
    tb::GameOptions o;
    o.dataDir = data.path;
    o.contentDir = TB_SOURCE_CONTENT;
    {
        tb::Game first(o);
        EXPECT_EQ(Language::current(), "fr") << "nothing stored: the device's";
        EXPECT_EQ(tb::tr("PLAY"), "JOUER");
        LanguagePref::choose(102);
        EXPECT_EQ(Language::current(), "de") << "at once";
        EXPECT_EQ(tb::tr("PLAY"), "SPIELEN");
        // The end of a frame writes changed preferences to the data folder. Without it the next
        // game would depend on some other moment of saving to find 102.
        first.engine().frame(1.0f / 60);
    }
    {
        tb::Game second(o);
        EXPECT_EQ(tb::PrefStore::current().GetInt(LanguagePref::KEY), 102);
        EXPECT_EQ(Language::current(), "de");
        // Going back to the device's language stores a value of its own, 100, rather than removing
        // the key; the third game checks that.
        LanguagePref::choose(LanguagePref::kDevice);
        EXPECT_EQ(Language::current(), "fr");
        second.engine().frame(1.0f / 60);
    }
    {
        tb::Game third(o);
        EXPECT_EQ(tb::PrefStore::current().GetInt(LanguagePref::KEY), 100);
        EXPECT_EQ(Language::current(), "fr");
        // A value no version wrote reads as the device's language.
        tb::PrefStore::current().SetInt(LanguagePref::KEY, 7);
        // Puts the 7 on disk. Its effect is seen only in the fifth game, because the fourth is
        // given a language of its own.
        third.engine().frame(1.0f / 60);
    }
    {
        // A copy, so that o stays without a language for the fifth game.
        tb::GameOptions ru = o;
        ru.language = "ru";
        tb::Game fourth(ru);
        EXPECT_EQ(Language::current(), "ru") << "a run's own language wins";
        EXPECT_EQ(tb::PrefStore::current().GetInt(LanguagePref::KEY), 7) << "and is not stored";
    }
    // With no language given, the stored 7 is what counts: the result is the device's "fr", not
    // the "ru" of the run before.
    tb::Game fifth(o);
    EXPECT_EQ(Language::current(), "fr");
}

struct Outcome {
    int code;
    std::string output;
};

// Runs a command through the shell with its error output merged into the captured text. The code
// is the command's exit code, or -1 if it could not be started or did not exit normally, for
// example when a signal ended it. The caller quotes whatever the shell would split.
Outcome shell(const std::string& cmd) {
    Outcome r{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    // Reached only once the pipe has been read to its end, so a command with much output cannot
    // block on a full pipe while this waits for it. The returned value is a wait status, hence the
    // macros below.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(LanguageOption, ARunTakesTheLanguageItIsGivenAndAScriptIgnoresTheMachinesLocale) {
    tbtest::TempDir data;
    const std::string townbus = std::string(TB_BINARY_DIR) + "/townbus";
    const std::string script = (data.path / "play.tbs").string();
    // env holds assignments placed before the executable, an empty language means that no
    // --language is passed, and play is the label expected on the button.
    struct Case {
        std::string env, language, play;
    };
    // The two rows without a language set a German and a French locale and still expect "PLAY".
    // The "LC_ALL=C" row shows that --language does not need a matching locale.
    for (const Case& c : {Case{"", "de", "SPIELEN"}, Case{"", "ru", "ИГРАТЬ"}, Case{"LANG=de_DE.UTF-8", "", "PLAY"},
                          Case{"LANGUAGE=fr LC_ALL=fr_FR.UTF-8", "", "PLAY"}, Case{"LC_ALL=C", "es", "JUGAR"},
                          Case{"", "pseudo", "PĹÁÝÅÉ"}}) {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the command below reads it. Each case overwrites the last one's
        // script.
        std::ofstream(script) << "prefs privacy int 1\nuntil scene MainMenu within 3\nframes 1\n"
                              << "expect text Canvas/BottomBar/NextButton/Label == \"" << c.play << "\"\n";
        // The label is compared inside the game's process; the exit code is what brings the
        // script's verdict back to the test.
        const Outcome r =
            shell("env " + c.env + " " + townbus + " --headless --quiet --content-dir " + TB_SOURCE_CONTENT +
                  " --data-dir " + (data.path / "d").string() + " --fresh-data --script " + script +
                  (c.language.empty() ? "" : " --language " + c.language));
        EXPECT_EQ(r.code, 0) << c.env << " --language " << c.language << ": " << r.output;
    }
    const Outcome bad = shell(townbus + " --headless --language xx");
    EXPECT_NE(bad.code, 0);
    EXPECT_NE(bad.output.find("--language"), std::string::npos) << bad.output;
}

// A catalogue with a broken message, as a translator might leave it: check-content names its file
// and line, and the game shows that one text in English, with a log line, and the rest in German.
TEST(BrokenCatalogue, CheckContentNamesItsLineAndTheGameShowsThatTextInEnglish) {
    namespace fs = std::filesystem;
    tbtest::TempDir content, data;
    // Everything but the locale folder is linked to the source content. The locale folder must be
    // a real one, because de.po is rewritten in it and a link would lead that write into the
    // source tree.
    for (const char* part : {"scenes", "templates", "sprites", "sounds", "fonts", "icons"})
        fs::create_directory_symlink(fs::path(TB_SOURCE_CONTENT) / part, content.path / part);
    fs::create_directories(content.path / "locale");
    fs::copy_file(fs::path(TB_SOURCE_CONTENT) / "locale/townbus.pot", content.path / "locale/townbus.pot");
    std::ifstream in(fs::path(TB_SOURCE_CONTENT) / "locale/de.po");
    std::ostringstream po;
    int line = 0, broken = 0;
    for (std::string l; std::getline(in, l);) {
        ++line;
        if (l == "msgstr \"SPIELEN\"") {
            l = "msgstr \"SPIELEN {0}\"";
            broken = line;
        }
        po << l << "\n";
    }
    ASSERT_GT(broken, 0) << "de.po translates PLAY as SPIELEN";
    std::ofstream(content.path / "locale/de.po") << po.str();
    const std::string townbus = std::string(TB_BINARY_DIR) + "/townbus";
    const Outcome checked = shell(townbus + " check-content " + content.path.string());
    EXPECT_EQ(checked.code, 1) << checked.output;
    // The entry's line is its msgid's, just above the msgstr.
    EXPECT_NE(checked.output.find("locale/de.po:" + std::to_string(broken - 1) +
                                  ": \"PLAY\": the translation has the "
                                  "placeholders {0} where the source text has none"),
              std::string::npos)
        << checked.output;
    // Compiled as the build compiles it, it is what a player's game would read.
    const Outcome compiled =
        shell("msgfmt -o " + (content.path / "locale/de.mo").string() + " " + (content.path / "locale/de.po").string());
    ASSERT_EQ(compiled.code, 0) << compiled.output;
    const std::string script = (data.path / "play.tbs").string();
    // The "BEWERTEN" label proves that the German catalogue was loaded; "PLAY" alone would also
    // show if it were missing. The tripled backslashes leave \" in the script, so the log text
    // looked for has quotes around PLAY.
    std::ofstream(script) << "prefs privacy int 1\nuntil scene MainMenu within 3\nframes 1\n"
                          << "expect text Canvas/BottomBar/NextButton/Label == \"PLAY\"\n"
                          << "expect text Canvas/Home/RateButton/Label == \"BEWERTEN\"\n"
                          << "expect log \"\\\"PLAY\\\" shows in English\"\n";
    const Outcome played = shell(townbus + " --headless --quiet --language de --content-dir " + content.path.string() +
                                 " --data-dir " + (data.path / "d").string() + " --fresh-data --script " + script);
    EXPECT_EQ(played.code, 0) << played.output;
}

}  // namespace
