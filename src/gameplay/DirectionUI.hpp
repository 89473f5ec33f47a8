#pragma once
// The turn hint at junctions: a right, left or straight icon with the distance in metres. Once the
// bus is within 7 m of a junction with a turn hint showing, the hints stay off until it leaves.
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

namespace tb {
class SceneObject;
class Text;
}  // namespace tb

class DirectionUI : public tb::Component {
    TB_COMPONENT(DirectionUI)
public:
    static inline tb::PerEngine<DirectionUI*> instance;
    tb::SceneObject* Right = nullptr;
    tb::SceneObject* Left = nullptr;
    tb::SceneObject* Straight = nullptr;
    tb::SceneObject* DirectionsContainer = nullptr;
    tb::Text* _Distance = nullptr;
    tb::Text* _TotalDistance = nullptr;
    bool turnOff = false;  // close to the junction: every request hides the hints

    void OffAllDirections();
    void ShowRightDirectio(int distance);
    void ShowLeftDirection(int distance);
    void ShowStraightDirection();
    void SetDistance(int distance);
    void TotalDistance(int tDistance);

    void Awake() override;
    void OnDestroy() override;

private:
    void showTurn(tb::SceneObject* shown, int distance);
};
