/*
 * Plays a timed count-in as a coroutine: switching the object on resets the lamp index and starts
 * the sequence, which finishes by switching that same object off and giving the player control
 * through VehicleLink.
 */
#include "gameplay/Signals.hpp"

#include "gameplay/GamePlayManager.hpp"
#include "gameplay/VehicleLink.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void Signals::OnEnable() {
    light = 0;
    StartCoroutine(Lights());
}

void Signals::oneLightOn(int no) {
    for (SceneObject* lamp : lights)
        if (lamp) lamp->SetActive(false);
    // An index outside the list leaves the whole row dark, since the loop above has already
    // switched the lamps off.
    if (no >= 0 && no < int(lights.size()) && lights[size_t(no)]) lights[size_t(no)]->SetActive(true);
}

void Signals::beep() {
    auto* manager = object()->engine().findObjectOfType<GamePlayManager>();
    if (!manager || manager->Audio_Clip.empty() || !manager->Audio_Clip[0]) return;
    if (auto* source = manager->Audio_Clip[0]->GetComponent<AudioSource>()) source->Play();
}

// Real-time waits: the count-in finishes even when the game is paused under it.
Routine Signals::Lights() {
    const float W = waitforlight;
    oneLightOn(light);
    beep();
    co_await WaitForSecondsRealtime{W};
    // The index moves on one wait before its lamp is lit, so the first lamp holds for two waits:
    // with waitforlight at 1, lamps light at 0, 2 and 3 s and control comes at 4 s.
    light = 1;
    co_await WaitForSecondsRealtime{W};
    beep();
    oneLightOn(light);
    light = 2;
    co_await WaitForSecondsRealtime{W};
    beep();
    oneLightOn(light);
    co_await WaitForSecondsRealtime{W};
    object()->SetActive(false);
    VehicleLink::setCanControl(true);
    co_await NextFrame{};
}

void Signals::CallFun() {
    log(PrefStore::current().HasKey("Tutorial") ? "1" : "2");
    if (!Manager) return;
    Manager->TutorialStep();
    Manager->count += 1;
}

TB_REGISTER_TYPE(Signals) {
    TB_FIELD(lights);
    TB_FIELD(image);
    TB_FIELD(InstructionPannel);
    TB_FIELD(Manager);
    TB_FIELD(waitforlight);
    TB_FIELD(light);
    TB_OP(oneLightOn);
    TB_OP(CallFun);
}
