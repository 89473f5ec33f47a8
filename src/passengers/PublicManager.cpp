/*
 * Runs a bus stop's crowd from its placing to its walks in and out of the bus. OnThingsLoad copies
 * the template and fills Allpublic, which every later step works through by index, so it has to
 * run before StartWalking. StartWalking reads PassengerPicked to choose the direction: StarWalk
 * sends figures in at once, ExitfromBus brings them back one at a time. The figures themselves
 * report boarding and getting off, and getOff in passengerController clears their entries in
 * Allpublic.
 */
#include "passengers/PublicManager.hpp"

#include "gameplay/busDoors.hpp"
#include "passengers/passengerController.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Random.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void PublicManager::Awake() { instance = this; }

void PublicManager::OnDestroy() {
    // Clears the pointer only if it is still this manager's, so destroying an old one does not cut
    // off a successor that has already awoken.
    if (instance == this) instance = nullptr;
}

void PublicManager::OnThingsLoad() {
    if (!publicContainer) {
        log("No crowd template: the stop stays empty");
        return;
    }
    publicContainer->object()->SetActive(false);
    NewPublicInstantiated = Instantiate(publicContainer->object(), &transform());
    Transform& crowd = NewPublicInstantiated->transform();
    // A member without a PathWalker keeps a null entry, so indexes stay equal to child positions.
    Allpublic.assign(crowd.childCount(), nullptr);
    for (size_t i = 0; i < crowd.childCount(); ++i) Allpublic[i] = crowd.child(i)->object()->GetComponent<PathWalker>();
    if (Stop) {
        crowd.setPosition(Stop->position());
        crowd.setRotation(Stop->rotation());
    }
    NewPublicInstantiated->SetActive(true);
}

void PublicManager::SetPassengerPathforBus() {
    busDoors* doors = busDoors::instance;
    for (PathWalker* walker : Allpublic) {
        // Gives 1 or 2. The draw comes before the null test, so each entry uses one random number
        // even when it is skipped.
        const int side = Random::Range(1, 3);
        if (!walker || !doors) continue;
        walker->SetPathContainer(side == 1 ? doors->path_forRightside : doors->path_forBackDoorRight);
    }
}

void PublicManager::StartWalking() {
    if (Playerprefz::PassengerPicked) {
        StartCoroutine(ExitfromBus(4));
        return;
    }
    SetPassengerPathforBus();
    const int n = Random::Range(4, 7);
    Playerprefz::No_passengers = n;
    StarWalk(n);
}

void PublicManager::StarWalk(int no) {
    Playerprefz::No_passengers = no;
    int remaining = no;
    for (PathWalker* walker : Allpublic) {
        // Tested before the count goes down, so `no` + 1 entries are used: for 4, `remaining` is
        // 4, 3, 2, 1 and 0 on entry, which sends five.
        if (remaining < 0) break;
        remaining -= 1;
        if (!walker) continue;
        SceneObject* member = walker->object();
        if (auto* body = member->GetComponent<Rigidbody>()) body->SetUseGravity(false);
        walker->StartMoving();
        if (auto* figure = member->GetComponent<passengerController>()) figure->StartWalking();
    }
}

void PublicManager::StarReverseWalk(int no) { StartCoroutine(ExitfromBus(no)); }

// The wait comes first in each turn, so four figures appear after about 2, 4, 6 and 8 seconds, and
// an empty entry still costs its 2 seconds. Size and entry are read again after each wait, since
// getOff can clear entries meanwhile.
Routine PublicManager::ExitfromBus(int no) {
    for (int i = 0; i < no; ++i) {
        co_await WaitForSeconds{2};
        if (size_t(i) >= Allpublic.size() || !Allpublic[size_t(i)]) continue;
        PathWalker* walker = Allpublic[size_t(i)];
        // board() switched the figure off and turned its walker round, so it must be active again
        // before it walks back.
        walker->object()->SetActive(true);
        walker->StartMoving();
        if (auto* figure = walker->object()->GetComponent<passengerController>()) figure->StartWalking();
    }
}

TB_REGISTER_TYPE(PublicManager) {
    TB_FIELD(Allpublic);
    TB_FIELD(publicContainer);
    TB_FIELD(Stop);
    TB_FIELD(NewPublicInstantiated);
    TB_OP(OnThingsLoad);
    TB_OP(SetPassengerPathforBus);
    TB_OP(StartWalking);
    TB_OP(StarWalk);
    TB_OP(StarReverseWalk);
}
