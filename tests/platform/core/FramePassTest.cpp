// The frame passes call only started, enabled components, always in creation order, however often
// they are disabled, re-enabled, deactivated or destroyed, and whatever a call does to the others
// in the middle of a pass.
#include "support/Recorder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using tbtest::journal;

// Notes its Update and LateUpdate, and runs a hook in its Update.
class Actor : public tb::Component {
    TB_COMPONENT(Actor)
    std::string label;
    std::function<void()> onUpdate;
    void Start() override { journal().push_back(label + ".Start"); }
    void Update() override {
        journal().push_back(label);
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { journal().push_back(label + ".Late"); }
};

// A component with no per-frame call of its own, between the others.
class Still : public tb::Component {
    TB_COMPONENT(Still)
};

struct FramePasses : ::testing::Test {
    tb::Engine engine;
    std::vector<Actor*> actors;  // a, b, c, d in creation order, each on its own object
    void SetUp() override {
        for (const char* label : {"a", "b", "c", "d"}) {
            auto* o = engine.createObject(label);
            auto* actor = o->AddComponent<Actor>();
            actor->label = label;
            actors.push_back(actor);
            o->AddComponent<Still>();
        }
        engine.frame(1.0f / 60);  // everyone has started
        journal().clear();
    }
    // The Update calls of one frame, in order.
    std::vector<std::string> updates() {
        journal().clear();
        engine.frame(1.0f / 60);
        std::vector<std::string> out;
        for (const std::string& j : journal())
            if (j.find('.') == std::string::npos) out.push_back(j);
        return out;
    }
    using Names = std::vector<std::string>;
};

TEST_F(FramePasses, ChangesMadeDuringAPassTakeEffectAtTheirPlaceInCreationOrder) {
    struct Case {
        const char* what;
        int caller;  // whose Update makes the change
        std::function<void(FramePasses&)> change;
        Names sameFrame, nextFrame;
    };
    const Case cases[] = {
        {"a later one disabled is skipped at once",
         0,
         [](FramePasses& f) { f.actors[2]->setEnabled(false); },
         {"a", "b", "d"},
         {"a", "b", "d"}},
        {"an earlier one disabled has had its call",
         2,
         [](FramePasses& f) { f.actors[0]->setEnabled(false); },
         {"a", "b", "c", "d"},
         {"b", "c", "d"}},
        {"the caller disabling itself",
         1,
         [](FramePasses& f) { f.actors[1]->setEnabled(false); },
         {"a", "b", "c", "d"},
         {"a", "c", "d"}},
        {"a later object deactivated",
         0,
         [](FramePasses& f) { f.actors[3]->object()->SetActive(false); },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"disabled and enabled again in one call keeps its place",
         0,
         [](FramePasses& f) {
             f.actors[2]->setEnabled(false);
             f.actors[2]->setEnabled(true);
         },
         {"a", "b", "c", "d"},
         {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Actor* a : actors) {
            a->object()->SetActive(true);
            a->setEnabled(true);
        }
        bool done = false;
        actors[size_t(c.caller)]->onUpdate = [&] {
            if (done) return;
            done = true;
            c.change(*this);
        };
        EXPECT_EQ(updates(), c.sameFrame);
        EXPECT_EQ(updates(), c.nextFrame);
        actors[size_t(c.caller)]->onUpdate = nullptr;
    }
}

TEST_F(FramePasses, AComponentEnabledDuringAPassIsCalledInItOnlyIfItComesLater) {
    actors[0]->setEnabled(false);
    actors[3]->setEnabled(false);
    EXPECT_EQ(updates(), (Names{"b", "c"}));
    // c brings back d (later: called in this pass) and a (earlier: from the next frame on).
    actors[2]->onUpdate = [&] {
        actors[3]->setEnabled(true);
        actors[0]->setEnabled(true);
        actors[2]->onUpdate = nullptr;
    };
    EXPECT_EQ(updates(), (Names{"b", "c", "d"}));
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d"}));
}

TEST_F(FramePasses, ComebacksJoinInCreationOrderNotAtTheEnd) {
    actors[0]->setEnabled(false);
    actors[1]->object()->SetActive(false);
    EXPECT_EQ(updates(), (Names{"c", "d"}));
    actors[1]->object()->SetActive(true);
    actors[0]->setEnabled(true);
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d"}));
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a.Start"), 0) << "a started once, long ago";
    // LateUpdate follows the same order.
    std::vector<std::string> late;
    for (const std::string& j : journal())
        if (j.ends_with(".Late")) late.push_back(j);
    EXPECT_EQ(late, (Names{"a.Late", "b.Late", "c.Late", "d.Late"}));
}

TEST_F(FramePasses, NewAndDestroyedComponentsComeAndGoAtFrameBoundaries) {
    // A component made during a pass starts next frame and then updates after the older ones.
    tb::SceneObject* made = nullptr;
    actors[0]->onUpdate = [&] {
        made = engine.createObject("e");
        auto* e = made->AddComponent<Actor>();
        e->label = "e";
        actors[0]->onUpdate = nullptr;
    };
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d"}));
    journal().clear();
    engine.frame(1.0f / 60);
    EXPECT_EQ(journal().front(), "e.Start");
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d", "e"}));

    // Destroyed during a pass: still called until the end of that frame, then never.
    actors[3]->onUpdate = [&] { engine.destroy(actors[1]->object()); };
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d", "e"}));
    actors[3]->onUpdate = nullptr;
    EXPECT_EQ(updates(), (Names{"a", "c", "d", "e"}));

    // A component disabled before its first frame never starts; enabled, it starts, then updates.
    auto* late = made->AddComponent<Actor>();
    late->label = "f";
    late->setEnabled(false);
    EXPECT_EQ(updates(), (Names{"a", "c", "d", "e"}));
    late->setEnabled(true);
    journal().clear();
    engine.frame(1.0f / 60);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "f.Start"), 1);
    EXPECT_EQ(updates(), (Names{"a", "c", "d", "e", "f"}));
}

}  // namespace
