/*
 * Rolls the text of credits.dat up the screen over a background picture while its songs play in
 * turn. RunCredits loads and measures the lines, then calls Frame until a key, a mouse button, a
 * close request or the end of the text sets stopped. A frame waits out its time, advances the
 * roll, draws into a picture of its own and copies that to the ring-shaped back buffer. The
 * drawing font is program-wide state, so measuring and drawing both put the previous one back.
 */
#include "login/CreditsRoll.h"

#include <algorithm>
#include <cstring>

#include "app/Presentation.h"
#include "data/FileManager.h"
#include "data/HueManager.h"
#include "data/UniFont.h"
#include "platform/platform.h"
#include "render/GumpArt.h"

namespace {

// A line of the file holds at most this many characters; a longer one
// goes on as the next line.
constexpr size_t kMaxLine = 256;
// The "=" separates only in the search for the leading "!": "! font 3" and "!=font 3" are
// directives, while "!font 3" is shown as text. Among the keywords it is an ordinary character, so
// "font=3" is one unknown word.
constexpr const char* kFirstSeparators = " \t\n\r\f=";
constexpr const char* kSeparators = " \t\n\r\f";

CreditDefaults g_defaults;

std::vector<std::string> Tokens(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::strchr(separators, text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !std::strchr(separators, text[at])) ++at;
    if (at > start) out.push_back(text.substr(start, at - start));
  }
  return out;
}

// A colour value: RGB555, or a hue number (-n) taken as the colour its ramp
// shows in the middle; a hue the table does not hold leaves the colour as it
// was.
int32_t ColourValue(const std::string& token, int32_t current) {
  const int32_t v = ParseColorString(token.c_str());
  // Bits above the lowest fifteen are dropped: 40000 becomes 7232.
  if (v >= 0) return v & 0x7FFF;
  // Widened before the sign changes, since the lowest 32-bit value has no positive counterpart.
  const uint16_t* ramp = HueManager::GetHueColours(uint32_t(-int64_t(v)));
  return ramp ? ramp[16] : current;
}

int32_t Number(const std::string& token) {
  const long long v = std::strtoll(token.c_str(), nullptr, 10);
  return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The keywords after the "!" (and the one separator that ended it).
void Directive(const std::string& line, CreditDefaults* defaults, int32_t* colour, int32_t* font, CycleList* songs) {
  size_t at = line.find('!');
  at = at == std::string::npos ? line.size() : std::min(line.size(), at + 2);
  const std::vector<std::string> tokens = Tokens(line.substr(at), kSeparators);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& key = tokens[i];
    const bool known = key == "color" || key == "defaultcolor" || key == "font" || key == "defaultfont" || key == "song";
    // An unknown word is passed over alone, so the word after it is still tried as a keyword; a
    // final keyword without a value changes nothing.
    if (!known) continue;
    if (i + 1 >= tokens.size()) return;
    const std::string& value = tokens[++i];
    // The plain forms last until the next text line; the default forms also change what later
    // lines fall back to.
    if (key == "color") *colour = ColourValue(value, *colour);
    else if (key == "defaultcolor") *colour = defaults->colour = ColourValue(value, *colour);
    else if (key == "font") *font = Number(value);
    else if (key == "defaultfont") *font = defaults->font = Number(value);
    else songs->Push(Number(value));
  }
}

void ToBackBuffer(const uint16_t* pixels) {
  uint16_t* back = BackBufferPixels();
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  if (!back || w <= 0 || h <= 0) return;
  const int64_t ring = int64_t(w) * h;
  for (int32_t y = 0; y < std::min(h, CreditsRoll::kScreenHeight); ++y)
    for (int32_t x = 0; x < std::min(w, CreditsRoll::kScreenWidth); ++x) {
      // The buffer is a ring whose first pixel lies at ringStart, and the second remainder keeps a
      // negative start in range. At 800 by 600 with a start of 479000, x 10 of row 2 is 480610,
      // which wraps to 610.
      const int64_t at = ((int64_t(g_Screen.ringStart) + int64_t(y) * w + x) % ring + ring) % ring;
      back[at] = pixels[size_t(y) * CreditsRoll::kScreenWidth + size_t(x)];
    }
}

}  // namespace

void CycleList::Push(int32_t item) {
  if (count < kMaxItems) items[count++] = item;
}

int32_t CycleList::Current() const { return count > 0 ? items[cursor] : 0; }

int32_t CycleList::Next() {
  if (count <= 0) return 0;
  cursor = cursor + 1 >= count ? 0 : cursor + 1;
  return items[cursor];
}

CreditDefaults& CreditsDefaults() { return g_defaults; }

void ParseCredits(const char* text, size_t size, std::vector<CreditLine>* lines, CycleList* songs,
                  CreditDefaults* defaults) {
  int32_t colour = defaults->colour, font = defaults->font;
  size_t pos = 0;
  while (text && pos < size) {
    size_t end = pos;
    while (end < size && end - pos < kMaxLine && text[end] != '\r' && text[end] != '\n') ++end;
    std::string line(text + pos, end - pos);
    // CR, LF, CR LF and LF CR each end one line.
    if (end < size && (text[end] == '\r' || text[end] == '\n')) {
      const char first = text[end++];
      if (end < size && (text[end] == '\r' || text[end] == '\n') && text[end] != first) ++end;
    }
    pos = end;
    line = line.substr(0, std::strlen(line.c_str()));
    const std::vector<std::string> first = Tokens(line, kFirstSeparators);
    if (!first.empty() && first[0] == "!") {
      Directive(line, defaults, &colour, &font, songs);
      continue;
    }
    CreditLine credit;
    // Read as unsigned so that byte 0xE9 widens to U+00E9 and not to 0xFFE9.
    for (unsigned char c : line) credit.text.push_back(char16_t(c));
    credit.colour = colour;
    credit.font = font;
    lines->push_back(std::move(credit));
    colour = defaults->colour;
    font = defaults->font;
  }
}

bool CreditsRoll::LoadCreditsFile() {
  KOFile* file = FileManager::open("credits.dat", "rt");
  if (!file) return false;
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = FileManager::read(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  FileManager::close(file);
  lines.clear();
  songs.Clear();
  // The file's default directives write through to the program-wide defaults and so still hold at
  // the next load.
  ParseCredits(text.data(), text.size(), &lines, &songs, &g_defaults);
  const int32_t previous = UnicodeGetFont();
  for (CreditLine& line : lines) {
    UnicodeSetFont(line.font);
    UnicodeCalcInfo(line.text.c_str(), &line.width, &line.height, &line.baseline);
  }
  UnicodeSetFont(previous);
  return true;
}

void CreditsRoll::HandleMessage() {
  plat::Event e;
  if (plat::PollEvent(&e)) {
    switch (e.type) {
      case plat::EventType::Close:
      case plat::EventType::Quit:
        stopped = true;
        closed = true;
        break;
      case plat::EventType::KeyDown:
      case plat::EventType::MouseDown:
      case plat::EventType::MouseUp:
      case plat::EventType::MouseDoubleClick: stopped = true; break;
      default: break;
    }
  }
  // Next wraps at the end of the list, so a lone song starts again.
  if (CreditsMusicSlot::Get().SongEnded() && songs.count > 0) CreditsMusicSlot::Get().PlaySong(songs.Next(), true);
}

void CreditsRoll::Advance() {
  if (lines.empty()) {
    stopped = true;
    return;
  }
  ++offset;
  const int32_t height = lines[size_t(topLine)].height;
  // The top line's upper edge is at kScreenHeight - offset, so the roll stays on it until its
  // lower edge has reached y 0.
  if (offset < height + kScreenHeight) return;
  if (size_t(topLine) + 1 >= lines.size()) {
    stopped = true;
    return;
  }
  // The next line takes the top where the old one ended, so that the roll
  // does not jump when their heights differ.
  ++topLine;
  // The next line already stood one height lower: with a height of 20 and an offset of
  // kScreenHeight + 20 it was at y 0, and the reduced offset of kScreenHeight keeps it there.
  offset -= height;
}

void CreditsRoll::Draw(uint16_t* pixels) {
  const ScreenRect clip{0, 0, kScreenWidth, kScreenHeight};
  DrawGumpArt(SpanCopy, kBackgroundArt, 0, 0, pixels, kScreenWidth, kScreenHeight);
  const int32_t previous = UnicodeGetFont();
  int32_t current = previous;
  int32_t y = kScreenHeight - offset;
  for (size_t i = size_t(std::max(topLine, 0)); i < lines.size() && y <= kScreenHeight - 1; ++i) {
    const CreditLine& line = lines[i];
    if (line.font != current) {
      UnicodeSetFont(line.font);
      current = line.font;
    }
    UnicodeDrawString(pixels, kScreenWidth, line.text.c_str(), (kScreenWidth - line.width) / 2, y,
                      uint16_t(line.colour), clip);
    y += line.height;
  }
  if (current != previous) UnicodeSetFont(previous);
}

bool CreditsRoll::Frame() {
  int32_t steps = 1, wait = 0;
  // Here owed is the time left over from the last frame, negative when it ran late. With a period
  // of 40 and -90 owed, this frame advances 1 + 2 = 3 steps and carries -10 on; with 15 owed it
  // waits 15 and advances once.
  if (owed < 0) {
    steps = 1 - owed / kFramePeriod;
    owed %= kFramePeriod;
  } else {
    wait = owed;
    owed = 0;
  }
  while (wait > 0) {
    // Short slices keep input and song changes answered during a long wait.
    const int32_t slice = std::min(wait, kLongestWait);
    plat::Sleep(uint32_t(slice));
    wait -= slice;
    HandleMessage();
    if (stopped) return false;
  }
  HandleMessage();
  if (stopped) return false;
  frameStart = plat::Ticks();
  for (int32_t s = 0; s < steps && !stopped; ++s) Advance();
  std::vector<uint16_t> picture(size_t(kScreenWidth) * kScreenHeight, 0);
  Draw(picture.data());
  ToBackBuffer(picture.data());
  PresentBackBuffer();
  frameEnd = plat::Ticks();
  // Only the work between the two tick readings is charged: with nothing carried over, a frame
  // that took 15 of 40 leaves 25 to wait.
  owed += kFramePeriod - int32_t(frameEnd - frameStart);
  return !stopped;
}

bool RunCredits() {
  CreditsRoll roll;
  if (!roll.LoadCreditsFile()) return false;
  CreditsMusic& music = CreditsMusicSlot::Get();
  music.Stop();
  // A file that names no song plays none.
  if (roll.songs.count > 0) music.PlaySong(roll.songs.Current(), true);
  while (roll.Frame()) {
  }
  // A close request ends the program here; the other ways out go on to put the menu picture back.
  if (roll.closed) plat::ExitProcess(1);
  music.Stop();
  ClearBackBufferRows();
  std::vector<uint16_t> picture(size_t(CreditsRoll::kScreenWidth) * CreditsRoll::kScreenHeight, 0);
  DrawGumpArt(SpanCopy, CreditsRoll::kMenuBackgroundArt, 0, 0, picture.data(), CreditsRoll::kScreenWidth,
              CreditsRoll::kScreenHeight);
  ToBackBuffer(picture.data());
  return true;
}
