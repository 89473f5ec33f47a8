/*
 * Treats each child object as one level, finds it by index and activates it. Initial also moves
 * CurrentVehicle to the spawn point, so that field must be set beforehand; StartNextLevel leaves
 * the vehicle where it is.
 */
#include "gameplay/LevelManager.hpp"

#include "gameplay/Level.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void LevelManager::Awake() {
    Instance = this;
    if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->StopAllBGMusic();
}

void LevelManager::OnDestroy() {
    // Another level set may have taken over the pointer since, and it must stay reachable.
    if (Instance == this) Instance = nullptr;
}

int LevelManager::storedLevel() const {
    const int stored = Playerprefz::getCurrentLevel();
    const int last = int(transform().childCount()) - 1;
    // With no children there is nothing to clamp to, so the stored value is returned as it is and
    // the callers log that no level was found.
    if (last < 0 || (stored >= 0 && stored <= last)) return stored;
    // A broken or stale store must still start a level the player can drive; the stored value is
    // put right too, so the panels and the result screen speak of the level actually played.
    const int clamped = stored < 0 ? 0 : last;
    // With ten children, a stored -1 becomes 0 and a stored 12 becomes 9.
    logf("Stored level {} is not a level of {}; playing level {}", stored, object()->name, clamped);
    Playerprefz::setCurrentLevel(clamped);
    return clamped;
}

Level* LevelManager::levelAt(int index) const {
    // A negative index, possible when TestLvl keeps the scene's levelNo, becomes 0 here; cast
    // directly to size_t it would turn into a huge number.
    Transform* child = transform().child(size_t(index < 0 ? 0 : index));
    return child ? child->object()->GetComponent<Level>() : nullptr;
}

void LevelManager::Initial() {
    if (!TestLvl) levelNo = storedLevel();
    CurrentLevel = levelAt(levelNo);
    if (!CurrentLevel) {
        logf("{} has no level {}", object()->name, levelNo);
        return;
    }
    CurrentLevel->object()->SetActive(true);
    if (CurrentLevel->PlayerPosition && CurrentVehicle) {
        Transform& bus = CurrentVehicle->transform();
        bus.setPosition(CurrentLevel->PlayerPosition->position());
        bus.setRotation(CurrentLevel->PlayerPosition->rotation());
    }
}

// Does not count levelNo up: the next level must already be in the store when this is called.
// TestLvl is not consulted.
void LevelManager::StartNextLevel() {
    // Switching off first also matters when the stored level is unchanged, because the same child
    // then goes off and on again and its OnEnable restacks the checkpoints.
    if (CurrentLevel) CurrentLevel->object()->SetActive(false);
    levelNo = storedLevel();
    CurrentLevel = levelAt(levelNo);
    if (!CurrentLevel) {
        logf("{} has no level {}", object()->name, levelNo);
        return;
    }
    CurrentLevel->object()->SetActive(true);
}

void LevelManager::PlayCheers() {
    if (Cheers) Cheers->Play();
}

void LevelManager::PlayCollect() {
    if (collect) collect->Play();
}

TB_REGISTER_TYPE(LevelManager) {
    TB_FIELD(CurrentLevel);
    TB_FIELD(levelNo);
    TB_FIELD(TestLvl);
    TB_FIELD(CurrentVehicle);
    TB_FIELD(Cheers);
    TB_FIELD(collect);
    TB_OP(Initial);
    TB_OP(StartNextLevel);
    TB_OP(PlayCheers);
    TB_OP(PlayCollect);
}
