#pragma once
// The loading screen that stays across scene loads. The first one registers itself; any later
// one removes its own component.
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

namespace tb {
class SceneObject;
class Text;
}  // namespace tb

class LoadingScreen : public tb::Component {
    TB_COMPONENT(LoadingScreen)
public:
    tb::Text* loadPercent = nullptr;
    bool startperscent = false;
    tb::SceneObject* _LoadingPanel = nullptr;
    float no = 0;
    static inline tb::PerEngine<LoadingScreen*> instance;

    void Awake() override;
    void OnDestroy() override;

    void LoadingScreenOn();
    void OnLoadingComplete(bool on);
};
