/*
 * Plays a figure's animations and carries it through boarding and getting off. PublicManager
 * starts each walk, and the trigger zones end it: "enterbus" leads to board(), which hides the
 * figure and prepares the walk back, and "exitbus" leads to getOff(), which removes the path
 * walker and hands over to DropPassenger. `flag` and `_ischeck` make each of the two happen once
 * per figure.
 */
#include "passengers/passengerController.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/busDoors.hpp"
#include "passengers/DropPassenger.hpp"
#include "passengers/PublicManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Random.hpp"
#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Register.hpp"

#include <string>

using namespace tb;

void passengerController::Start() {
    anim = object()->GetComponent<Animator>();
    // With neither flag set, no state is played here and the animator is left as it is.
    if (Listen) StartListen();
    else if (Talk) StartTalking();
}

// Does nothing until Start has found an animator, or if the object has none.
void passengerController::play(const char* state) {
    if (anim) anim->Play(state);
}

void passengerController::StartListen() { play("listen"); }

void passengerController::StartTalking() {
    const std::string state = "talk" + std::to_string(Random::Range(1, 3));
    play(state.c_str());
}

void passengerController::StartWalking() { play("walk"); }

void passengerController::StartCheers() { play(Random::Range(0, 2) == 0 ? "cheer" : "claphands"); }

void passengerController::OnTriggerEnter(Collider* other) {
    SceneObject* zone = other->object();
    // On the way out the figure may touch this zone again; `flag` is false by then, so it does not
    // board a second time.
    if (zone->CompareTag("enterbus") && flag) board();
    if (zone->CompareTag("exitbus")) getOff();
}

void passengerController::board() {
    flag = false;
    if (busDoors::instance) busDoors::instance->OnEnterPeople();
    object()->SetActive(false);
    // The next walk runs the same path back, from the door.
    if (auto* walker = object()->GetComponent<PathWalker>()) {
        // Takes the count from the path container, or from the walker's own waypoints when it has
        // none: a path of five gives 5.
        walker->startPoint =
            walker->pathContainer ? walker->pathContainer->waypointCount() : int(walker->waypoints.size());
        walker->reverse = true;
    }
}

void passengerController::getOff() {
    if (_ischeck) return;  // one figure gets off once, whatever else it touches on the way
    _ischeck = true;
    // With its colliders off, the figure sets off no more zones during the drop walk.
    for (Collider* c : object()->GetComponents<Collider>()) c->setEnabled(false);
    if (auto* walker = object()->GetComponent<PathWalker>()) {
        walker->StopMoving();
        // The crowd's list lets go of it, so nothing reaches the walker once it is gone.
        if (PublicManager* crowd = PublicManager::instance)
            for (PathWalker*& w : crowd->Allpublic)
                if (w == walker) w = nullptr;
        object()->engine().destroy(walker);
    }
    busDoors* doors = object()->engine().findObjectOfType<busDoors>();
    if (doors) setActive(doors->Buscam, false);
    if (auto* body = object()->GetComponent<Rigidbody>()) body->SetKinematic(true);
    if (auto* drop = object()->GetComponent<DropPassenger>()) drop->setEnabled(true);
    // The order of getting off decides the place in this list: the first figure takes index 0 if
    // the list starts empty, as the content rule demands.
    if (auto* trigger = object()->engine().findObjectOfType<BusTrigger>()) trigger->characterlistl.push_back(object());
    if (SceneObject* extra = object()->engine().findWithTag("ExtraSound"))
        if (auto* source = extra->GetComponent<AudioSource>()) source->volume = 0;
    if (busDoors::instance) busDoors::instance->OnPeopleExit();
}

TB_REGISTER_TYPE(passengerController) {
    TB_FIELD(anim);
    TB_FIELD(Listen);
    TB_FIELD(Talk);
    TB_FIELD(_ischeck);
    TB_FIELD(wayPointCube);
    TB_FIELD(speed);
    TB_FIELD(no);
    TB_FIELD(flag);
    TB_FIELD(SoundVolume);
    TB_OP(StartListen);
    TB_OP(StartTalking);
    TB_OP(StartWalking);
    TB_OP(StartCheers);
}
