#pragma once
// The garage: one of the six buses at a time, with its description, four stat gauges and either
// its price and a buy button or the equipped badge. Browsing onto an owned bus makes it the bus
// the player drives; the play button only works on an owned bus. The names say gun for bus, as
// the saved keys do.
#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace tb {
class Image;
class SceneObject;
class Text;
}  // namespace tb

class BusSelection : public tb::Component {
    TB_COMPONENT(BusSelection)
public:
    static constexpr int kBuses = 6;
    // Bus 5's range gauge while browsing: the one figure the table does not give.
    static constexpr float kLastBusRangeWhileBrowsing = 0.6f;

    std::vector<tb::SceneObject*> _guns;
    std::vector<std::string> _description;
    tb::Image* power = nullptr;
    tb::Image* damage = nullptr;
    tb::Image* range = nullptr;
    tb::Image* grip = nullptr;
    std::vector<float> powerVal;
    std::vector<float> damageVal;
    std::vector<float> rangeVal;
    std::vector<float> gripVal;
    std::vector<bool> islocked;
    std::vector<int> Gunprice;
    tb::Text* _price = nullptr;
    tb::Text* _Descriptiontxt = nullptr;
    int counter = 0;
    tb::SceneObject* _buyGun = nullptr;
    tb::SceneObject* _selectGun = nullptr;
    tb::SceneObject* priceBg = nullptr;
    tb::Text* _txtequip = nullptr;
    tb::SceneObject* PlayButton = nullptr;

    // Opening: every time the garage is shown.
    void OnEnable() override;

    void _nextGun();
    void _previousGun();
    void PurchaseGun();
    void selectGun();
    void _allGunsPurchased();
    void updategunstats(int gun);
    void _checkLockedUnLocked(int gun);
    void gunUnlocked(bool islock, bool buygun, bool selectgun, bool pricebg);

private:
    void showOnly(int gun);
    void browse(int step);
};
