#pragma once
// The level set of one mode: its children are the levels, in level order. It activates the stored
// level, puts the bus on its spawn point and plays the collect and cheer sounds.
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

namespace tb {
class AudioSource;
class SceneObject;
}  // namespace tb
class Level;

class LevelManager : public tb::Component {
    TB_COMPONENT(LevelManager)
public:
    Level* CurrentLevel = nullptr;
    int levelNo = 0;       // index of the active level among the children
    bool TestLvl = false;  // Initial keeps the scene's levelNo instead of the stored level
    static inline tb::PerEngine<LevelManager*> Instance;
    tb::SceneObject* CurrentVehicle = nullptr;  // set by the gameplay manager before Initial
    tb::AudioSource* Cheers = nullptr;
    tb::AudioSource* collect = nullptr;

    // Activates the stored level and places the bus on its spawn point.
    void Initial();
    // Switches to the stored level without moving the bus (the HUD's in-scene next level).
    void StartNextLevel();
    void PlayCheers();
    void PlayCollect();

    void Awake() override;
    void OnDestroy() override;

private:
    // The stored level, kept to the levels this set holds (a broken store must not crash the scene).
    int storedLevel() const;
    Level* levelAt(int index) const;
};
