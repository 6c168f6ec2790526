/*
 * Shows a container's contents as a composed bitmap: the window's art and the items' pictures are
 * drawn into frame 0, changed places are composed again, and painting just blits the result.
 * Beside the frame lies owners_, one serial per pixel, which lets a leaving item be replaced by
 * what it covered. Drawing walks the contents from last to first and hit testing from first to
 * last, so both agree on what lies on top. Mouse presses feed a click counter that separates
 * drags, single clicks and double clicks, while drops become packets to the server. Tables give
 * the art for an item graphic and the area in which items may lie.
 */
#include "windows/ContainerGump.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "audio/AudioServices.h"
#include "automation/AutomationServices.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "net/ItemPackets.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/ObjectDraw.h"
#include "render/SkipDraw.h"
#include "windows/ContainerPlaces.h"
#include "windows/ItemPropGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

// Set by the constructor of the window that stands for the player's bank box. The destructor of
// that same window clears it and then releases the box object.
CContainerGump* gBankBoxGump = nullptr;
// Counted in Update calls. It is one value for all the windows, so a flip in one window also
// changes the wait of the others.
int32_t gContainerAnimationPeriod = 20;

namespace {

constexpr int32_t kHairLayer = 11, kBeardLayer = 16;
constexpr int32_t kAnimationX = 45, kAnimationY = 30;
constexpr int32_t kTargetCursor = 19;
// Sent as both x and y when an item is dropped onto a container lying in the window, where a
// position in this window would mean nothing.
constexpr uint16_t kDropAnywhere = 0xFFFF;

// The range from first to last includes both ends; open and close are sound ids.
struct ArtSound {
  int32_t first, last, open, close;
};
// Opening and closing sounds by the window's gump art; other arts are
// silent.
constexpr ArtSound kArtSounds[] = {
    {60, 61, 72, 88},  {62, 62, 47, 46},  {72, 72, 47, 46},  {77, 77, 47, 46},      {81, 81, 47, 46},
    {63, 63, 79, 88},  {65, 65, 79, 88},  {66, 68, 45, 44},  {73, 76, 45, 44},      {78, 79, 45, 44},
    {10851, 10851, 391, 457},
};

// The first matching row decides: art 61 falls in 60 to 61 and gives 72 on opening and 88 on
// closing. Art 64 is in no row and gives -1, which PlayGumpSound ignores.
int32_t SoundFor(int32_t art, bool opening) {
  for (const ArtSound& s : kArtSounds)
    if (art >= s.first && art <= s.last) return opening ? s.open : s.close;
  return -1;
}

// Hair and beards lying in a corpse are neither drawn nor hit.
bool IsHairOrBeard(CDynamicObj* item) {
  // A remapped graphic above 0x3FFF is never taken for hair, whatever the tile data of the plain
  // graphic says.
  if (item->remappedGraphic > 0x3FFF) return false;
  const uint32_t tile = uint32_t(item->graphic + item->graphicIncrement);
  // The layer number counts only for a wearable tile, so another tile that happens to hold 11 or
  // 16 there is still drawn.
  if (!(GetItemTileFlags(tile) & kTileFlagWearable)) return false;
  const int32_t layer = GetTileLayer(tile);
  return layer == kHairLayer || layer == kBeardLayer;
}

// Skip images are drawn through the draw target: it names the frame bitmap
// while the window composes itself.
class FrameTarget {
 public:
  // The old target is read by the initialisers before the body replaces it, and the destructor
  // puts it back on every way out of the scope. The image must outlive this object, since only a
  // pointer to its pixels is handed on.
  explicit FrameTarget(Image16& image) : base_(DrawTargetBase()), pitch_(DrawTargetPitch()) {
    SetDrawTarget(image.data(), image.width);
  }
  ~FrameTarget() { SetDrawTarget(base_, pitch_); }

 private:
  uint16_t* base_;
  int32_t pitch_;
};

// The pixels an item that left showed, found again under it: each waits
// until the first item under it writes it, top first. The items' pixels go
// to `items`, a picture of the place, the writer to `owner`.
struct UnderLeaving {
  // kLeft marks a pixel the leaving item did not show, which must stay as it is in the frame;
  // kWaiting still needs a writer, and kWritten has found one.
  enum : uint8_t { kLeft, kWaiting, kWritten };
  UnderLeaving(int32_t w, int32_t h)
      : items(w, h), state(size_t(w) * size_t(h), kLeft), owner(size_t(w) * size_t(h), 0) {}
  // Call it once per pixel: the count goes up without a check, and the walk over the items stops
  // early only when it comes back to 0.
  void Wait(size_t at) {
    state[at] = kWaiting;
    ++waiting;
  }
  // The item whose picture is walked next.
  void Take(SpanRoutine itemSpan, uint32_t itemSerial) {
    span = itemSpan;
    leavesTransparent = SpanLeavesTransparent(itemSpan);
    serial = itemSerial;
  }
  // Called by the skip image walk for each run of pixels. The index comes from the distance
  // between the destination and the start of `items`, so `items` must be the draw target during
  // the walk.
  static void Receive(void* context, uint16_t* destination, const uint16_t* source, int32_t count, int32_t,
                      int32_t) {
    auto& u = *static_cast<UnderLeaving*>(context);
    const size_t first = size_t(destination - u.items.data());
    for (int32_t i = 0; i < count; ++i) {
      const size_t at = first + size_t(i);
      // A transparent source pixel leaves the place waiting, so an item further down can still
      // fill it. A pixel already written belongs to a higher item and is not touched again.
      if (u.state[at] != kWaiting || (u.leavesTransparent && source[i] == 0)) continue;
      // The span runs on one pixel at a time because its neighbours in the run may already be
      // taken or may never have been waiting.
      u.span(destination + i, source + i, 1);
      u.state[at] = kWritten;
      u.owner[at] = u.serial;
      --u.waiting;
    }
  }

  Image16 items;
  std::vector<uint8_t> state;
  std::vector<uint32_t> owner;
  size_t waiting = 0;
  SpanRoutine span = nullptr;
  bool leavesTransparent = true;
  uint32_t serial = 0;
};

CPlayerMobile* Player() { return WorldLists::player; }
bool PlayerDead() { return Player() && Player()->IsGhost(); }

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

}  // namespace

void PlayGumpSound(int32_t id) {
  if (id >= 0) Audio().PlaySound(id, 0, 0, 0, 0, 0);
}
// Takes the sounds out of the recorded audio requests in their order, so it also lists sounds that
// were requested without PlayGumpSound.
std::vector<int32_t> PlayedGumpSounds() {
  std::vector<int32_t> ids;
  for (const AudioRequest& r : RecordedAudioRequests())
    if (r.kind == AudioRequest::Kind::kSound) ids.push_back(r.id);
  return ids;
}
void ClearPlayedGumpSounds() { ClearRecordedAudioRequests(); }

// The parent is not handed to the base class; here it only decides whether the window may stand
// for the bank box. Backpack art takes two frames, the full window and the minimised face,
// whatever count was asked for, and board art makes the window higher by the offset at which its
// art is drawn.
CContainerGump::CContainerGump(int32_t x0, int32_t y0, CGump* parent, CContainerObj* container,
                               int32_t count, int32_t w, int32_t h, int32_t art)
    : CGump(x0, y0, nullptr, container, art == kBackpackArt ? 2 : count, w, h + (art == kBoardArt ? kBoardArtOffset : 0)) {
  className = "container gump";
  gumpArtId = art;
  artOffsetY = art == kBoardArt ? kBoardArtOffset : 0;
  rowLength = width;
  // Without a live container the window still opens, but shows only its art.
  if (IsLivePointer(container)) {
    container->containerGump = this;
    objectSerial = container->serial();
  }
  MakeFrameBitmap(0, width, height);
  if (art == kBackpackArt) {
    GetGumpArtSize(kMinimisedBackpackArt, &altWidth, &altHeight);
    // At least one pixel each way, so the face is a valid bitmap even when the art reports no
    // size.
    Image16& face = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
    DrawGumpArt(SpanCopyTransparent, kMinimisedBackpackArt, 0, 0, face.data(), face.width, face.height);
    AddMinimiseArea(this, kMinimiseLeft, kMinimiseTop, kMinimiseRight, kMinimiseBottom);
  }
  // Needs frame 0 and the link to the container, both set above. This first drawing also finds
  // owners_ empty and gives it its size.
  DrawAllItems();
  // Only a window of its own stands for the bank box, whose close releases
  // the box: a view inside another window (a trade's offer) closes with its
  // owner, perhaps while the box is emptying itself.
  if (!parent && IsLivePointer(container) && container->layer == kBankLayer && container->container && Player() &&
      container->container == Player())
    gBankBoxGump = this;
  PlayGumpSound(SoundFor(art, true));
}

// The constructor does not raise this event, so the code that makes the window has to call this
// once the window is complete.
void CContainerGump::AnnounceOpened() {
  ItemPacketServicesSlot::Get().AutomationEvent(11, "ii", ObjectHandle(Container()), WindowHandle(this));
}

CContainerGump::~CContainerGump() {
  CContainerObj* container = Container();
  // The link is cleared only while it still names this window, because a later window on the same
  // container has put itself there.
  if (container && container->containerGump == this) container->containerGump = nullptr;
  // A minimised window does not record its place, so the one stored earlier for this serial stays
  // in force.
  if (container && !altSize) RememberContainerWindowPlace(container->serial(), x, y);
  // The server sends the contents again when the window opens again; a
  // corpse keeps them, since its drawing shows some of them.
  if (container && !container->IsCorpse()) {
    // While the flag is up DrawItemsIn returns at once, so removing the items does not redraw a
    // window that is going away. The old value is put back afterwards, not 0, because a load may
    // already be under way around this.
    const int32_t saved = g_ContentsLoading;
    g_ContentsLoading = 1;
    container->DeleteContents();
    g_ContentsLoading = saved;
    // What the emptying set off (a trade closing its offer views) may have
    // released the container itself.
    container = Container();
  }
  // The window forgets its object before the bank box goes, so that the
  // base destructor does not reach into it.
  object = nullptr;
  if (gBankBoxGump == this) {
    // Cleared before the release, so nothing the release sets off can find this half-destroyed
    // window through the global.
    gBankBoxGump = nullptr;
    if (container) container->Release();
  }
  PlayGumpSound(SoundFor(gumpArtId, false));
}

// Also deletes windows whose container no longer exists. Each restart follows a deletion, so the
// loop ends after at most as many restarts as there were windows.
void DeleteUnreachableContainerWindows() {
  // A deletion may take other windows with it, so the walk starts again.
  for (CGump* g = CGumpManager::head; g;) {
    if (g->IsContainer()) {
      CContainerObj* container = static_cast<CContainerGump*>(g)->Container();
      if (!container || !CObjectManager::CanReach(container)) {
        delete g;
        g = CGumpManager::head;
        continue;
      }
    }
    g = g->next;
  }
}

// Gives null when the object is gone or is no container. Ask again after any call that may delete
// objects instead of keeping the earlier pointer.
CContainerObj* CContainerGump::Container() {
  if (!object || !object->IsContainer()) return nullptr;
  return static_cast<CContainerObj*>(object.get());
}

// In the window's own coordinates, with right and bottom exclusive: a 30 by 20 picture at (50, 60)
// gives 50, 60, 80, 80. A pile's second picture is not included, so callers add kPileOffset
// themselves.
ScreenRect CContainerGump::ItemRect(CDynamicObj* item) {
  int32_t w = 0, h = 0;
  if (IsBoard()) {
    GetGumpArtSize(item->remappedGraphic - kBoardPieceBase, &w, &h);
  } else {
    const SkipImage& image = item->Look().image;
    w = image.width;
    h = image.height;
  }
  return ScreenRect{item->x, item->y, item->x + w, item->y + h};
}

// The pile offset is added for single items too, so this can say yes to an item that draws nothing
// in the place. That costs only time, since the drawing itself is clipped.
bool CContainerGump::Reaches(CDynamicObj* item, const ScreenRect& place) {
  // An item's picture lies in its rectangle, a pile's second one a little
  // down and right of it.
  const ScreenRect r = ItemRect(item);
  return r.left < place.right && r.right + CObj::kPileOffset > place.left && r.top < place.bottom &&
         r.bottom + CObj::kPileOffset > place.top;
}

void CContainerGump::DrawAllItems() { DrawItems(ScreenRect{0, 0, width, height}); }

void CContainerGump::DrawItems(const ScreenRect& requested) { DrawItemsIn({requested}); }

void CContainerGump::DrawItemsIn(std::initializer_list<ScreenRect> requested) {
  // Nothing is remembered for later: whoever raises the flag has to have the window drawn again
  // after lowering it.
  if (g_ContentsLoading) return;
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  // The places in turn, each cleared, given its art and its items, as
  // separate redraws of them would; the contents are walked once for all.
  std::vector<ScreenRect> clips;
  for (const ScreenRect& r : requested) {
    const ScreenRect clip{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, frame->width),
                          std::min(r.bottom, frame->height)};
    // With an art offset even an empty place is kept, because DrawItemsAt then composes the whole
    // frame whatever was asked.
    if (artOffsetY || (clip.right > clip.left && clip.bottom > clip.top)) clips.push_back(clip);
  }
  if (clips.empty()) return;
  // A different size means a first drawing or a new frame, so the stored owners say nothing about
  // its pixels. The request is widened to the whole frame to fill them all.
  if (owners_.size() != frame->pixels.size()) {
    owners_.assign(frame->pixels.size(), 0);
    clips.assign(1, ScreenRect{0, 0, frame->width, frame->height});
  }
  CContainerObj* container = Container();
  // Only the items that reach into a place are drawn there.
  std::vector<CDynamicObj*> items;
  if (container) {
    // The rectangle around all the places: 10 to 30 and 100 to 120 across give 10 to 120. An item
    // lying between them is collected as well, but the clip of each place keeps it out of the
    // picture.
    ScreenRect reach = clips[0];
    for (const ScreenRect& c : clips)
      reach = ScreenRect{std::min(reach.left, c.left), std::min(reach.top, c.top), std::max(reach.right, c.right),
                         std::max(reach.bottom, c.bottom)};
    const bool whole = artOffsetY || (reach.left <= 0 && reach.top <= 0 && reach.right >= frame->width &&
                                      reach.bottom >= frame->height);
    for (CObj* o = container->contents; o; o = o->next) {
      auto* item = static_cast<CDynamicObj*>(o);
      if (whole || Reaches(item, reach)) items.push_back(item);
    }
  }
  for (const ScreenRect& c : clips) DrawItemsAt(*frame, items, c, container != nullptr);
}

void CContainerGump::DrawItemsAt(Image16& frame, const std::vector<CDynamicObj*>& items, const ScreenRect& requested,
                                 bool withItems) {
  ScreenRect clip = requested;
  // The offset art is always composed whole, so the requested place is dropped. The entire frame
  // is cleared, including any part the art does not cover.
  if (artOffsetY) {
    std::fill(frame.pixels.begin(), frame.pixels.end(), uint16_t(0));
    clip = ScreenRect{0, 0, frame.width, frame.height};
  }
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  for (int32_t row = clip.top; row < clip.bottom; ++row) {
    const size_t at = size_t(row) * size_t(frame.width) + size_t(clip.left);
    std::fill_n(frame.data() + at, clip.right - clip.left, uint16_t(0));
    // Owners are cleared together with the pixels. A pixel that ends up showing the art thus has
    // owner 0, and no stale serial can be found there later.
    std::fill_n(owners_.data() + at, clip.right - clip.left, 0u);
  }
  DrawGumpArtClipped(SpanCopyTransparent, gumpArtId, clip, 0, artOffsetY, frame.data(), frame.width, frame.height);
  NoteFrameChange();
  if (!withItems) return;
  // The items' art is 555: on a 565 display it is drawn apart, converted
  // and laid over the background.
  Image16 scratch;
  // The scratch image has the full size of the frame, so item positions and indexes into owners_
  // hold for either image.
  if (g_Config.use565) scratch = Image16(frame.width, frame.height);
  Image16& drawn = g_Config.use565 ? scratch : frame;
  DrawItemsInto(drawn, items, clip);
  if (!g_Config.use565) return;
  Convert555To565(scratch.data(), scratch.data(), int32_t(scratch.pixels.size()));
  for (int32_t row = clip.top; row < clip.bottom; ++row) {
    const size_t at = size_t(row) * size_t(frame.width) + size_t(clip.left);
    SpanCopyTransparent(frame.data() + at, scratch.data() + at, clip.right - clip.left);
  }
}

// Returns true when the place is up to date or nothing needs doing, and false when the caller must
// redraw it whole. `under` is the first entry below the item that left; the leaving item must not
// be in that chain, or it would be drawn back.
bool CContainerGump::DrawUnderLeaving(uint32_t serial, CDynamicObj* under, const ScreenRect& place) {
  if (g_ContentsLoading) return true;
  Image16* frame = FrameBitmap(0);
  // Board pieces are drawn without recording owners, so there is nothing to search for on a board.
  // Offset art is always composed whole.
  if (!frame || IsBoard() || artOffsetY || owners_.size() != frame->pixels.size()) return false;
  const ScreenRect clip{std::max(place.left, 0), std::max(place.top, 0), std::min(place.right, frame->width),
                        std::min(place.bottom, frame->height)};
  if (clip.right <= clip.left || clip.bottom <= clip.top) return true;
  const int32_t w = clip.right - clip.left, h = clip.bottom - clip.top;
  auto frameAt = [&](int32_t col, int32_t row) {
    return size_t(clip.top + row) * size_t(frame->width) + size_t(clip.left + col);
  };
  // The place's pixels the item showed, each waiting for what lies under it.
  UnderLeaving open(w, h);
  // Pixels where a higher item covered the leaving one carry that item's serial and are therefore
  // left alone.
  for (int32_t row = 0; row < h; ++row)
    for (int32_t col = 0; col < w; ++col)
      if (owners_[frameAt(col, row)] == serial) open.Wait(size_t(row) * size_t(w) + size_t(col));
  // None: it lay hidden, or the window never drew it under that serial;
  // the place is drawn again whole.
  if (open.waiting == 0) return false;
  // The items under it, top first: the first to write a waiting pixel is
  // what a whole drawing shows there (a pile's second picture lies over its
  // first).
  const ScreenRect local{0, 0, w, h};
  FrameTarget target(open.items);
  for (CObj* o = under; o && open.waiting > 0; o = o->next) {
    auto* item = static_cast<CDynamicObj*>(o);
    if (IsHairOrBeard(item) || !Reaches(item, clip)) continue;
    const SpanRoutine span = ItemSpan(item);
    const CObj::ResolvedLook& look = item->Look();
    open.Take(span, item->serial());
    // `items` covers only the place, so positions are shifted by its corner: an item at x 60 in a
    // place starting at 50 is walked at 10.
    if (look.pile)
      WalkSkipImageClipped(look.image, local, item->x + CObj::kPileOffset - clip.left,
                           item->y + CObj::kPileOffset - clip.top, UnderLeaving::Receive, &open);
    WalkSkipImageClipped(look.image, local, item->x - clip.left, item->y - clip.top, UnderLeaving::Receive, &open);
  }
  // What no item wrote shows the window's art; on a 565 display the items'
  // 555 pixels are converted, and one that turns 0 shows the art too.
  Image16 art(w, h);
  DrawGumpArtClipped(SpanCopyTransparent, gumpArtId, ScreenRect{0, 0, w, h}, -clip.left, -clip.top, art.data(), w, h);
  for (int32_t row = 0; row < h; ++row)
    for (int32_t col = 0; col < w; ++col) {
      const size_t at = size_t(row) * size_t(w) + size_t(col);
      if (open.state[at] == UnderLeaving::kLeft) continue;
      uint16_t pixel = open.items.pixels[at];
      const bool written = open.state[at] == UnderLeaving::kWritten;
      if (written && g_Config.use565) Convert555To565(&pixel, &pixel, 1);
      // A whole drawing on a 565 display lays the converted items over the art and skips zeros, so
      // a zero must give way to the art here too. On a 555 display a written zero stays.
      const bool shown = written && (pixel != 0 || !g_Config.use565);
      frame->pixels[frameAt(col, row)] = shown ? pixel : art.pixels[at];
      // The writer owns the pixel even where the art shows through after conversion. DrawOwned
      // does the same, since it records owners before the conversion.
      owners_[frameAt(col, row)] = written ? open.owner[at] : 0;
    }
  NoteFrameChange();
  return true;
}

// Hue 0 gives a plain copy, hue 1 gives index 0, 60000 gives 59999, and 60001 and above give index
// 0. The hovered item ignores its own hue.
SpanRoutine CContainerGump::ItemSpan(CDynamicObj* item) {
  const bool isHovered = item == hovered;
  const uint16_t h = item->effectiveHue;
  int32_t hueIndex = -1;
  // The hovered item takes the world's highlight entry as it is, not as a
  // hue number less one.
  if (isHovered)
    hueIndex = kHighlightHueEntry;
  else if (h != 0)
    hueIndex = h < 60001 ? h - 1 : 0;
  SpanRoutine span = SpanCopyTransparent;
  if (hueIndex >= 0) {
    // The span reads its hue from this global, so a returned span is good only until the next
    // ItemSpan call. Draw each item before asking for the next one's span.
    CurrentSpanHue = hueIndex;
    // A tile with partial hue is recoloured as a whole while hovered, so the highlight covers all
    // of it.
    const bool partial = (item->Look().tileFlags & kTileFlagPartialHue) && !isHovered;
    span = partial ? SpanPartialHue : SpanHue;
  }
  // Comes last and so replaces whatever was chosen above, the hover highlight included.
  if (g_Config.censorBlood && item->IsFilteredGraphic()) span = SpanRecolourBlood;
  return span;
}

namespace {

// An item's picture drawn through its span, and each pixel the span wrote
// given the item's serial in the window's owners.
struct OwnedDraw {
  // width is the row length of the owners buffer, and x and y are where the picture starts in the
  // window. The owners buffer must match the image being drawn into, as both use the same
  // coordinates.
  SpanRoutine span;
  bool leavesTransparent;
  uint32_t serial;
  uint32_t* owners;
  int32_t width;
  int32_t x, y;
};

// Column and row count from the picture's own corner. With x 20, y 10 and width 100, row 2 and
// column 5 lead to 12 * 100 + 25 = 1225. Items drawn later overwrite the serial, so the topmost
// one remains.
void DrawOwned(void* context, uint16_t* destination, const uint16_t* source, int32_t count, int32_t column,
               int32_t row) {
  const auto& d = *static_cast<const OwnedDraw*>(context);
  d.span(destination, source, count);
  uint32_t* owner = d.owners + size_t(d.y + row) * size_t(d.width) + size_t(d.x + column);
  // A span that skips zeros leaves those pixels to their former owner; a span that writes them
  // takes them over.
  for (int32_t i = 0; i < count; ++i)
    if (!d.leavesTransparent || source[i]) owner[i] = d.serial;
}

}  // namespace

void CContainerGump::DrawItemsInto(Image16& image, const std::vector<CDynamicObj*>& items, const ScreenRect& clip) {
  Image16* frame = &image;
  FrameTarget target(image);
  // The last entry first, so that the first ends on top.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CDynamicObj* item = *it;
    if (IsHairOrBeard(item)) continue;
    const SpanRoutine span = ItemSpan(item);
    // Pieces on a board are gump art, drawn without the skip image walk, so their pixels keep
    // owner 0.
    if (IsBoard()) {
      DrawGumpArtClipped(span, item->remappedGraphic - kBoardPieceBase, clip, item->x, item->y, frame->data(),
                         frame->width, frame->height);
      continue;
    }
    const CObj::ResolvedLook& look = item->Look();
    OwnedDraw draw{span, SpanLeavesTransparent(span), item->serial(), owners_.data(), image.width, item->x, item->y};
    WalkSkipImageClipped(look.image, clip, draw.x, draw.y, DrawOwned, &draw);
    if (!look.pile) continue;
    draw.x += CObj::kPileOffset;
    draw.y += CObj::kPileOffset;
    WalkSkipImageClipped(look.image, clip, draw.x, draw.y, DrawOwned, &draw);
  }
}

// The first entry is drawn last and therefore wins here. The test is by pixel, so a point in a
// transparent gap of one item goes on to the items below it.
CDynamicObj* CContainerGump::GetItemAt(int32_t px, int32_t py) {
  if (px < 0 || py < 0 || px >= width || py >= height) return nullptr;
  CContainerObj* container = Container();
  if (!container) return nullptr;
  for (CObj* o = container->contents; o; o = o->next) {
    auto* item = static_cast<CDynamicObj*>(o);
    if (IsHairOrBeard(item)) continue;
    if (IsBoard()) {
      const int32_t art = item->remappedGraphic - kBoardPieceBase;
      if (GetGumpArtPixel(art, px - item->x, py - item->y) != 0) return item;
      continue;
    }
    const CObj::ResolvedLook& look = item->Look();
    if (GetSkipImagePixel(look.image, px - item->x, py - item->y) != 0) return item;
    if (look.pile &&
        GetSkipImagePixel(look.image, px - item->x - CObj::kPileOffset, py - item->y - CObj::kPileOffset) != 0)
      return item;
  }
  return nullptr;
}

// True means that a packet was sent, false that the drop was refused. The held item and the
// contents are not changed here.
bool CContainerGump::DropItem(int32_t px, int32_t py) {
  TopLevel()->BringToFront(false);
  const HeldObject& held = CObjectManager::held;
  // Raising the window would put it above the picture being dragged, so that picture is raised
  // again after it.
  if (held.dragGump) held.dragGump->BringToFront(true);
  CContainerObj* container = Container();
  if (!container) return false;
  const int32_t heldWidth = held.dragGump ? held.dragGump->width : 0;
  const int32_t heldHeight = held.dragGump ? held.dragGump->height : 0;
  CDynamicObj* under = GetItemAt(px, py);
  if (under && under->IsContainer()) {
    const ScreenRect area = ContainerGumpItemRect(ContainerGumpForGraphic(under->graphic));
    // The held picture must fit the item area of the container under the pointer. Graphic 3705
    // uses gump 60, whose area is 142 by 94, so a picture 150 wide is refused.
    if (area.right - area.left < heldWidth || area.bottom - area.top < heldHeight) return false;
    Send(BuildDropItemPacket(held.serial, kDropAnywhere, kDropAnywhere, 0, under->serial()));
    return true;
  }
  // Items merge only if both are stackable with an amount and share graphic and hue. Otherwise the
  // held item is laid down as a separate one at the pointer.
  if (under && (under->GetTileFlags() & kTileFlagStackable) && under->amount != 0 && under->graphic == held.graphic &&
      under->hue == held.hue && (held.tileFlags & kTileFlagStackable) && held.amount != 0) {
    Send(BuildDropItemPacket(held.serial, uint16_t(under->x), uint16_t(under->y), uint8_t(under->z),
                             under->serial()));
    return true;
  }
  const ScreenRect area = ContainerGumpItemRect(gumpArtId);
  // The picture is centred on the pointer and then pushed into the area. With gump 9 (20 to 124
  // across, 85 to 196 down), a 30 by 20 picture dropped at (120, 90) starts at (105, 80) and ends
  // at (94, 85). Left and top are applied last, so an oversized picture starts at the area's
  // corner.
  int32_t x = px - heldWidth / 2, y = py - heldHeight / 2;
  if (x + heldWidth > area.right) x = area.right - heldWidth;
  if (y + heldHeight > area.bottom) y = area.bottom - heldHeight;
  x = std::max(x, area.left);
  y = std::max(y, area.top);
  Send(BuildDropItemPacket(held.serial, uint16_t(x), uint16_t(y), 0, container->serial()));
  return true;
}

// Moves the item strictly inside the area and returns its new place with room for a pile's second
// picture, or an empty rectangle if it is not in this container.
ScreenRect CContainerGump::PlaceItem(CDynamicObj* item) {
  // Only an item inside this container has its place here: one remembered
  // from before it left keeps the place its new container gave it.
  if (!item || !object || item->container != object.get()) return ScreenRect{};
  const ScreenRect area = ContainerGumpItemRect(gumpArtId);
  ScreenRect r = ItemRect(item);
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (r.left <= area.left) item->x = int16_t(area.left + 1);
  // Every test uses the rectangle from before the moves. In an area from 20 to 124, an item 30
  // wide at 100 reaches 130 and is moved to 93. One that crosses both sides takes its position
  // from the right edge.
  if (r.right >= area.right) item->x = int16_t(area.right - 1 - w);
  if (r.top <= area.top) item->y = int16_t(area.top + 1);
  if (r.bottom >= area.bottom) item->y = int16_t(area.bottom - 1 - h);
  CDrawItem::InvalidateRect(item);
  r = ItemRect(item);
  return ScreenRect{r.left, r.top, r.right + CObj::kPileOffset, r.bottom + CObj::kPileOffset};
}

void CContainerGump::RedrawItem(CDynamicObj* item) {
  const ScreenRect r = PlaceItem(item);
  if (r.right > r.left && !g_ContentsLoading) RedrawRect(r);
}

void CContainerGump::RedrawRect(const ScreenRect& r) { DrawItems(r); }

void CContainerGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  const int32_t index = altSize ? 1 : 0;
  Image16* bitmap = FrameBitmap(index);
  if (!bitmap) return;
  // The blit works with the window's size, which is swapped for the bitmap's and restored before
  // the children are drawn.
  const int32_t savedW = width, savedH = height;
  // The minimised face is a picture of its own size.
  width = bitmap->width;
  height = bitmap->height;
  BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
  width = savedW;
  height = savedH;
  for (CGump* c = lastChild; c; c = c->prev) {
    // A button belongs either to the full window or to the minimised face. Children that are not
    // buttons are drawn in both.
    if (c->IsButton() && c->DrawnWhenMinimised() != altSize) continue;
    c->Draw(dirty);
  }
}

// A zero pixel in the shown frame is not part of the window, so holes in the art do not take the
// mouse.
bool CContainerGump::HitTest(int32_t px, int32_t py) {
  const Image16* bitmap = FrameBitmap(altSize ? 1 : 0);
  if (!bitmap || px < 0 || py < 0 || px >= bitmap->width || py >= bitmap->height) return false;
  return bitmap->at(px, py) != 0;
}

void CContainerGump::OnLButtonDown(int32_t px, int32_t py) {
  TopLevel()->BringToFront(false);
  leftHeld = 1;
  click.Count(plat::Ticks());
  pressX = px;
  pressY = py;
  reserved3[0] = px;
  reserved3[1] = py;
  // No item under the press, or a minimised window, leaves this null, and OnMouseMove then moves
  // the whole window.
  hovered = altSize ? nullptr : GetItemAt(px, py);
}

// The item the press began on, found again by its serial (the lookup finds
// only what is in the world), else the one still hovered.
CDynamicObj* CContainerGump::PressedItem() {
  CDynamicObj* item = nullptr;
  if (const uint32_t pressed = MouseManager::GetPressedSerial()) item = FindObjectBySerial(pressed);
  return item ? item : hovered.get();
}

void CContainerGump::BeginDrag() {
  // Stays set when the lift is refused below, so the coming button release only ends the drag and
  // is not taken as a double click.
  dragging = 1;
  // An idle counter keeps CheckClick from also delivering this press as a single click.
  click.state = ClickCount::kIdle;
  CDynamicObj* item = PressedItem();
  if (!item || CObjectManager::held.dragGump || CObjectManager::held.liftPending || PlayerDead())
    return;
  // Cleared only after PressedItem has run, since that falls back on it.
  hovered = nullptr;
  CObjectManager::GetObject(item, 0);
  dragging = 0;
  leftHeld = 0;
}

void CContainerGump::SingleClick() {
  CDynamicObj* item = PressedItem();
  if (!item) return;
  // While a target is being chosen the click answers the request and does not count as an ordinary
  // click on the item.
  if (g_App.targeting && g_App.targetCallback) {
    g_App.targetCallback(item);
    return;
  }
  SingleClickObject(item);
}

// A press on an item becomes a drag once the pointer has moved kDragDistance along either axis.
void CContainerGump::OnMouseMove(int32_t px, int32_t py) {
  if (hovered && leftHeld && click.state == ClickCount::kPending) {
    if (std::abs(px - pressX) >= kDragDistance || std::abs(py - pressY) >= kDragDistance) BeginDrag();
    return;
  }
  if (!hovered && leftHeld) {
    // The coordinates are relative to the window, which follows the pointer, so the press position
    // stays valid for the next move.
    TopLevel()->Move(px - pressX, py - pressY, true, nullptr, true);
  }
}

// A click still undecided when the double click time runs out is settled here: a button still down
// starts a drag, a released one is a single click.
void CContainerGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (leftHeld)
    BeginDrag();
  else
    SingleClick();
}

// A single click is not handled on release, because a second press may follow; CheckClick or
// OnMouseLeave delivers it. A double click while targeting is used up without effect.
void CContainerGump::OnLButtonUp(int32_t, int32_t) {
  leftHeld = 0;
  if (dragging) {
    dragging = 0;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    if (!g_App.targeting) {
      if (altSize) {
        Maximize();
      } else {
        CDynamicObj* item = PressedItem();
        if (item && !PlayerDead()) UseObject(item);
      }
    }
  }
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

// A view inside another window passes the click to its parent, going through screen coordinates
// since each window counts from its own corner. Otherwise the window deletes itself, and the
// caller must not use it afterwards.
void CContainerGump::OnRButtonUp(int32_t px, int32_t py) {
  if (parent) {
    int32_t sx = px, sy = py;
    GumpToScreenCoords(&sx, &sy);
    parent->ScreenToGumpCoords(&sx, &sy);
    parent->OnRButtonUp(sx, sy);
    return;
  }
  closing = 1;
  while (CGump* child = firstChild) delete child;
  // Given up before the deletion, so the mouse manager is not left capturing a deleted window.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

void CContainerGump::OnMouseOver(int32_t px, int32_t py) {
  MouseManager::SetCursorType(g_App.targeting && !altSize ? kTargetCursor : 0);
  if (altSize || px < 0) return;
  // While the button is down the hovered item stays the one pressed, so a drag cannot switch to
  // another item it passes over.
  if (leftHeld) return;
  CDynamicObj* under = GetItemAt(px, py);
  if (under == hovered) return;
  CDynamicObj* old = hovered.get();
  // Changed before the redraws, because ItemSpan compares with it: the old item is drawn plain and
  // the new one highlighted.
  hovered = under;
  if (old) RedrawItem(old);
  if (under) RedrawItem(under);
  if (under)
    ShowItemProperties(under->serial(), false, true);
  else
    CollapseItemProperties();
}

void CContainerGump::OnMouseLeave() {
  CGump::OnMouseLeave();
  // Settling the click may delete this window or the item, so both are held by references that can
  // be tested afterwards.
  const LiveRef<CGump> self = this;
  const LiveRef<CDynamicObj> old = hovered;
  if (click.state == ClickCount::kPending) {
    click.state = ClickCount::kIdle;
    if (leftHeld)
      BeginDrag();
    else
      SingleClick();
  }
  if (!self) return;
  // Cleared only if the click did not change it, and before the redraw, so the old item loses its
  // highlight.
  if (hovered == old) hovered = nullptr;
  if (old) RedrawItem(old.get());
}

void CContainerGump::RequestHelpAt(int32_t px, int32_t py) { (void)GetItemAt(px, py); }

std::u16string& CContainerGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  // Over an item the text is emptied, so the window's own tooltip does not show there. A minimised
  // window has no items to point at.
  if (!altSize && GetItemAt(px, py)) {
    text.clear();
    return text;
  }
  return CGump::GetTooltip(text, px, py);
}

void CContainerGump::Update() {
  if (gumpArtId != kAnimatedArt) {
    KeptLook();
    return;
  }
  if (++animationCounter < gContainerAnimationPeriod) {
    KeptLook();
    return;
  }
  // The next wait is drawn anew after each flip, from 5 to 24 updates, so the rhythm is irregular.
  gContainerAnimationPeriod = 5 + plat::Random() % 20;
  animationCounter = 0;
  // Switches between 0 and 1, and so between kAnimationArt and the art after it.
  animationFrame ^= 1;
  if (Image16* frame = FrameBitmap(0))
    DrawGumpArt(SpanCopyTransparent, kAnimationArt + animationFrame, kAnimationX, kAnimationY, frame->data(),
                frame->width, frame->height);
}

// Ranges include both ends: 3645 falls in 3644 to 3647 and gives 68. An unlisted graphic such as
// 3713 gives 9. DropItem uses this to judge a container that may have no window open.
int32_t ContainerGumpForGraphic(uint16_t graphic) {
  struct Range {
    uint16_t first, last;
    int32_t gump;
  };
  static constexpr Range kRanges[] = {
      {2448, 2448, 65},   {2476, 2476, 65},   {2481, 2481, 65},   {2472, 2472, 75},   {2473, 2473, 68},
      {3644, 3647, 68},   {3710, 3710, 68},   {2474, 2474, 67},   {3709, 3709, 67},   {2475, 2475, 74},
      {3708, 3708, 74},   {2480, 2480, 60},   {2482, 2482, 60},   {3701, 3701, 60},   {3705, 3705, 60},
      {2604, 2607, 81},   {2612, 2615, 81},   {2620, 2635, 81},   {2608, 2611, 72},   {2616, 2619, 72},
      {2636, 2637, 78},   {2640, 2641, 78},   {2638, 2639, 79},   {2642, 2643, 79},   {2711, 2718, 77},
      {3612, 3612, 2350}, {4013, 4013, 2350}, {3648, 3649, 66},   {3650, 3651, 73},   {3702, 3702, 61},
      {3703, 3704, 62},   {3707, 3707, 62},   {3711, 3711, 62},   {3715, 3715, 62},   {4011, 4011, 62},
      {4014, 4014, 62},   {4104, 4104, 62},   {5453, 5453, 62},   {6464, 6464, 62},   {6870, 6871, 62},
      {3706, 3706, 63},   {3712, 3712, 75},   {4006, 4006, 2330}, {7774, 7774, 82},   {9755, 9755, 10851},
      {11000, 11000, 71}, {15973, 15973, 76}, {16019, 16019, 76}, {16046, 16046, 76}, {16057, 16057, 76},
  };
  for (const Range& r : kRanges)
    if (graphic >= r.first && graphic <= r.last) return r.gump;
  return 9;
}

// Edges are left, top, right and bottom in window coordinates. Each gump that
// ContainerGumpForGraphic can return has a row here; other arts without a row get a 200 by 200
// area from the corner.
ScreenRect ContainerGumpItemRect(int32_t gumpId) {
  struct Area {
    int32_t gump;
    ScreenRect rect;
  };
  static constexpr Area kAreas[] = {
      {7, {30, 30, 270, 170}},   {9, {20, 85, 124, 196}},    {60, {44, 65, 186, 159}},   {61, {29, 34, 137, 128}},
      {62, {33, 36, 142, 148}},  {63, {19, 47, 182, 123}},   {64, {16, 38, 152, 125}},   {65, {35, 38, 145, 116}},
      {66, {18, 105, 162, 178}}, {73, {18, 105, 162, 178}},  {74, {18, 105, 162, 178}},  {67, {16, 51, 184, 124}},
      {75, {16, 51, 184, 124}},  {68, {20, 10, 170, 100}},   {71, {16, 10, 148, 138}},   {72, {16, 10, 154, 94}},
      {81, {16, 10, 154, 94}},   {76, {46, 74, 196, 184}},   {77, {76, 12, 140, 68}},    {78, {24, 96, 196, 152}},
      {79, {24, 96, 196, 152}},  {82, {0, 0, 110, 62}},      {2330, {0, 0, 282, 230}},   {2350, {0, 0, 282, 210}},
      {10851, {60, 33, 460, 348}},
  };
  for (const Area& a : kAreas)
    if (a.gump == gumpId) return a.rect;
  return ScreenRect{0, 0, 200, 200};
}

namespace {

struct WindowPlace {
  int32_t x = 0, y = 0;
};
// A few hundred containers at most in a run; a place is a few bytes.
std::map<uint32_t, WindowPlace> g_containerPlaces;

}  // namespace

void RememberContainerWindowPlace(uint32_t serial, int32_t x, int32_t y) { g_containerPlaces[serial] = {x, y}; }

// When no place is stored, x and y are left as they were, so a caller may fill in its default
// first.
bool RememberedContainerWindowPlace(uint32_t serial, int32_t* x, int32_t* y) {
  const auto found = g_containerPlaces.find(serial);
  if (found == g_containerPlaces.end()) return false;
  *x = found->second.x;
  *y = found->second.y;
  return true;
}

// Places are kept by serial alone and outlive their windows, so they stay valid until this is
// called.
void ForgetContainerWindowPlaces() { g_containerPlaces.clear(); }
