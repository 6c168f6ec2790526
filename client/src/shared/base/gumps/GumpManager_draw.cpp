// The windows' part of a frame: drawn back to front over the world in the
// back buffer, the world under them saved first and put back once the frame
// is shown, and the tooltip timer.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "app/WideText.h"
#include "gumps/DrawPass.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"
#include "gumps/MouseManager.h"
#include "gumps/TooltipGump.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/Weather.h"
#include "windows/BarkGump.h"
#include "windows/MenubarGump.h"

namespace {

// The back-buffer index of screen pixel (0, 0) for the piece being drawn:
// the ring's offset, less one turn of the ring for a piece that lies wholly
// past the wrap point, so that every index of the piece is in the buffer.
int64_t g_shift = 0;
// Sized by AllocateSaveBuffer at start-up and grown to the screen on use.
std::vector<uint16_t> g_save;
std::vector<GumpSaveRecord> g_records;
// The largest save of the pre-draw pass under way, put back with the
// others; none outside a pass.
bool g_preDrawing = false;
ScreenRect g_widestSave{};

// The 16-pixel cells of each screen row whose pixels the pre-draw pass under
// way has saved: nothing writes the back buffer while the windows save, so a
// pixel saved once holds for every window after it, and a crowd of overhead
// texts many deep copies each pixel once rather than once a text. Only the
// rows marked since the pass began are cleared when the next one begins.
struct SavedCells {
  static constexpr int32_t kCell = 16;
  int32_t words = 0;
  int32_t top = 0, bottom = 0;
  std::vector<uint64_t> bits;

  void Begin(int32_t width, int32_t height) {
    const int32_t w = (width + kCell * 64 - 1) / (kCell * 64);
    if (w != words || bits.size() != size_t(w) * size_t(std::max(height, 0))) {
      words = w;
      bits.assign(size_t(w) * size_t(std::max(height, 0)), 0);
    } else if (bottom > top) {
      std::fill(bits.begin() + ptrdiff_t(top) * words, bits.begin() + ptrdiff_t(bottom) * words, 0);
    }
    top = bottom = 0;
  }
  // Rows [from, to) about to be marked.
  void Mark(int32_t from, int32_t to) {
    if (bottom <= top) top = bottom = from;
    top = std::min(top, from);
    bottom = std::max(bottom, to);
  }
};
SavedCells g_saved;

int64_t Area(const ScreenRect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

// What a composed frame came from besides the windows' own state, whose
// changes are noted (NoteFrameChange). A step whose sources all equal those
// of the last composition would compose the frame already shown.
struct FrameSources {
  uint64_t changes = 0;
  uint64_t traffic = 0;
  int pointerX = 0, pointerY = 0;
  const uint16_t* back = nullptr;
  int32_t width = 0, height = 0, ringStart = 0, viewX = 0, viewY = 0;
  bool fullScreen = false;
  bool operator==(const FrameSources&) const = default;
};

FrameSources CurrentSources() {
  FrameSources s;
  s.changes = FrameChangeCount();
  s.traffic = plat::SocketTraffic();
  plat::GetMousePosition(&s.pointerX, &s.pointerY);
  s.back = BackBufferPixels();
  s.width = g_Screen.gameAreaWidth;
  s.height = g_Screen.gameAreaHeight;
  s.ringStart = g_Screen.ringStart;
  s.viewX = g_Screen.viewOffsetX;
  s.viewY = g_Screen.viewOffsetY;
  s.fullScreen = g_Screen.fullScreen;
  return s;
}

// After a change the frames are composed for a while longer: the mouse and
// window steps that follow an input (hover, the double-click time, held
// buttons) change windows without a note of their own. Then, at rest, the
// frame shown is left as it is until the next change: composing it again
// would only show the same pixels.
constexpr uint32_t kSettleMs = 1000;

// Where a top-level window stood when the frame was composed.
struct Place {
  const CGump* gump = nullptr;
  ScreenRect rect;
  int32_t visible = 0;
  bool bark = false;
  // A rain drop or an effect: it never takes the mouse.
  bool passedOver = false;
  bool operator==(const Place&) const = default;
};

uint64_t g_placeChanges = 0;

// The same windows in the same order, each standing where it stood, those
// that never take the mouse left out wherever they drifted, came or went.
bool SamePlacesForTheMouse(const std::vector<Place>& was, const std::vector<Place>& now) {
  auto a = was.begin(), b = now.begin();
  for (;;) {
    while (a != was.end() && a->passedOver) ++a;
    while (b != now.end() && b->passedOver) ++b;
    if (a == was.end() || b == now.end()) return a == was.end() && b == now.end();
    if (!(*a == *b)) return false;
    ++a;
    ++b;
  }
}

struct Composition {
  bool done = false;
  // The frame shows the tooltip: while the pointer rests over the same
  // text, the next frames would show it again just the same.
  bool tooltipShown = false;
  FrameSources sources;
  uint64_t steps = 0;
  uint64_t motions = 0;
  uint32_t at = 0;
  uint32_t lastChange = 0;
  // The top-level windows, front to back, as the frame shows them.
  std::vector<Place> places;
  // The pointer's acting point then.
  int32_t pointerX = 0, pointerY = 0;
};
Composition g_composition;

// The number of the drawing pass under way (gumps/DrawPass.h).
uint64_t g_drawPass = 0;

// Only the pointer moved since the composition, and over the world: from a
// point no window covers to another, no capture held. No window changes its
// look for that, so the frame composes what changed (the world under the
// pointer) without the second of whole frames that follows a change.
bool PointerMovedOverWorldOnly(const Composition& c, const FrameSources& now) {
  FrameSources moved = c.sources;
  moved.pointerX = now.pointerX;
  moved.pointerY = now.pointerY;
  if (!(moved == now) || MouseManager::GetCapture()) return false;
  int32_t x = 0, y = 0;
  MouseManager::GetHotspotPosition(&x, &y);
  auto inside = [](const ScreenRect& r, int32_t px, int32_t py) {
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
  };
  for (const Place& p : c.places)
    if (!p.passedOver && (inside(p.rect, x, y) || inside(p.rect, c.pointerX, c.pointerY))) return false;
  return true;
}
// Whether a pass drew the tooltip, for the composition that ran it, and
// where.
bool g_tooltipDrawn = false;
ScreenRect g_tooltipRect{};
// The tooltip timer ran for the composition under way: its passes do not
// run it again.
bool g_timerRan = false;
// The windows made since the last composition; past the bound the frame is
// composed whole.
std::vector<const CGump*> g_made;
constexpr size_t kMostMade = 1024;
// The world's rectangles drawn since the last composition, the screen
// rectangles the next one is composed in, and the places within them whose
// pixels may differ from the frame shown, which alone are compared and sent.
std::vector<ScreenRect> g_worldDrawn;
std::vector<ScreenRect> g_areas;
std::vector<ScreenRect> g_changed;
// Beyond this share of the screen, changed areas are composed as one frame.
constexpr int64_t kMostAreaPercent = 40;
// More separate areas than this are composed as one frame as well: each
// area walks the windows once.
constexpr size_t kMostAreas = 160;

// The save buffer holds a whole screen.
void GrowSaveBuffer() {
  const size_t pixels = size_t(g_Screen.gameAreaWidth) * size_t(g_Screen.gameAreaHeight);
  if (g_save.size() < pixels) g_save.resize(pixels);
}

// A window of the places taken for this composition, looked at again as
// its turn comes (a pointer kept from the start of the call, not a link of
// the list): one gone since ends the pass, a damaged one is deleted.
bool PassStep(CGump* g, const char* then) {
  if (ValidateGump(g, "CGumpManager::DrawAllGumps", "pGump", then)) return true;
  if (IsLiveGump(g)) {
    delete g;
    KOReport::error("CGumpManager::DrawAllGumps: deleted pGump.\n");
  }
  return false;
}

// The places of the windows were held to the last composition's (a window
// that can take the mouse and moved is counted): the pointer's last walk
// answers where nothing changed.
bool g_placesHeld = false;

// The window under the pointer that may show a tooltip, and its text
// there; none away from every window.
CGump* TooltipSource(std::u16string* text) {
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  // A pointer that left the program's window is over none of its windows,
  // not even a modal box that takes every point.
  const bool onScreen =
      px >= 0 && py >= 0 && px < CGumpManager::ScreenWidth() && py < CGumpManager::ScreenHeight();
  CGump* g = !onScreen     ? nullptr
             : g_placesHeld ? MouseManager::WindowAt(px, py)
                            : CGumpManager::GetGumpAt(px, py, nullptr, false);
  if (!g || strcmp(g->className, "tutorial gump") == 0) return nullptr;
  int32_t gx = px, gy = py;
  g->ScreenToGumpCoords(&gx, &gy);
  g->GetTooltip(*text, gx, gy);
  return g;
}

bool SameTooltip(const CGump* g, const std::u16string& text) {
  return g == CGumpManager::tooltipGump && WideCompareNoCase(text.c_str(), CGumpManager::tooltipText.c_str()) == 0;
}

void RunTooltipTimer() {
  int32_t px = 0, py = 0, cw = 0, ch = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  MouseManager::GetCursorSize(&cw, &ch);
  std::u16string text;
  CGump* g = TooltipSource(&text);
  // Away from every window the timer forgets the last one, so that coming
  // back waits the delay again.
  if (!g) {
    CGumpManager::tooltipGump = nullptr;
    CGumpManager::tooltipText.clear();
    return;
  }
  if (!SameTooltip(g, text)) {
    CGumpManager::tooltipGump = g;
    CGumpManager::tooltipText = text;
    CGumpManager::tooltipStart = plat::Ticks();
    return;
  }
  const uint32_t delay = uint32_t(std::max(g_Config.toolTipPreDelay, 0));
  if (plat::Ticks() - CGumpManager::tooltipStart <= delay || text.empty()) return;
  auto* tip = new TooltipGump(px, py, text);
  if (!tip->HasLayout()) {
    delete tip;
    return;
  }
  if (px <= 320)
    tip->x = cw <= 250 ? px + cw : px;
  else
    tip->x = px - tip->width;
  tip->y = py > 240 ? py - tip->height : py;
  // The menu bar stands in front of every window, a tooltip too: one that
  // would start in its band (a tooltip of the bar's own buttons) starts
  // below it, so that its first line is read.
  if (CGump* bar = CGumpManager::menubarGump; bar && tip->x < bar->x + bar->width)
    tip->y = std::max(tip->y, MenubarBottom());
  if (tip->x >= CGumpManager::ScreenWidth() || tip->y >= CGumpManager::ScreenHeight()) {
    delete tip;
    return;
  }
  CGumpManager::tooltip = tip;
}

// The tooltip the last composition showed is still the one the pointer
// rests on.
bool TooltipStillShown() {
  if (!g_composition.tooltipShown) return false;
  std::u16string text;
  const CGump* g = TooltipSource(&text);
  return g && SameTooltip(g, text);
}

// The frame shown whole, or only the areas composed anew (null: whole).
void Present(const std::vector<ScreenRect>* areas = nullptr) {
  // The animating mobiles' step and the status bars' redraw join here.
  if (!CGumpManager::noSurface) {
    if (areas)
      PresentBackBufferAreas(*areas);
    else
      PresentBackBuffer();
  }
  uint16_t* back = CGumpManager::BackPixels();
  const int32_t w = CGumpManager::ScreenWidth();
  const int64_t size = int64_t(w) * CGumpManager::ScreenHeight();
  for (auto r = g_records.rbegin(); r != g_records.rend(); ++r) {
    const int32_t n = r->rect.right - r->rect.left;
    for (int32_t row = 0; row < r->rect.bottom - r->rect.top; ++row) {
      const int64_t to = r->backIndex + int64_t(row) * w;
      const int64_t from = r->saveIndex + int64_t(row) * w;
      if (!back || to < 0 || to + n > size || from < 0 || from + n > int64_t(g_save.size())) continue;
      memcpy(back + to, g_save.data() + from, size_t(n) * sizeof(uint16_t));
    }
  }
  g_records.clear();
}

bool Meet(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  return ScreenRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
}

std::vector<Place> CurrentPlaces() {
  std::vector<Place> places;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    places.push_back(
        Place{g, g->ScreenRectangle(), g->visible, g->IsBark(), g->IsMissile() || WeatherManager::IsParticle(g)});
  return places;
}

// Calls piece(p, shift) for each piece of `d` (on the screen, not empty)
// that lies in one straight stretch of the back buffer, with the shift that
// makes every back-buffer index of the piece fall inside the buffer.
template <class Piece>
void ForEachStraightPiece(const ScreenRect& d, Piece&& piece) {
  // A split at the wrap's row can leave an empty piece, whose bounds say
  // nothing of where it lies: splitting it again would never end.
  if (d.left >= d.right || d.top >= d.bottom) return;
  const int32_t w = CGumpManager::ScreenWidth(), h = CGumpManager::ScreenHeight();
  const int64_t size = int64_t(w) * h;
  const int64_t r = RingFrameStart(w, h, g_Screen.ringStart, g_Screen.viewOffsetX, g_Screen.viewOffsetY);
  const int64_t wrap = size - r;
  const int64_t first = int64_t(d.top) * w + d.left;
  const int64_t last = int64_t(d.bottom - 1) * w + d.right - 1;
  if ((first < wrap) != (last < wrap)) {
    const int32_t row = int32_t(wrap / w), col = int32_t(wrap % w);
    if (d.left < col && col < d.right) {
      ForEachStraightPiece(ScreenRect{d.left, d.top, col, row + 1}, piece);
      ForEachStraightPiece(ScreenRect{col, d.top, d.right, row}, piece);
      ForEachStraightPiece(ScreenRect{col, row, d.right, d.bottom}, piece);
      ForEachStraightPiece(ScreenRect{d.left, row + 1, col, d.bottom}, piece);
    } else {
      const int32_t split = col <= d.left ? row : row + 1;
      ForEachStraightPiece(ScreenRect{d.left, d.top, d.right, split}, piece);
      ForEachStraightPiece(ScreenRect{d.left, split, d.right, d.bottom}, piece);
    }
    return;
  }
  piece(d, first >= wrap ? r - size : r);
}

// Calls step(g) for each top-level window, back to front: those of
// `places` (front to back, as the list stood when they were taken) whose
// rectangles meet `d`, or every window of the list. A window draws nothing
// outside its rectangle, where nothing of the world under it would be put
// back.
template <class Step>
void BackToFront(const ScreenRect& d, const std::vector<Place>* places, const char* then, Step step) {
  if (places) {
    for (auto p = places->rbegin(); p != places->rend(); ++p) {
      CGump* g = const_cast<CGump*>(p->gump);
      if (!Meet(p->rect, d)) continue;
      if (!PassStep(g, then)) break;
      step(g);
    }
    return;
  }
  for (CGump* g = CGumpManager::tail; g;) {
    CGump* before = g->prev;
    step(g);
    g = before;
  }
}

// The windows' two passes over one straight piece, back to front: the world
// under them saved, then drawn.
void DrawPiece(const ScreenRect& d, int64_t shift, const std::vector<Place>* places) {
  g_shift = shift;
  // Nothing writes the back buffer while the windows save what lies
  // under them, so a save inside an earlier one of the pass is held
  // already (full-screen windows over one another, most of all).
  g_widestSave = ScreenRect{};
  g_saved.Begin(CGumpManager::ScreenWidth(), CGumpManager::ScreenHeight());
  g_preDrawing = true;
  BackToFront(d, places, "deleting gump and breaking out of pre-draw loop.", [&](CGump* g) { g->PreDraw(d); });
  g_preDrawing = false;
  BackToFront(d, places, "deleting gump and breaking out of draw loop.", [&](CGump* g) { g->Draw(d); });
  g_shift = 0;
}

// Adds `r`, cut to the screen, to the areas.
void AddArea(std::vector<ScreenRect>* areas, const ScreenRect& r) {
  const ScreenRect in{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, CGumpManager::ScreenWidth()),
                      std::min(r.bottom, CGumpManager::ScreenHeight())};
  if (in.right > in.left && in.bottom > in.top) areas->push_back(in);
}

// Areas that meet, or lie so near that the rectangle around both adds only a
// few pixels, are joined into that rectangle until none are left to join:
// every pixel is then composed once, and a drop's old and new place (a few
// pixels apart) become one area, which walks the windows once.
constexpr int64_t kJoinSlackPixels = 1024;

bool Joinable(const ScreenRect& a, const ScreenRect& b) {
  const ScreenRect grown{a.left - 1, a.top - 1, a.right + 1, a.bottom + 1};
  return Meet(grown, b) || Area(Union(a, b)) <= Area(a) + Area(b) + kJoinSlackPixels;
}

// Each area is held against the joined ones only: one it joins leaves them,
// and their union is held against the rest in turn, so that no two joined
// areas are left that could join, without passes over all the areas.
void JoinMeetingAreas(std::vector<ScreenRect>* areas) {
  std::vector<ScreenRect> joined;
  joined.reserve(areas->size());
  for (ScreenRect a : *areas) {
    for (;;) {
      auto other = std::find_if(joined.begin(), joined.end(), [&](const ScreenRect& b) { return Joinable(a, b); });
      if (other == joined.end()) break;
      a = Union(a, *other);
      *other = joined.back();
      joined.pop_back();
    }
    joined.push_back(a);
  }
  areas->swap(joined);
}

// The screen areas whose composition changed since the last one: the
// world's rectangles drawn under the windows, and the old and new places of
// every window that moved, appeared, hid, was made or went (an overhead
// text's neighbours too, which it may now cover or uncover, and which are
// then blended whole). False when the whole frame is to be composed: the
// windows that stood before in another order among themselves, or areas
// too many or too wide.
//
// `changedPlaces` gets the same places unjoined, a moved window's old and new
// place apart: composing the joined areas draws again, between those
// places, only what the frame shown holds already, so the comparison with
// it, the conversion and what goes to the display need no more (a drop's
// two 3 x 3 places instead of the 19 x 19 square around both).
bool ChangedAreas(const std::vector<Place>& now, bool worldKnown, std::vector<ScreenRect>* areas,
                  std::vector<ScreenRect>* changedPlaces) {
  const std::vector<Place>& was = g_composition.places;
  areas->clear();
  changedPlaces->clear();
  if (!worldKnown || g_made.size() > kMostMade) return false;
  const int64_t mostArea = kMostAreaPercent * int64_t(CGumpManager::ScreenWidth()) * CGumpManager::ScreenHeight() / 100;
  for (const ScreenRect& r : g_worldDrawn) {
    AddArea(areas, ScreenRect{r.left + g_Screen.viewOffsetX, r.top + g_Screen.viewOffsetY,
                              r.right + g_Screen.viewOffsetX, r.bottom + g_Screen.viewOffsetY});
    // The joined areas hold every one of these: a world drawn whole (a crowd
    // on the move under the rain) is composed whole without joining the
    // drops' places to it first.
    if (!areas->empty() && Area(areas->back()) > mostArea) return false;
  }
  auto add = [&](const ScreenRect& r) {
    AddArea(areas, r);
    AddArea(changedPlaces, r);
  };
  if (!areas->empty()) changedPlaces->assign(areas->begin(), areas->end());
  // The windows of the last composition by address, each with its place
  // there, in buffers kept from one composition to the next (the rain
  // composes ten times a second). A window made since stands at an address
  // reused, and is not the one that stood there.
  constexpr size_t kMade = SIZE_MAX;
  static std::vector<std::pair<const CGump*, size_t>> before;
  before.clear();
  for (size_t i = 0; i < was.size(); ++i) before.emplace_back(was[i].gump, i);
  std::sort(before.begin(), before.end());
  auto first = [&](const CGump* g) {
    return std::lower_bound(before.begin(), before.end(), std::make_pair(g, size_t(0)));
  };
  for (const CGump* g : g_made)
    for (auto b = first(g); b != before.end() && b->first == g; ++b) b->second = kMade;
  static std::vector<bool> stands;
  stands.assign(was.size(), false);
  static std::vector<ScreenRect> barksMoved;
  barksMoved.clear();
  auto changed = [&](const Place& p) {
    if (p.visible) add(p.rect);
    if (p.bark) barksMoved.push_back(p.rect);
  };
  size_t order = 0;
  for (const Place& p : now) {
    const auto found = first(p.gump);
    if (found == before.end() || found->first != p.gump || found->second == kMade) {
      changed(p);
      continue;
    }
    const size_t i = found->second;
    if (i < order) return false;
    order = i;
    stands[i] = true;
    if (p == was[i]) continue;
    if (!p.bark && p.visible && was[i].visible && Joinable(was[i].rect, p.rect)) {
      // A drop's old and new place, a few pixels apart, go in as one area:
      // the join then holds half as many areas against one another.
      AddArea(areas, Union(was[i].rect, p.rect));
      AddArea(changedPlaces, was[i].rect);
      AddArea(changedPlaces, p.rect);
      continue;
    }
    changed(was[i]);
    changed(p);
  }
  for (size_t i = 0; i < was.size(); ++i)
    if (!stands[i]) changed(was[i]);
  // Past this many areas the frame is composed whole, whatever the texts'
  // neighbours add: a crowd's texts made at once are not held against one
  // another.
  if (areas->size() > 4 * kMostAreas) return false;
  for (const ScreenRect& moved : barksMoved) {
    for (const Place& p : now)
      if (p.bark && Meet(p.rect, moved)) add(p.rect);
    if (areas->size() > 4 * kMostAreas) return false;
  }
  JoinMeetingAreas(areas);
  int64_t area = 0;
  for (const ScreenRect& r : *areas) area += Area(r);
  return areas->size() <= kMostAreas && area <= mostArea;
}

// The windows drawn only inside the changed areas, and the places in them
// that may have changed shown.
void ComposeAreas(const std::vector<ScreenRect>& areas, const std::vector<ScreenRect>& changedPlaces,
                  const std::vector<Place>& places) {
  GrowSaveBuffer();
  for (const ScreenRect& a : areas)
    ForEachStraightPiece(a, [&](const ScreenRect& piece, int64_t shift) { DrawPiece(piece, shift, &places); });
  Present(&changedPlaces);
}

}  // namespace

void CGumpManager::AllocateSaveBuffer() { g_save.assign(size_t(kSaveBufferPixels), 0); }

void CGumpManager::FreeSaveBuffer() {
  g_save.clear();
  g_save.shrink_to_fit();
  g_records.clear();
}

int64_t CGumpManager::BackIndex(int32_t x, int32_t y) { return g_shift + int64_t(y) * ScreenWidth() + x; }
// Only a back buffer of the screen's size is drawn into: every index the
// windows compute is bounded by the screen.
uint16_t* CGumpManager::BackPixels() {
  const DibSection16* bitmap = BackBufferBitmap();
  if (!bitmap || bitmap->width != ScreenWidth() || bitmap->height != ScreenHeight()) return nullptr;
  return BackBufferPixels();
}
uint16_t* CGumpManager::SavePixels() {
  GrowSaveBuffer();
  return g_save.data();
}
int32_t CGumpManager::ScreenWidth() { return g_Screen.gameAreaWidth; }
int32_t CGumpManager::ScreenHeight() { return g_Screen.gameAreaHeight; }
int32_t CGumpManager::SaveRecordCount() { return int32_t(g_records.size()); }

void CGumpManager::AddSaveRecord(const GumpSaveRecord& record) {
  // A full table still lets the pixels be saved; they are not put back.
  if (int32_t(g_records.size()) >= kMaxSaveRecords) return;
  g_records.push_back(record);
  if (g_preDrawing && Area(record.rect) > Area(g_widestSave)) g_widestSave = record.rect;
}

void CGumpManager::SaveBack(int64_t at, const ScreenRect& cut) {
  uint16_t* back = BackPixels();
  uint16_t* save = SavePixels();
  if (!back || !save) return;
  const int32_t sw = ScreenWidth(), sh = ScreenHeight();
  const int64_t size = int64_t(sw) * sh;
  const int32_t w = cut.right - cut.left;
  const bool cells = g_preDrawing && cut.left >= 0 && cut.right <= sw && cut.top >= 0 && cut.bottom <= sh &&
                     cut.left < cut.right && g_saved.bits.size() == size_t(g_saved.words) * size_t(sh);
  if (cells) g_saved.Mark(cut.top, cut.bottom);
  constexpr int32_t kCell = SavedCells::kCell;
  // The cells the cut meets, and those that lie whole in it, by words.
  const int32_t firstCell = cells ? cut.left / kCell : 0, lastCell = cells ? (cut.right - 1) / kCell : 0;
  const int32_t firstWhole = cells ? (cut.left + kCell - 1) / kCell : 0, endWhole = cells ? cut.right / kCell : 0;
  auto bitsIn = [](int32_t word, int32_t from, int32_t to) {  // cells [from, to) of the word's 64
    const int32_t lo = std::max(from - word * 64, 0), hi = std::min(to - word * 64, 64);
    if (lo >= hi) return uint64_t(0);
    const uint64_t upto = hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1;
    return upto & ~((uint64_t(1) << lo) - 1);
  };
  for (int32_t row = 0; row < cut.bottom - cut.top; ++row) {
    const int64_t i = at + int64_t(row) * sw;
    if (i < 0 || i + w > size) continue;
    if (!cells) {
      memcpy(save + i, back + i, size_t(w) * sizeof(uint16_t));
      continue;
    }
    uint64_t* saved = g_saved.bits.data() + size_t(cut.top + row) * size_t(g_saved.words);
    for (int32_t word = firstCell / 64; word <= lastCell / 64; ++word) {
      // Each run of cells not saved yet is copied with one call.
      uint64_t todo = bitsIn(word, firstCell, lastCell + 1) & ~saved[word];
      while (todo) {
        const int32_t lo = __builtin_ctzll(todo);
        const uint64_t from = todo >> lo;
        const int32_t run = ~from ? __builtin_ctzll(~from) : 64 - lo;
        const int32_t x0 = std::max(cut.left, (word * 64 + lo) * kCell);
        const int32_t x1 = std::min(cut.right, (word * 64 + lo + run) * kCell);
        memcpy(save + i + (x0 - cut.left), back + i + (x0 - cut.left), size_t(x1 - x0) * sizeof(uint16_t));
        todo &= ~(run == 64 ? ~uint64_t(0) : ((uint64_t(1) << run) - 1) << lo);
      }
      saved[word] |= bitsIn(word, firstWhole, endWhole);
    }
  }
}

bool CGumpManager::SaveHolds(const ScreenRect& cut) {
  const ScreenRect& w = g_widestSave;
  return g_preDrawing && w.left <= cut.left && w.top <= cut.top && cut.right <= w.right && cut.bottom <= w.bottom;
}

void CGumpManager::ComposeFrame(bool worldDrawn) {
  const uint32_t now = plat::Ticks();
  Composition& c = g_composition;
  std::vector<ScreenRect> worldDrawnNow;
  const bool worldKnown = DrawManager::TakeDrawnRects(&worldDrawnNow);
  g_worldDrawn.insert(g_worldDrawn.end(), worldDrawnNow.begin(), worldDrawnNow.end());
  // A world drawn under the windows needs them over it once more; the
  // settling that follows a change is for input, which the world's own
  // animation is not.
  const FrameSources sources = CurrentSources();
  const bool pointerOnly = c.done && !(sources == c.sources) && PointerMovedOverWorldOnly(c, sources);
  if (!c.done || (!(sources == c.sources) && !pointerOnly)) c.lastChange = now;
  const bool stepped = worldDrawn || FrameStepCount() != c.steps;
  const bool moved = FrameMotionCount() != c.motions;
  // A tooltip comes after a delay and is drawn anew in each frame until it
  // shows; a held button repeats.
  const bool tipPending = g_Config.useToolTips && tooltipGump && !tooltipText.empty() && !TooltipStillShown();
  const bool held = MouseManager::GetCapture() != nullptr;
  const bool settling = now - c.lastChange < kSettleMs;
  if (!stepped && !moved && !pointerOnly && !tipPending && !held && !settling) return;
  const DrawPassScope pass;
  g_tooltipDrawn = false;
  // Windows that only moved over a world drawn in places, with nothing else
  // changed, are composed in the places that changed (the rain's frames).
  const bool inPlaces = !composeWhole && c.done && !tipPending && !held && !settling && FrameStepCount() == c.steps &&
                        PresentedFrameKept() && BackPixels();
  bool composed = false;
  if (inPlaces) {
    MaintainMenubar();
    std::vector<Place> places = CurrentPlaces();
    if (!SamePlacesForTheMouse(c.places, places)) ++g_placeChanges;
    g_placesHeld = true;
    if (g_Config.useToolTips) RunTooltipTimer();
    g_placesHeld = false;
    g_timerRan = true;
    // A tooltip the timer made now is drawn with the whole frame.
    if (!tooltip && ChangedAreas(places, worldKnown, &g_areas, &g_changed)) {
      ComposeAreas(g_areas, g_changed, places);
      ++areaCompositions;
      composed = true;
    }
  }
  if (!composed) DrawAllGumps(ScreenRect{0, 0, ScreenWidth(), ScreenHeight()}, true);
  g_timerRan = false;
  g_worldDrawn.clear();
  g_made.clear();
  // Windows made and removed while composing (the tooltip) are part of it.
  c.done = true;
  c.tooltipShown = g_tooltipDrawn;
  c.at = now;
  c.sources = CurrentSources();
  c.steps = FrameStepCount();
  c.motions = FrameMotionCount();
  MouseManager::GetHotspotPosition(&c.pointerX, &c.pointerY);
  std::vector<Place> places = CurrentPlaces();
  if (!SamePlacesForTheMouse(c.places, places)) ++g_placeChanges;
  c.places = std::move(places);
}

uint64_t CurrentDrawPass() { return g_drawPass; }

DrawPassScope::DrawPassScope() : saved_(g_drawPass) {
  static uint64_t passes = 0;
  if (!saved_) g_drawPass = ++passes;
}

DrawPassScope::~DrawPassScope() { g_drawPass = saved_; }

void CGumpManager::NoteWindowMade(const CGump* gump) {
  if (g_made.size() <= kMostMade) g_made.push_back(gump);
  NoteFrameMotion();
}

void CGumpManager::NoteWindowGone() { NoteFrameMotion(); }

bool CGumpManager::composeWhole = false;
uint64_t CGumpManager::areaCompositions = 0;

void CGumpManager::ForgetComposition() { g_composition = Composition{}; }

bool CGumpManager::TooltipShown() { return g_composition.tooltipShown; }
ScreenRect CGumpManager::ShownTooltipRect() { return g_composition.tooltipShown ? g_tooltipRect : ScreenRect{}; }

uint64_t CGumpManager::PlaceChangeCount() { return g_placeChanges; }

void CGumpManager::DrawAllGumps(const ScreenRect& dirty, bool present) {
  const DrawPassScope pass;
  MaintainMenubar();
  const int32_t w = ScreenWidth(), h = ScreenHeight();
  const ScreenRect d{std::max(dirty.left, 0), std::max(dirty.top, 0), std::min(dirty.right, w),
                     std::min(dirty.bottom, h)};
  if (d.bottom > d.top && d.right > d.left && BackPixels()) {
    GrowSaveBuffer();
    // Each piece lies in one straight stretch of the buffer; only the last
    // one shows the frame.
    ForEachStraightPiece(d, [](const ScreenRect& piece, int64_t shift) {
      if (g_Config.useToolTips && !g_timerRan) RunTooltipTimer();
      DrawPiece(piece, shift, nullptr);
      if (tooltip) {
        g_tooltipDrawn = true;
        g_tooltipRect = tooltip->ScreenRectangle();
        delete tooltip;
      }
      tooltip = nullptr;
    });
  }
  if (present) Present();
}

void CGumpManager::ResetDrawSurface() {
  DeleteBackBufferBitmap();
  CreateBackBuffer();
  GrowSaveBuffer();
  noSurface = false;
  // The game area must fit on the screen.
  const int32_t sw = ScreenWidth(), sh = ScreenHeight();
  const int32_t gw = GetGameWindowWidth(), gh = GetGameWindowHeight();
  int32_t ox = g_Screen.viewOffsetX, oy = g_Screen.viewOffsetY;
  if (ox + gw > sw) {
    if (ox < 0) ox = 0;
    ox = std::max(sw - gw, 0);
  }
  if (oy + gh > sh) {
    if (oy < 0) oy = 0;
    oy = std::max(sh - gh, 0);
  }
  if (ox != g_Screen.viewOffsetX || oy != g_Screen.viewOffsetY) {
    g_Screen.viewOffsetX = ox;
    g_Screen.viewOffsetY = oy;
    DrawManager::RequestFullRedraw();
  }
  // The texts over objects stand within the game window (or the screen, in
  // a container): a chain taller than its new limit is stacked again.
  RestackAllBarks();
}
