// Every label of the menu and the driving scene, on every screen and panel, fits its rect at
// 1280x720 and at 1024x768 in every language and in the pseudo-locale (every text 40 % longer):
// the texts the content holds and those the game writes into labels as it runs.
#include "app/Game.hpp"
#include "desktop/ui/TextFit.hpp"
#include "gameplay/DirectionUI.hpp"
#include "gameplay/HudReadouts.hpp"
#include "gameplay/InstructionPannel.hpp"
#include "gameplay/ModeText.hpp"
#include "menus/BusSelection.hpp"
#include "menus/LanguageSetting.hpp"
#include "menus/LoadingScreen.hpp"
#include "menus/MainMenuController.hpp"
#include "persistence/LanguagePref.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Formats.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Text.hpp"
#include "replay/GhostRun.hpp"
#include "results/GamePanelS.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tb::Text;

// Each name is handed to Language::use in problems, so a name it refuses fails the test. With the
// two screens below this makes twelve passes per scene.
const std::vector<std::string> kLanguages = {"en", "de", "fr", "es", "ru", "pseudo"};
const std::vector<std::pair<int, int>> kScreens = {{1280, 720}, {1024, 768}};

// A label the game writes into, and what it may write there (made in the language in use).
struct Written {
    // Not owned: the label belongs to a component of the scene that was open when the list was
    // made, so the list must not outlive that scene.
    Text* label;
    // A function rather than a ready list, because the strings have to be made again after each
    // change of language.
    std::function<std::vector<std::string>()> texts;
};

// The list is taken by value and overwritten in place, so a component's own ids stay untranslated
// and can be looked up again in the next language.
std::vector<std::string> translated(std::vector<std::string> ids) {
    for (auto& s : ids) s = tb::tr(s);
    return ids;
}

// The labels the code fills, found through the components that fill them.
std::vector<Written> writtenLabels(tb::Engine& engine) {
    std::vector<Written> out;
    auto add = [&](Text* label, std::function<std::vector<std::string>()> texts) {
        // A component may have no label set. Skipping it here lets problems use every stored
        // pointer without a null check.
        if (label) out.push_back({label, std::move(texts)});
    };
    for (tb::Component* c : engine.allComponents()) {
        if (auto* p = dynamic_cast<InstructionPannel*>(c)) {
            add(p->ModeNameText, [] { return translated({"PARKING MODE", "FREE MODE", "PICK & DROP MODE"}); });
            add(p->MissionNoText, [] { return std::vector<std::string>{tb::tr("Mission No ") + "10"}; });
            // Only the pointer is captured, so Instructions is read at each call and the component
            // must still be alive then.
            add(p->InstructionText, [p] { return translated(p->Instructions); });
        } else if (auto* m = dynamic_cast<ModeText*>(c)) {
            add(m->label, [m] { return translated(m->texts); });
        } else if (auto* b = dynamic_cast<BusSelection*>(c)) {
            add(b->_txtequip, [] { return translated({"Equiped", "Equip"}); });
            add(b->_Descriptiontxt, [b] { return translated(b->_description); });
            add(b->_price, [] { return std::vector<std::string>{tb::fmtx::fixed0(99999)}; });
        } else if (auto* menu = dynamic_cast<MainMenuController*>(c)) {
            add(menu->Txt_Cashbar, [] { return std::vector<std::string>{tb::fmtx::groupedInt(1234567)}; });
        } else if (auto* panel = dynamic_cast<GamePanelS*>(c)) {
            add(panel->TXT_Time, [] { return std::vector<std::string>{tb::fmtx::minutesSeconds(60, 0)}; });
            // The level's reward, doubled by the video.
            add(panel->TXT_Total, [] { return std::vector<std::string>{tb::fmtx::groupedInt(200)}; });
        } else if (auto* d = dynamic_cast<DirectionUI*>(c)) {
            // Shared by both distance labels. The number goes in through the translated pattern,
            // giving "1500 m" where the pattern is left as it is.
            const auto far = [] { return std::vector<std::string>{tb::trf("{0} m", {"1500"})}; };
            add(d->_Distance, far);
            add(d->_TotalDistance, far);
        } else if (auto* s = dynamic_cast<Speedometer*>(c)) {
            add(s->SpeedText, [] { return std::vector<std::string>{"188"}; });
            add(s->GearText, [] { return translated({"R", "D"}); });
        } else if (auto* l = dynamic_cast<LoadingScreen*>(c)) {
            add(l->loadPercent, [] { return std::vector<std::string>{tb::fmtx::percent(100)}; });
        } else if (auto* g = dynamic_cast<GhostRun*>(c)) {
            // One negative, one positive and one zero difference, so each sign is measured as
            // deltaText itself formats it.
            add(g->DeltaText, [] {
                return std::vector<std::string>{GhostRun::deltaText(-123.4), GhostRun::deltaText(88.8),
                                                GhostRun::deltaText(0)};
            });
        } else if (auto* ls = dynamic_cast<LanguageSetting*>(c)) {
            add(ls->label, [] {
                std::vector<std::string> names;
                for (int choice : LanguagePref::choices()) names.push_back(LanguagePref::nameOf(choice));
                return names;
            });
        }
    }
    return out;
}

// What does not fit in the scene that is open, in every language and at every screen size.
std::string problems(tb::Engine& engine, tb::TextLayout& layout, const std::string& scene) {
    std::string all;
    // Collected once for all passes: the labels stay the same while only the language and the
    // frame change.
    const auto written = writtenLabels(engine);
    for (const std::string& lang : kLanguages) {
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal
        // form.
        EXPECT_TRUE(tb::i18n::Language::use(lang));
        for (auto [w, h] : kScreens) {
            const tb::UiFrame frame = tb::UiFrame::forScreen(w, h);
            // Starts every reported line, for example "MainMenu de 1024x768: ".
            const std::string where = fmt::format("{} {} {}x{}: ", scene, lang, w, h);
            int checked = 0;
            for (const auto& p : tb::labelsThatDoNotFit(engine, layout, frame, &checked))
                all += where + p.object + " \"" + p.text + "\": " + p.why + "\n";
            // An empty problem list would also come from a scene where nothing was measured, so
            // each pass must have looked at more than 50 labels.
            EXPECT_GT(checked, 50) << where << "the scene's labels";
            for (const Written& wl : written) {
                // Put back after the trials; otherwise the next pass of labelsThatDoNotFit would
                // measure the last trial text instead of the label's own.
                const std::string before = wl.label->text;
                for (const std::string& t : wl.texts()) {
                    wl.label->text = t;
                    const std::string why = tb::whyTextDoesNotFit(*wl.label, layout, frame);
                    if (!why.empty()) all += where + wl.label->object()->path() + " \"" + t + "\": " + why + "\n";
                }
                wl.label->text = before;
            }
        }
    }
    // The language is global, so the next scene is loaded in English whatever language was tried
    // last.
    tb::i18n::Language::use("en");
    return all;
}

TEST(TextFit, EveryLabelOfEveryScreenFitsInEveryLanguage) {
    tb::TextLayout layout;
    std::string error;
    ASSERT_TRUE(layout.init(std::string(TB_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf",
                            std::string(TB_SOURCE_DIR) + "/content/fonts/DejaVuSans-Bold.ttf", error))
        << error;
    // Declared before the game, so it is destroyed after it and the data directory outlasts
    // everything the game does.
    tbtest::TempDir data;
    tb::GameOptions o;
    o.dataDir = data.path;
    o.contentDir = std::string(TB_SOURCE_DIR) + "/content";
    o.language = "en";
    tb::Game game(o);
    game.start("MainMenu");
    // Five frames run first, so the labels are measured in a running scene and not just as loaded.
    for (int i = 0; i < 5; ++i) game.engine().frame(1.0f / 60);
    std::string all = problems(game.engine(), layout, "MainMenu");
    // Safe to replace the scene here: the label pointers lived only inside the problems call that
    // has returned.
    game.engine().loadScene("1");
    for (int i = 0; i < 5; ++i) game.engine().frame(1.0f / 60);
    all += problems(game.engine(), layout, "1");
    // Checked once at the end, so a single run lists the misfits of both scenes.
    EXPECT_TRUE(all.empty()) << all;
}

}  // namespace
