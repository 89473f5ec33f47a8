/*
 * Moves the player's bus onto the current level's stand and walks through a list of dialog texts,
 * until one of two closing operations deactivates the panel. No step counter is kept: each
 * operation names its own step, so the caller sets the order, and a skipped step leaves an earlier
 * text showing.
 */
#include "gameplay/FadeCamera.hpp"

#include "gameplay/ParkingUI.hpp"
#include "gameplay/VehicleLink.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void FadeCamera::FadIn_fun() {
    ParkingUI* ui = ParkingUI::Instance;
    const int level = Playerprefz::getCurrentLevel();
    if (!ui || level < 0 || level >= int(ui->BusStandPos.size()) || !ui->BusStandPos[size_t(level)]) {
        logf("No bus stand for level {}; the bus stays where it stopped", level);
        return;
    }
    const Transform& stand = ui->BusStandPos[size_t(level)]->transform();
    VehicleLink::placeActivePlayerVehicle(stand.position(), stand.rotation());
}

void FadeCamera::HidePanel() { object()->SetActive(false); }

// Hides entry k - 1 and shows entry k, each under its own bounds check: with three texts, step 3
// hides entry 2 and shows nothing. k must be at least 1, because k - 1 is used as an index.
void FadeCamera::dialogStep(int k) {
    if (k - 1 < int(DioaLogTxt.size()) && DioaLogTxt[size_t(k - 1)]) DioaLogTxt[size_t(k - 1)]->SetActive(false);
    if (k < int(DioaLogTxt.size()) && DioaLogTxt[size_t(k)]) DioaLogTxt[size_t(k)]->SetActive(true);
}

void FadeCamera::Dialog_fun1() { dialogStep(1); }
void FadeCamera::Dialog_fun2() { dialogStep(2); }
void FadeCamera::Dialog_fun3() { dialogStep(3); }

void FadeCamera::HidePanel2() {
    if (SignalPannel) SignalPannel->SetActive(true);
    object()->SetActive(false);
}

TB_REGISTER_TYPE(FadeCamera) {
    TB_FIELD(DioaLogTxt);
    TB_FIELD(SignalPannel);
    TB_OP(FadIn_fun);
    TB_OP(HidePanel);
    TB_OP(Dialog_fun1);
    TB_OP(Dialog_fun2);
    TB_OP(Dialog_fun3);
    TB_OP(HidePanel2);
}
