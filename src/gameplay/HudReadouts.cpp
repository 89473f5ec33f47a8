/*
 * Feeds small HUD pieces from the active player vehicle. The speedometer and the wheel indicator
 * look it up anew in each Update, so a change of bus needs no notice; without one they show 0, "D"
 * and straight wheels. The hint instead decides once, in Start, whether to stay for a timed
 * showing.
 */
#include "gameplay/HudReadouts.hpp"

#include "gameplay/ParkingUI.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <cmath>
#include <string>

using namespace tb;

void Speedometer::Update() {
    CarController* car = VehicleManager::activePlayerVehicle();
    const bool reverse = car && car->inReverse();
    // Sign dropped, then rounded: -12.6 shows as 13.
    const int kmh = car ? int(std::lround(std::abs(car->speedKmh()))) : 0;
    if (SpeedText) SpeedText->SetText(std::to_string(kmh));
    if (GearText) GearText->SetText(reverse ? N_("R") : N_("D"));

    ParkingUI* ui = ParkingUI::Instance;
    if (!ui || !car) return;
    // The button's toggle counts 1 for reverse; kept in step so its next tap flips the real gear.
    ui->count_forward = reverse ? 1 : 0;
    // Picture order is the reverse of the toggle's count: reverse gear is count 1 but picture 0.
    if (ui->ReverseForward_Btn && ui->forwardImg.size() >= 2)
        if (auto* img = ui->ReverseForward_Btn->GetComponent<Image>()) img->SetSprite(ui->forwardImg[reverse ? 0 : 1]);
}

void SteerIndicator::Update() {
    const CarController* car = VehicleManager::activePlayerVehicle();
    // With currentSteer 0.5, a 40 degree maximum and scale 1, this gives 20.
    const float degrees = car ? car->currentSteer * car->tuning.maxSteerDegrees * scale : 0.0f;
    // Canvas space has y up: a turn to the right is clockwise, a negative angle about z.
    for (SceneObject* w : Wheels)
        if (w) w->transform().setLocalEulerAngles({0, 0, -degrees});
}

void ControlsHint::Start() {
    PrefStore& prefs = PrefStore::current();
    if (prefs.HasKey(kShownKey)) {
        object()->SetActive(false);
        return;
    }
    // Recorded before the wait, so leaving early still counts as shown.
    prefs.SetInt(kShownKey, 1);
    StartCoroutine(HideLater());
}

Routine ControlsHint::HideLater() {
    co_await WaitForSeconds{seconds};
    object()->SetActive(false);
}

TB_REGISTER_TYPE(Speedometer) {
    TB_FIELD(SpeedText);
    TB_FIELD(GearText);
}

TB_REGISTER_TYPE(SteerIndicator) {
    TB_FIELD(Wheels);
    TB_FIELD(scale);
}

TB_REGISTER_TYPE(ControlsHint) { TB_FIELD(seconds); }
