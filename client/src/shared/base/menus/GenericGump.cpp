/*
 * Turns a layout text into a window: the parser reads brace-enclosed commands into a tree of
 * elements, and the window draws the shown ones into a single frame picture. Mouse input is
 * hit-tested against that tree, and an element's handler changes its state or the window's. The
 * reply packet is gathered from the same tree, so its order is the order of the tree. Handlers run
 * while the element list is being walked, so a close asked for through the closing flag is carried
 * out by FinishInput after the walk, and nothing may touch the window after that.
 */
#include "menus/GenericGump.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/App.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "automation/AutomationServices.h"
#include "data/DefTables.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "net/PacketFields.h"
#include "render/SkipDraw.h"

namespace {

constexpr int32_t kOpenedEvent = 51;
constexpr uint16_t kTileArtBase = 0x4000;
constexpr size_t kMaxClilocUnits = 2047;

// The last hover point, one pair for every generic gump.
int32_t g_hoverX = -1, g_hoverY = -1;

bool IsBlank(char c) { return c == ' '; }

// "%d" conversions one after another: a number that is missing, or text
// that is not a number, reads 0 and stops the conversions after it, as the
// scan would. Values outside 32 bits are clamped rather than wrapped.
class NumberScan {
 public:
  explicit NumberScan(const std::string& text) : text_(text) {}
  // For "12 abc 7" three calls give 12, 0 and 0: the second finds no digits and sets failed_, so
  // the 7 is not reached.
  int32_t Next() {
    if (failed_) return 0;
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    const long long v = strtoll(start, &end, 10);
    if (end == start) {
      failed_ = true;
      return 0;
    }
    pos_ += size_t(end - start);
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  }
  // The text after the numbers read so far, from its first non-space.
  std::string Rest() const {
    // A failed number leaves pos_ where it was, so the rest then begins with the text that would
    // not convert.
    size_t p = pos_;
    while (p < text_.size() && isspace(uint8_t(text_[p]))) ++p;
    return text_.substr(p);
  }

 private:
  // Held by reference: the scanned string must outlive the scan, so no temporary may be passed in.
  const std::string& text_;
  size_t pos_ = 0;
  bool failed_ = false;
};

std::vector<std::string> SplitAtSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  const size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(uint8_t(a[i])) != tolower(uint8_t(b[i]))) return false;
  return true;
}

// An element's box must lie within the largest picture; a negative size is
// no size.
bool BoxFits(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Summed in 64 bits, because x and w come from the layout and a 32-bit sum near the limit could
  // wrap to a small value and pass the test.
  const int64_t right = int64_t(x) + std::max(w, 0);
  const int64_t bottom = int64_t(y) + std::max(h, 0);
  return right <= GenericGump::kMaxPictureSide && bottom <= GenericGump::kMaxPictureSide &&
         x > -GenericGump::kMaxPictureSide && y > -GenericGump::kMaxPictureSide;
}

// Counts the element itself: null gives 0, a top-level element 1, its child 2.
int32_t Depth(const GenericGumpElement* e) {
  int32_t d = 0;
  for (; e; e = e->parent) ++d;
  return d;
}

// Post-order: the children's subtrees, then the element itself.
template <class Visit>
void PostOrder(const std::vector<std::unique_ptr<GenericGumpElement>>& list, Visit&& visit) {
  for (const auto& e : list) {
    PostOrder(e->children, visit);
    visit(*e);
  }
}

void SendBytes(const std::vector<uint8_t>& bytes) { NetServicesSlot::Get().SendPacket(bytes); }

}  // namespace

// Builds the element tree from the layout text into a window.
class GenericLayoutParser {
 public:
  GenericLayoutParser(GenericGump& window, const std::vector<std::u16string>& lines) : window_(window), lines_(lines) {}

  // Text between commands is skipped. A command ends at the first closing brace, or at the end of
  // the layout when there is none.
  void Parse(const std::string& layout) {
    size_t pos = 0;
    const size_t end = layout.size();
    while (pos < end) {
      const size_t open = layout.find('{', pos);
      if (open == std::string::npos) break;
      pos = open + 1;
      while (pos < end && isspace(uint8_t(layout[pos]))) ++pos;
      size_t close = layout.find('}', pos);
      if (close == std::string::npos) close = end;
      // A command over kMaxCommand is cut, yet reading goes on after its closing brace, so the
      // surplus is dropped and not taken for another command.
      std::string command = layout.substr(pos, std::min(close - pos, GenericGump::kMaxCommand));
      pos = close < end ? close + 1 : end;
      while (!command.empty() && isspace(uint8_t(command.back()))) command.pop_back();
      Run(command);
    }
    // When no further brace opens, pos still stands behind the last command: "{page 1} abc" leaves
    // " abc" as the remainder, which Open passes on with its event.
    window_.remainder = layout.substr(std::min(pos, end));
  }

 private:
  void Run(const std::string& command) {
    size_t p = 0;
    while (p < command.size() && IsBlank(command[p])) ++p;
    size_t q = p;
    while (q < command.size() && !IsBlank(command[q])) ++q;
    std::string word = command.substr(p, q - p);
    // Only the command word is lowered, and only its ASCII letters; the arguments keep their case.
    // A word that matches no branch below is ignored.
    for (char& c : word)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const std::string args = q < command.size() ? command.substr(q + 1) : std::string();
    NumberScan n(args);

    if (word == "page") {
      // The page stays in force for the elements that follow, until the next page command.
      page_ = n.Next();
    } else if (word == "nodispose") {
      window_.disposable = false;
    } else if (word == "nomove") {
      window_.movable = false;
    } else if (word == "noclose") {
      window_.closable = false;
    } else if (word == "group") {
      const int32_t number = n.Next();
      // Made while group_ still holds the previous number, so the new group becomes a child of the
      // current one: group 1 followed by group 2 nests 2 inside 1. After group 0 the next group
      // stands at the top level again.
      auto e = Make(GenericGumpElement::kGroup, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
      if (e) {
        e->group = number;
        Link(std::move(e));
      }
      // Set even when no element was made or kept. The elements that follow then find no parent
      // and are left out, until a command names a group that is in the tree, or 0.
      group_ = number;
    } else if (word == "gumppic") {
      Picture(args);
    } else if (word == "gumppictiled") {
      // One variable per number keeps the reading order: declarators are evaluated from left to
      // right, whereas Next calls written as arguments of one function call could run in any
      // order.
      const int32_t x = n.Next(), y = n.Next(), w = n.Next(), h = n.Next(), art = n.Next();
      Link(Make(GenericGumpElement::kTiledPicture, x, y, w, h, art, 0, nullptr, 0, 0, 0));
    } else if (word == "resizepic") {
      const int32_t x = n.Next(), y = n.Next(), art = n.Next(), w = n.Next(), h = n.Next();
      Link(Make(GenericGumpElement::kResizePicture, x, y, w, h, art, 0, nullptr, 0, 0, 0));
    } else if (word == "tilepic") {
      const int32_t x = n.Next(), y = n.Next();
      // The last argument may carry a hue after a comma: "3823,33" gives graphic 3823 and hue 33.
      // Without a comma the hue starts at 0 and may come from the item table, which is what the
      // last argument of TilePicture allows.
      const std::string rest = n.Rest();
      const size_t comma = rest.find(',');
      const int32_t graphic = atoi(rest.substr(0, comma).c_str());
      const bool hasHue = comma != std::string::npos;
      const int32_t hue = hasHue ? atoi(rest.substr(comma + 1).c_str()) : 0;
      TilePicture(x, y, graphic, hue, !hasHue);
    } else if (word == "tilepichue") {
      const int32_t x = n.Next(), y = n.Next(), graphic = n.Next(), hue = n.Next();
      TilePicture(x, y, graphic, hue, false);
    } else if (word == "text") {
      const int32_t x = n.Next(), y = n.Next(), hue = n.Next(), line = n.Next();
      Text(GenericGumpElement::kText, x, y, 0, 0, hue, line, 0);
    } else if (word == "croppedtext") {
      const int32_t x = n.Next(), y = n.Next(), w = n.Next(), h = n.Next(), hue = n.Next(), line = n.Next();
      Text(GenericGumpElement::kCroppedText, x, y, w, h, hue, line, 0);
    } else if (word == "textentry") {
      const int32_t x = n.Next(), y = n.Next(), w = n.Next(), h = n.Next(), hue = n.Next(), id = n.Next(),
                    line = n.Next();
      Text(GenericGumpElement::kTextEntry, x, y, w, h, hue, line, id);
    } else if (word == "radio" || word == "checkbox") {
      const int32_t x = n.Next(), y = n.Next(), off = n.Next(), on = n.Next(), initial = n.Next(), id = n.Next();
      const int32_t kind = word == "radio" ? GenericGumpElement::kRadio : GenericGumpElement::kCheckBox;
      // The box is as large as the first picture; the size of the second plays no part in it.
      int32_t w = 0, h = 0;
      GetGumpArtSize(off, &w, &h);
      Link(Make(kind, x, y, w, h, off, on, nullptr, 0, id, initial != 0));
    } else if (word == "button") {
      const int32_t x = n.Next(), y = n.Next(), up = n.Next(), down = n.Next(), type = n.Next(), target = n.Next(),
                    id = n.Next();
      int32_t w = 0, h = 0;
      GetGumpArtSize(up, &w, &h);
      uint32_t flags = 0;
      // The two flags are independent, so one button can both reply and turn the page. The target
      // page travels in the constructor's initial-value place.
      if (type != 0) flags |= GenericGumpElement::kReplyButton;
      if (target != 0) flags |= GenericGumpElement::kPageButton;
      Link(Make(GenericGumpElement::kButton, x, y, w, h, up, down, nullptr, flags, id, target));
    } else if (word == "htmlgump") {
      const int32_t x = n.Next(), y = n.Next(), w = n.Next(), h = n.Next(), line = n.Next(), bg = n.Next(),
                    sb = n.Next();
      Html(x, y, w, h, Line(line), bg != 0, sb != 0, 0);
    } else if (word == "xmfhtmlgump" || word == "xmfhtmlgumpcolor") {
      const int32_t x = n.Next(), y = n.Next(), w = n.Next(), h = n.Next(), number = n.Next(), bg = n.Next(),
                    sb = n.Next();
      // Only the colour form of the command has an eighth number; it is read after the seven
      // shared ones and cut to its low 15 bits below.
      const int32_t colour = word == "xmfhtmlgumpcolor" ? n.Next() : 0;
      UniString found;
      GetClilocString(found, number, 1);
      std::u16string text = found.c_str() ? std::u16string(found.c_str()) : std::u16string();
      if (text.size() > kMaxClilocUnits) text.resize(kMaxClilocUnits);
      Html(x, y, w, h, text, bg != 0, sb != 0, colour & 0x7FFF);
    } else if (word == "checkertrans") {
      const int32_t x = n.Next(), y = n.Next(), w = n.Next(), h = n.Next();
      Link(Make(GenericGumpElement::kCheckerboard, x, y, w, h, 0, 0, nullptr, 0, 0, 0));
    } else if (word == "tooltip") {
      const int32_t number = n.Next();
      // Applies to the element linked last, which can be a group; a tooltip before the first
      // element has nothing to attach to and is ignored.
      if (last_) last_->tooltip = number;
    }
  }

  std::u16string Line(int32_t index) const {
    // A number outside the table yields empty text, so the element is still made and keeps its
    // place and id.
    if (index < 0 || size_t(index) >= lines_.size()) return std::u16string();
    return lines_[size_t(index)];
  }

  // The parent the group rule names: null for the top level; `found` false
  // when the current group has no element.
  GenericGumpElement* Parent(bool* found) const {
    *found = true;
    if (group_ == 0) return nullptr;
    // Searched afresh for each element; when a group number is repeated, the first match takes the
    // elements.
    for (const auto& e : window_.elements) {
      if (e->group == group_) return e.get();
      if (GenericGumpElement* g = e->FindGroup(group_)) return g;
    }
    *found = false;
    return nullptr;
  }

  // The common way to build an element: its box is admitted and its parent found first, and null
  // means it is left out. Link accepts that null, so callers can pass the result straight on.
  std::unique_ptr<GenericGumpElement> Make(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t art,
                                           int32_t second, const char16_t* text, uint32_t flags, int32_t id,
                                           int32_t initial) {
    if (!Admit(x, y, w, h)) return nullptr;
    bool found = false;
    GenericGumpElement* parent = Parent(&found);
    if (!found) return nullptr;
    auto e = std::make_unique<GenericGumpElement>(parent, kind, page_, group_, x, y, w, h, art, second, text, flags,
                                                  id, initial);
    e->gump = &window_;
    return e;
  }

  // Every element is drawn again at each change the window shows, so the
  // boxes of one layout together cover at most kMaxLayoutArea pixels: a
  // layout of thousands of screen-sized frames is cut, not drawn forever.
  bool Admit(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!BoxFits(x, y, w, h)) {
      KOReport::message("GenericGump: layout element at %d,%d of %dx%d is larger than the largest window, left out\n",
                        x, y, w, h);
      return false;
    }
    // Widened before multiplying, since two sides that each pass the box test need not have a
    // product that fits 32 bits. Negative sides count as 0, so they cannot lower the sum.
    const int64_t area = int64_t(std::max(w, 0)) * int64_t(std::max(h, 0));
    if (area_ + area > GenericGump::kMaxLayoutArea) {
      // Reported once per layout, so that a long layout does not fill the log. A refused element
      // adds nothing to the sum.
      if (!areaReported_)
        KOReport::message("GenericGump: the layout's elements cover more than %lld pixels; the rest is left out\n",
                          static_cast<long long>(GenericGump::kMaxLayoutArea));
      areaReported_ = true;
      return false;
    }
    area_ += area;
    return true;
  }

  void Link(std::unique_ptr<GenericGumpElement> e) {
    if (!e) return;
    // The parent must lie above the limit, so an element's own depth is at most kMaxGroupDepth.
    // This bounds the recursion of the tree walks, such as PostOrder and Extent.
    if (e->parent && Depth(e->parent) >= GenericGump::kMaxGroupDepth) {
      KOReport::message("GenericGump: layout groups nested deeper than %d, element left out\n",
                        GenericGump::kMaxGroupDepth);
      return;
    }
    // Taken before the move empties e. The pointer stays good while the list grows, because the
    // vector moves the owning pointers and not the elements.
    last_ = e.get();
    if (e->parent)
      e->parent->Adopt(std::move(e));
    else
      window_.elements.push_back(std::move(e));
  }

  void Picture(const std::string& args) {
    const std::vector<std::string> words = SplitAtSpaces(args);
    // Position and picture are required; a command with fewer words makes nothing.
    if (words.size() < 3) return;
    const int32_t x = atoi(words[0].c_str()), y = atoi(words[1].c_str()), art = atoi(words[2].c_str());
    int32_t hue = 0;
    bool virtue = false;
    // The further words are key=value pairs in any order; words without an equals sign and unknown
    // keys are skipped, and a repeated hue takes the last value. Keys are matched exactly, while
    // the class name ignores case.
    for (size_t i = 3; i < words.size(); ++i) {
      const size_t eq = words[i].find('=');
      if (eq == std::string::npos) continue;
      const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
      if (key == "hue") hue = atoi(value.c_str());
      if (key == "class" && EqualsNoCase(value, "VirtueGumpItem")) virtue = true;
    }
    int32_t w = 0, h = 0;
    GetGumpArtSize(art, &w, &h);
    if (!Admit(x, y, w, h)) return;
    bool found = false;
    GenericGumpElement* parent = Parent(&found);
    if (!found) return;
    std::unique_ptr<GenericGumpElement> e;
    if (virtue) {
      e = std::make_unique<VirtueGumpItem>(window_, parent, page_, group_, x, y, art, hue);
    } else {
      e = std::make_unique<GenericGumpElement>(parent, GenericGumpElement::kPicture, page_, group_, x, y, w, h, art, 0,
                                               nullptr, 0, 0, 0);
      e->hue = hue;
      e->gump = &window_;
    }
    Link(std::move(e));
  }

  void TilePicture(int32_t x, int32_t y, int32_t graphic, int32_t hue, bool hueFromTable) {
    graphic &= 0xFFFF;
    uint16_t substitute = 0;
    int32_t tableHue = 0;
    // The substitute picture is used even when the layout names a hue; the table's hue only when
    // it does not.
    if (ResolveItemArt(uint16_t(graphic), &substitute, &tableHue)) {
      graphic = substitute;
      if (hueFromTable) hue = tableHue;
    }
    // Item pictures are looked up kTileArtBase above their graphic: 0x0E21 is fetched as 0x4E21.
    // The element stores the graphic without that offset.
    const SkipImage image = GetArtImage(uint16_t(graphic + kTileArtBase));
    auto e = Make(GenericGumpElement::kTilePicture, x, y, image.width, image.height, graphic, 0, nullptr, 0, 0, 0);
    if (!e) return;
    e->hue = hue;
    Link(std::move(e));
  }

  void Text(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t hue, int32_t line, int32_t id) {
    const std::u16string text = Line(line);
    // Plain text has no size in the layout, so its width is measured and its height is fixed. The
    // other two kinds use the size they are given; each gets 2 pixels of room, so a width of 100
    // becomes 102 and -5 becomes 2.
    if (kind == GenericGumpElement::kText) {
      int32_t tw = 0, th = 0, base = 0;
      UnicodeCalcInfo(text.c_str(), &tw, &th, &base);
      w = tw + 2;
      h = GenericGumpElement::kTextHeight + 2;
    } else {
      // (A size past every window's is left out by Admit; its room must not
      // wrap it round to a small one.)
      auto withRoom = [](int32_t size) { return std::min(std::max(size, 0), INT32_MAX - 2) + 2; };
      w = withRoom(w);
      h = withRoom(h);
    }
    // The hue goes in the place where other kinds carry their picture number.
    Link(Make(kind, x, y, w, h, hue, 0, text.c_str(), 0, id, 0));
  }

  void Html(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& text, bool background, bool scrollBar,
            int32_t colour) {
    // Does what Make does, in the same order, because Make can only build the plain element type.
    // The constructed box gets sizes of at least 0.
    if (!Admit(x, y, w, h)) return;
    bool found = false;
    GenericGumpElement* parent = Parent(&found);
    if (!found) return;
    Link(std::make_unique<GenericHtmlElement>(window_, parent, page_, group_, x, y, std::max(w, 0), std::max(h, 0),
                                              text.c_str(), background, scrollBar, colour));
  }

  GenericGump& window_;
  // A reference to the caller's table: the parser must not outlive the constructor call that uses
  // it.
  const std::vector<std::u16string>& lines_;
  int32_t page_ = 0;
  int32_t group_ = 0;
  GenericGumpElement* last_ = nullptr;
  int64_t area_ = 0;
  bool areaReported_ = false;
};

// The frame exists before parsing and the picture is composed before AddGump, so the window is
// complete when the manager receives it. The constructor does the adding itself; a caller must not
// add the window again.
GenericGump::GenericGump(int32_t x0, int32_t y0, const std::string& layout, const std::vector<std::u16string>& lines,
                         uint32_t serial0, uint32_t gumpId0)
    : CGump(x0, y0, nullptr, nullptr, 1, 1, 1), serial(serial0), gumpId(gumpId0) {
  className = "generic gump";
  AllocateFrames(1);
  MakeFrameBitmap(0, 1, 1);
  rowLength = 1;
  GenericLayoutParser parser(*this, lines);
  parser.Parse(layout);
  Recompose();
  CGumpManager::AddGump(this, nullptr);
}

void GenericGump::Open(int32_t x0, int32_t y0, const std::string& layout, const std::vector<std::u16string>& lines,
                       uint32_t serial0, uint32_t gumpId0) {
  auto* window = new GenericGump(x0, y0, layout, lines, serial0, gumpId0);
  // The text outlives the window for the call: the library may close it first.
  const std::string text = window->remainder;
  AutomationServicesSlot::Get().NotifyWindowEvent(kOpenedEvent, window, text.c_str());
}

GenericGump::~GenericGump() {
  // Both point into the element tree, so they are cleared before the elements go and cannot be
  // followed while the tree is torn down.
  pressed = nullptr;
  focusedEntry = nullptr;
  // The elements' HTML boxes are children of this window: the elements go
  // first, while the boxes still stand.
  elements.clear();
}

// A missing frame is replaced by one of 1x1, so callers have a picture to work on.
Image16& GenericGump::Picture() {
  Image16* bitmap = FrameBitmap(0);
  if (!bitmap) return MakeFrameBitmap(0, 1, 1);
  return *bitmap;
}

// Enlarges only, up to kMaxPictureSide: a 100x50 picture asked for 80x70 becomes 100x70. Drawing
// code must therefore still clip to the picture, as the request may have been cut.
void GenericGump::GrowPicture(int32_t right, int32_t bottom) {
  right = std::min(right, kMaxPictureSide);
  bottom = std::min(bottom, kMaxPictureSide);
  Image16& old = Picture();
  if (right <= old.width && bottom <= old.height) return;
  // Rows are copied one by one, since a wider picture places each row at a new offset.
  Image16 grown(std::max(right, old.width), std::max(bottom, old.height));
  for (int32_t row = 0; row < old.height; ++row)
    std::copy_n(old.pixels.begin() + size_t(row) * size_t(old.width), size_t(old.width),
                grown.pixels.begin() + size_t(row) * size_t(grown.width));
  // The reference names the frame itself, so after the move it already holds the new sizes, which
  // the window's width, height and row length must match.
  old = std::move(grown);
  width = old.width;
  height = old.height;
  rowLength = width;
}

namespace {

// The extent the shown elements will grow the picture to, so that it is
// made once at its final size (the growth keeps the same pixels).
void Extent(const GenericGumpElement& e, int32_t* right, int32_t* bottom) {
  // A group has no box of its own and HTML text stands in child boxes, so neither enlarges the
  // picture. A group's shown children are still measured.
  if (e.kind != GenericGumpElement::kGroup && e.kind != GenericGumpElement::kHtml) {
    *right = std::max(*right, e.x + std::max(e.w, 0));
    *bottom = std::max(*bottom, e.y + std::max(e.h, 0));
  }
  if (e.kind == GenericGumpElement::kHtml) return;
  for (const auto& c : e.children)
    if (e.Shows(*c)) Extent(*c, right, bottom);
}

}  // namespace

// Measures the shown elements first, then makes the frame at that size and draws in list order, so
// later elements lie over earlier ones. Starting at 1 keeps the frame valid when nothing is shown.
// Hidden elements are called too, with false, so that they can react to not being shown.
void GenericGump::Recompose() {
  int32_t right = 1, bottom = 1;
  for (const auto& e : elements)
    if (ShowsTop(*e)) Extent(*e, &right, &bottom);
  right = std::clamp(right, 1, kMaxPictureSide);
  bottom = std::clamp(bottom, 1, kMaxPictureSide);
  MakeFrameBitmap(0, right, bottom);
  width = right;
  height = bottom;
  rowLength = width;
  for (const auto& e : elements) e->Compose(*this, ShowsTop(*e));
}

void GenericGump::ReleaseTextFocus() {
  // The entry's state and the focus are cleared before the redraw, so that the picture is composed
  // without a focused entry. Any other focused element is just let go, with no redraw.
  if (focusedEntry && focusedEntry->kind == GenericGumpElement::kTextEntry) {
    focusedEntry->state = 0;
    focusedEntry = nullptr;
    Recompose();
  }
  focusedEntry = nullptr;
}

// Collects the set switches and the text entries in one post-order walk, works out how many fit,
// then writes each count with its items. Elements on pages not shown are included, as the walk
// does not look at the page.
std::vector<uint8_t> GenericGump::ReplyBytes(int32_t buttonId) const {
  PacketBuilder p(kReplyId);
  PacketWriteInt(p, serial);
  PacketWriteInt(p, gumpId);
  PacketWriteInt(p, uint32_t(buttonId));
  std::vector<uint32_t> switches;
  std::vector<const GenericGumpElement*> entries;
  PostOrder(elements, [&](const GenericGumpElement& e) {
    if ((e.kind == GenericGumpElement::kCheckBox || e.kind == GenericGumpElement::kRadio) && e.state)
      switches.push_back(uint32_t(e.id));
    if (e.kind == GenericGumpElement::kTextEntry) entries.push_back(&e);
  });
  // The reply's length is a 16-bit word: a layout of many entries could ask
  // for more. What fits is sent in tree order, and the counts say how much
  // was sent, so that the server reads the packet as it stands.
  const auto units = [](const GenericGumpElement* e) {
    // Used both for measuring and for writing; the two must agree, or the packet would differ from
    // the room worked out for it.
    return std::min(e->text.size(), GenericGumpElement::kMaxEntryUnits);
  };
  // Both counts are set aside first because they are written even when they are 0. Switches then
  // take 4 bytes each, and the entries share what is left.
  size_t room = kMaxPacketLength - p.position() - 2 * sizeof(uint32_t);
  const size_t switchCount = std::min(switches.size(), room / sizeof(uint32_t));
  room -= switchCount * sizeof(uint32_t);
  size_t entryCount = 0;
  for (; entryCount < entries.size(); ++entryCount) {
    // An entry takes its id, its length and 2 bytes per unit: 5 units need 4 + 10 = 14 bytes.
    const size_t bytes = 2 * sizeof(uint16_t) + 2 * units(entries[entryCount]);
    // Stops at the first entry that does not fit, even if a later one would, so what is sent is an
    // unbroken run from the start of the list.
    if (bytes > room) break;
    room -= bytes;
  }
  if (switchCount < switches.size() || entryCount < entries.size())
    KOReport::message("GenericGump: the reply to gump 0x%08x holds %zu of %zu switches and %zu of %zu text entries; "
                      "the rest would pass the largest packet\n",
                      unsigned(gumpId), switchCount, switches.size(), entryCount, entries.size());
  PacketWriteInt(p, uint32_t(switchCount));
  for (size_t i = 0; i < switchCount; ++i) PacketWriteInt(p, switches[i]);
  PacketWriteInt(p, uint32_t(entryCount));
  for (size_t k = 0; k < entryCount; ++k) {
    const GenericGumpElement* e = entries[k];
    const size_t n = units(e);
    PacketWriteShort(p, uint16_t(e->id));
    PacketWriteShort(p, uint16_t(n));
    for (size_t i = 0; i < n; ++i) PacketWriteShort(p, uint16_t(e->text[i]));
  }
  return p.Finish();
}

void GenericGump::SendReply(int32_t buttonId) {
  // A window with serial 0 expects no answer, and without a game socket there is nowhere to send
  // one; the callers close the window all the same.
  if (serial == 0 || !NetServicesSlot::Get().HasGameSocket()) return;
  SendBytes(ReplyBytes(buttonId));
}

void GenericGump::CloseWithButton(uint32_t closeGumpId, uint32_t buttonId) {
  // A close meant for another gump id leaves this window untouched. Otherwise the reply must go
  // out before the delete, as it is read from the elements.
  if (closeGumpId != gumpId) return;
  SendReply(int32_t(buttonId));
  delete this;
}

GenericGumpElement* GenericGump::FindById(int32_t kind, int32_t elementId) {
  GenericGumpElement* found = nullptr;
  // The walk cannot be stopped early, so the test on found keeps the first match in post-order;
  // null means none.
  PostOrder(elements, [&](const GenericGumpElement& e) {
    if (!found && e.kind == kind && e.id == elementId) found = const_cast<GenericGumpElement*>(&e);
  });
  return found;
}

// Deletes the window when closing is set. After a true answer the caller must not use any member,
// which is why the mouse handlers call it last.
bool GenericGump::FinishInput() {
  if (!closing) return false;
  delete this;
  return true;
}

// Only shown elements count: a point between them misses the window, even inside its picture
// rectangle.
bool GenericGump::HitTest(int32_t px, int32_t py) {
  for (const auto& e : elements)
    if (ShowsTop(*e) && e->HitTest(px, py)) return true;
  return false;
}

// Children such as the HTML boxes come before the window itself. Each has its own coordinates, so
// the point goes through screen coordinates; the first visible child hit answers for its own
// subtree.
CGump* GenericGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
  int32_t sx = px, sy = py;
  GumpToScreenCoords(&sx, &sy);
  for (CGump* c = firstChild; c; c = c->next) {
    if (!c->visible || c == excluded) continue;
    int32_t cx = sx, cy = sy;
    c->ScreenToGumpCoords(&cx, &cy);
    if (c->HitTest(cx, cy)) return c->GetGumpAt(cx, cy, nullptr);
  }
  return HitTest(px, py) ? this : nullptr;
}

void GenericGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  mouseHeld = true;
  pressX = px;
  pressY = py;
  // Fixed before the walk, so a handler that turns the page cannot bring elements of the new page
  // into the same press. Elements of page 0 belong to all pages.
  const int32_t page = currentPage;
  // Walked by index with the size read each time, since a handler may add elements and growth
  // would invalidate iterators. A handler answering 0 ends the walk; any other answer lets the
  // later elements have the press too.
  for (size_t i = 0; i < elements.size(); ++i) {
    GenericGumpElement& e = *elements[i];
    if (e.page != 0 && e.page != page) continue;
    if (GenericGumpElement* hit = e.HitTest(px, py))
      if (hit->OnLButtonDown(px, py, *this) == 0) break;
  }
  FinishInput();
}

void GenericGump::OnLButtonUp(int32_t px, int32_t py) {
  mouseHeld = false;
  // The release goes to what lay under the press point: a press dragged
  // off a check box onto another element changes neither. The elements are
  // those of the page shown when the walk starts: a page button that turns
  // the page must not hand the same release to a button of the new page
  // standing at the same place.
  const int32_t page = currentPage;
  for (size_t i = 0; i < elements.size(); ++i) {
    GenericGumpElement& e = *elements[i];
    if (e.page != 0 && e.page != page) continue;
    if (GenericGumpElement* hit = e.HitTest(pressX, pressY))
      if (hit->OnLButtonUp(px, py, *this) == 0) break;
  }
  // The capture is released before FinishInput, which may delete the window.
  MouseManager::SetCapture(nullptr);
  FinishInput();
}

void GenericGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // A layout with noclose ignores the right button, though the capture has already been released.
  // Otherwise the window answers with button 0 and is gone on return.
  if (!closable) return;
  SendReply(0);
  delete this;
}

void GenericGump::OnMouseMove(int32_t px, int32_t py) {
  // Drags the window by the distance from the press point, unless an element holds the press:
  // pressed at 30,20 and now at 42,25 gives 12,5.
  if (movable && mouseHeld && !pressed) Move(px - pressX, py - pressY, true, nullptr, true);
}

void GenericGump::OnMouseOver(int32_t px, int32_t py) {
  // An unchanged point is skipped, so enter and leave handling does not run again while the mouse
  // rests.
  if (px == g_hoverX && py == g_hoverY) return;
  SetCursorForKind(0);
  g_hoverX = px;
  g_hoverY = py;
  std::vector<GenericGumpElement*> hits(elements.size(), nullptr);
  // Entering may add a label at the end of the list: walk the elements that
  // were there before.
  const size_t count = elements.size();
  for (size_t i = 0; i < count; ++i) {
    GenericGumpElement& e = *elements[i];
    if (!ShowsTop(e)) continue;
    if (GenericGumpElement* hit = e.HitTest(px, py)) {
      hits[i] = hit;
      hit->OnMouseAt(px, py);
    }
  }
  // Second pass: shown top-level elements that are not among the hits are given -1,-1, a point
  // outside, so they can drop their hover state. It runs after the entering pass and leaves out
  // labels added there.
  for (size_t i = 0; i < count; ++i) {
    GenericGumpElement* e = elements[i].get();
    if (!ShowsTop(*e)) continue;
    if (std::find(hits.begin(), hits.end(), e) == hits.end()) e->OnMouseAt(-1, -1);
  }
}

void GenericGump::OnKey(uint32_t key) {
  if (focusedEntry) focusedEntry->OnKey(key, *this);
}

std::u16string& GenericGump::GetTooltip(std::u16string& out, int32_t px, int32_t py) {
  out.clear();
  for (const auto& e : elements) {
    if (!ShowsTop(*e)) continue;
    GenericGumpElement* hit = e->HitTest(px, py);
    // A hit without a tooltip does not end the search, so an element later in the list at the same
    // point can still supply one.
    if (!hit || hit->tooltip == GenericGumpElement::kNoTooltip) continue;
    const char16_t* text = GetGumpText(hit->tooltip);
    out = text ? text : u"";
    return out;
  }
  return out;
}

void CloseGenericGumpFromServer(CGump* gump, uint32_t gumpId, uint32_t buttonId) {
  // The kind is checked before the cast, and null is ignored. The window may be deleted by this
  // call, so the caller must not use its pointer afterwards.
  if (gump && gump->IsGenericGump()) static_cast<GenericGump*>(gump)->CloseWithButton(gumpId, buttonId);
}
