// The catalogues as the game reads them: compiled .mo files, their plural rules, the per-message
// fallback to English for anything that would show wrongly, and the switch between languages.
#include "platform/core/Engine.hpp"
#include "platform/core/Formats.hpp"
#include "platform/core/Log.hpp"
#include "platform/i18n/Catalogue.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/i18n/PluralRule.hpp"
#include "platform/ui/Text.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using tb::i18n::Catalogue;
using tb::i18n::Language;
using tb::i18n::PluralRule;

// Form 0 is for 1, 21 and 31 but not 11, form 1 for 2 to 4 and 22 to 24 but not 12 to 14, and form
// 2 for the rest. For 111, n%10 is 1 but n%100 is 11, so the first test fails, the second fails as
// 1 is below 2, and the result is 2.
const std::string kRussianForms =
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";

std::string header(const std::string& language, const std::string& forms,
                   const std::string& type = "text/plain; charset=UTF-8") {
    // This becomes the translation of the message with the empty id, which is where a catalogue
    // keeps its header. The type can be replaced to try another charset.
    return "Content-Type: " + type + "\nLanguage: " + language + "\nPlural-Forms: " + forms + "\n";
}

// A compiled catalogue as msgfmt writes one: ids and translations ("\0" between a counted
// message's forms).
std::string mo(const std::vector<std::pair<std::string, std::string>>& msgs, bool bigEndian = false) {
    std::string out;
    // Appends four bytes, lowest first or highest first: 28 becomes 1C 00 00 00 or 00 00 00 1C.
    auto word = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out += char(bigEndian ? (v >> (24 - 8 * k)) & 0xFF : (v >> (8 * k)) & 0xFF);
    };
    const uint32_t n = uint32_t(msgs.size());
    // The file starts with seven words of 4 bytes, 28 in all, followed by two tables with 8 bytes
    // per message, a length and an offset. For two messages the ids' table is at 28, the
    // translations' at 44 and the strings begin at 60.
    const uint32_t originals = 28, translations = originals + 8 * n;
    uint32_t at = translations + 8 * n;
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> ids, strs;
    for (const auto& [id, str] : msgs) {
        // Offsets count from the start of the file. The length leaves out the closing NUL but
        // includes the NULs between the forms of a counted message.
        ids.push_back({uint32_t(id.size()), at + uint32_t(strings.size())});
        strings += id + '\0';
    }
    // The translations follow after all the ids, so this needs a second pass, with the offsets
    // carrying on from the strings gathered so far.
    for (const auto& [id, str] : msgs) {
        strs.push_back({uint32_t(str.size()), at + uint32_t(strings.size())});
        strings += str + '\0';
    }
    // The first word is the magic number of gettext's .mo format, and the order of its bytes tells
    // a reader how to read the rest. After it come revision 0, the count and the two table
    // offsets; the last two zeros say that there is no hash table.
    word(0x950412de);
    word(0);
    word(n);
    word(originals);
    word(translations);
    word(0);
    word(0);
    for (auto [len, off] : ids) word(len), word(off);
    for (auto [len, off] : strs) word(len), word(off);
    return out + strings;
}

// The NUL is added as a char. A string literal "\0" would add nothing, because appending a C
// string stops at its first NUL.
std::string plural(const std::string& one, const std::string& many) { return one + '\0' + many; }

TEST(PluralRule, EachLanguagesRuleGivesTheFormsItsGrammarWants) {
    struct Case {
        std::string forms;
        unsigned long long n;
        int form;
    };
    const std::string fr = "nplurals=2; plural=(n > 1);";
    // The Russian rows include the exceptions 11, 12 and 111. The rows with n/0 and n%0 check that
    // a zero divisor in a catalogue's rule gives a usable form and does not bring the program
    // down.
    for (const Case& c :
         {Case{kRussianForms, 1, 0}, Case{kRussianForms, 2, 1}, Case{kRussianForms, 4, 1}, Case{kRussianForms, 5, 2},
          Case{kRussianForms, 11, 2}, Case{kRussianForms, 12, 2}, Case{kRussianForms, 21, 0},
          Case{kRussianForms, 22, 1}, Case{kRussianForms, 111, 2}, Case{kRussianForms, 0, 2}, Case{fr, 0, 0},
          Case{fr, 1, 0}, Case{fr, 2, 1}, Case{"nplurals=1; plural=0;", 7, 0}, Case{"nplurals=2; plural=n/0;", 3, 0},
          Case{"nplurals=2; plural=n%0 + 5;", 3, 1},  // beyond the last form: the last
          Case{"nplurals=2;plural=!(n==1);", 1, 0}}) {
        std::string why;
        auto rule = PluralRule::parse(c.forms, why);
        // Asserted, since the rule is dereferenced next; the parser's own reason is printed on
        // failure.
        ASSERT_TRUE(rule) << c.forms << ": " << why;
        EXPECT_EQ(rule->formFor(c.n), c.form) << c.forms << " for " << c.n;
    }
}

TEST(PluralRule, ABrokenHeaderSaysWhyAndNeverLoopsOrOverflows) {
    // Five thousand opening brackets would take a parser that recurses without a limit just as
    // deep, so this has to be refused before the stack runs out.
    std::string deep = "nplurals=2; plural=";
    for (int i = 0; i < 5000; ++i) deep += '(';
    deep += "n";
    // In turn: no rule, no count, a count of zero, a count that is no number, an unclosed bracket,
    // a choice without its second branch, a single equals sign, a bracket too many, an unknown
    // variable, and the deep nesting.
    for (const std::string& bad :
         {std::string("nplurals=2;"), std::string("plural=n != 1;"), std::string("nplurals=0; plural=0;"),
          std::string("nplurals=x; plural=0;"), std::string("nplurals=2; plural=(n != 1;"),
          std::string("nplurals=2; plural=n ? 1;"), std::string("nplurals=2; plural=n = 1;"),
          std::string("nplurals=2; plural=n != 1 )"), std::string("nplurals=2; plural=m;"), deep}) {
        std::string why;
        EXPECT_FALSE(PluralRule::parse(bad, why)) << bad;
        // A refusal must always come with a reason.
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(Catalogue, ReadsMessagesAndCountedFormsInEitherByteOrder) {
    // Both rounds use the same messages and differ only in byte order, so any difference in the
    // results comes from reading the words.
    for (bool big : {false, true}) {
        std::vector<std::string> problems;
        const auto cat =
            Catalogue::readMo(mo({{"", header("ru", kRussianForms)},
                                  {"PLAY", "ИГРАТЬ"},
                                  {plural("{0} passenger", "{0} passengers"),
                                   std::string("{0} пассажир") + '\0' + "{0} пассажира" + '\0' + "{0} пассажиров"}},
                                 big),
                              "ru", problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        ASSERT_TRUE(cat->find("PLAY"));
        EXPECT_EQ(*cat->find("PLAY"), "ИГРАТЬ");
        EXPECT_EQ(cat->find("PAUSE"), nullptr);
        EXPECT_EQ(cat->find("{0} passenger"), nullptr) << "a counted message is no plain one";
        // The file's id holds both English forms, but the lookup takes the singular alone. The
        // header's rule then picks the form: 21 gives 0, 3 gives 1 and 11 gives 2.
        EXPECT_EQ(*cat->findPlural("{0} passenger", 21), "{0} пассажир");
        EXPECT_EQ(*cat->findPlural("{0} passenger", 3), "{0} пассажира");
        EXPECT_EQ(*cat->findPlural("{0} passenger", 11), "{0} пассажиров");
    }
}

TEST(Catalogue, AFileThatIsNoCatalogueGivesAnEmptyOneAndSaysWhy) {
    std::string good = mo({{"", header("de", "nplurals=2; plural=(n != 1);")}, {"PLAY", "SPIELEN"}});
    std::string pointsOut = good;
    // With two messages the second id's table entry fills bytes 36 to 43, length first. Byte 43 is
    // the top byte of the little-endian offset, so the offset jumps to over two billion.
    pointsOut[43] = char(0x7F);  // the second id's offset far past the end
    std::string huge = good;
    // Bytes 8 to 11 hold the message count. Three bytes of FF make it 16,777,215, far more than
    // the file has room for, so the count must be checked against the size before the tables are
    // read.
    huge[8] = huge[9] = huge[10] = char(0xFF);
    std::string revision = good;
    // Bytes 4 to 7 are the revision, whose upper half is the major number. Setting byte 6 to 2
    // makes that major revision 2.
    revision[6] = 2;
    // The cut at 20 falls inside the 28-byte header and the cut at 40 inside the table of ids. The
    // last entry has the wrong magic number.
    for (const std::string& bytes : {std::string(), std::string("hello"), good.substr(0, 20), good.substr(0, 40),
                                     pointsOut, huge, revision, std::string(100, '\xFF')}) {
        std::vector<std::string> problems;
        const auto cat = Catalogue::readMo(bytes, "de", problems);
        // Even a useless file gives a catalogue object, only an empty one.
        ASSERT_TRUE(cat);
        EXPECT_EQ(cat->find("PLAY"), nullptr);
        EXPECT_FALSE(problems.empty());
    }
}

TEST(Catalogue, AMessageThatWouldShowWronglyFallsBackToEnglishAlone) {
    struct Case {
        std::string id, str, reason;
    };
    // One entry per kind of damage: a placeholder lost, one with another number, a brace left
    // open, a character cut in the middle (C3 starts a two-byte one), an empty translation, three
    // forms under a two-form rule, and a form using a placeholder that the English lacks.
    const std::vector<Case> bad = {
        {"Close in {0} s", "Schließen in s", "placeholders"},
        {"Reward in {0} s", "Belohnung in {1} s", "placeholders"},
        {"Mission {0}", "Mission {0", "braces"},
        {"RESUME", "WEITER\xC3", "UTF-8"},
        {"HOME", "", "empty"},
        {plural("{0} stop", "{0} stops"), std::string("{0} Halt") + '\0' + "{0} Halte" + '\0' + "{0} Haltes",
         "plural forms"},
        {plural("{0} bus", "{0} buses"), std::string("{0} Bus") + '\0' + "{1} Busse", "source texts do not give"},
    };
    std::vector<std::pair<std::string, std::string>> msgs = {{"", header("de", "nplurals=2; plural=(n != 1);")},
                                                             {"PLAY", "SPIELEN"}};
    for (const Case& c : bad) msgs.push_back({c.id, c.str});
    std::vector<std::string> problems;
    const auto cat = Catalogue::readMo(mo(msgs), "de", problems);
    EXPECT_EQ(*cat->find("PLAY"), "SPIELEN") << "the good message stays";
    // Neither the header nor any of the rejected messages is counted.
    EXPECT_EQ(cat->size(), 1u);
    // There is exactly one report per bad message, in file order, so index k matches the k-th
    // case. The sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(problems.size(), bad.size());
    for (size_t k = 0; k < bad.size(); ++k)
        EXPECT_NE(problems[k].find(bad[k].reason), std::string::npos) << problems[k];
}

TEST(Catalogue, AHeaderWithTheWrongPluralRuleCostsOnlyTheCountedMessages) {
    struct Case {
        std::string header, reason;
    };
    // The first rule reads well but has two forms where Russian needs three. The second has three
    // but picks wrongly: it gives form 0 for 11, which should be 2, and form 2 for 3, which should
    // be 1. The third does not parse, and the last header has no rule at all.
    for (const Case& c : {Case{header("ru", "nplurals=2; plural=(n != 1);"), "nplurals=2"},
                          Case{header("ru", "nplurals=3; plural=(n%10==1 ? 0 : n%10==2 ? 1 : 2);"), "form"},
                          Case{header("ru", "nplurals=3; plural=(n;"), "does not read"},
                          Case{"Content-Type: text/plain; charset=UTF-8\nLanguage: ru\n", "no Plural-Forms"}}) {
        std::vector<std::string> problems;
        const auto cat = Catalogue::readMo(
            mo({{"", c.header},
                {"PLAY", "ИГРАТЬ"},
                {plural("{0} stop", "{0} stops"), std::string("{0} a") + '\0' + "{0} b" + '\0' + "{0} c"}}),
            "ru", problems);
        EXPECT_EQ(*cat->find("PLAY"), "ИГРАТЬ") << c.header;
        // A null here is what lets the caller fall back to the English forms, while the plain
        // message above stays translated.
        EXPECT_EQ(cat->findPlural("{0} stop", 2), nullptr) << c.header;
        // At least two reports are expected, and the header's must come first, as the next check
        // reads index 0.
        ASSERT_GE(problems.size(), 2u) << c.header;
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
    }
    std::vector<std::string> problems;
    // The header is the only message here, so the single report can only be about the charset.
    Catalogue::readMo(mo({{"", header("de", "nplurals=2; plural=(n != 1);", "text/plain; charset=ISO-8859-1")}}), "de",
                      problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not UTF-8"), std::string::npos) << problems[0];
}

TEST(Translate, SubstituteFillsNumberedPlaceholdersAndLeavesTheRest) {
    struct Case {
        std::string pattern, out;
    };
    // The arguments are 120 and x. Doubled braces become single ones and are not read again, so
    // "{{0}} {0}" gives "{0} 120". A number without an argument, an open brace and a name in
    // braces stay as written.
    for (const Case& c :
         {Case{"{0} m", "120 m"}, Case{"{1} of {0}", "x of 120"}, Case{"{{0}} {0}", "{0} 120"},
          Case{"{2} left", "{2} left"}, Case{"{0", "{0"}, Case{"}{", "}{"}, Case{"{abc}", "{abc}"}, Case{"", ""}})
        EXPECT_EQ(tb::i18n::substitute(c.pattern, {"120", "x"}), c.out) << c.pattern;
}

TEST(Language, TheSystemLanguageFollowsTheLocaleVariablesAsGettextReadsThem) {
    struct Case {
        // A null pointer stands for a variable that is not set.
        const char *language, *lcAll, *lcMessages, *lang, *code;
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG, with an empty value passed over like an
    // unset one. LANGUAGE is a list that is tried first, but only if the locale so found is not C:
    // with en_GB, "pt_BR:fr:de" skips Portuguese, which the game lacks, and gives French. When
    // nothing fits, the answer is English.
    for (const Case& c : {
             Case{nullptr, nullptr, nullptr, nullptr, "en"}, Case{nullptr, nullptr, nullptr, "C", "en"},
             Case{nullptr, nullptr, nullptr, "POSIX", "en"}, Case{nullptr, nullptr, nullptr, "C.UTF-8", "en"},
             Case{"de", nullptr, nullptr, nullptr, "en"},  // LANGUAGE alone: the locale is C
             Case{"de", "C", nullptr, "ru_RU.UTF-8", "en"}, Case{nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
             Case{nullptr, nullptr, nullptr, "fr_CA", "fr"}, Case{nullptr, nullptr, "es_ES.UTF-8", "de_DE.UTF-8", "es"},
             Case{nullptr, "ru_RU.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "ru"},
             Case{"pt_BR:fr:de", nullptr, nullptr, "en_GB.UTF-8", "fr"},
             Case{"pt_BR", nullptr, nullptr, "de_AT@euro", "de"}, Case{nullptr, nullptr, nullptr, "ja_JP.UTF-8", "en"},
             Case{nullptr, "", "", "es", "es"},
             Case{"pseudo", nullptr, nullptr, "en_US.UTF-8", "en"},  // never a player's language
         })
        EXPECT_EQ(Language::fromLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.code)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

class LanguageSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        // Only German and Russian get a file, and the Russian one has no counted message. Spanish
        // and French stay without a catalogue, so the tests can see what happens then.
        dir.write("de.mo",
                  mo({{"", header("de", "nplurals=2; plural=(n != 1);")},
                      {"PLAY", "SPIELEN"},
                      {"Mission No ", "Mission Nr. "},
                      {"Close in {0} s", "Schließen in {0} s"},
                      {plural("{0} stop", "{0} stops"), std::string("{0} Halt") + '\0' + "{0} Halte"}}));
        dir.write("ru.mo", mo({{"", header("ru", kRussianForms)}, {"PLAY", "ИГРАТЬ"}}));
        Language::setCatalogueDirs({dir.path});
    }
    // The folders are static state that outlives the fixture. TearDown runs before the members are
    // destroyed, so the language code lets go of the temporary folder first.
    void TearDown() override { Language::setCatalogueDirs({}); }
    tbtest::TempDir dir;
    tb::Engine engine;
};

TEST_F(LanguageSwitch, EveryLookupAndNumberFollowsTheLanguageInUse) {
    EXPECT_EQ(Language::current(), "en");
    EXPECT_EQ(tb::tr("PLAY"), "PLAY");
    EXPECT_EQ(tb::fmtx::groupedInt(1234567), "1,234,567");
    ASSERT_TRUE(Language::use("de"));
    EXPECT_EQ(tb::tr("PLAY"), "SPIELEN");
    EXPECT_EQ(tb::tr("PAUSE"), "PAUSE") << "a text the catalogue lacks shows as it is";
    EXPECT_EQ(tb::trf("Close in {0} s", {"3"}), "Schließen in 3 s");
    EXPECT_EQ(tb::trn("{0} stop", "{0} stops", 1), "{0} Halt");
    EXPECT_EQ(tb::trn("{0} stop", "{0} stops", 4), "{0} Halte");
    EXPECT_EQ(tb::fmtx::groupedInt(1234567), "1.234.567");
    EXPECT_EQ(tb::fmtx::percent(40), "40\u00A0%");
    // 12.25 is exact in binary and lies halfway, and it goes to the even digit: 12,2 and not 12,3.
    EXPECT_EQ(tb::fmtx::oneDecimal(12.25), "12,2");
    EXPECT_EQ(tb::fmtx::oneDecimal(-0.5), "-0,5");
    struct Case {
        std::string code;
        long long value;
        std::string shown;
    };
    for (const Case& c : {Case{"es", 1250, "1250"}, Case{"es", 12500, "12.500"}, Case{"es", -12500, "-12.500"},
                          Case{"fr", 1250, "1\u202F250"}, Case{"ru", 6000, "6\u00A0000"}, Case{"ru", 999, "999"},
                          Case{"en", 6000, "6,000"}, Case{"en", 0, ""}}) {
        // Spanish and French are accepted here without a catalogue, so the number format depends
        // on the language alone.
        ASSERT_TRUE(Language::use(c.code));
        EXPECT_EQ(tb::fmtx::groupedInt(c.value), c.shown) << c.code << " " << c.value;
    }
    ASSERT_TRUE(Language::use("ru"));
    EXPECT_EQ(tb::tr("PLAY"), "ИГРАТЬ");
    EXPECT_EQ(tb::trn("{0} stop", "{0} stops", 4), "{0} stops") << "Russian lacks it: English";
}

TEST_F(LanguageSwitch, AnUnknownLanguageChangesNothingAndAMissingCatalogueIsLogged) {
    ASSERT_TRUE(Language::use("de"));
    const int generation = Language::generation();
    EXPECT_FALSE(Language::use("xx"));
    EXPECT_EQ(Language::current(), "de");
    // The generation must not move on a refused switch, or code comparing it would see a change
    // that never happened.
    EXPECT_EQ(Language::generation(), generation);
    // Cleared first, so that the message found below can only come from this switch.
    tb::Log::clear();
    ASSERT_TRUE(Language::use("fr"));  // no fr.mo in the folder
    EXPECT_TRUE(tb::Log::contains("no catalogue fr.mo"));
    EXPECT_EQ(tb::tr("PLAY"), "PLAY");
    EXPECT_EQ(tb::fmtx::groupedInt(1250), "1\u202F250") << "its numbers still the French way";
}

TEST_F(LanguageSwitch, ABrokenCatalogueFileIsLoggedAndShowsEnglish) {
    dir.write("es.mo", "not a catalogue at all");
    tb::Log::clear();
    // The switch itself succeeds; only the texts fall back to English.
    ASSERT_TRUE(Language::use("es"));
    EXPECT_TRUE(tb::Log::contains("es.mo: not a compiled catalogue"));
    EXPECT_EQ(tb::tr("PLAY"), "PLAY");
}

TEST_F(LanguageSwitch, ANewEngineStartsInEnglish) {
    ASSERT_TRUE(Language::use("de"));
    {
        // The second engine lives inside the first one's lifetime. It begins in English, and when
        // its scope ends the first engine's German is in force again.
        tb::Engine second;
        EXPECT_EQ(Language::current(), "en");
        EXPECT_EQ(tb::tr("PLAY"), "PLAY");
        EXPECT_EQ(tb::fmtx::groupedInt(6000), "6,000");
    }
    EXPECT_EQ(Language::current(), "de");
}

TEST_F(LanguageSwitch, ALabelShowsItsTextInTheLanguageInUseAndFollowsEverySwitch) {
    // Three kinds of label: one looks its text up, one is composed by a function, and one shows
    // its text untouched because translate is off.
    tb::Text label, composed, name;
    label.text = "PLAY";
    name.text = "PLAY";
    name.translate = false;
    // The function is kept and not just its result, so it can run again after a switch and look up
    // its parts in the new language.
    composed.compose([] { return tb::tr("Mission No ") + "5"; });
    EXPECT_EQ(label.shown(), "PLAY");
    EXPECT_EQ(composed.shown(), "Mission No 5");
    EXPECT_EQ(composed.text, "Mission No 5");
    ASSERT_TRUE(Language::use("de"));
    EXPECT_EQ(label.shown(), "SPIELEN");
    EXPECT_EQ(composed.shown(), "Mission Nr. 5");
    EXPECT_EQ(name.shown(), "PLAY");
    // text is a plain field, so no setter can announce the change; shown() has to notice it by
    // itself, with no language switch in between.
    label.text = "Mission No ";
    EXPECT_EQ(label.shown(), "Mission Nr. ") << "a new text is looked up at once";
    composed.text = "PLAY";
    EXPECT_EQ(composed.shown(), "SPIELEN") << "setting the text ends the composition";
    ASSERT_TRUE(Language::use("en"));
    // If the composition were still alive, this switch would bring back "Mission No 5".
    EXPECT_EQ(composed.shown(), "PLAY");
    EXPECT_EQ(label.shown(), "Mission No ");
}

}  // namespace
