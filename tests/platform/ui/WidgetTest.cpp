/*
 * Drives buttons and sliders with simulated touches and checks what they call, in which order, and
 * how they look. Scenes are JSON strings whose listeners target a probe component; the probe and
 * the runtime actions added by the tests append to one shared list of strings, which the tests
 * compare as a whole and clear between phases. Touches are given in window pixels while the scenes
 * use reference units. Further tests cover stacking and blocking of touches, several fingers at
 * once, and the error text for malformed listener entries.
 */
#include "support/UiFixture.hpp"

#include "platform/core/Log.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"

#include <functional>

using tbtest::UiProbe;
using tbtest::UiScene;

namespace {

// Returns the probe's own list by reference, so the tests can append to it and clear it, and the
// actions they add land in the same sequence as the authored listeners.
std::vector<std::string>& calls() { return UiProbe::calls(); }

// "Go" sits at reference (300, 300), 200 x 100: window pixels (133..267, 487..553) at 1280x720.
const char* kGoScene = R"([
  {"name": "Probe", "components": [{"type": "UiProbe", "label": "p"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Go", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300], "sizeDelta": [200, 100]},
      {"type": "Image", "sprite": "button"},
      {"type": "Button", "onClick": [
        {"target": "@Probe", "type": "UiProbe", "op": "Note", "arg": "a"},
        {"target": "@Probe", "op": "Hit"}]}]}]}
])";

// Fixture with the single-button scene loaded. Both the plain tap tests and the parameterised ones
// build on it.
struct Taps : UiScene {
    tb::Button* go = nullptr;
    void SetUp() override {
        // The base fixture has to be set up before a scene can be loaded into it.
        UiScene::SetUp();
        load(kGoScene);
        go = obj("Canvas/Go")->GetComponent<tb::Button>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(go, nullptr);
    }
};

// Covers the order between two groups: the calls authored in the scene run first, then the actions
// added in code, each group in the order it was written or added.
TEST_F(Taps, ATapRunsTheListenersInOrderThenTheRuntimeActions) {
    go->addAction([] { calls().push_back("action 1"); });
    go->addAction([] { calls().push_back("action 2"); });
    // The middle of the button: 300 * 2/3 = 200 across, and 720 - 300 * 2/3 = 520 down.
    tap(200, 520);
    // The second authored listener names no component type, yet its operation still reaches the
    // probe.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p.Note:a", "p.Hit", "action 1", "action 2"}));
}

struct NoTapCase {
    const char* what;
    // Takes the fixture as an argument because the case values are built before any fixture object
    // exists.
    std::function<void(Taps&)> act;
};

// Each case gets a freshly loaded scene, so disabling or hiding something in one case cannot
// affect the next.
class TapsIgnored : public Taps, public ::testing::WithParamInterface<NoTapCase> {};

TEST_P(TapsIgnored, NothingRuns) {
    // With a runtime action added next to the authored listeners, a tap that slipped through would
    // leave a trace from either group.
    go->addAction([] { calls().push_back("action"); });
    GetParam().act(*this);
    EXPECT_TRUE(calls().empty()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, TapsIgnored,
                         ::testing::Values(NoTapCase{"inactive button",
                                                     [](Taps& t) {
                                                         t.go->object()->SetActive(false);
                                                         t.tap(200, 520);
                                                     }},
                                           NoTapCase{"inactive parent",
                                                     [](Taps& t) {
                                                         // The button keeps its own active flag here; only an
                                                         // ancestor is switched off, and that alone has to
                                                         // stop the tap.
                                                         t.obj("Canvas")->SetActive(false);
                                                         t.tap(200, 520);
                                                     }},
                                           NoTapCase{"not interactable",
                                                     [](Taps& t) {
                                                         // The button stays visible and enabled in this case,
                                                         // unlike the others around it, and only refuses
                                                         // input.
                                                         t.go->interactable = false;
                                                         t.tap(200, 520);
                                                     }},
                                           NoTapCase{"button component disabled",
                                                     [](Taps& t) {
                                                         t.go->setEnabled(false);
                                                         t.tap(200, 520);
                                                     }},
                                           NoTapCase{"released outside",
                                                     [](Taps& t) {
                                                         // The press lands on the button, but the finger
                                                         // leaves its area (x 133 to 267, y 487 to 553)
                                                         // before lifting. A tap needs both ends on the
                                                         // button.
                                                         t.press(200, 520);
                                                         t.move(600, 100);
                                                         t.release(600, 100);
                                                     }},
                                           NoTapCase{"pressed outside, released over it",
                                                     [](Taps& t) {
                                                         // The mirror case: sliding onto a button with a
                                                         // finger that went down elsewhere must not count as
                                                         // a press.
                                                         t.press(600, 100);
                                                         t.move(200, 520);
                                                         t.release(200, 520);
                                                     }},
                                           NoTapCase{"made non-interactable while held",
                                                     [](Taps& t) {
                                                         // The state is looked at again on release, so a
                                                         // button locked by game code during the hold does
                                                         // not fire.
                                                         t.press(200, 520);
                                                         t.go->interactable = false;
                                                         t.release(200, 520);
                                                     }},
                                           NoTapCase{"touch cancelled",
                                                     [](Taps& t) {
                                                         t.press(200, 520);
                                                         // A cancel ends the touch without a lift, so it must
                                                         // not be taken for a release over the button. The
                                                         // extra step gives a late call the chance to show
                                                         // up.
                                                         t.frame([] { tb::InputFeed::touchCancel(1); });
                                                         t.step();
                                                     }},
                                           NoTapCase{"a script tap on an inactive button", [](Taps& t) {
                                                         t.go->object()->SetActive(false);
                                                         // No pointer is involved here: the call itself
                                                         // reports through its return value that nothing was
                                                         // run.
                                                         EXPECT_FALSE(t.go->tap());
                                                     }}));

// The set of actions that runs is fixed when the tap starts. Without that, an action that swaps
// itself for another would run its replacement in the same tap, or make the loop skip its
// neighbour.
TEST_F(Taps, ActionsChangedDuringATapApplyFromTheNextTap) {
    // A screen switch run by the button replaces the button's own actions.
    go->addAction(
        [this] {
            calls().push_back("home");
            // This removes the very action that is running, and the next line still uses the
            // captured fixture pointer. The button therefore has to keep the callable alive until
            // it returns.
            go->removeActions("screen");
            // Added under the same tag as the removed one, so a later removal by that tag would
            // catch it too.
            go->addAction([] { calls().push_back("settings"); }, "screen");
        },
        "screen");
    // Added without a tag, so the returned id is the handle for removing just this one.
    const int keep = go->addAction([] { calls().push_back("kept"); });
    tap(200, 520);
    // "kept" still runs although the action before it was removed mid-tap, and "settings" does not
    // run yet.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p.Note:a", "p.Hit", "home", "kept"}));
    calls().clear();
    tap(200, 520);
    // "settings" now comes after "kept" because it was appended to the end and did not take over
    // the place of the action it replaced.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p.Note:a", "p.Hit", "kept", "settings"}));
    EXPECT_TRUE(go->removeAction(keep));
    // At this point only the "settings" action is left to clear; "kept" went by its id just
    // before.
    go->clearActions();
    calls().clear();
    tap(200, 520);
    EXPECT_EQ(calls(), (std::vector<std::string>{"p.Note:a", "p.Hit"})) << "authored listeners stay";
}

// The look follows both the held finger and its position, so it changes back and forth during one
// touch without a new press.
TEST_F(Taps, TheButtonLooksPressedOnlyWhileHeldOverIt) {
    EXPECT_EQ(go->look(), tb::Button::Look::Normal);
    press(200, 520);
    EXPECT_EQ(go->look(), tb::Button::Look::Pressed);
    move(600, 100);
    EXPECT_EQ(go->look(), tb::Button::Look::Normal);
    // Back inside the button area with the finger still down: the press was remembered while the
    // finger was away.
    move(210, 515);
    EXPECT_EQ(go->look(), tb::Button::Look::Pressed);
    release(210, 515);
    EXPECT_EQ(go->look(), tb::Button::Look::Normal);
    // Needs no touch or step: the look reflects the flag the next time it is asked for.
    go->interactable = false;
    EXPECT_EQ(go->look(), tb::Button::Look::Disabled);
}

// Regions of one scene, each 200 x 100 reference pixels, stacked in different ways.
const char* kStackScene = R"([
  {"name": "Probe", "components": [{"type": "UiProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Under", "components": [RECT(300, 300), {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@Probe", "op": "Note", "arg": "under"}]}]},
    {"name": "Over", "components": [RECT(300, 300), {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@Probe", "op": "Note", "arg": "over"}]}]},
    {"name": "Covered", "components": [RECT(800, 300), {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@Probe", "op": "Note", "arg": "covered"}]}]},
    {"name": "Panel", "components": [RECT(800, 300), {"type": "Image", "color": [0, 0, 0, 0.5]}]},
    {"name": "Seen", "components": [RECT(1300, 300), {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@Probe", "op": "Note", "arg": "seen through"}]}]},
    {"name": "Glass", "components": [RECT(1300, 300), {"type": "Image", "raycastTarget": false}]},
    {"name": "Labelled", "components": [RECT(300, 800), {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@Probe", "op": "Note", "arg": "labelled"}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "Go"}]}]}]},
  {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 3}], "children": [
    {"name": "Popup", "components": [RECT(800, 800), {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@Probe", "op": "Note", "arg": "popup"}]}]}]},
  {"name": "Back", "components": [{"type": "Canvas", "sortingOrder": 0}], "children": [
    {"name": "Behind", "components": [RECT(800, 800), {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@Probe", "op": "Note", "arg": "behind"}]}]}]}
])";

// Expands each RECT(x, y) shorthand in the scene text into a full RectTransform entry of 200 x 100
// units, which keeps the raw JSON readable.
std::string stackScene() {
    std::string s = kStackScene;
    // Each pass replaces the first shorthand left and searches from the start again. The loop ends
    // only because the inserted text does not contain "RECT(" itself; the match is case-sensitive,
    // so "RectTransform" does not count.
    for (size_t at; (at = s.find("RECT(")) != std::string::npos;) {
        const size_t end = s.find(')', at);
        // Skips the five characters of "RECT(" and stops before the closing bracket: for
        // "RECT(300, 300)" the bracket is 13 characters in, which leaves the 8 characters "300,
        // 300".
        const std::string args = s.substr(at + 5, end - at - 5);
        const size_t comma = args.find(',');
        // The replaced length includes the closing bracket. The space after the comma needs no
        // trimming, since std::stof skips leading whitespace.
        s.replace(at, end - at + 1,
                  tbtest::rect(std::stof(args.substr(0, comma)), std::stof(args.substr(comma + 1)), 200, 100));
    }
    return s;
}

TEST_F(UiScene, TheTopmostElementTakesTheTouchAndPanelsBlockWhatIsBeneath) {
    load(stackScene());
    struct Case {
        const char* what;
        // In reference units with y up, the same numbers as in the scene's RECT entries, so a case
        // can be matched to its element by eye.
        float refX, refY;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the later sibling is on top", 300, 300, {"p.Note:over"}},
        {"a panel with no button blocks the button beneath", 800, 300, {}},
        {"an image that catches no touches lets them through", 1300, 300, {"p.Note:seen through"}},
        {"a label on a button passes the tap to its button", 300, 800, {"p.Note:labelled"}},
        {"a canvas with a higher sorting order is on top", 800, 800, {"p.Note:popup"}},
        {"nothing there", 1700, 900, {}},
    };
    for (const Case& c : cases) {
        // The cases share one loaded scene and one call list, so what the previous case recorded
        // has to go first.
        calls().clear();
        // Converts reference units to window pixels: (800, 300) becomes about (533.3, 520).
        tap(c.refX * 2 / 3, 720 - c.refY * 2 / 3);
        EXPECT_EQ(calls(), c.expected) << c.what;
    }
    // The panel has no button, yet it counts as UI. Game code asking this question gets a yes for
    // a blocked touch too, not just for a tappable one.
    EXPECT_TRUE(tb::UiEvents::isOverUi({800 * 2 / 3.0f, 720 - 300 * 2 / 3.0f}));
    EXPECT_FALSE(tb::UiEvents::isOverUi({1700 * 2 / 3.0f, 720 - 900 * 2 / 3.0f}));
}

TEST_F(UiScene, TwoFingersTapTwoButtonsAtOnce) {
    load(stackScene());
    frame([] {
        // Both fingers go down within one frame. The second lands at reference height 800, which
        // is 720 - 533.3, about 187, on the label of the "Labelled" button.
        tb::InputFeed::touchDown(1, {200, 520});
        tb::InputFeed::touchDown(2, {200, 187});
    });
    frame([] {
        // The lifts are fed with finger 2 first, yet the expected list starts with finger 1's
        // button, so the calls do not follow the order of the lifts within a frame.
        tb::InputFeed::touchUp(2, {200, 187});
        tb::InputFeed::touchUp(1, {200, 520});
    });
    EXPECT_EQ(calls(), (std::vector<std::string>{"p.Note:over", "p.Note:labelled"}));
}

// Two sliders, each 600 x 60 units with the pivot at the left middle. Volume sets no range and is
// read as 0 to 1 below; its fill image is a child linked by path and component type. Steps runs
// from 0 to 10 in whole numbers, centred at window y 720 - 240 * 2/3 = 560.
const char* kSliderScene = R"([
  {"name": "Probe", "components": [{"type": "UiProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Volume", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0.5],
       "anchoredPosition": [300, 540], "sizeDelta": [600, 60]},
      {"type": "Slider", "value": 0.5, "fillRect": "@Canvas/Volume/Fill#RectTransform",
       "onValueChanged": [{"target": "@Probe", "op": "Level"}]}],
     "children": [{"name": "Fill", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]},
    {"name": "Steps", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0.5],
       "anchoredPosition": [300, 240], "sizeDelta": [600, 60]},
      {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 3, "wholeNumbers": true}]}]}
])";

TEST_F(UiScene, DraggingASliderSetsItsValueAndReportsEachChange) {
    load(kSliderScene);
    auto* volume = obj("Canvas/Volume")->GetComponent<tb::Slider>();
    auto* fill = obj("Canvas/Volume/Fill")->GetComponent<tb::RectTransform>();
    // The fill is stretched by its right anchor, so anchorMax.x is the filled fraction of the
    // track.
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f) << "the fill follows the authored value from the start";
    // The track runs from window x 200 to 600 at y 360.
    press(300, 360);
    // The press alone already moves the value: (300 - 200) / 400 = 0.25.
    EXPECT_NEAR(volume->value, 0.25f, 1e-4);
    // Only the horizontal position counts; the ten pixels of vertical drift do not change the
    // result.
    move(500, 370);
    EXPECT_NEAR(volume->value, 0.75f, 1e-4);
    move(900, 370);  // past the end: held at the maximum
    release(900, 370);
    EXPECT_FLOAT_EQ(volume->value, 1.0f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
    // One report for the press and one for each move, with the value recorded in percent. The
    // release at the same spot adds none, because the value did not change.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p.Level:25", "p.Level:75", "p.Level:100"}));

    calls().clear();
    volume->SetValue(1.0f + 1.0f);  // a loading bar adding past its end stays full, and unchanged is silent
    EXPECT_FLOAT_EQ(volume->value, 1.0f);
    EXPECT_TRUE(calls().empty());

    auto* steps = obj("Canvas/Steps")->GetComponent<tb::Slider>();
    // 62% along the track is 6.2 on a scale of 0 to 10, which rounds to 6.
    press(200 + 400 * 0.62f, 560);
    release(200 + 400 * 0.62f, 560);
    EXPECT_FLOAT_EQ(steps->value, 6.0f) << "whole numbers round to the nearest step";
    steps->interactable = false;
    // x 600 is the right end of the track and would give 10 if the slider still took input.
    press(600, 560);
    EXPECT_FLOAT_EQ(steps->value, 6.0f);
}

struct ListenerErrorCase {
    const char* onClick;
    // A part of the expected message: the JSON path of the bad entry and usually the reason after
    // it. It is matched as a substring, so a case may leave out the leading part of the path.
    const char* pointerAndReason;
};

class ListenerErrors : public UiScene, public ::testing::WithParamInterface<ListenerErrorCase> {};

// A bad listener entry has to be found while the scene loads, not at the first tap, and the
// message must lead an author to the file and the field.
TEST_P(ListenerErrors, NameThePlaceAndTheReason) {
    // The button sits in the second object as its first component, hence the
    // "/objects/1/components/0" in the full path of the first case.
    const std::string scene = std::string(R"([{"name": "Probe", "components": [{"type": "UiProbe"}]},
      {"name": "B", "components": [{"type": "Button", "onClick": )") +
        GetParam().onClick + "}]}]";
    const std::string err = loadError(scene);
    EXPECT_NE(err.find("T.json"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().pointerAndReason), std::string::npos) << err;
}

// One broken entry per case: unknown type or operation, missing operation, target without the "@"
// or naming no object, unknown field, a single object in place of an array, and 1e39, which
// exceeds the largest float of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListenerErrors,
    ::testing::Values(
        ListenerErrorCase{R"([{"target": "@Probe", "type": "Nope", "op": "Hit"}])",
                          "/objects/1/components/0/onClick/0/type: unknown component type \"Nope\""},
        ListenerErrorCase{R"([{"target": "@Probe", "type": "UiProbe", "op": "Miss"}])",
                          "/onClick/0/op: UiProbe has no operation \"Miss\""},
        ListenerErrorCase{R"([{"target": "@Probe"}])", "/onClick/0/op: a call needs an \"op\" string"},
        ListenerErrorCase{R"([{"op": "Hit", "target": "Probe"}])", "/onClick/0/target: a call needs a \"target\""},
        ListenerErrorCase{R"([{"target": "@Nowhere", "op": "Hit"}])", "/onClick/0/target"},
        ListenerErrorCase{R"([{"target": "@Probe", "op": "Hit", "delay": 1}])", "/onClick/0/delay: unknown call field"},
        ListenerErrorCase{R"({"target": "@Probe"})", "expected an array of calls"},
        ListenerErrorCase{R"([{"target": "@Probe", "op": "Level", "arg": 1e39}])",
                          "/onClick/0/arg: number 1e+39 is out of range"}));

TEST_F(UiScene, ListenerCallsSwitchObjectsPassValuesAndSurviveAMissingTarget) {
    load(R"([
      {"name": "Probe", "components": [{"type": "UiProbe"}]},
      {"name": "Gone", "components": [{"type": "UiProbe", "label": "gone"}]},
      {"name": "Panel", "active": false},
      {"name": "B", "components": [{"type": "Button", "onClick": [
        {"target": "@Panel", "op": "SetActive", "arg": true},
        {"target": "@Gone", "op": "Hit"},
        {"target": "@Probe", "op": "Level", "arg": 0.5},
        {"target": "@Probe", "type": "UiProbe", "op": "Hit"}]}]}
    ])");
    // The target is destroyed after loading, when the listener has already been resolved, and the
    // step lets the removal finish before the click.
    engine.destroy(obj("Gone"));
    step();
    // Clears earlier messages so that the check at the end can only match one written by the
    // click.
    tb::Log::clear();
    // Calls the button directly: this scene has no canvas and no rect that a touch could hit.
    obj("B")->GetComponent<tb::Button>()->click();
    EXPECT_TRUE(obj("Panel")->activeSelf());
    // The call to the destroyed probe leaves no record, and the two calls after it still run.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p.Level:50", "p.Hit"}));
    EXPECT_TRUE(tb::Log::contains("Hit: its target object is gone"));
}

}  // namespace
