// The movie windows and the movie wrapper.
//
// The wrapper keeps the one open movie and decides when a new frame is due
// from the movie's frame rate on the program's clock: a window drawn more
// often than the movie's rate shows the same frame again, one drawn less
// often shows each frame once, in order (a movie is never hurried by
// dropping frames).
//
// The movie's sound plays through a ring of its own on the audio device, as
// a digital music stream does, started at the same moment as the movie's
// clock and refilled each time a frame is drawn; the ring holds over half a
// second of sound, so the sound goes on evenly between drawings. Picture and sound
// keep step as long as the window is drawn at the movie's rate: a picture
// that falls behind is not hurried, and the sound does not wait for it.
#include "audio/MovieGump.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "app/WinMain.h"
#include "audio/DigitalMusicPlayer.h"
#include "audio/MusicManager.h"
#include "data/FileManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "login/AcctLoginGump.h"
#include "login/MainMenuGump.h"
#include "net/AccountPackets.h"
#include "net/PacketManager.h"
#include "platform/audio.h"
#include "platform/movie.h"
#include "platform/platform.h"
#include "render/GumpArt.h"

namespace {

constexpr uint32_t kDoubleHeightMode = 0x80000000u;
constexpr uint32_t kDoubleMode = 0xC0000000u;

// Program-wide, from a LoadMovie to its CloseMovie.
struct MovieState {
  plat::Movie* movie = nullptr;
  bool open = false;
  bool soundSystem = false;
  bool decodeNeeded = false;
  bool ended = false;
  uint32_t copyMode = 0;
  int32_t outWidth = 0, outHeight = 0;
  std::vector<uint16_t> frame;   // the frame at its shown size
  int32_t currentFrame = 1;
  uint32_t started = 0;
  // The start-up's movie: its decoder opens once the frame in progress has
  // been presented (see OpenStartupLogoMovie).
  std::string pendingPath;
  uint64_t presentsAtLoad = 0;
  // Its frame buffer is made with the decoder, so that the start does not
  // clear a screenful of memory no one reads before then.
  bool framePending = false;
  // The sound track's ring; none for a silent movie or without a device.
  std::unique_ptr<DigitalMusicStream> sound;
};

// The sound track of the open movie, as a stream's source.
class MovieSoundSource : public MusicSource {
 public:
  explicit MovieSoundSource(plat::Movie* movie) : movie_(movie) { sampleRate = int32_t(plat::MovieSoundRate(movie)); }
  bool Open(const std::string&) override { return true; }
  int32_t Read(uint8_t* buffer, int32_t count) override {
    samples_.resize(size_t(count / 4) * 2);
    const uint32_t frames = plat::ReadMovieSound(movie_, samples_.data(), uint32_t(count / 4));
    std::memcpy(buffer, samples_.data(), size_t(frames) * 4);
    return int32_t(frames * 4);
  }
  void Rewind() override {}

 private:
  plat::Movie* movie_;
  std::vector<int16_t> samples_;
};

MovieState g_movie;
bool g_openAfterPresent = false;
IntroSubtitles g_subtitles;

// The movie's clock starts: its first frame is due now, and its sound
// starts playing.
void StartMovieClock() {
  g_movie.started = plat::Ticks();
  g_movie.sound.reset();
  const uint32_t rate = plat::MovieSoundRate(g_movie.movie);
  if (rate == 0) return;
  auto sound = std::make_unique<DigitalMusicStream>(plat::CurrentAudioDevice() != plat::AudioDeviceKind::None);
  if (!sound->Valid()) return;
  sound->source = std::make_unique<MovieSoundSource>(g_movie.movie);
  sound->state = DigitalMusicStream::kSteady;
  sound->targetVolume = 0;
  plat::SetAudioBufferFrequency(sound->buffer, rate);
  // The whole ring is written before the device reads on.
  sound->Refill(g_movie.started);
  g_movie.sound = std::move(sound);
}

// Keeps the sound's ring filled; a sound that has ended and been heard goes.
void RefillMovieSound() {
  if (g_movie.sound && g_movie.sound->Refill(plat::Ticks())) g_movie.sound.reset();
}

// A new frame is due once the clock has reached its time.
bool FrameDue() {
  const double rate = plat::MovieFrameRate(g_movie.movie);
  const uint32_t due = uint32_t(double(g_movie.currentFrame - 1) * 1000.0 / (rate > 0 ? rate : 15.0));
  return plat::Ticks() - g_movie.started >= due;
}

struct MovieArea {
  int32_t x, y, width, height, loadWidth, loadHeight;
};

// Where a movie is shown, by its name; false for names that are not played.
bool AreaFor(const std::string& name, MovieArea* area) {
  if (name.rfind("intro", 0) == 0) {
    *area = {0, 54, 640, 320, 320, 160};
    return true;
  }
  if (name.rfind("hvlogo", 0) == 0 || name.rfind("crvlogo", 0) == 0) {
    *area = {0, 0, 640, 480, 320, 240};
    return true;
  }
  return false;
}

// The chain ends at the main menu: its song starts again when a movie had
// silenced it (switching the music back on starts nothing by itself, so the
// menu would stay silent for good).
void ResumeMenuSong() {
  if (!MusicManager::Exists() || !MusicManager::Enabled() || MusicManager::IsPlaying()) return;
  MusicManager::Stop();
  MusicManager::PlaySong(0, true);
}

void FocusMainMenu() {
  if (!GetMainMenu()) {
    OpenMainMenu();
    return;
  }
  if (CAcctLoginGump* login = GetAccountLoginGump())
    CGumpManager::SetFocus(IsIGREnabled() ? login->accountField : login->passwordField);
}

}  // namespace

void SetMovieSoundSystem(bool given) { g_movie.soundSystem = given; }
bool MovieOpen() { return g_movie.open; }
int32_t MovieCurrentFrame() { return g_movie.open ? g_movie.currentFrame : 0; }

// Opens the movie's decoder; false when the file does not open.
bool OpenDecoder(const std::string& path) {
  g_movie.movie = plat::OpenMovie(path);
  // The decoder's libraries load with the first movie; without them no movie
  // plays and the program goes on as after a movie that does not open.
  if (!g_movie.movie)
    if (std::optional<std::string> missing = plat::MovieLibraryMissing())
      KOReport::warning("LoadMovie: no movie decoder (%s); the movie is skipped\n", missing->c_str());
  return g_movie.movie != nullptr;
}

namespace {

// The frame at its shown size, black until the first frame is decoded.
void MakeMovieFrame() {
  g_movie.frame.assign(size_t(g_movie.outWidth) * size_t(g_movie.outHeight), 0);
  g_movie.framePending = false;
}

}  // namespace

int32_t LoadMovie(const char* path, int32_t width, int32_t height, bool doubleHeight, int32_t mode) {
  KOReport::message("Preparing to play movie: %s\n ", FileManager::shownName(path).c_str());
  if (!g_movie.soundSystem || g_movie.open) return -1;
  const bool afterPresent = std::exchange(g_openAfterPresent, false);
  try {
    // A movie that is not there is not worth loading the decoder for.
    if (!plat::ResolvePath(path)) return -2;
    if (afterPresent) {
      // Whether the file decodes shows at the opening.
      g_movie.pendingPath = path;
      g_movie.presentsAtLoad = PresentCount();
    } else if (!OpenDecoder(path)) {
      return -2;
    }
    g_movie.open = true;
    g_movie.decodeNeeded = true;
    g_movie.ended = false;
    g_movie.currentFrame = 1;
    if (!afterPresent) StartMovieClock();
    g_movie.outWidth = doubleHeight ? width * 2 : width;
    g_movie.outHeight = doubleHeight ? height * 2 : height;
    g_movie.framePending = false;
    if (mode == 0) {
      g_movie.copyMode = (doubleHeight ? kDoubleMode : kDoubleHeightMode) + (g_Config.use565 ? 10 : 9);
      g_movie.frame.clear();
      if (afterPresent)
        g_movie.framePending = true;
      else
        MakeMovieFrame();
    } else {
      g_movie.copyMode = doubleHeight ? kDoubleMode : kDoubleHeightMode;
      g_movie.frame.clear();
    }
    return 0;
  } catch (...) {
    CloseMovie();
    g_movie.ended = true;
    KOReport::error("Exception handled playing movie: LoadMovie()\n");
    return -4;
  }
}

int32_t DecodeMovieFrame(uint16_t* dest, int32_t pitch, int32_t height, int32_t x, int32_t y) {
  if (!g_movie.open) return 0;
  if (g_movie.ended) return 3;
  if (!g_movie.pendingPath.empty()) {
    // The start-up's first frame goes out black, without the decoder.
    if (PresentCount() == g_movie.presentsAtLoad) return 1;
    if (!OpenDecoder(std::exchange(g_movie.pendingPath, std::string()))) {
      g_movie.ended = true;
      return 3;
    }
    StartMovieClock();
    if (g_movie.framePending) MakeMovieFrame();
  }
  RefillMovieSound();
  if (!g_movie.decodeNeeded && FrameDue()) g_movie.decodeNeeded = true;
  const bool use565 = (g_movie.copyMode & 0xFF) == 10;
  if (g_movie.decodeNeeded && plat::DecodeNextMovieFrame(g_movie.movie) && !g_movie.frame.empty())
    plat::CopyMovieFrame(g_movie.movie, g_movie.frame.data(), g_movie.outWidth, g_movie.outWidth,
                         g_movie.outHeight, use565);
  // The copy into the destination, clipped to it.
  const int32_t destWidth = pitch / 2;
  for (int32_t row = 0; row < g_movie.outHeight && !g_movie.frame.empty(); ++row) {
    const int32_t dy = y + row;
    if (dy < 0 || dy >= height) continue;
    const int32_t from = std::max(0, -x), to = std::min(g_movie.outWidth, destWidth - x);
    if (to > from)
      std::memcpy(dest + size_t(dy) * size_t(destWidth) + size_t(x + from),
                  g_movie.frame.data() + size_t(row) * size_t(g_movie.outWidth) + size_t(from),
                  size_t(to - from) * 2);
  }
  if (g_movie.decodeNeeded) {
    ++g_movie.currentFrame;
    g_movie.decodeNeeded = false;
  }
  // The last frame has been shown.
  if (g_movie.currentFrame > plat::MovieFrameCount(g_movie.movie)) {
    g_movie.ended = true;
    return 3;
  }
  return 1;
}

namespace {

// The start-up's first frame, drawn before the decoder opens: black.
bool FirstFrameBeforeTheDecoder() {
  return g_movie.open && !g_movie.pendingPath.empty() && PresentCount() == g_movie.presentsAtLoad;
}

}  // namespace

void CloseMovie() {
  if (!g_movie.open) return;
  g_movie.frame.clear();
  g_movie.framePending = false;
  g_movie.pendingPath.clear();
  // The sound reads from the decoder: it goes first.
  g_movie.sound.reset();
  plat::CloseMovie(g_movie.movie);
  g_movie.movie = nullptr;
  g_movie.open = false;
}

void SetIntroSubtitles(IntroSubtitles subtitles) { g_subtitles = std::move(subtitles); }

CMovieGump::CMovieGump(const char* movieName, int32_t next) : nextStep(next), name(movieName) {
  className = "CMovieGump";
  savedMusic = MusicManager::Exists() && MusicManager::Enabled();
  width = std::max(g_Screen.gameAreaWidth, 1);
  height = std::max(g_Screen.gameAreaHeight, 1);
  CGumpManager::AddGump(this, nullptr);
  SetMovieSoundSystem(true);
  MovieArea area{};
  const bool known = AreaFor(name, &area);
  areaX = area.x;
  areaY = area.y;
  areaWidth = area.width;
  areaHeight = area.height;
  const std::string path = CApp::get_HDpath(("music/" + name).c_str());
  const std::string found = plat::ResolvePath(path).value_or(path);
  const bool loaded = known && LoadMovie(found.c_str(), area.loadWidth, area.loadHeight, true, 0) == 0;
  CGumpManager::ReleaseFocus();
  CGumpManager::SetFocus(this);
  playing = loaded;
  skip = !loaded;
  if (loaded && MusicManager::Exists()) MusicManager::SetEnabled(false);
}

CMovieGump::~CMovieGump() {
  if (g_ProgramExiting) return;
  if (playing) CloseMovie();
  if (MusicManager::Exists()) MusicManager::SetEnabled(savedMusic);
  CGumpManager::ReleaseFocus();
  // A movie that ends in the world (the automation library logged in while
  // the start-up's movies played, and entering the world closed them) ends
  // the chain: the main menu, or the next movie, would stand over the world
  // and take its keys.
  if (gInWorld) {
    plat::ReleaseMovieLibrary();
    return;
  }
  switch (nextStep) {
    case kStepSecondLogoThenIntro:
      new CMovieGump("crvlogo.bik", kStepIntro);
      break;
    case kStepIntro:
      new CIntroMovieGump(kStepMainMenu);
      break;
    case kStepMainMenu:
      // The last of the start-up's movies: the decoder's libraries would
      // sit in memory for the whole session; a later movie loads them again.
      plat::ReleaseMovieLibrary();
      FocusMainMenu();
      ResumeMenuSong();
      break;
    case kStepSecondLogo:
      new CMovieGump("crvlogo.bik", kStepMainMenu);
      break;
    default:
      break;
  }
}

void CMovieGump::Draw(const ScreenRect& dirty) {
  if (CGumpManager::head != this) BringToFront(true);
  if (CGumpManager::focus != this) CGumpManager::SetFocus(this);
  if (areaX + areaWidth > g_Screen.gameAreaWidth || areaY + areaHeight > g_Screen.gameAreaHeight) skip = true;
  if (!playing || skip) {
    delete this;
    return;
  }
  width = g_Screen.gameAreaWidth;
  height = g_Screen.gameAreaHeight;
  if (FirstFrameBeforeTheDecoder()) {
    // The black frame goes into the back buffer as a black screenful of
    // the movie's own would, without one: the start-up's heap stays a 2 MB
    // page smaller before its first frame.
    DrawBlack(dirty);
    return;
  }
  AllocateFrames(1);
  Image16& frame = MakeFrameBitmap(0, width, height);   // black
  const int32_t result = DecodeMovieFrame(frame.data(), width * 2, height, areaX, areaY);
  DrawOverFrame(frame);
  rowLength = width;
  BlitFrame(frame, width, dirty, SpanCopy);
  if (result == 3) skip = true;
}

void CMovieGump::DrawBlack(const ScreenRect& dirty) {
  const BackCut c = CutToBack(dirty, width);
  if (!c.back) return;
  const int32_t n = c.cut.right - c.cut.left;
  for (int32_t py = c.cut.top; py < c.cut.bottom; ++py) {
    const int64_t to = CGumpManager::BackIndex(c.cut.left, py);
    if (to < 0 || to + n > c.size) continue;
    std::memset(c.back + to, 0, size_t(n) * sizeof(uint16_t));
  }
}

CIntroMovieGump::CIntroMovieGump(int32_t next) : CMovieGump("intro.bik", next) { className = "CIntroMovieGump"; }

void CIntroMovieGump::DrawOverFrame(Image16& frame) {
  const int32_t shown = MovieCurrentFrame();
  if (shown < kFirstSubtitleFrame || !g_subtitles) return;
  const std::u16string text = g_subtitles(shown + kSubtitleFrameOffset);
  if (text.empty()) return;
  const int32_t previous = UnicodeGetFont();
  UnicodeSetFont(0);
  const ScreenRect clip{0, 0, std::min(frame.width, 640), std::min(frame.height, 480)};
  UnicodeDrawStringWrap(frame.data(), frame.width - 80, frame.width, text.c_str(), 40, 400, 0xFFFF, clip, false);
  UnicodeSetFont(previous);
}

void OpenLogoMovie(int32_t nextStep) { new CMovieGump("hvlogo.bik", nextStep); }

void OpenStartupLogoMovie(int32_t nextStep) {
  g_openAfterPresent = true;
  OpenLogoMovie(nextStep);
  g_openAfterPresent = false;
}

void ReplayIntroMovie() { new CIntroMovieGump(kStepMainMenu); }
