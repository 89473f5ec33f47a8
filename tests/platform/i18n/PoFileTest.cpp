// The catalogue sources as check-content reads them: every problem with its line.
#include "platform/i18n/CatalogueCheck.hpp"
#include "platform/i18n/PoFile.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tb::i18n::checkCatalogue;
using tb::i18n::parsePo;

const char* kTemplate = R"(# template
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#: scenes/MainMenu.json:Canvas/Home/Play
msgid "PLAY"
msgstr ""

#, python-brace-format
msgid "Close in {0} s"
msgstr ""

msgid ""
"Town Bus keeps your progress\n"
"on this device."
msgstr ""

msgid "{0} stop"
msgid_plural "{0} stops"
msgstr[0] ""
msgstr[1] ""

msgid "HOME"
msgstr ""
)";

const char* kHeader = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: de\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
)";

TEST(PoFile, ReadsEntriesWithTheirLinesFlagsContinuationsAndForms) {
    const auto pot = parsePo(kTemplate);
    // The streamed reason is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(pot.problems.empty()) << pot.problems.front().reason;
    ASSERT_EQ(pot.entries.size(), 6u);
    EXPECT_EQ(pot.entries[1].msgid, "PLAY");
    EXPECT_EQ(pot.entries[1].line, 7);
    EXPECT_TRUE(pot.entries[2].hasFlag("python-brace-format"));
    // The empty first string and its two continuations join into one text, and the escape becomes
    // a real line break.
    EXPECT_EQ(pot.entries[3].msgid, "Town Bus keeps your progress\non this device.");
    EXPECT_TRUE(pot.entries[4].plural);
    EXPECT_EQ(pot.entries[4].msgidPlural, "{0} stops");
    EXPECT_EQ(pot.entries[4].msgstr.size(), 2u);
    ASSERT_TRUE(pot.header());
    EXPECT_NE(pot.header()->msgstr[0].find("charset=UTF-8"), std::string::npos);
}

TEST(PoFile, SyntaxErrorsAreReportedAtTheirLines) {
    const std::string text = std::string(kHeader) + R"(
msgid "PLAY"
msgstr "SPIELEN
msgid "HOME"
msgstr "START\q"
msgstr "ZWEI"
msgstr "DREI"
bogus "x"
"dangling"

msgid "LATER"

msgid "{0} stop"
msgid_plural "{0} stops"
msgstr[1] "x"
)";
    const auto po = parsePo(text);
    struct Want {
        int line;
        std::string reason;
    };
    // A refused line leaves nothing behind, hence the follow-on problems: the unclosed string on 8
    // leaves PLAY on 7 without a msgstr, and msgstr[1] on 20 does the same to 18. HOME takes ZWEI
    // from 11 because 10 was refused, so only DREI on 12 is surplus. The list is in line order,
    // though the problem on 7 can't be known until later lines are read.
    const std::vector<Want> want = {{7, "without its msgstr"},  {8, "double quotes"},       {10, "unknown escape"},
                                    {12, "msgstr without"},     {13, "unknown keyword"},    {14, "continues nothing"},
                                    {16, "without its msgstr"}, {18, "without its msgstr"}, {20, "expected msgstr[0]"}};
    ASSERT_EQ(po.problems.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(po.problems[k].line, want[k].line) << po.problems[k].reason;
        EXPECT_NE(po.problems[k].reason.find(want[k].reason), std::string::npos) << po.problems[k].reason;
    }
}

TEST(PoFile, ACatalogueIsCheckedAgainstTheTemplateMessageByMessage) {
    const std::string text = std::string(kHeader) + R"(
msgid "PLAY"
msgstr "SPIELEN"

#, fuzzy, python-brace-format
msgid "Close in {0} s"
msgstr "Schließen in {0} s"

msgid ""
"Town Bus keeps your progress\n"
"on this device."
msgstr ""

msgid "{0} stop"
msgid_plural "{0} stops"
msgstr[0] "{0} Halt"
msgstr[1] "{1} Halte"

msgid "PAUSE"
msgstr "PAUSE"

msgid "PLAY"
msgstr "LOS"

#~ msgid "OLD"
#~ msgstr "ALT"
)";
    const auto problems = checkCatalogue(parsePo(text), "de", parsePo(kTemplate));
    struct Want {
        int line;
        std::string reason;
    };
    const std::vector<Want> want = {{1, "misses \"HOME\""},      {11, "fuzzy"}, {14, "not translated"}, {19, "{1}"},
                                    {24, "not in the template"}, {27, "twice"}};
    ASSERT_EQ(problems.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(problems[k].line, want[k].line) << problems[k].reason;
        EXPECT_NE(problems[k].reason.find(want[k].reason), std::string::npos) << problems[k].reason;
    }
}

TEST(PoFile, AHeaderThatDoesNotSuitItsLanguageIsReported) {
    struct Case {
        std::string header, reason;
    };
    for (const Case& c : {
             Case{"\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: ru\\n\"\n"
                  "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n",
                  "nplurals=2"},
             Case{"\"Content-Type: text/plain; charset=ISO-8859-5\\n\"\n\"Language: ru\\n\"\n", "not UTF-8"},
             Case{"\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: de\\n\"\n", "says Language"},
         }) {
        // An empty template has no messages to miss, which leaves the header as the thing under
        // test.
        const auto problems = checkCatalogue(parsePo("msgid \"\"\nmsgstr \"\"\n" + c.header), "ru", parsePo(""));
        ASSERT_FALSE(problems.empty()) << c.header;
        bool found = false;
        // One header can raise several problems, so the wanted reason may stand anywhere in the
        // list.
        for (const auto& p : problems) found = found || p.reason.find(c.reason) != std::string::npos;
        EXPECT_TRUE(found) << c.reason << " in " << problems.front().reason;
        EXPECT_EQ(problems.front().line, 1);
    }
}

TEST(CatalogueFiles, CheckContentNamesEachFileAndLineAndEveryMissingLanguage) {
    tbtest::TempDir content;
    content.write("locale/townbus.pot", kTemplate);
    content.write("locale/de.po", std::string(kHeader) + "\nmsgid \"PLAY\"\nmsgstr \"SPIELEN\"\n");
    content.write("locale/xx.po", kHeader);
    std::vector<tb::ContentProblem> problems;
    tb::i18n::checkCatalogueFiles(content.path, problems);
    std::string all;
    for (const auto& p : problems) all += p.text() + "\n";
    // A problem with a whole file has "/" where one inside a file has its line, as in de.po:1
    // below.
    EXPECT_NE(all.find("locale/fr.po: /: missing"), std::string::npos) << all;
    EXPECT_NE(all.find("locale/ru.po: /: missing"), std::string::npos) << all;
    EXPECT_NE(all.find("locale/de.po:1: misses \"Close in {0} s\""), std::string::npos) << all;
    EXPECT_NE(all.find("locale/xx.po: /: \"xx\" is not one of the game's languages"), std::string::npos) << all;
}

}  // namespace
