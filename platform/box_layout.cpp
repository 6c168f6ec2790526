// Message boxes laid out for the screen. The window system's dialog sizes
// itself to its longest line and its line count and never wraps: a report
// that names a file by its full path made a box wider than the screen, its
// button out of reach. So the text is broken into lines here, the same way
// for both backends, and the headless one records the result for tests.
// Only line breaks are added: the words stay the system's own.
#include "platform/platform_local.h"

#include <algorithm>

namespace plat {

namespace {

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters, not bytes: a continuation byte of UTF-8 adds none.
int CharacterCount(const std::string& s) {
  int n = 0;
  for (char c : s) n += !Continues(c);
  return n;
}

bool PathSeparator(char c) { return c == '/' || c == '\\'; }

// One paragraph into lines of at most `maxChars` characters: a break takes
// the place of the last space that fits; a word longer than a line breaks
// after its last path separator that fits, else where the line is full.
void WrapParagraph(const std::string& text, int maxChars, std::vector<std::string>* lines) {
  constexpr size_t kNone = std::string::npos;
  size_t start = 0;
  for (;;) {
    size_t pos = start, lastSpace = kNone, afterSeparator = kNone;
    for (int count = 0; pos < text.size() && count < maxChars; ++count) {
      size_t next = pos + 1;
      while (next < text.size() && Continues(text[next])) ++next;
      if (text[pos] == ' ' && pos > start) lastSpace = pos;
      if (PathSeparator(text[pos])) afterSeparator = next;
      pos = next;
    }
    if (pos >= text.size()) {
      lines->push_back(text.substr(start));
      return;
    }
    if (text[pos] == ' ' && pos > start) {
      lines->push_back(text.substr(start, pos - start));
      start = pos + 1;
    } else if (lastSpace != kNone) {
      lines->push_back(text.substr(start, lastSpace - start));
      start = lastSpace + 1;
    } else if (afterSeparator != kNone && afterSeparator < pos) {
      lines->push_back(text.substr(start, afterSeparator - start));
      start = afterSeparator;
    } else {
      lines->push_back(text.substr(start, pos - start));
      start = pos;
    }
  }
}

int ButtonCount(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok: return 1;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNo: return 2;
    case BoxButtons::YesNoCancel: return 3;
  }
  return 1;
}

// The room a box has on a screen of `size` pixels: all of it less the
// margins, or the whole screen where that leaves less than the smallest box.
int Room(int size, int smallest) {
  const int screen = size > 0 ? size : smallest;
  const int room = screen - 2 * BoxLayout::kScreenMargin;
  return room >= smallest ? room : screen;
}

}  // namespace

BoxLayout LayOutBox(const std::string& text, BoxButtons buttons, const DesktopInfo& screen) {
  using L = BoxLayout;
  L box;
  const int maxWidth = Room(screen.width, L::kMinWidth);
  const int maxHeight = Room(screen.height, L::kMinHeight);
  const int maxChars = std::max(1, (maxWidth - 2 * L::kPadding) / L::kCharWidth);

  // A report ends its last line with a line feed; that begins no line of
  // its own.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t cut = end;
    if (cut > start && text[cut - 1] == '\r') --cut;
    WrapParagraph(text.substr(start, cut - start), maxChars, &box.lines);
    start = end + 1;
  }
  if (box.lines.empty()) box.lines.emplace_back();

  // The button row under the text: a padding above the text, between the
  // two and below the row.
  const int fixedHeight = 3 * L::kPadding + L::kButtonHeight;
  const int maxLines = std::max(1, (maxHeight - fixedHeight) / L::kLineHeight);
  if (int(box.lines.size()) > maxLines) {
    box.linesLeftOut = int(box.lines.size()) - maxLines;
    box.lines.resize(size_t(maxLines));
  }

  int longest = 0;
  for (const std::string& line : box.lines) longest = std::max(longest, CharacterCount(line));
  const int n = ButtonCount(buttons);
  box.buttonsWidth = n * L::kButtonWidth + (n - 1) * L::kPadding;
  box.width = std::max({longest * L::kCharWidth, box.buttonsWidth, L::kMinWidth - 2 * L::kPadding}) + 2 * L::kPadding;
  box.width = std::min(box.width, maxWidth);
  box.height = std::max(int(box.lines.size()) * L::kLineHeight + fixedHeight, L::kMinHeight);
  box.height = std::min(box.height, maxHeight);
  box.buttonsTop = box.height - L::kPadding - L::kButtonHeight;
  return box;
}

}  // namespace plat
