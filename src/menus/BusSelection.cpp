/*
 * Shows one bus at a time from tables indexed by bus number, with counter as the index on display.
 * Opening, browsing and buying all go through updategunstats, which fills the texts and gauges and
 * lets _checkLockedUnLocked choose the buy or owned state from the record in Playerprefz.
 * Displaying an owned bus also saves it as the current one, without a separate confirming step.
 */
#include "menus/BusSelection.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/core/Formats.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

TB_REGISTER_TYPE(BusSelection) {
    TB_FIELD(_guns);
    TB_FIELD(_description);
    TB_FIELD(power);
    TB_FIELD(damage);
    TB_FIELD(range);
    TB_FIELD(grip);
    TB_FIELD(powerVal);
    TB_FIELD(damageVal);
    TB_FIELD(rangeVal);
    TB_FIELD(gripVal);
    TB_FIELD(islocked);
    TB_FIELD(Gunprice);
    TB_FIELD(_price);
    TB_FIELD(_Descriptiontxt);
    TB_FIELD(counter);
    TB_FIELD(_buyGun);
    TB_FIELD(_selectGun);
    TB_FIELD(priceBg);
    TB_FIELD(_txtequip);
    TB_FIELD(PlayButton);
    TB_OP(_nextGun);
    TB_OP(_previousGun);
    TB_OP(PurchaseGun);
    TB_OP(selectGun);
    TB_OP(_allGunsPurchased);
    TB_OP(updategunstats);
    TB_OP(_checkLockedUnLocked);
}

namespace {

// Per-bus tables are checked by check-content; a short one still never reads past its end.
template <class T>
T at(const std::vector<T>& v, int i, T fallback = T()) {
    return i >= 0 && i < int(v.size()) ? v[size_t(i)] : fallback;
}

void setFill(Image* gauge, float amount) {
    if (gauge) gauge->SetFillAmount(amount);
}

void setText(Text* label, const std::string& s) {
    if (label) label->SetText(s);
}

void setButtonEnabled(SceneObject* o, bool on) {
    if (auto* b = o ? o->GetComponent<Button>() : nullptr) b->setEnabled(on);
}

}  // namespace

void BusSelection::OnEnable() {
    for (SceneObject* bus : _guns) setActive(bus, false);
    // Bus 0 is recorded as owned before anything is displayed, so the fallback to it below lands
    // on an owned bus.
    Playerprefz::setGunPurchased(0);
    counter = Playerprefz::getCurrrentGun();
    // A damaged save naming a bus the garage does not have opens on the starter bus.
    if (counter < 0 || counter >= kBuses) counter = 0;
    setActive(at(_guns, counter), true);
    updategunstats(counter);
}

void BusSelection::showOnly(int gun) {
    for (int i = 0; i < int(_guns.size()); ++i) setActive(_guns[size_t(i)], i == gun);
}

void BusSelection::browse(int step) {
    counter += step;
    // Wraps single steps: from 5, +1 gives 6 and becomes 0; from 0, -1 gives -1 and becomes 5.
    if (counter > kBuses - 1) counter = 0;
    if (counter < 0) counter = kBuses - 1;
    showOnly(counter);
    updategunstats(counter);
    // Has to follow updategunstats, which has just set this gauge from rangeVal. Opening and
    // buying skip this line and keep the table's figure.
    if (counter == kBuses - 1) setFill(range, kLastBusRangeWhileBrowsing);
}

void BusSelection::_nextGun() { browse(+1); }

void BusSelection::_previousGun() { browse(-1); }

// gun must equal counter, as it does for the callers here: the lock check reads ownership by gun
// but saves and prices by counter.
void BusSelection::updategunstats(int gun) {
    setText(_Descriptiontxt, at(_description, gun));
    setFill(damage, at(damageVal, gun));
    setFill(range, at(rangeVal, gun));
    setFill(grip, at(gripVal, gun));
    setFill(power, at(powerVal, gun));
    _checkLockedUnLocked(gun);
    // Compared after the lock check, which may have just made this bus the current one.
    setText(_txtequip, gun == Playerprefz::getCurrrentGun() ? N_("Equiped") : N_("Equip"));
}

void BusSelection::_checkLockedUnLocked(int gun) {
    if (Playerprefz::getGunPurchased(gun) == 1) {
        gunUnlocked(false, false, true, false);
        setButtonEnabled(PlayButton, true);
        setText(_txtequip, N_("Equiped"));
        Playerprefz::setCurrrentGun(counter);
    } else {
        // The saved current bus stays as it was, so looking at a locked bus does not change which
        // one is driven.
        gunUnlocked(true, true, false, true);
        setButtonEnabled(PlayButton, false);
        setText(_price, fmtx::fixed0(at(Gunprice, counter)));
        setText(_txtequip, N_("Equip"));
    }
}

void BusSelection::gunUnlocked(bool islock, bool buygun, bool selectgun, bool pricebg) {
    if (counter >= 0 && counter < int(islocked.size())) islocked[size_t(counter)] = islock;
    setActive(_buyGun, buygun);
    setActive(_selectGun, selectgun);
    setActive(priceBg, pricebg);
}

void BusSelection::PurchaseGun() {
    const int price = at(Gunprice, counter);
    if (Playerprefz::getTotalCash() < price) {
        tb::log("not enough Coins");
        return;
    }
    Playerprefz::RemoveinTotalCash(price);
    Playerprefz::setGunPurchased(counter);
    // The purchase must be recorded first: updategunstats reads it to switch to the owned state
    // and save this bus as current. selectGun only writes the label.
    updategunstats(counter);
    selectGun();
}

void BusSelection::selectGun() { setText(_txtequip, N_("Equiped")); }

void BusSelection::_allGunsPurchased() {
    setActive(_buyGun, false);
    setActive(_selectGun, true);
}
