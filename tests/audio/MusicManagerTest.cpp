// The music manager on the null device: digital songs before MIDI ones, the
// 10 s guard, battle songs in war mode, the next song on a MIDI song's end,
// the music switch and the volume, with the kit's MIDI songs rendered by the
// synthesiser, and silent MIDI songs without the synthesiser's library.
#include <gtest/gtest.h>

#include "MusicTestSupport.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/ServerFeatures.h"
#include "app/WinMain.h"
#include "audio/DigitalMusicPlayer.h"
#include "audio/MusicManager.h"
#include "audio/MusicServices.h"
#include "audio/SoundManager.h"
#include "data/DataServices.h"
#include "login/CreditsRoll.h"
#include "options/OptionTables.h"
#include "platform/midi.h"
#include "world/WorldServices.h"

namespace {

using music_test::kOutputRate;

// Points the program at the test's own folder; `Start` fills in the path before the manager is
// built.
class Installation : public DataServices {
 public:
  std::string GetHDPath() override { return folder; }
  std::string GetCDPath() override { return {}; }
  std::string folder;
};

// The two answers the manager's war check and its choice of the next song depend on. Tests change
// the flags while a song plays.
class World : public WorldServices {
 public:
  bool HasPlayer() override { return player; }
  bool PlayerWarMode() override { return war; }
  bool player = false, war = false;
};

// Puts the manager on a virtual clock, a temporary installation and a switchable world. Nothing
// moves by itself: a test calls `Start` for the first song and then `Run` for time to pass.
class MusicManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = g_Config;
    g_Config.music = 1;
    g_Config.musicVol = 255;
    g_Config.combatMusic = 1;
    SetServerFeatures(DigitalMusicPlayer::kFeatureDigitalMusic);
    plat::SetVirtualClock(500000, 1700000000);
    DataServicesSlot::Set(&installation);
    WorldServicesSlot::Set(&world);
    // Drops end notices left by an earlier test, which would otherwise be counted as this one's.
    plat::TakeMidiEndNotices();
  }
  void TearDown() override {
    // The manager goes first, while the services it was started with are still in their slots.
    // Some tests have shut it down already, so a second `Shutdown` must do no harm.
    MusicManager::Shutdown();
    DataServicesSlot::Set(nullptr);
    WorldServicesSlot::Set(nullptr);
    SetServerFeatures(0);
    g_Config = saved;
    plat::SetMidiSoundBank(std::nullopt);
  }

  // Call it after any change to the libraries or the sound bank, since building the manager
  // already plays song 0. The folder has to exist by then, and it stays until the next `Start` or
  // the end of the test.
  void Start(const std::string& trackList) {
    folder = std::make_unique<music_test::MusicFolder>(trackList, true);
    installation.folder = folder->path();
    MusicManager::CMusicManager(false);
  }

  // `ms` of time: the clock, the device, the digital refills.
  static void Run(uint32_t ms) {
    // Steps of 10 ms, with `ms` rounded up to the next ten. Each step plays 22050 / 100 = 220
    // frames, so 2100 ms give 46200. The digital player is refilled here by hand, and looked up
    // anew at each step because it may not exist.
    for (uint32_t done = 0; done < ms; done += 10) {
      plat::AdvanceVirtualClock(10);
      plat::AdvanceAudio(kOutputRate / 100);
      if (DigitalMusicPlayer* p = DigitalMusicPlayer::Instance()) p->RefillPass();
    }
  }

  // True when a digital player exists and holds a song, which tells a digital song from a MIDI one
  // with the same number.
  static bool DigitalCurrent() {
    DigitalMusicPlayer* p = DigitalMusicPlayer::Instance();
    return p && p->Current();
  }

  ConfigState saved;
  Installation installation;
  World world;
  music_test::NullDevice device;
  std::unique_ptr<music_test::MusicFolder> folder;
};

TEST_F(MusicManagerTest, TheStartPlaysSongZeroDigitallyWhenTheListHasIt) {
  Start("0 mono,loop\n");
  EXPECT_EQ(MusicManager::GetCurrentSong(), 0);
  EXPECT_TRUE(DigitalCurrent());
  EXPECT_FALSE(MusicManager::MidiOpen());
  Run(2100);
  const std::vector<int16_t> left = music_test::Left(plat::TakeCapturedAudio());
  // Only the last tenth of a second is measured, because the song fades in.
  EXPECT_GT(music_test::Rms(std::span(left).last(2205)), 1000) << "the digital song is heard";
}

TEST_F(MusicManagerTest, WithoutDigitalMusicSongZeroIsOneOfTheGeneralMidiSongs) {
  Start("");
  const uint16_t song = MusicManager::GetCurrentSong();
  EXPECT_LT(song, MusicManager::kGeneralSongs);
  // The calendar chooses the song: 1700000000 % 9 is 8, so the virtual clock makes the choice
  // repeatable.
  EXPECT_EQ(song, plat::CalendarSeconds() % 9);
  EXPECT_TRUE(MusicManager::MidiOpen());
  EXPECT_TRUE(MusicManager::IsPlaying());
  Run(500);
  const std::vector<int16_t> left = music_test::Left(plat::TakeCapturedAudio());
  EXPECT_GT(music_test::Rms(left), 50) << "the synthesiser is heard";
}

TEST_F(MusicManagerTest, WithoutASoundBankThereIsNoMidiPort) {
  plat::SetMidiSoundBank(std::string());
  Start("");
  EXPECT_EQ(MusicManager::GetCurrentSong(), MusicManager::kNone);
  EXPECT_FALSE(MusicManager::MidiOpen());
  // Being forced lifts the 10 s guard but does not help where no port can be opened.
  EXPECT_EQ(MusicManager::PlaySong(5, true), 0);
}

TEST_F(MusicManagerTest, SongsChangeOnlyEveryTenSecondsUnlessForced) {
  Start("");
  const uint16_t first = MusicManager::GetCurrentSong();
  // The clock has not moved since the start at 500000 ms, so this song comes too early. The forced
  // one gets in at the same instant, and 22 is then refused at 509999 and taken at 510000: the
  // guard ends at exactly ten seconds.
  MusicManager::PlayServerSong(20);
  EXPECT_EQ(MusicManager::GetCurrentSong(), first) << "the second song within 10 s waits";
  EXPECT_EQ(MusicManager::PlaySong(21, true), 1);
  EXPECT_EQ(MusicManager::GetCurrentSong(), 21) << "a forced song always replaces";
  plat::AdvanceVirtualClock(9999);
  MusicManager::PlayServerSong(22);
  EXPECT_EQ(MusicManager::GetCurrentSong(), 21);
  plat::AdvanceVirtualClock(1);
  MusicManager::PlayServerSong(22);
  EXPECT_EQ(MusicManager::GetCurrentSong(), 22);
  EXPECT_EQ(MusicManager::PlaySong(49, true), 0) << "above 48";
  // Asking for the song already current counts as success, although nothing new starts.
  EXPECT_EQ(MusicManager::PlaySong(22, true), 1) << "the current song";
}

TEST_F(MusicManagerTest, WithoutTheSynthesiserMidiSongsStaySilentAndTheReportSaysWhyOnce) {
  plat::SetMidiLibraryNames({"libko-absent.so.0"});
  Start("");
  EXPECT_FALSE(MusicManager::MidiOpen());
  const std::string report = KOReport::lastText();
  EXPECT_NE(report.find("no MIDI synthesiser (MIDI: libko-absent.so.0"), std::string::npos) << report;
  // Overwrites the last report, so that a second complaint about the synthesiser would show in its
  // place.
  KOReport::message("later\n");
  EXPECT_EQ(MusicManager::PlaySong(5, true), 0);
  EXPECT_EQ(std::string(KOReport::lastText()), "later\n") << "said once, not at every song";
  // The names are global and `TearDown` does not restore them, so this also keeps the later tests
  // from running without a synthesiser.
  plat::SetMidiLibraryNames({});
  EXPECT_EQ(MusicManager::PlaySong(6, true), 1) << "the synthesiser found again";
  EXPECT_TRUE(MusicManager::MidiOpen());
}

TEST_F(MusicManagerTest, AMissingMidiFileFailsQuietly) {
  Start("");
  // The file is removed only after the start, while another song is playing. The failed change
  // does not bring that song back: the current song becomes `kNone`.
  std::filesystem::remove(folder->temp.file(std::string("music/") + MusicManager::SongFileName(30)));
  EXPECT_EQ(MusicManager::PlaySong(30, true), 0);
  EXPECT_EQ(MusicManager::GetCurrentSong(), MusicManager::kNone);
  EXPECT_FALSE(MusicManager::MidiOpen());
}

TEST_F(MusicManagerTest, SwitchingMusicOffAndOnLeavesSilenceUntilAnotherSong) {
  Start("0 mono,loop\n");
  MusicManager::SetEnabled(false);
  EXPECT_FALSE(MusicManager::IsPlaying());
  EXPECT_EQ(MusicManager::GetCurrentSong(), 0) << "the current song stays";
  // With music off the call reports success but does not make 7 the current song. That is why 0
  // still counts as the same song after switching on, and why asking for 7 then really starts it.
  EXPECT_EQ(MusicManager::PlaySong(7, true), 1) << "music off: nothing to do";
  EXPECT_FALSE(MusicManager::IsPlaying());
  MusicManager::SetEnabled(true);
  EXPECT_EQ(MusicManager::PlaySong(0, true), 1);
  EXPECT_FALSE(MusicManager::IsPlaying()) << "the same song starts nothing";
  EXPECT_EQ(MusicManager::PlaySong(7, true), 1);
  EXPECT_TRUE(MusicManager::MidiOpen());
  EXPECT_EQ(MusicManager::GetCurrentSong(), 7);
}

TEST_F(MusicManagerTest, WarModeBringsABattleSongAndPeaceTheServerSong) {
  Start("");
  world.player = true;
  world.war = true;
  // The manager looks at war mode only once in `kWarCheckSteps` updates, so this many calls are
  // sure to contain one check.
  for (int i = 0; i < MusicManager::kWarCheckSteps; ++i) MusicManager::Update();
  const uint16_t battle = MusicManager::GetCurrentSong();
  EXPECT_GE(battle, MusicManager::kFirstBattleSong);
  EXPECT_LE(battle, MusicManager::kLastBattleSong);
  world.war = false;
  for (int i = 0; i < MusicManager::kWarCheckSteps; ++i) MusicManager::Update();
  EXPECT_EQ(MusicManager::GetCurrentSong(), MusicManager::kNone) << "no server song: silence";

  // A song played directly does not become the server song; only `PlayServerSong` sets that. Song
  // 15 is refused by the guard here but remembered, and peace later brings 15 and not 12.
  MusicManager::PlaySong(12, true);
  MusicManager::PlayServerSong(15);   // within 10 s: kept as the server song only
  world.war = true;
  for (int i = 0; i < MusicManager::kWarCheckSteps; ++i) MusicManager::Update();
  world.war = false;
  // Lets the guard run out, so that it cannot hold back the server song when peace returns.
  plat::AdvanceVirtualClock(MusicManager::kChangeGuardMs);
  for (int i = 0; i < MusicManager::kWarCheckSteps; ++i) MusicManager::Update();
  EXPECT_EQ(MusicManager::GetCurrentSong(), 15);

  // War is on again, but with combat music off the check must leave song 15 alone.
  g_Config.combatMusic = 0;
  world.war = true;
  for (int i = 0; i < MusicManager::kWarCheckSteps; ++i) MusicManager::Update();
  EXPECT_EQ(MusicManager::GetCurrentSong(), 15) << "without combat music nothing changes";
}

// The next song after an end notice, counted while the song plays on (so the
// guard keeps it) for each place the player can be in.
TEST_F(MusicManagerTest, TheNextSongAdvancesAndWrapsByThePlayersState) {
  Start("");
  struct Case {
    bool player, war;
    uint16_t wrapsAfter, wrapsTo;
  };
  // The cases run in this order on one counter, each going on from the number the last one left.
  // In war it climbs from the peace range through the songs below 38, and 60 steps are enough to
  // reach 40 and go round: 40 + 1 is above 40, so 38 follows.
  for (Case c : {Case{false, false, 48, 0}, Case{true, false, 8, 0}, Case{true, true, 40, 38}}) {
    world.player = c.player;
    world.war = c.war;
    uint16_t previous = MusicManager::NextSong();
    for (int i = 0; i < 60; ++i) {
      MusicManager::OnSongEnded();
      const uint16_t next = MusicManager::NextSong();
      // Above the last song of the set it wraps; a lower one simply advances.
      EXPECT_EQ(next, previous + 1 > c.wrapsAfter ? c.wrapsTo : previous + 1) << c.wrapsAfter << " at " << i;
      previous = next;
    }
  }
}

TEST_F(MusicManagerTest, AMidiSongThatEndsGivesWayToTheNextSong) {
  Start("");
  const uint16_t first = MusicManager::GetCurrentSong();
  Run(5000);   // the kit's songs last two seconds, and the sequencer notices its end a little later
  EXPECT_FALSE(MusicManager::IsPlaying());
  // The notice waits until someone takes it, and nothing in `Run` does. The test therefore takes
  // it and tells the manager itself, as the end of a song alone starts nothing.
  ASSERT_EQ(plat::TakeMidiEndNotices(), 1);
  MusicManager::OnSongEnded();
  // Only five seconds have passed since the first song began, so the guard does not hold back a
  // new song once the old one has ended.
  EXPECT_TRUE(MusicManager::IsPlaying());
  EXPECT_EQ(MusicManager::NextSong(), 1);
  EXPECT_LT(MusicManager::GetCurrentSong(), MusicManager::kGeneralSongs);
  (void)first;
}

TEST_F(MusicManagerTest, TheCreditsRollsSongsPlayForcedAndEachEndIsToldOnce) {
  Start("");
  // Puts the music manager behind the credits' interface; it is taken out again at the end, since
  // `TearDown` does not do so.
  InstallCreditsMusic(true);
  CreditsMusic& credits = CreditsMusicSlot::Get();
  credits.PlaySong(20, true);
  EXPECT_EQ(MusicManager::GetCurrentSong(), 20);
  EXPECT_FALSE(credits.SongEnded());
  Run(5000);
  // Asking uses up the notice, so the second question gets false until another song ends.
  EXPECT_TRUE(credits.SongEnded());
  EXPECT_FALSE(credits.SongEnded());
  credits.PlaySong(21, true);
  credits.Stop();
  EXPECT_FALSE(credits.SongEnded()) << "a stopped song did not end";
  InstallCreditsMusic(false);
}

TEST_F(MusicManagerTest, TheVolumeReachesTheMidiOutputAndTheDigitalPlayer) {
  // Read before the manager exists, because `Shutdown` has to give back exactly this value.
  const uint32_t before = plat::MidiVolume();
  Start("0 mono,loop\n");
  EXPECT_EQ(DigitalMusicPlayer::Instance()->Current()->targetVolume, DigitalMusicPlayer::TargetFor(255))
      << "the first song fades in towards the music volume";
  MusicManager::SetVolume(128);
  // Both 16-bit halves carry 128 * 256, so the expected value is 0x80008000, the same level left
  // and right.
  EXPECT_EQ(plat::MidiVolume(), (128u << 16 | 128u) << 8);
  Run(2100);
  // The MIDI output has the new volume at once, while the digital song's target is checked only
  // after its fade-in and an update.
  MusicManager::Update();
  EXPECT_EQ(DigitalMusicPlayer::Instance()->Current()->targetVolume, DigitalMusicPlayer::TargetFor(128));
  MusicManager::Shutdown();
  EXPECT_EQ(plat::MidiVolume(), before) << "the MIDI volume of the start is given back";
}

TEST_F(MusicManagerTest, NoSongStartsOnceTheProgramIsEnding) {
  Start("");
  g_ProgramExiting = true;
  EXPECT_EQ(MusicManager::PlaySong(20, true), 0);
  // The flag is global and not part of the saved configuration, so it must be cleared here or
  // later tests would get no songs.
  g_ProgramExiting = false;
}

// Each switch of the options governs its own: the sound effects' switch the
// effects alone, the music's the digital music and the MIDI songs alone. The
// device is opened by the sound effects, as at start-up, and the switches
// are set as the options window sets them.
class AudioSwitchesTest : public MusicManagerTest {
 protected:
  void SetUp() override {
    MusicManagerTest::SetUp();
    // An empty header, then 20000 samples of a square wave at 12000, low byte first. The sign
    // changes every 20 samples, which makes a loud tone of about 550 Hz lasting some 0.9 s, far
    // above the music's level.
    effect.assign(SoundRecord::kHeaderSize, 0);
    for (int i = 0; i < 20000; ++i) {
      const int16_t v = (i / 20) % 2 ? 12000 : -12000;
      effect.push_back(uint8_t(uint16_t(v) & 0xFF));
      effect.push_back(uint8_t(uint16_t(v) >> 8));
    }
    // Every sound number gets this same record. The span points into `effect`, which must not
    // change while a sound plays.
    SoundManager::SetRecordSource({[this](int32_t, int32_t* offset, int32_t* length) {
                                     *offset = 0;
                                     *length = int32_t(effect.size());
                                     return true;
                                   },
                                   [this](int32_t) -> std::span<const uint8_t> { return effect; }});
  }
  void TearDown() override {
    MusicManagerTest::TearDown();
    SoundManager::Shutdown();
    // The source's functions hold `this`, so they are withdrawn before the fixture goes, and only
    // after the sound manager has stopped using them.
    SoundManager::SetRecordSource({});
  }
  // The level of the last half second (at most) of `ms` of play, with the
  // effects serviced.
  static double Heard(uint32_t ms) {
    // Taking the captured audio empties it, so each call measures its own stretch alone.
    for (uint32_t done = 0; done < ms; done += 10) {
      Run(10);
      SoundManager::Update();
    }
    const std::vector<int16_t> left = music_test::Left(plat::TakeCapturedAudio());
    // The smaller of the two sizes is needed: 500 ms give 50 * 220 = 11000 samples, fewer than the
    // 11025 of half a second, and `last` must not ask for more than there are.
    return music_test::Rms(std::span(left).last(std::min<size_t>(left.size(), kOutputRate / 2)));
  }
  std::vector<uint8_t> effect;
};

TEST_F(AudioSwitchesTest, EachSwitchSilencesOnlyItsOwnSounds) {
  struct Case {
    const char* what;
    bool soundAtStart;
    const char* trackList;      // empty: the song is a MIDI one
    const char16_t* switched;   // the option switched off, or none
    bool effectsHeard, musicHeard;
  };
  const Case cases[] = {
      {"effects off: the digital music plays on", true, "0 mono,loop\n", u"Sound", false, true},
      {"effects off: the MIDI song plays on", true, "", u"Sound", false, true},
      {"effects off from the start: the music plays", false, "0 mono,loop\n", nullptr, false, true},
      {"music off: the effects play on", true, "0 mono,loop\n", u"Music", true, false},
      {"both on", true, "0 mono,loop\n", nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The switch is set before the sound manager is built, so that the third case starts with
    // effects off. The output must open even then, because the music plays through it.
    g_Config.sound = c.soundAtStart ? 1 : 0;
    g_Config.soundVol = 255;
    SoundManager::CSoundManager();
    SoundManager::InitDirectSound();
    ASSERT_TRUE(SoundManager::HasOutput());
    Start(c.trackList);
    ASSERT_TRUE(MusicManager::IsPlaying());
    if (c.switched) SetSavedBoolConfigOption(c.switched, false);
    // Music that plays on is heard at once; music switched off is silent
    // once its fade-out has ended.
    const double soon = Heard(500), later = Heard(2100);
    if (c.musicHeard) {
      EXPECT_GT(soon, 50) << "the music is heard";
    } else {
      EXPECT_LT(later, 1) << "the music is silent";
    }
    EXPECT_EQ(SoundManager::PlaySound(7, 0, 0, false, 0, true) >= 0, c.effectsHeard);
    if (c.effectsHeard) {
      // `later` is the level of the music alone, so the effect has to add to it clearly.
      EXPECT_GT(Heard(100), later + 1000) << "the effect is heard";
    }
    MusicManager::Shutdown();
    SoundManager::Shutdown();
    g_Config.sound = 1;
    // Switching an option off changes the configuration for good, and without this the last case
    // would start with its music off.
    g_Config.music = 1;
  }
}

}  // namespace
