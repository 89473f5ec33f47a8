/*
 * Moves the object in a straight line toward its target frame by frame, taking the target's
 * rotation as it goes. Arrival then runs once: it advances the counter in BusTrigger, may turn a
 * listed passenger, freezes the body and starts listening or talking. `_ischeck` ends the walk.
 */
#include "passengers/DropPassenger.hpp"

#include "gameplay/BusTrigger.hpp"
#include "passengers/passengerController.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void DropPassenger::Update() {
    if (_ischeck || !target) return;
    Transform& t = transform();
    t.setRotation(target->rotation());
    const Vec3 to = target->position() - t.position();
    const float dist = glm::length(to);
    const float step = speed * Time::deltaTime();
    // Landing exactly prevents overshoot and a division by zero: with a step of 0.02, a distance
    // of 0.01 snaps, while 0.5 is covered by 4%.
    if (dist <= step) t.setPosition(target->position());
    else if (step > 0) t.setPosition(t.position() + to * (step / dist));
    if (glm::length(target->position() - t.position()) < 0.001f) arrive();
}

void DropPassenger::arrive() {
    auto* trigger = object()->engine().findObjectOfType<BusTrigger>();
    int k = 0;
    if (trigger) k = ++trigger->count;
    logf("{}dropPostion", count);
    // The k-th to arrive is normally the k-th who got off: a half turn about the vertical, so
    // the first, third and fourth face back toward the bus.
    if (trigger && (k == 1 || k == 3 || k == 4) && size_t(k - 1) < trigger->characterlistl.size()) {
        // Normalising leaves 1 in the y component for 180, 93 and 40 alike.
        const float y = k == 1 ? 180.0f : (k == 3 ? 93.0f : 40.0f);
        if (SceneObject* who = trigger->characterlistl[size_t(k - 1)])
            who->transform().setLocalRotation(glm::normalize(Quat(0.0f, 0.0f, y, 0.0f)));
    }
    log("Reach Postion");
    if (auto* body = object()->GetComponent<Rigidbody>()) body->FreezeAll();
    if (auto* figure = object()->GetComponent<passengerController>()) {
        if (figure->Listen) figure->StartListen();
        else if (figure->Talk) figure->StartTalking();
    }
    // From here Update no longer copies the target's rotation, so a turn given to this figure
    // above stays.
    _ischeck = true;
}

TB_REGISTER_TYPE(DropPassenger) {
    TB_FIELD(speed);
    TB_FIELD(target);
    TB_FIELD(_ischeck);
    TB_FIELD(count);
}
