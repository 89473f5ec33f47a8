/*
 * Runs coroutine sequences and delayed calls on a small component and reads back the order in
 * which they acted. Each sequence appends to one shared list of steps, so the tests compare that
 * list after starting a sequence and after driving the engine a set number of frames. Game time,
 * real time and the object's active state are varied in between to show what pauses a sequence and
 * what ends it. A last test covers actions posted to the engine from another thread.
 */
#include "support/Recorder.hpp"

#include "platform/scene/Register.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tbtest::journal;

namespace {

// A component with the kinds of sequences the game writes.
class Sequencer : public tb::Component {
    TB_COMPONENT(Sequencer)
    std::vector<std::string> steps;
    // Start at -1, so a stamp that was never written can't pass for a time near one second.
    double stampGame = -1, stampReal = -1;

    tb::Routine GameWait(float s) {
        steps.push_back("begin");
        // Everything above the first co_await runs inside StartCoroutine, so "begin" is recorded
        // before any frame.
        co_await tb::WaitForSeconds{s};
        stampGame = tb::Time::time();
        steps.push_back("after game wait");
    }
    tb::Routine RealWait(float s) {
        co_await tb::WaitForSecondsRealtime{s};
        stampReal = tb::Time::unscaledTime();
        steps.push_back("after real wait");
    }
    tb::Routine Inner() {
        steps.push_back("inner begin");
        co_await tb::WaitForSeconds{0.5f};
        steps.push_back("inner end");
    }
    tb::Routine Outer() {
        steps.push_back("outer begin");
        // Awaiting another routine runs it up to its own wait at once, which is why "inner begin"
        // is there before the first frame.
        co_await Inner();
        steps.push_back("outer end");
    }
    tb::Routine TurnsOwnObjectOff() {
        steps.push_back("switching off");
        // Deactivating from inside does not cut the running body short. The next line still
        // executes, and the sequence ends at the co_await.
        object()->SetActive(false);
        steps.push_back("goes on until its next wait");
        co_await tb::NextFrame{};
        steps.push_back("never");
    }
    tb::Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Waits before recording, so starting it adds nothing and each frame that passes adds
            // one step.
            co_await tb::NextFrame{};
            steps.push_back("frame");
        }
    }
    void Delay() { steps.push_back("Delay"); }
};

}  // namespace

// Makes Delay reachable by its name, which Invoke("Delay", ...) needs.
TB_REGISTER_TYPE(Sequencer) { TB_OP(Delay); }

namespace {

struct Sequences : ::testing::Test {
    // The body runs after the member initialisers below, so the component already exists when its
    // type is registered. The fixture is built anew for each test, so registration has to stand
    // being repeated.
    Sequences() { tb::registerType<Sequencer>(tb::TypeRegistry::get()); }
    tb::Engine engine;
    tb::SceneObject* obj = engine.createObject("S");
    Sequencer* s = obj->AddComponent<Sequencer>();
};

TEST_F(Sequences, RunToTheFirstWaitAtOnceThenResumeWhenTheGameTimeIsReached) {
    s->StartCoroutine(s->GameWait(1.0f));
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin"}));
    // 59 frames of 1/60 s make 0.983 s, just short of the wait. Two more reach 1.017 s, which
    // leaves a frame for rounding.
    tbtest::frames(engine, 59);
    EXPECT_EQ(s->steps.size(), 1u);
    tbtest::frames(engine, 2);
    EXPECT_EQ(s->steps.back(), "after game wait");
    EXPECT_NEAR(s->stampGame, 1.0, 1.0 / 60 + 1e-6);
    EXPECT_EQ(engine.runningRoutines(), 0u);
}

TEST_F(Sequences, GameWaitsFreezeAtTimeScaleZeroWhileRealWaitsRun) {
    s->StartCoroutine(s->GameWait(0.5f));
    s->StartCoroutine(s->RealWait(0.5f));
    tb::Time::setTimeScale(0);
    tbtest::frames(engine, 120);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin", "after real wait"}));
    tb::Time::setTimeScale(1);
    tbtest::frames(engine, 31);
    EXPECT_EQ(s->steps.back(), "after game wait");
}

TEST_F(Sequences, NestedSequenceRunsToItsEndBeforeTheCallerGoesOn) {
    s->StartCoroutine(s->Outer());
    EXPECT_EQ(s->steps, (std::vector<std::string>{"outer begin", "inner begin"}));
    tbtest::frames(engine, 31);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));
}

TEST_F(Sequences, DeactivationStopsThemButDisablingTheComponentDoesNot) {
    s->StartCoroutine(s->Frames(100));
    tbtest::frames(engine, 3);
    s->setEnabled(false);
    tbtest::frames(engine, 3);
    // Three frames before disabling and three after it give six.
    EXPECT_EQ(s->steps.size(), 6u) << "a disabled component's sequences go on";
    obj->SetActive(false);
    tbtest::frames(engine, 3);
    obj->SetActive(true);
    tbtest::frames(engine, 3);
    EXPECT_EQ(s->steps.size(), 6u) << "deactivation stops them for good";
    EXPECT_EQ(engine.runningRoutines(), 0u);
}

TEST_F(Sequences, ASequenceThatDeactivatesItsObjectEndsAtItsNextWait) {
    s->StartCoroutine(s->TurnsOwnObjectOff());
    tbtest::frames(engine, 3);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"switching off", "goes on until its next wait"}));
    EXPECT_EQ(engine.runningRoutines(), 0u);
}

TEST_F(Sequences, CannotStartOnAnInactiveObject) {
    obj->SetActive(false);
    // An id of 0 means that nothing was started.
    EXPECT_EQ(s->StartCoroutine(s->Frames(1)), 0u);
    EXPECT_TRUE(tb::Log::contains("Coroutine couldn't be started because the game object 'S' is inactive!"));
}

TEST_F(Sequences, DestroyingTheComponentStopsThem) {
    s->StartCoroutine(s->Frames(100));
    tbtest::frames(engine, 2);
    engine.destroy(obj);
    tbtest::frames(engine, 5);
    EXPECT_EQ(engine.runningRoutines(), 0u);
}

TEST_F(Sequences, StopCoroutineStopsOnlyThatOne) {
    const auto a = s->StartCoroutine(s->Frames(100));
    s->StartCoroutine(s->GameWait(0.1f));
    s->StopCoroutine(a);
    // Ten frames cover the 0.1 s wait, which takes about six. The stopped sequence would have
    // added a "frame" in each of them.
    tbtest::frames(engine, 10);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin", "after game wait"}));
}

TEST_F(Sequences, DelayedCallsByNameUseGameTimeAndSurviveDeactivation) {
    s->Invoke("Delay", 1.0f);
    EXPECT_TRUE(s->IsInvoking("Delay"));
    obj->SetActive(false);
    // Half of the 1 s delay passes here on an inactive object. The 300 frames at scale 0 add
    // nothing, and the last 31 complete the second.
    tbtest::frames(engine, 30);
    tb::Time::setTimeScale(0);
    tbtest::frames(engine, 300);
    EXPECT_TRUE(s->steps.empty()) << "game time stands still at scale 0";
    tb::Time::setTimeScale(1);
    tbtest::frames(engine, 31);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"Delay"}));
    EXPECT_FALSE(s->IsInvoking("Delay"));
}

TEST_F(Sequences, DelayedCallsCanBeCancelledAndAreDroppedWithTheComponent) {
    s->Invoke("Delay", 0.1f);
    s->CancelInvoke("Delay");
    tbtest::frames(engine, 20);
    EXPECT_TRUE(s->steps.empty());
    s->Invoke("Delay", 0.5f);
    engine.destroy(s);
    tbtest::frames(engine, 60);
    EXPECT_FALSE(engine.isInvoking(nullptr, "Delay"));
}

TEST_F(Sequences, ADelayedCallOfAnUnknownOperationIsLogged) {
    s->Invoke("NoSuchThing", 0);
    tbtest::frames(engine, 2);
    EXPECT_TRUE(tb::Log::contains("Sequencer has no operation NoSuchThing"));
}

TEST(MainThreadQueue, ActionsPostedFromAnotherThreadRunInTheFrame) {
    tb::Engine engine;
    std::atomic<int> ran{0};
    std::thread th([&] { engine.post([&] { ran = 1; }); });
    // Joining first proves that the post has happened, so the 0 below means the action waits for
    // the frame and not that the thread was slow.
    th.join();
    EXPECT_EQ(ran, 0);
    engine.frame(1.0f / 60);
    EXPECT_EQ(ran, 1);
}

}  // namespace
