/*
 * Begin starts the CountUp coroutine, which holds running true from before its wait until the last
 * label change.
 */
#include "app/SelfTest.hpp"

#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

namespace tb {

TB_REGISTER_TYPE(SelfTest) {
    TB_FIELD(waitSeconds);
    TB_FIELD(label);
    TB_FIELD(count);
    TB_FIELD(running);
    TB_OP(Begin);
}

void SelfTest::Begin() {
    // Once CountUp has raised the flag, further calls are dropped, so counts do not overlap; label
    // may be null throughout.
    if (running) return;
    StartCoroutine(CountUp());
}

Routine SelfTest::CountUp() {
    running = true;
    if (label) label->text = "Counting...";
    co_await WaitForSeconds{waitSeconds};
    ++count;
    PrefStore::current().SetInt("SelfTestCount", count);
    EngineAnalytics::CustomEvent("SelfTestDone");
    if (label) label->text = "Done " + std::to_string(count);
    running = false;
}

}  // namespace tb
