// The walking player's rectangle drawn over the pixels kept under him
// (render/UnderPlayer.h).
#include "render/UnderPlayer.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "render/DrawManager_local.h"
#include "render/KeptLayer.h"
#include "render/LandTile.h"
#include "render/Lights.h"
#include "world/Mobile.h"

namespace redraw {

namespace {

// How far from the kept rectangle the frame's rectangle may reach: changes
// announced that near it forget the pixels, since what the frame does not
// draw again there is taken to be what the frame before left.
constexpr int32_t kReach = 64;

// An item drawn after the player over his rectangle: an object with its
// plan, or land.
struct FrontItem {
  CDrawItem* item;
  CObj::ArtDraw plan;
  bool object;
};

struct KeptUnder {
  bool holds = false;
  // Drawn this way in the frame of now.
  bool drawn = false;
  // The player's rectangle when kept (world-screen), and the world's pixels
  // of it without him, rows of its width.
  ScreenRect world{};
  LayerStamp stamp;
  std::vector<uint16_t> pixels;
  // The items drawn after him over his rectangle, in draw order: filled
  // and emptied within one frame's draw (FrontOfFrame).
  std::vector<FrontItem> front;

  ScreenRect Reach() const {
    return ScreenRect{world.left - kReach, world.top - kReach, world.right + kReach, world.bottom + kReach};
  }
};
KeptUnder g_under;
// Whether the announcement under way is the player's own.
bool g_own = false;

// The items in front of the player for the stretch of one draw, emptied
// at its end: none is kept past the frame that found it.
class FrontOfFrame {
 public:
  FrontOfFrame() { g_under.front.clear(); }
  ~FrontOfFrame() { g_under.front.clear(); }
  FrontOfFrame(const FrontOfFrame&) = delete;
  FrontOfFrame& operator=(const FrontOfFrame&) = delete;
};

bool Within(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Copies the pixels of the game-window rectangle `r` between the ring at
// the drawing base and `kept` (rows of r's width).
void CopyOut(const ScreenRect& r, std::vector<uint16_t>* kept) {
  const int32_t width = r.right - r.left, pitch = g_Screen.gameAreaWidth;
  kept->resize(size_t(width) * size_t(r.bottom - r.top));
  DrawManager::CopyRows(kept->data(), width, g_DrawingBase + int64_t(r.top) * pitch + r.left, pitch, r.bottom - r.top,
                        width);
}
void CopyIn(const std::vector<uint16_t>& kept, const ScreenRect& r) {
  const int32_t width = r.right - r.left, pitch = g_Screen.gameAreaWidth;
  DrawManager::CopyRows(g_DrawingBase + int64_t(r.top) * pitch + r.left, pitch, kept.data(), width, r.bottom - r.top,
                        width);
}

// Whether an item behind the player may be kept under him as the frame
// drew it: one that announces its every change (objects, land, mobiles and
// their bands; not an effect or anything else drawn otherwise).
bool KeptBehind(CDrawItem* item) {
  const std::type_info* kind = &typeid(*item);
  return CellItems::DrawsAsObject(item) || kind == &typeid(CLandTile) || kind == &typeid(CStretchedLandTile) ||
         item->IsMobile() || item->IsBigMobComponent();
}

// An item in front of the player, drawn again over what it wrote already,
// into g_under.front: land, or an object shown whose plan copies its art
// plainly, planned here (none for one hidden: it draws nothing); false for
// any other (foliage is drawn see-through when hidden).
bool TakeFront(CDrawItem* item, const CObj::ArtDrawFrame& now) {
  const std::type_info* kind = &typeid(*item);
  if (kind == &typeid(CLandTile) || kind == &typeid(CStretchedLandTile)) {
    g_under.front.push_back(FrontItem{item, {}, false});
    return true;
  }
  if (!CellItems::DrawsAsObject(item) || IsTranslucentHidden(item)) return false;
  CObj* obj = static_cast<CObj*>(item);
  if (obj->CObj::IsHidden()) return true;
  const CObj::ArtDraw plan = obj->PlanArtDraw(obj->Look().tileFlags, now);
  bool known = true;
  if (!PlanWritesPlainly(plan, &known) || !known) return false;
  g_under.front.push_back(FrontItem{item, plan, true});
  return true;
}

// The items over the player's rectangle `mine` (world-screen) that a full
// redraw draws after him, into g_under.front; false when he is not among
// them, or one behind him cannot be kept or one in front may blend.
bool FindFront(CDrawItem* player, const ScreenRect& mine, const CObj::ArtDrawFrame& now) {
  bool found = false, good = true;
  ForEachItemMeeting(mine, [&](CDrawItem* item, const ScreenRect&) {
    if (!good) return;
    if (item == player)
      found = true;
    else
      good = found ? TakeFront(item, now) : KeptBehind(item);
  });
  return found && good;
}

}  // namespace

void StartUnderPlayerFrame() { g_under.drawn = false; }

void EndUnderPlayerFrame() {
  if (!g_under.drawn && !UnderPlayer::keptForComparison) g_under.holds = false;
}

bool DrawPlayersRect(const ScreenRect& rect, int32_t gameWidth, int32_t gameHeight) {
  CDrawItem* const player = WorldLists::player;
  if (!player || !player->inDrawList || DrawManager::DirtyRectCount() != 1 || DrawManager::roofCutAway ||
      Use565() || AmbientLightLevel(g_Config.coloredLighting != 0) != 0)
    return false;
  const ScreenRect mine = player->Rect();
  const ScreenRect at = WindowRect(mine);
  // (A rectangle reaching far beyond his, a whole window, is drawn as one.)
  if (at.right <= at.left || at.bottom <= at.top || !Within(at, rect) ||
      !Within(WorldRect(rect), ScreenRect{mine.left - kReach, mine.top - kReach, mine.right + kReach,
                                          mine.bottom + kReach}))
    return false;
  const uint32_t state = g_keptState.ForFrame();
  if (state == 0) return false;
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  const FrontOfFrame front;
  if (!FindFront(player, mine, now)) return false;

  const LayerStamp stamp = StampNow(state, gameWidth, gameHeight);
  const uint64_t changes = CellItems::ChangeCount(), data = DataChanges::Count();
  const uint32_t growths = CellBuckets::Growths();
  const ScreenRect world = StartFrameRect(rect);
  // The world without him over the whole rectangle: his old figure covered
  // with what was kept under it, the rest as the frame before left it; or,
  // when nothing is kept, the rectangle drawn without him.
  const bool over = g_under.holds && g_under.stamp == stamp && Within(world, g_under.Reach()) &&
                    Within(WindowRect(g_under.world), rect);
  if (over)
    CopyIn(g_under.pixels, WindowRect(g_under.world));
  else
    ForEachItemMeeting(world, [&](CDrawItem* item, const ScreenRect&) {
      if (item != player) DrawItemOfOnlyRect(item, rect, now);
    });
  g_under.world = mine;
  CopyOut(at, &g_under.pixels);
  DrawItemOfOnlyRect(player, at, now);
  // A draw that read frames in (he may have grown, the plans may point at
  // art moved) or linked something: the rectangle is drawn again from the
  // table.
  auto changed = [&] {
    return !(player->Rect() == mine) || CellItems::ChangeCount() != changes ||
           CellBuckets::Growths() != growths || DataChanges::Count() != data;
  };
  if (!changed()) {
    for (const FrontItem& f : g_under.front) {
      if (f.object)
        static_cast<CObj*>(f.item)->DrawPlanned(f.plan, at);
      else
        DrawItemClipped(f.item, at, f.item->IsHidden());
    }
  }
  if (changed()) {
    g_under.holds = false;
    DrawOnlyRect(rect);
    return true;
  }
  g_under.holds = true;
  g_under.drawn = true;
  g_under.stamp = stamp;
  ++(over ? UnderPlayer::framesOver : UnderPlayer::framesKeeping);
  return true;
}

}  // namespace redraw

void UnderPlayer::NoteChange(const ScreenRect& world) {
  using redraw::g_under;
  if (g_under.holds && !redraw::g_own && !keptForComparison && redraw::Meets(world, g_under.Reach()))
    g_under.holds = false;
}

void UnderPlayer::Forget() {
  if (!keptForComparison) redraw::g_under.holds = false;
}

UnderPlayer::OwnAnnouncement::OwnAnnouncement(const CDrawItem* item) : was_(redraw::g_own) {
  redraw::g_own = item && item == WorldLists::player;
}

UnderPlayer::OwnAnnouncement::~OwnAnnouncement() { redraw::g_own = was_; }
