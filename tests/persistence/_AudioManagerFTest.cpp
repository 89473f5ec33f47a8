// The persistent audio manager: music per screen, clicks and jingles, and its stored switches.
#include "support/GameSceneFixture.hpp"

#include "platform/core/Random.hpp"

#include <limits>
#include <set>

namespace {

using tbtest::GameScene;
using Screen = _AudioManagerF::BGscreen;

// A manager like the first scene's, with two driving tracks.
std::string managerScene(const std::string& gameplayTracks = R"(["music_drive", "music_result"])") {
    // The track list is pasted in as JSON text, so a caller passes the brackets too. The sources
    // start at volume 0.5, which lets a test tell a volume set by the manager (0 or 1) from one it
    // left alone.
    return R"([{"name": "Audio", "components": [
         {"type": "_AudioManagerF",
          "Music_MainMenu": ["music_menu"], "Music_GamePlay": )" +
        gameplayTracks + R"(,
          "Music_Loading": "music_result", "Music_selection": "beep",
          "Music_BtnClick": "click", "starSound": "chime",
          "AudSrc_BGmusic": "@Audio/Music#AudioSource", "AudSrc_BTNClick": "@Audio/Click#AudioSource",
          "AudSrc_Extrasound": "@Audio/Extra#AudioSource"}],
       "children": [
         {"name": "Music", "components": [{"type": "AudioSource", "loop": true, "playOnAwake": false, "volume": 0.5}]},
         {"name": "Click", "components": [{"type": "AudioSource", "playOnAwake": false, "volume": 0.5}]},
         {"name": "Extra", "components": [{"type": "AudioSource", "playOnAwake": false, "volume": 0.5}]}]}])";
}

struct AudioManager : GameScene {
    // Builds and starts the scene, then returns whatever manager has registered itself, which may
    // be null.
    _AudioManagerF* open(const std::string& objects = managerScene()) {
        scene("A", objects);
        start("A");
        return _AudioManagerF::_Ins();
    }
    // Gives an empty name for a silent source or one without a clip, so one comparison checks both
    // that it plays and what it plays.
    static std::string playing(const tb::AudioSource* s) { return s->isPlaying() && s->clip ? s->clip->name() : ""; }
};

TEST_F(AudioManager, StartUpAppliesTheStoredSwitchesAndVolume) {
    // A stored 10 means off and 0 means on. storeVolume separates a volume of 0 that was stored,
    // which is silence, from none stored at all, which is full volume.
    struct Case {
        int music, sounds;
        float volume;
        bool storeVolume;
        float musicGain, clickGain, listener;
    };
    const Case cases[] = {
        {0, 0, 0, false, 1, 1, 1.0f},  // fresh store: everything on, full volume
        {10, 0, 0.3f, true, 0, 1, 0.3f},
        {0, 10, 0.75f, true, 1, 0, 0.75f},
        {10, 10, 0, true, 0, 0, 0},
        // a broken store: a volume that is no number plays at full volume, out of range is clamped
        {0, 0, std::numeric_limits<float>::quiet_NaN(), true, 1, 1, 1.0f},
        {0, 0, 1e30f, true, 1, 1, 1.0f},
        {0, 0, -5, true, 1, 1, 0.0f},
    };
    // The settings are read at start-up, so each row needs an emptied store and a new engine, with
    // its values written before the scene opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.music << "/" << c.sounds << "/" << c.volume);
        store.DeleteAll();
        // A zero is not written, so the rows with sound on also cover a key that is absent.
        if (c.music) store.SetInt("music", c.music);
        if (c.sounds) store.SetInt("sounds", c.sounds);
        if (c.storeVolume) store.SetFloat("MasterVolume", c.volume);
        newEngine();
        _AudioManagerF* m = open();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->AudSrc_BGmusic->volume, c.musicGain);
        EXPECT_EQ(m->AudSrc_BTNClick->volume, c.clickGain);
        EXPECT_EQ(m->AudSrc_Extrasound->volume, 0.5f) << "the switches leave the extra source alone";
        EXPECT_FLOAT_EQ(tb::AudioListener::volume(), c.listener);
        EXPECT_EQ(_AudioManagerF::getMusicOn(), c.music == 0);
        EXPECT_EQ(_AudioManagerF::getSoundOn(), c.sounds == 0);
    }
}

TEST_F(AudioManager, EachScreenGetsItsMusicAndStoredMusicOffSilencesIt) {
    // A list of one track makes the driving music predictable, because that screen draws from its
    // list at random.
    _AudioManagerF* m = open(managerScene(R"(["music_drive"])"));
    const std::pair<Screen, const char*> cases[] = {
        {Screen::MainMenu, "music_menu"},
        {Screen::Selection, "beep"},
        {Screen::Gameplay, "music_drive"},
        {Screen::loading, "music_result"},
    };
    for (const auto& [screen, clip] : cases) {
        m->_PlayBG_music(screen);
        EXPECT_EQ(playing(m->AudSrc_BGmusic), clip) << int(screen);
    }

    // The switch is changed in the store and not through the manager, so _PlayBG_music has to read
    // it afresh on every call.
    store.SetInt("music", 10);
    m->_PlayBG_music(Screen::MainMenu);
    EXPECT_FALSE(m->AudSrc_BGmusic->isPlaying()) << "the old music stops and nothing new starts";
    m->_PlayBG_music(Screen::Gameplay);
    EXPECT_FALSE(m->AudSrc_BGmusic->isPlaying());

    // Music is switched on and started again first, as stopping a silent source would prove
    // nothing.
    store.SetInt("music", 0);
    m->_PlayBG_music(Screen::Gameplay);
    m->StopAllBGMusic();
    EXPECT_FALSE(m->AudSrc_BGmusic->isPlaying());
}

TEST_F(AudioManager, TheDrivingTrackIsDrawnFromTheList) {
    // The fixed seed makes the draws repeatable. With two equally likely tracks, 40 draws would
    // miss one of them about twice in a trillion runs.
    tb::Random::seed(7);
    _AudioManagerF* m = open();
    std::set<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        m->_PlayBG_music(Screen::Gameplay);
        heard.insert(playing(m->AudSrc_BGmusic));
    }
    // Equality of the sets also rules out silence, which would have added an empty name.
    EXPECT_EQ(heard, (std::set<std::string>{"music_drive", "music_result"}));
}

TEST_F(AudioManager, ClicksAndJinglesFollowTheSoundsSwitch) {
    _AudioManagerF* m = open();
    const tb::AudioClipRef cheer = tb::AudioClips::find("cheer");
    // Without this check a missing clip would look like a sound that the switch had silenced.
    ASSERT_TRUE(cheer);

    m->_PlayBTN_music();
    m->_Play_extraMusics(cheer);
    EXPECT_EQ(playing(m->AudSrc_BTNClick), "click");
    EXPECT_EQ(playing(m->AudSrc_Extrasound), "cheer");

    // The argument says whether sounds are on, despite the method's name: false stores 10 and
    // silences, true stores 0.
    m->_OffSound(false);
    EXPECT_EQ(store.GetInt("sounds"), 10);
    EXPECT_EQ(m->AudSrc_BTNClick->volume, 0);
    m->_PlayBTN_music();
    m->_Play_extraMusics(cheer);
    EXPECT_FALSE(m->AudSrc_BTNClick->isPlaying()) << "the playing click stops, no new one starts";
    // The start-up test shows that the switches leave this source's volume at 0.5, so it has to be
    // stopped and not merely turned down.
    EXPECT_FALSE(m->AudSrc_Extrasound->isPlaying());

    m->_OffSound(true);
    // The default of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(store.GetInt("sounds", -1), 0);
    EXPECT_EQ(m->AudSrc_BTNClick->volume, 1);
    m->_PlayBTN_music();
    EXPECT_EQ(playing(m->AudSrc_BTNClick), "click");
}

TEST_F(AudioManager, SwitchesAndVolumeAreStoredForTheNextLaunch) {
    _AudioManagerF* m = open();
    // As with the sounds, false switches the music off. The store and the source's volume must
    // change together, so that the current scene and the next launch agree.
    m->_OffMusic(false);
    EXPECT_EQ(store.GetInt("music"), 10);
    EXPECT_EQ(m->AudSrc_BGmusic->volume, 0);
    m->_OffMusic(true);
    EXPECT_EQ(store.GetInt("music", -1), 0);
    EXPECT_EQ(m->AudSrc_BGmusic->volume, 1);

    m->_VolumeSet(0.35f);
    EXPECT_FLOAT_EQ(tb::AudioListener::volume(), 0.35f);
    // The comparison is exact: the store must give the float back without rounding.
    EXPECT_EQ(store.GetFloat("MasterVolume"), 0.35f);
    EXPECT_EQ(_AudioManagerF::getVolume(), 0.35f);

    // This pair pauses and resumes the listener as a whole.
    m->_AllGameSoundsOff();
    EXPECT_TRUE(tb::AudioListener::pause());
    m->_AllGameSoundsOn();
    EXPECT_FALSE(tb::AudioListener::pause());
}

TEST_F(AudioManager, TheStarJinglePlaysOverTheMusicWithoutRestartingIt) {
    _AudioManagerF* m = open();
    m->_PlayBG_music(Screen::MainMenu);
    // Half a second of playing makes a restart visible, since a restarted voice would be back near
    // position 0 and fail the check for more than 0.4 s.
    run(0.5f);
    const uint64_t music = m->AudSrc_BGmusic->voices().at(0).id;
    m->starSoundReady();
    const auto& voices = m->AudSrc_BGmusic->voices();
    // Both voices live on the music source: the jingle is added as a second one and does not
    // replace the first. The size is asserted before the indexing below.
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].id, music);
    EXPECT_EQ(voices[0].clip->name(), "music_menu");
    EXPECT_GT(voices[0].position, 0.4f) << "the music carries on where it was";
    EXPECT_EQ(voices[1].clip->name(), "chime");
}

TEST_F(AudioManager, TheFirstManagerOutlivesSceneLoadsAndLaterOnesRemoveThemselves) {
    _AudioManagerF* first = open();
    first->_PlayBG_music(Screen::MainMenu);
    const uint64_t music = first->AudSrc_BGmusic->voices().at(0).id;
    tb::SceneObject* firstObject = first->object();

    // The second scene brings a full manager of its own, so there really is a rival that must give
    // way.
    scene("B", managerScene());
    engine->loadScene("B");
    frames(3);
    EXPECT_EQ(_AudioManagerF::_Ins(), first);
    EXPECT_TRUE(engine->alive(firstObject));
    EXPECT_EQ(engine->findObjectsOfType<_AudioManagerF>().size(), 1u) << "the second scene's manager went away";
    ASSERT_TRUE(first->AudSrc_BGmusic->isPlaying());
    // The voice id is compared because a restart with the same clip would still count as playing.
    EXPECT_EQ(first->AudSrc_BGmusic->voices().at(0).id, music) << "the music was not restarted";

    // Once the surviving manager is destroyed and a frame has passed, the static pointer must be
    // cleared and not left dangling.
    engine->destroy(firstObject);
    frames(1);
    EXPECT_EQ(_AudioManagerF::_Ins(), nullptr) << "callers find no manager and skip their sound";
}

TEST_F(AudioManager, AManagerEndingWithItsEngineLeavesNoneBehindForTheNext) {
    // One process can run engine after engine (the tests, the scenario runner): the next must
    // not find the last one's manager.
    ASSERT_NE(open(), nullptr);
    // Here nobody calls destroy; the manager goes down with its engine, and the static pointer has
    // to be cleared on that way too.
    engine.reset();
    EXPECT_EQ(_AudioManagerF::_Ins(), nullptr);
}

}  // namespace
