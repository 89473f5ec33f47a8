/*
 * Checks when an engine calls its components and in what order, from waking to destruction, by
 * having recorder components write each call to a shared journal. A typical test builds a few
 * objects, clears the journal, makes one change or runs some frames, and compares the entries
 * exactly. Activation and enabling show up in the journal at once, while Start and destruction
 * wait for a frame. Further tests cover lookups, exceptions, the game clock, and which engine is
 * current when several overlap.
 */
#include "support/Recorder.hpp"

#include "platform/core/PerEngine.hpp"
#include "platform/scene/Register.hpp"

#include <gtest/gtest.h>

#include <memory>

using tbtest::journal;
using tbtest::Recorder;

TB_REGISTER_TYPE(Recorder) {
    TB_FIELD(label);
    TB_OP(Ping);
    TB_OP(Say);
}

namespace {

struct Lifecycle : ::testing::Test {
    tb::Engine engine;
    // The journal outlives a single test, so it is emptied here to keep earlier entries out of the
    // comparisons.
    void SetUp() override {
        tb::registerType<Recorder>(tb::TypeRegistry::get());
        journal().clear();
    }
    // The label is set after AddComponent returns. On an active object Awake and OnEnable have
    // already been logged under the default label "r"; on an inactive one they come later and
    // carry the given label.
    Recorder* add(tb::SceneObject* o, const char* label) {
        auto* r = o->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
};

TEST_F(Lifecycle, AddComponentOnActiveObjectAwakesAndEnablesAtOnceThenStartsNextFrame) {
    auto* o = engine.createObject("A");
    journal().clear();
    auto* r = o->AddComponent<Recorder>();
    r->label = "a";  // the label is set after Awake, so Awake is logged as "r"
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    journal().clear();
    tbtest::frames(engine, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ActivationIsSynchronousParentsFirstAndDeactivationDisablesTheSubtree) {
    auto* root = engine.createObject("Root");
    auto* child = engine.createObject("Child", root);
    auto* grand = engine.createObject("Grand", child);
    // Switched off before the components are added, so that all three wake together in the one
    // SetActive call below.
    root->SetActive(false);
    add(root, "root");
    add(child, "child");
    add(grand, "grand");
    EXPECT_TRUE(journal().empty()) << "nothing runs on an inactive object";

    root->SetActive(true);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable", "grand.Awake",
                                        "grand.OnEnable"}));
    journal().clear();
    root->SetActive(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"root.OnDisable", "child.OnDisable", "grand.OnDisable"}));
    EXPECT_FALSE(grand->activeInHierarchy());
    // The object's own switch is untouched by its parent, which is why the subtree comes back when
    // the root is switched on again.
    EXPECT_TRUE(grand->activeSelf());

    journal().clear();
    root->SetActive(true);  // Awake only once
    EXPECT_EQ(journal(), (std::vector<std::string>{"root.OnEnable", "child.OnEnable", "grand.OnEnable"}));
}

TEST_F(Lifecycle, InactiveChildStaysAsleepWhenParentActivates) {
    auto* root = engine.createObject("Root");
    auto* child = engine.createObject("Child", root);
    // The child's own switch is off, so toggling the parent must not wake it.
    child->SetActive(false);
    add(child, "child");
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_TRUE(journal().empty());
    child->SetActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButIsNotEnabledOrUpdated) {
    auto* o = engine.createObject("A");
    o->SetActive(false);
    auto* r = add(o, "a");
    // Disabled while still asleep: Awake depends only on the object being active, whereas
    // OnEnable, Start and the updates also need the component enabled.
    r->setEnabled(false);
    o->SetActive(true);
    tbtest::frames(engine, 2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.Awake"}));
    journal().clear();
    // OnEnable runs inside this call; Start was held back through the two earlier frames and runs
    // in the next one, just before the first Update.
    r->setEnabled(true);
    tbtest::frames(engine, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameWithDisableThenDestroy) {
    auto* o = engine.createObject("A");
    auto* c = engine.createObject("B", o);
    add(o, "a");
    add(c, "b");
    tbtest::frames(engine, 1);
    journal().clear();
    engine.destroy(o);
    EXPECT_TRUE(engine.alive(o)) << "still there until the frame ends";
    tbtest::frames(engine, 1);
    EXPECT_FALSE(engine.alive(o));
    EXPECT_FALSE(engine.alive(c));
    // The frame still logs its ordinary updates before the destruction, so only the last four
    // entries are compared. The whole subtree is disabled before any of it is destroyed.
    const std::vector<std::string> tail(journal().end() - 4, journal().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
}

TEST(LifecycleTeardown, AnEndingEngineDestroysEveryAwakeComponentKeptOrNot) {
    journal().clear();
    {
        tb::Engine engine;
        auto* a = engine.createObject("A");
        auto* kept = engine.createObject("Kept");
        engine.keepAcrossLoads(kept);
        auto* asleep = engine.createObject("Asleep");
        asleep->SetActive(false);
        for (auto [o, label] : {std::pair{a, "a"}, {kept, "kept"}, {asleep, "asleep"}})
            o->AddComponent<Recorder>()->label = label;
        tbtest::frames(engine, 1);
        // Cleared inside the scope, so the journal afterwards holds only what the engine's own end
        // logs. That is OnDestroy alone, with no OnDisable before it.
        journal().clear();
    }
    // A component that never woke has nothing to forget.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.OnDestroy", "kept.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheObject) {
    auto* o = engine.createObject("A");
    auto* r = add(o, "a");
    // Takes the component, not its object, so the object stays alive and only the lookup on it
    // comes back empty.
    engine.destroy(r);
    tbtest::frames(engine, 1);
    EXPECT_TRUE(engine.alive(o));
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(journal().back(), "a.OnDestroy");
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    auto* off = engine.createObject("Off");
    off->SetActive(false);
    auto* o = engine.createObject("O");
    add(o, "o");
    // Drops the Awake and OnEnable entries that adding to an active object has just logged.
    journal().clear();
    o->transform().setParent(&off->transform());
    EXPECT_EQ(journal(), (std::vector<std::string>{"o.OnDisable"}));
    EXPECT_FALSE(o->activeInHierarchy());
}

// A name may be a path through the parents, such as "A/B". Switching off A hides B from the
// lookups even though B's own switch is on; findAny is the one that still reaches it.
TEST_F(Lifecycle, FindingByTypeNameAndTagSkipsInactiveObjects) {
    auto* a = engine.createObject("A");
    auto* b = engine.createObject("B", a);
    b->tag = "checkpoint";
    auto* rb = add(b, "b");
    EXPECT_EQ(engine.findObjectOfType<Recorder>(), rb);
    EXPECT_EQ(engine.find("B"), b);
    EXPECT_EQ(engine.find("A/B"), b);
    EXPECT_EQ(engine.findWithTag("checkpoint"), b);
    a->SetActive(false);
    EXPECT_EQ(engine.findObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(engine.find("A/B"), nullptr);
    EXPECT_EQ(engine.findAny("A/B"), b);
    EXPECT_EQ(engine.findWithTag("checkpoint"), nullptr);
}

struct Thrower : tb::Component {
    TB_COMPONENT(Thrower)
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(Lifecycle, ExceptionInAComponentIsLoggedAndTheFrameGoesOn) {
    // Created before R, so its Update throws earlier in the same pass and R's count shows that the
    // pass carried on.
    engine.createObject("T")->AddComponent<Thrower>();
    auto* r = add(engine.createObject("R"), "r");
    tbtest::frames(engine, 2);
    EXPECT_EQ(r->updates, 2);
    EXPECT_TRUE(tb::Log::contains("Exception in Thrower.Update on T: boom"));
}

TEST(Time, GameDeltaIsCappedAndScaledPhysicsStepsFollowGameTime) {
    tb::Engine engine;
    auto* r = engine.createObject("R")->AddComponent<Recorder>();
    engine.frame(1.0f);  // a long hitch counts as 1/3 s of game time
    EXPECT_NEAR(engine.time().time, 1.0 / 3.0, 1e-6);
    // A third of a second holds 16 whole steps of 0.02 s, so the limit of 8 is what decides here.
    // Were the rest carried over, the count over the next second would exceed 50.
    EXPECT_EQ(r->fixedUpdates, 8) << "at most 8 physics steps in one frame; the rest of the backlog is dropped";
    const int before = r->fixedUpdates;
    tbtest::frames(engine, 60);  // 1 s
    // The tolerance of one allows for a part step left over at either end of the second.
    EXPECT_NEAR(r->fixedUpdates - before, 50, 1) << "0.02 s steps";
    // A scale of zero stops game time exactly, and the physics steps with it, while unscaled time
    // keeps running.
    tb::Time::setTimeScale(0);
    const int frozen = r->fixedUpdates;
    const double t = engine.time().time;
    tbtest::frames(engine, 30);
    EXPECT_EQ(r->fixedUpdates, frozen);
    EXPECT_EQ(engine.time().time, t);
    EXPECT_GT(engine.time().unscaledTime, 1.0);
}

// A test that replaces its engine makes the new one before the old one ends. The old engine's
// end must leave the new one current with its own values, and once the new one ends no engine
// is left: the process falls back to none, never to the engine already gone.
TEST(EngineChain, AnEngineThatEndsBeforeALaterOneIsForgotten) {
    // One static variable holds a separate value for each engine and reads as that of the current
    // one; an engine that has set nothing sees the initial 0.
    static tb::PerEngine<int> value{0};
    auto first = std::make_unique<tb::Engine>();
    value = 1;
    auto second = std::make_unique<tb::Engine>();
    value = 2;
    // Ends the older engine while the newer one is current, the reverse of the usual nesting.
    first.reset();
    EXPECT_EQ(tb::Engine::current(), second.get());
    EXPECT_EQ(int(value), 2);
    second.reset();
    EXPECT_EQ(tb::Engine::current(), nullptr) << "the first engine is gone and must not come back";

    // Three engines, the middle one ending first: the chain closes over it.
    tb::Engine outer;
    value = 10;
    auto middle = std::make_unique<tb::Engine>();
    {
        tb::Engine inner;
        // The middle engine is neither current nor the oldest here. When inner ends, the fallback
        // must skip it and reach outer, whose value is still 10.
        middle.reset();
        EXPECT_EQ(tb::Engine::current(), &inner);
        EXPECT_EQ(int(value), 0);
    }
    EXPECT_EQ(tb::Engine::current(), &outer);
    EXPECT_EQ(int(value), 10);
}

}  // namespace
