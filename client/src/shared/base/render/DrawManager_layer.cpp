// A frame bound whole drawn over the kept layer (render/KeptLayer.h): the
// layer of the world without its movers copied, the movers drawn over it.
#include <algorithm>
#include <array>
#include <vector>

#include "app/Presentation.h"
#include "render/DrawManager_local.h"
#include "render/KeptLayer.h"
#include "render/Lights.h"

namespace redraw {

namespace {

// The options that the drawing of the layer's items reads, directly or
// through the hue tables and the services that answer it: the circle of
// transparency, the censor switches and colour, the tree canopies, the
// pixel format and the highlight colours. (The lighting's options are not
// among them: the layer is lit at each frame.) One list, compared whole
// and filled by DrawOptionsNow alone.
struct DrawOptions {
  int32_t useCircleTrans, circleTransRadius, censorFlesh, censorBlood, censoredBloodColor, treeCanopies, use565;
  int32_t highlightColorInnocent, highlightColorFriend, highlightColorCanAttack, highlightColorCriminal,
      highlightColorEnemy, highlightColorMurderer;
  std::array<int32_t, 7> highlightColors;
  bool operator==(const DrawOptions&) const = default;
};
// The options counted when the list above was last checked against them: a
// directive added stops the build here until it is either added to the
// list or found not to change the drawing, and the size below updated.
static_assert(sizeof(ConfigState) == 1128, "a new option: add it to DrawOptions if the drawing reads it");

// The options of now, in the list's order (one left out here is refused by
// the compiler's missing-initializer warning).
DrawOptions DrawOptionsNow() {
  const ConfigState& c = g_Config;
  return DrawOptions{c.useCircleTrans,
                     c.circleTransRadius,
                     c.censorFlesh,
                     c.censorBlood,
                     c.censoredBloodColor,
                     c.treeCanopies,
                     c.use565,
                     c.highlightColorInnocent,
                     c.highlightColorFriend,
                     c.highlightColorCanAttack,
                     c.highlightColorCriminal,
                     c.highlightColorEnemy,
                     c.highlightColorMurderer,
                     std::to_array(c.highlightColors)};
}

// What the layer was drawn from besides its items, when known: it is used
// only while the stamp and the options the drawing reads stay the same,
// and while it holds the window where the view lies (KeptLayer::Place).
struct StampedLayer {
  LayerStamp stamp;
  DrawOptions options{};
  bool known = false;
  bool Holds(const LayerStamp& now) const { return known && stamp == now && options == DrawOptionsNow(); }
  void Take(const LayerStamp& now) {
    stamp = now;
    options = DrawOptionsNow();
    known = true;
  }
};
// Per cell of the build's walk: the count of the layer's items that come
// before the cell's in draw order, the count of its own, how many entries
// its list held, and whether any of them was not the layer's (a cell whose
// list holds only the layer's items is passed over without reading them).
// The view walking moves the table's corner, and with it each cell's place
// in the redraw's walk, but not the order of the cells near the window.
struct LayerPlace {
  uint32_t base = 0, count = 0;
  size_t entries = 0;
  bool others = false;
};

inline size_t CellIndex(const DrawMapThingie::TableCell& c) { return size_t(c.row * kDrawTableSize + c.column); }
inline DrawMapThingie::TableCell CellOfIndex(size_t cell) {
  return DrawMapThingie::TableCell{int32_t(cell) / kDrawTableSize, int32_t(cell) % kDrawTableSize};
}

// The kept layer and what it was built from and for, kept from frame to
// frame. A frame bound whole is drawn over it (render/KeptLayer.h): the
// layer copied, then the items it does not hold drawn over it in draw
// order, each keeping only the pixels that no item of the layer drawn
// after it wrote last. Lit as any rectangle is, after.
struct LayerState {
  KeptLayer kept;
  // The stamp the layer stands for, and whether it could be built for it;
  // the stamp of the last frame bound whole that was not drawn over the
  // layer.
  StampedLayer builtFor, lastBound;
  bool usable = false;
  // The view offset the layer was built at.
  int32_t builtOffsetX = 0, builtOffsetY = 0;
  // The place in the build's walk of each cell of the table (row *
  // kDrawTableSize + column), -1 for one not walked; and what the walk
  // found at each place.
  std::array<int16_t, kDrawTableCells> orderOf;
  std::vector<LayerPlace> places;
  // The layer's items in draw order (item n + 1 at n): a frame tells them
  // from the rest of a cell's list by their address, in their order,
  // without reading them.
  std::vector<const CDrawItem*> items;
  // The cells whose bounds met the layer when it was built, in draw order,
  // and the count of bounds grown then (CellBuckets::Growths): while no
  // bounds grew, no other cell can hold an item that meets the layer.
  std::vector<uint16_t> walk;
  uint32_t growths = 0;
  // Of the walk, the places of the cells whose bounds met the window where
  // it was placed last, in order, and what they were found for: the build, the window's
  // place in the layer and the table's corner. While those stay and no
  // bounds grew, no other cell of the walk meets the window.
  struct MeetingKey {
    int64_t build = -1;
    int32_t x = 0, y = 0, cornerX = 0, cornerY = 0;
    bool operator==(const MeetingKey&) const = default;
  };
  std::vector<uint16_t> meeting;
  MeetingKey meetingFor;
  int32_t placeX = 0, placeY = 0;

  // A build makes the layer and its lists again, for the window `whole`
  // and the margin around it.
  void StartBuild(const ScreenRect& whole) {
    constexpr int32_t m = KeptLayer::kMargin;
    kept.StartBuild(whole.right + 2 * m, whole.bottom + 2 * m, m, m);
    builtOffsetX = DrawView::offsetX;
    builtOffsetY = DrawView::offsetY;
    orderOf.fill(-1);
    places.clear();
    items.clear();
    walk.clear();
    growths = CellBuckets::Growths();
  }
  // Places the window of now in the layer.
  bool PlaceWindow(const ScreenRect& whole) {
    constexpr int32_t m = KeptLayer::kMargin;
    placeX = m + DrawView::offsetX - builtOffsetX;
    placeY = m + DrawView::offsetY - builtOffsetY;
    return kept.Place(placeX, placeY, whole.right, whole.bottom, g_Screen.gameAreaWidth);
  }
  MeetingKey MeetingNow() const {
    return MeetingKey{KeptLayer::builds, placeX, placeY, DrawMapThingie::maskedCornerX, DrawMapThingie::maskedCornerY};
  }
  // The layer no longer stands for its stamp.
  void Forget() { builtFor.known = false; }
};
LayerState g_layer;

// The room around an item's rectangle it may write in: land writes a pixel
// or two past its rectangle.
constexpr int32_t kLayerRoom = 4;

// An item of the frame the layer does not hold: what a full redraw draws
// just before it of the layer's items, and its rectangle in the window.
struct LayerMover {
  CDrawItem* item;
  KeptLayer::Key after;
  ScreenRect rect;
  // What its draw may write (MoverWrites), worked out once for the blends
  // asked and for its draw: nothing it is made of changes between them but
  // a band's owner's columns (a draw may read in frames that widen a
  // mobile), taken again after the band's draw.
  ScreenRect writes;
  // Whether it is a band, known as it is found.
  bool band;
};

// The scratch of a frame over the layer, kept from frame to frame so that
// its lists keep their room: emptied, not freed, at the frame's start.
struct LayerFrameScratch {
  std::vector<LayerMover> movers;
  // The places whose cells' lists are read, and those lists followed a
  // link deep at a time (FindLayerMovers).
  std::vector<int32_t> places;
  std::vector<CDrawItem*> next, lists;

  void Reset() {
    movers.clear();
    places.clear();
    next.clear();
    lists.clear();
  }
};
LayerFrameScratch g_layerFrame;

// Whether a cell the redraw does not walk holds an item of the layer that
// meets `world`: the layer would leave it out, and show the margin without
// it once the view has moved and the redraw walks that cell. The items
// themselves are asked, not the cell's bounds: those only grow while the
// cell is in use, and after a long move (the player placed a hundred tiles
// away) a cell's bounds span both places, so that they met every layer's
// area and refused every layer there. What moves in such a cell (a
// mobile, its bands) is drawn at each frame from the cells the redraw
// walks then, as a full redraw draws it.
bool UnwalkedCellMeets(const ScreenRect& world) {
  const VisibleSlots& slots = Slots();
  for (size_t cell = 0; cell < size_t(kDrawTableCells); ++cell) {
    const DrawMapThingie::TableCell c = CellOfIndex(cell);
    if (slots.slotOf[cell] != 0 || !DrawMapThingie::table[c.row][c.column] ||
        !Meets(DrawMapThingie::cellBounds[c.row][c.column], world))
      continue;
    for (const CellItems::Entry& e : CellItems::Of(c.row, c.column))
      if (KeptLayer::Holds(e) && Meets(e.Rect(), world)) return true;
  }
  return false;
}

bool BuildLayer(const ScreenRect& whole) {
  ++KeptLayer::builds;
  g_layer.StartBuild(whole);
  constexpr int32_t m = KeptLayer::kMargin;
  const ScreenRect area{-m, -m, whole.right + m, whole.bottom + m};
  const ScreenRect world = WorldRect(area);
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  uint32_t n = 0;
  bool good = !UnwalkedCellMeets(world);
  for (int32_t i = 0; i < kDrawnCellCount && good; ++i) {
    const DrawMapThingie::TableCell c = CellAt(i);
    if (!Meets(DrawMapThingie::cellBounds[c.row][c.column], world)) continue;
    g_layer.orderOf[CellIndex(c)] = int16_t(g_layer.walk.size());
    g_layer.walk.push_back(uint16_t(CellIndex(c)));
    const std::vector<CellItems::Entry>& entries = CellItems::Of(c.row, c.column);
    LayerPlace& place = g_layer.places.emplace_back(LayerPlace{n, 0, entries.size(), false});
    for (size_t k = 0; k < entries.size() && good; ++k) {
      const CellItems::Entry& e = entries[k];
      if (!KeptLayer::Holds(e)) {
        place.others = true;
        continue;
      }
      const ScreenRect r = e.Rect();
      if (!Meets(r, world)) continue;
      ++n;
      ++place.count;
      CDrawItem* item = e.Item();
      g_layer.items.push_back(item);
      bool known = true;
      const bool plain = LayerItemPlain(item, now, &known);
      const ScreenRect w = WindowRect(r);
      const ScreenRect around{w.left - kLayerRoom + m, w.top - kLayerRoom + m, w.right + kLayerRoom + m,
                              w.bottom + kLayerRoom + m};
      good = known && g_layer.kept.AddItem(around, !plain, [&] { DrawItemOfOnlyRect(item, area, now); });
    }
  }
  return g_layer.kept.FinishBuild() && good;
}

// The items of the frame the layer does not hold, in draw order; false
// when the layer's items are not those it was built with.
bool FindLayerMovers(const ScreenRect& world, LayerFrameScratch& scratch) {
  // The cells whose lists are read: a cell a band was linked into since
  // would be listed again (CellItems), which reads every item of it; here
  // the lists are followed, a link deep at a time across all the cells, so
  // that the waits for their items (scattered in memory) overlap.
  std::vector<int32_t>& places = scratch.places;
  std::vector<CDrawItem*>& next = scratch.next;
  std::vector<CDrawItem*>& lists = scratch.lists;
  constexpr int32_t kDeepest = 16;
  // The cells that meet the window come in the redraw's order of now, and
  // each was walked by the build, in the same order: else the keys do not
  // tell the draw order of now.
  const VisibleSlots& slots = Slots();
  int32_t lastSlot = 0, lastOrder = -1;
  // (Each cell met is given as its place in the build's walk.)
  auto meets = [&](size_t cell, bool* good) {
    const DrawMapThingie::TableCell c = CellOfIndex(cell);
    if (!Meets(DrawMapThingie::cellBounds[c.row][c.column], world)) return false;
    const int32_t order = g_layer.orderOf[cell], slot = slots.slotOf[cell];
    *good = order >= 0 && slot > lastSlot && order > lastOrder;
    lastSlot = slot;
    lastOrder = order;
    return true;
  };
  auto read = [&](int32_t order) {
    const DrawMapThingie::TableCell c = CellOfIndex(g_layer.walk[size_t(order)]);
    const LayerPlace& place = g_layer.places[size_t(order)];
    if (place.others || !CellItems::Listed(c.row, c.column) || CellItems::Of(c.row, c.column).size() != place.entries)
      places.push_back(order);
  };
  bool good = true;
  if (CellBuckets::Growths() == g_layer.growths) {
    if (!(g_layer.meetingFor == g_layer.MeetingNow())) {
      g_layer.meeting.clear();
      for (uint16_t cell : g_layer.walk)
        if (meets(cell, &good) && good) g_layer.meeting.push_back(uint16_t(lastOrder));
        else if (!good) return false;
      g_layer.meetingFor = g_layer.MeetingNow();
    }
    for (uint16_t order : g_layer.meeting) read(order);
  } else {
    for (int32_t i = 0; i < kDrawnCellCount && good; ++i)
      if (meets(CellIndex(CellAt(i)), &good) && good) read(lastOrder);
    if (!good) return false;
  }
  const size_t count = places.size();
  next.resize(count);
  lists.assign(count * kDeepest, nullptr);
  for (size_t k = 0; k < count; ++k) {
    const DrawMapThingie::TableCell c = CellOfIndex(g_layer.walk[size_t(places[k])]);
    next[k] = DrawMapThingie::table[c.row][c.column];
  }
  for (int32_t depth = 0; depth < kDeepest; ++depth) {
    bool any = false;
    for (CDrawItem* item : next)
      if (item) __builtin_prefetch(item);
    for (size_t k = 0; k < count; ++k)
      if (CDrawItem* item = next[k]) {
        lists[k * kDeepest + size_t(depth)] = item;
        next[k] = item->nextDraw;
        any = true;
      }
    if (!any) break;
  }
  for (size_t k = 0; k < count; ++k) {
    const LayerPlace& place = g_layer.places[size_t(places[k])];
    uint32_t n = place.base;
    const uint32_t end = place.base + place.count;
    auto take = [&](CDrawItem* item) {
      if (n < end && item == g_layer.items[n]) {
        ++n;
        return;
      }
      // (An item of the layer's kinds that is not one of its items meets
      // nothing: the layer holds every one that meets the window.)
      const ScreenRect r = item->Rect();
      if (Meets(r, world))
        scratch.movers.push_back(LayerMover{item, KeptLayer::Key(n), WindowRect(r), {}, item->IsBigMobComponent()});
    };
    for (int32_t depth = 0; depth < kDeepest && lists[k * kDeepest + size_t(depth)]; ++depth)
      take(lists[k * kDeepest + size_t(depth)]);
    for (CDrawItem* item = next[k]; item; item = item->nextDraw) take(item);
    if (n != end) return false;
  }
  return true;
}

// A band draws its owner clipped to its rows, over the owner's columns.
ScreenRect MoverWrites(const LayerMover& m) {
  ScreenRect r = m.rect;
  if (m.band)
    if (const CContainerObj* owner = static_cast<CBigMobComponent*>(m.item)->owner) {
      r.left = std::min(r.left, owner->left - DrawView::offsetX);
      r.right = std::max(r.right, owner->right - DrawView::offsetX);
    }
  return r;
}

// What each mover may write; false when one meets a pixel of the layer
// that was blended.
bool MoversMeetNoBlend(std::vector<LayerMover>& movers) {
  for (LayerMover& m : movers) {
    m.writes = MoverWrites(m);
    if (g_layer.kept.MeetsBlend(m.writes)) return false;
  }
  return true;
}

// A mobile, or a band of one: drawn by CMobile::DrawClip.
bool DrawsMobile(CDrawItem* item) {
  if (item->IsMobile()) return true;
  if (!item->IsBigMobComponent()) return false;
  CContainerObj* owner = static_cast<CBigMobComponent*>(item)->owner;
  return owner && owner->IsMobile();
}

// Whether the layer holds for the frame stamped `now`, the window placed
// in it, built first when it does not.
bool LayerReady(LayerStamp now, const ScreenRect& whole, uint16_t* buffer) {
  if (g_layer.builtFor.Holds(now) && (!g_layer.usable || g_layer.PlaceWindow(whole))) return g_layer.usable;
  {
    // Built for a world that held still over two frames: a frame whose
    // world keeps changing would build it for nothing. (A view that walked
    // out of the layer builds it again at once.)
    const bool again = g_layer.lastBound.Holds(now);
    g_layer.lastBound.Take(now);
    if (!again) return false;
    g_layer.usable = BuildLayer(whole) && g_layer.kept.Pays() && g_layer.PlaceWindow(whole);
    // The art drawn stays what it was if the build made the data caches
    // let go of some.
    now.data = DataChanges::Count();
    g_layer.builtFor.Take(now);
    // The build drew into the layer.
    g_DrawingBase = buffer;
    SetDrawTarget(nullptr, 0);
  }
  return g_layer.usable;
}

// Draws the movers over the layer, copied a band of rows at a time just
// before the movers that reach them (they come down the window in draw
// order), so that their draws find those rows in the caches; true when a
// mover grew past the rows copied.
bool DrawMovers(const std::vector<LayerMover>& movers, const ScreenRect& whole, uint16_t* buffer) {
  const CObj::ArtDrawFrame art = CObj::ArtDrawFrame::Now();
  KeptLayer::FigureKeys& keyed = KeptLayer::figureKeys;
  int32_t copied = 0;
  bool grew = false;
  auto copyTo = [&](int32_t bottom) {
    if (bottom <= copied) return;
    g_layer.kept.CopyRows(buffer, copied, bottom);
    copied = bottom;
  };
  for (size_t i = 0; i < movers.size(); ++i) {
    const LayerMover& m = movers[i];
    // Each mover's rows are read as they stand at its turn (a draw before
    // may have grown it); the next one's are fetched while this one draws,
    // as the draws' writes have pushed the movers found at the frame's
    // start out of the caches.
    if (i + 1 < movers.size()) __builtin_prefetch(&movers[i + 1].item->bottom);
    const ScreenRect& writes = m.writes;
    copyTo(std::max(writes.bottom, m.item->bottom - DrawView::offsetY) + KeptLayer::kBlock);
    // A mover in front of everything it meets is drawn as it is; a mobile's
    // kept figure asks the keys as it writes; anything else of a mobile's,
    // and every other kind, is followed by the layer put back.
    const bool front = g_layer.kept.InFront(writes, m.after);
    const int64_t unkeyed = KeptLayer::unkeyedDraws;
    if (!front && DrawsMobile(m.item)) keyed = g_layer.kept.KeysFor(buffer, g_Screen.gameAreaWidth, m.after);
    DrawItemOfOnlyRect(m.item, whole, art);
    const bool allKeyed = keyed.keys && KeptLayer::unkeyedDraws == unkeyed;
    keyed = KeptLayer::FigureKeys{};
    // (A mobile whose frames its draw read in may have grown, past the
    // rows copied too: the frame is then drawn again.)
    ScreenRect wrote = writes;
    Widen(&wrote, WindowRect(m.item->Rect()));
    if (m.band) Widen(&wrote, MoverWrites(m));
    grew = grew || wrote.bottom > copied;
    if (allKeyed || (front && wrote == writes)) continue;
    g_layer.kept.PutBackFront(buffer, wrote, m.after);
  }
  copyTo(whole.bottom);
  return grew;
}

}  // namespace

[[gnu::noinline]] bool DrawBoundFrameOverLayer(int32_t gameWidth, int32_t gameHeight) {
  const ScreenRect whole{0, 0, gameWidth, gameHeight};
  uint16_t* buffer = BackBufferPixels();
  if (!buffer || DrawManager::DirtyRectCount() != 1 || !(DrawManager::DirtyRectAt(0) == whole) ||
      DrawManager::RingOffset() != 0 || DrawManager::roofCutAway)
    return false;
  const uint32_t state = g_keptState.ForFrame();
  if (state == 0 || !LayerReady(StampNow(state, gameWidth, gameHeight), whole, buffer)) return false;
  LayerFrameScratch& scratch = g_layerFrame;
  scratch.Reset();
  if (!FindLayerMovers(WorldRect(whole), scratch)) {
    g_layer.Forget();
    return false;
  }
  if (!MoversMeetNoBlend(scratch.movers)) return false;

  // The copy writes every pixel of a band a scroll left.
  ScreenRect band;
  DrawManager::TakeUnclearedBand(&band);
  const SetForStretch plans(CBigMobComponent::plansHold, true);
  {
    const SetForStretch drawing(g_DrawingBase, buffer);
    StartFrameRect(whole);
    const uint64_t changes = CellItems::ChangeCount();
    const uint32_t growths = CellBuckets::Growths();
    const bool grew = DrawMovers(scratch.movers, whole, buffer);
    // Something linked by a draw: the frame is drawn again the old way,
    // over every pixel.
    if (grew || CellItems::ChangeCount() != changes || CellBuckets::Growths() != growths) {
      g_layer.Forget();
      DrawOnlyRect(whole);
    } else {
      ++KeptLayer::framesDrawn;
    }
  }
  LightAt(whole, buffer);
  ForgetFrameLights();
  KeepDrawnRects(gameWidth, gameHeight);
  return true;
}

}  // namespace redraw
