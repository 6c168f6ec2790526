/*
 * Builds, paints and answers the pointer for the window that shows a mobile with what it wears.
 * The constructor lays out the buttons and paints; later changes mark the window, and Draw has
 * Redraw paint frame 0 again. A press stores its place and the layer under it, and the click
 * counter then decides whether movement, time, leaving or release makes of it a drag, a single or
 * a double click. GetLayerAt is the shared hit test behind presses, clicks, hover and tooltips.
 * Requests go out through the services slot, and the mobile's secondGump and the window point at
 * each other while both live.
 */
#include "windows/PaperdollGump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "data/DefTables.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "net/PaperdollPackets.h"
#include "platform/platform.h"
#include "render/DrawItem.h"
#include "render/GumpArt.h"
#include "windows/ItemPropGump.h"
#include "windows/PaperdollLayers.h"
#include "windows/ProfileGump.h"
#include "windows/SkillValues.h"
#include "windows/MinimisableWindow.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

// The minimise spot is an area of the paperdoll's picture without an art
// of its own: its word is a text of the "tooltips" section.
constexpr int32_t kMinimiseTooltip = 100073;

constexpr int32_t kTargetCursor = 19;
// Set on the player's serial in OpenOwnPaperdoll's double-click packet: serial 0x1234 goes out as
// 0x80001234.
constexpr uint32_t kPaperdollBit = 0x80000000u;
constexpr uint8_t kSkillsRequest = 5;
constexpr int32_t kTitleX = 39, kTitleY = 263, kTitleFont = 1, kTitleHue = 902, kTitleWrap = 186;
constexpr int32_t kTitleBottomMargin = 22;
// Both ends belong to the area: InMedallion accepts x = 80 and x = 112 but not 113, which makes it
// 33 pixels wide and high.
constexpr int32_t kMedallionLeft = 80, kMedallionTop = 4, kMedallionRight = 112, kMedallionBottom = 36;
constexpr int32_t kExpansionX = 156, kExpansionY = 198;
// The one worn graphic that a dead player can still double-click; DoubleClickAt refuses the rest.
constexpr uint16_t kGhostRobe = 0x33;
constexpr int32_t kVirtueGump = 461;
constexpr uint16_t kDemonBody = 987;
constexpr int32_t kDemonHue = 1001, kDemonOverlay = 50987;
constexpr int32_t kMinimiseLeft = 223, kMinimiseTop = 258, kMinimiseRight = 245, kMinimiseBottom = 280;
constexpr uint32_t kSerialItemBit = 0x40000000u;

// One push button: its place, three arts and command. A row with everyPaperdoll false is left out
// when the window shows somebody other than the player.
struct ButtonRow {
  int32_t x, y, up, down, hover;
  GumpCommand command;
  bool everyPaperdoll;
};

PaperdollServices& Services() { return PaperdollServicesSlot::Get(); }

// The cast is unchecked, so this fits only commands of buttons whose owner is a paperdoll. A null
// owner, or a paperdoll without its mobile, gives null.
CMobile* MobileOf(CGump* owner) {
  auto* doll = static_cast<CPaperdollGump*>(owner);
  return doll ? doll->Mobile() : nullptr;
}

// The buttons of the table in the window's first paragraphs; the war button
// is made apart, its arts following the war flag.
constexpr ButtonRow kButtons[] = {
    {185, 233, 2027, 2028, 2029, PaperdollStatusButton, true},
    {185, 124, 2012, 2013, 2014, [](CGump*) { Services().OpenJournal(); }, false},
    {185, 151, 2015, 2016, 2017, [](CGump*) { Services().RequestSkills(); }, false},
    {185, 179, 2018, 2019, 2020, OpenChatButton, false},
    {185, 71, 2006, 2007, 2008, [](CGump*) { Services().OpenOptions(); }, false},
    {185, 44, 2031, 2032, 2033, [](CGump*) { Services().RequestHelp(); }, false},
    {185, 98, 2009, 2010, 2011, [](CGump*) { Services().ConfirmQuit(); }, false},
};
// Picks the chat row out of kButtons by its up art, so the two numbers must change together.
constexpr int32_t kChatButtonUp = 2018;
constexpr int32_t kWarX = 185, kWarY = 205;
// The first index is the war flag: row 0 for peace, row 1 for war; within a row the arts are up,
// down and hover.
constexpr int32_t kWarArts[2][3] = {{2021, 2022, 2023}, {2024, 2025, 2026}};

// Null while there is no player in the world, so the callers test it before reaching through it.
CPlayerMobile* Player() { return WorldLists::player; }
bool PlayerDead() { return Player() && Player()->IsGhost(); }
bool NewerBodies() { return CharListExpansionFeatures(); }

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

// The hover art is set by hand after construction, before the button joins its owner's window.
CButtonGump* AddButton(CGump* owner, int32_t x, int32_t y, int32_t up, int32_t down, int32_t hover,
                       GumpCommand command) {
  auto* button = new CButtonGump(x, y, nullptr, CButtonGump::kPush, 0, command, up, down, 0);
  button->hoverArt = hover;
  CGumpManager::AddGump(button, owner);
  return button;
}

// The figure's body after the substitution table, and the table's hue.
uint16_t SubstitutedBody(uint16_t body, int32_t* tableHue) {
  *tableHue = 0;
  // A missing table, a missing entry or an entry without alternatives leaves the body as it came,
  // with a table hue of 0.
  ArtTable* table = GetDefTable(kDefBody);
  const DefEntry* entry = table ? table->find(body) : nullptr;
  if (!entry || entry->alternatives.empty()) return body;
  *tableHue = entry->hue;
  return table->resolve(body, 0);
}

bool PartialHueBody(uint16_t body) {
  return (body >= 400 && body <= 403) || body == 744 || body == 745 || body == kDemonBody;
}

void DrawArt(SpanRoutine span, int32_t art, int32_t x, int32_t y, Image16& image) {
  DrawGumpArt(span, art, x, y, image.data(), image.width, image.height);
}

// A worn or previewed art in its hue: entry (hue - 1) through the partial
// or the full span, plain without a hue.
void DrawHued(int32_t art, int32_t hue, bool partial, int32_t x, int32_t y, Image16& image) {
  // Hue 0 has to leave here, since the entry below would come out as -1. Hue 902, for example,
  // uses entry 901.
  if (hue == 0) {
    DrawArt(SpanCopyTransparent, art, x, y, image);
    return;
  }
  // CurrentSpanHue is shared by the span routines, not passed to them, so the old value is put
  // back for whoever draws next.
  const int32_t saved = CurrentSpanHue;
  CurrentSpanHue = hue - 1;
  DrawArt(partial ? SpanPartialHue : SpanHue, art, x, y, image);
  CurrentSpanHue = saved;
}

// The see-through counterpart of DrawHued for an item not yet worn. Without a hue it still needs a
// translucent span, so it picks one rather than falling back to the plain copy.
void DrawPreview(int32_t art, int32_t hue, bool partial, int32_t x, int32_t y, Image16& image) {
  const int32_t saved = CurrentSpanHue;
  if (hue) CurrentSpanHue = hue - 1;
  SpanRoutine span = hue ? (partial ? SpanPartialHueTranslucent75Transparent : SpanHueTranslucent75Transparent)
                         : SpanTranslucent75Transparent;
  DrawArt(span, art, x, y, image);
  CurrentSpanHue = saved;
}

}  // namespace

void PaperdollWarModeButton(CGump* owner) {
  // The owner is tested again here although only the player's own paperdoll gets this button; the
  // command is callable from elsewhere.
  auto* doll = static_cast<CPaperdollGump*>(owner);
  if (doll && doll->own) Services().ToggleWarMode();
}

void PaperdollStatusButton(CGump* owner) { Services().ShowStatus(MobileOf(owner)); }

void OpenChatButton(CGump*) { Services().OpenChat(); }

void PaperdollServices::ToggleWarMode() {
  if (CPlayerMobile* player = Player()) CApp::SetWarMode(player->warMode ? 0 : 1);
}

void PaperdollServices::RequestSkills() {
  // The request is noted before the packet leaves, so an answer cannot arrive while it is still
  // unmarked.
  SetSkillGumpRequested(true);
  Send(BuildStatusRequestPacket(kSkillsRequest, Player() ? Player()->serial() : 0));
}

void PaperdollServices::RequestProfile(uint32_t serial) { Send(BuildProfileRequestPacket(serial)); }

void PaperdollServices::SendVirtueRequest(uint32_t mobileSerial) {
  // Two serials travel: the asking player's, or 0 without one, and that of the mobile whose
  // medallion was used.
  Send(BuildVirtueRequestPacket(Player() ? Player()->serial() : 0, kVirtueGump, mobileSerial));
}

CPaperdollGump::CPaperdollGump(int32_t x0, int32_t y0, CGump* /*parent*/, CMobile* mobile, int32_t, int32_t, int32_t,
                               const char* text, bool war)
    : CGump(x0, y0, nullptr, mobile, 2, GumpArtWidth(kOwnBackground), GumpArtHeight(kOwnBackground)) {
  className = "paperdoll gump";
  gumpArtId = kOwnBackground;
  rowLength = width;
  // Settled once, at construction; the buttons, background, scrolls and lifting rules all follow
  // it.
  own = mobile && Player() && static_cast<CMobile*>(Player()) == mobile;
  // The mobile knows its open paperdoll, so that its going closes it.
  if (IsLivePointer(mobile)) {
    objectSerial = mobile->serial();
    mobile->secondGump = this;
  }
  // A null text becomes an empty title, and a text longer than the field is cut and still
  // terminated.
  snprintf(title, sizeof title, "%s", text ? text : "");
  // At least one pixel each way, so that an art of size 0 still yields a usable bitmap.
  MakeFrameBitmap(0, std::max(width, 1), std::max(height, 1));
  GetGumpArtSize(kMinimisedArt, &altWidth, &altHeight);
  // Frame 1 holds the minimised picture. It is painted only here, as Redraw touches frame 0 alone.
  Image16& face = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
  DrawArt(SpanCopyTransparent, kMinimisedArt, 0, 0, face);

  for (const ButtonRow& row : kButtons) {
    if (!own && !row.everyPaperdoll) continue;
    CButtonGump* b = AddButton(this, row.x, row.y, row.up, row.down, row.hover, row.command);
    // Without the feature the chat button keeps its place and is disabled instead of being left
    // out.
    if (row.up == kChatButtonUp && !HasFeatureFlags(kFeaturePaperdollButton)) b->disabledFlag = 1;
  }
  if (own) {
    const int32_t* arts = kWarArts[war ? 1 : 0];
    warButton = AddButton(this, kWarX, kWarY, arts[0], arts[1], arts[2], PaperdollWarModeButton);
    CButtonGump* minimise = CButtonGump::CButtonGumpRect(kMinimiseLeft, kMinimiseTop, kMinimiseRight, kMinimiseBottom,
                                                         this, CButtonGump::kPush, 0,
                                                         [](CGump* o) {
                                                           if (o) o->Minimize();
                                                         },
                                                         0);
    // This button is a bare rectangle with no picture to test pixel by pixel, so the whole area
    // has to count as a hit.
    minimise->pixelExactHit = 0;
    minimise->tooltipNumber = kMinimiseTooltip;
    CGumpManager::AddGump(minimise, this);
    // The restored desktop's place of the own paperdoll, asked for at
    // world entry.
    if (DesktopPending place; TakeDesktopPending(DSK_PAPERDOLL, &place)) {
      // The saved place wins over the position passed in. The face is painted before minimising,
      // so that it is ready when the window is restored, and the return avoids painting it twice.
      x = place.x;
      y = place.y;
      Redraw();
      if (place.minimised) Minimize();
      return;
    }
  }
  Redraw();
}

CPaperdollGump::~CPaperdollGump() {
  // The link is cleared only while it still names this window; a later paperdoll of the same
  // mobile may have taken it over.
  if (CMobile* mobile = Mobile(); mobile && mobile->secondGump == this) mobile->secondGump = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

// Gives null when the window has no object or the object is not a mobile, so each caller has to be
// ready for null.
CMobile* CPaperdollGump::Mobile() {
  if (!object || !object->IsMobile()) return nullptr;
  return static_cast<CMobile*>(object.get());
}

// Paints from back to front: background, title, scrolls and medallion, figure, worn layers in
// order, then the abilities art. Moving a step changes what covers what.
void CPaperdollGump::Redraw() {
  plat::DebugOutput("ReDraw Paperdoll Gump\n");
  needsRedraw = 0;
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  // The arts are copied without their transparent pixels, so whatever stood there before would
  // show through if the frame were not wiped.
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  CMobile* mobile = Mobile();
  int32_t tableHue = 0;
  const uint16_t body = mobile ? SubstitutedBody(mobile->graphic, &tableHue) : 0;
  // The mobile's own hue comes first and the substitution table's second: with 0 on the mobile and
  // 33 in the table, the figure is drawn in 33.
  const int32_t figureHue = mobile && mobile->hue ? mobile->hue : tableHue;

  DrawArt(SpanCopyTransparent, own ? kOwnBackground : kOtherBackground, 0, 0, *frame);
  // Keeps a long title out of the bottom 22 rows: in a frame 300 high, text stops at 278. The max
  // guards a frame shorter than the margin.
  const ScreenRect titleClip{0, 0, frame->width, std::max(frame->height - kTitleBottomMargin, 0)};
  FontManager::DrawstringBuf(kTitleX, own ? kTitleY + 1 : kTitleY, kTitleFont, kTitleHue, title, kTitleWrap,
                             frame->data(), frame->width, titleClip, 0, 0, false);
  NoteFrameChange();
  // Without a mobile the window still shows its background and title; everything below needs one.
  if (!mobile) return;
  DrawArt(SpanCopyTransparent, kScrollArt, kProfileScrollX, kScrollY, *frame);
  if (own) DrawArt(SpanCopyTransparent, kScrollArt, kPartyScrollX, kScrollY, *frame);
  DrawArt(SpanCopyTransparent, kMedallionArt, kMedallionLeft, kMedallionTop, *frame);

  const bool female = IsFemaleFigure(body, mobile->status);
  const int32_t figure = female ? kFemaleFigureArt : kMaleFigureArt;
  if (figureHue == 0) {
    DrawArt(SpanCopyTransparent, figure, kFigureX, kFigureY, *frame);
  } else {
    // The demon body swaps any hue other than 0 for its fixed one; the overlay drawn next carries
    // the mobile's own hue instead.
    DrawHued(figure, body == kDemonBody ? kDemonHue : figureHue, PartialHueBody(body), kFigureX, kFigureY, *frame);
  }
  if (body == kDemonBody) DrawHued(kDemonOverlay, mobile->hue, true, kFigureX, kFigureY, *frame);

  CDynamicObj* const* slots = mobile->layers;
  const HeldObject& held = CObjectManager::held;
  for (int32_t layer : OrderTable(ChoosePaperdollOrder(slots, NewerBodies()))) {
    CDynamicObj* item = slots[layer];
    const int32_t x = layer == kBackpackLayer ? kBackpackX : kFigureX;
    if (item) {
      // A layer covered by other worn things is not painted at all, which spares the picture parts
      // that would stick out.
      if (IsLayerHidden(layer, slots)) continue;
      const EquipmentArt art = ChooseEquipmentArt(WornAnimation(item), female);
      // An item's own hue goes before the one that comes with the chosen art.
      const int32_t hue = item->hue ? item->hue : art.hue;
      const bool partial = GetItemTileFlags(uint32_t(item->graphic + item->graphicIncrement)) & kTileFlagPartialHue;
      DrawHued(art.art, hue, partial, x, kFigureY, *frame);
    } else if (layer == pressedLayer && !dragSource && held.serial) {
      // Reached for an empty layer that is the pressed one while something is held. A drag that
      // began in this window sets dragSource, which keeps the lifted item from reappearing as a
      // preview.
      const uint32_t tile = uint32_t(held.graphic + held.graphicIncrement);
      const EquipmentArt art = ChooseEquipmentArt(GetItemTileData(tile).animation, female);
      DrawPreview(art.art, held.hue, GetItemTileFlags(tile) & kTileFlagPartialHue, kFigureX, kFigureY, *frame);
    }
  }
  if (own && NewerBodies()) DrawArt(SpanCopyTransparent, kExpansionArt, kExpansionX, kExpansionY, *frame);
  CDrawItem::InvalidateRect(mobile);
}

// Walks a paint order table from its end, so the item nearest the viewer is tried first, and
// returns its layer or -1 for none. Minimised windows and points in the left and top border have
// no layer.
int32_t CPaperdollGump::GetLayerAt(int32_t px, int32_t py, bool includeBackpack) {
  if (altSize) return -1;
  CMobile* mobile = Mobile();
  if (!mobile || px <= 7 || py <= 18) return -1;
  const bool female = IsFemaleFigure(mobile->graphic, mobile->status);
  const PaperdollOrderTable& order = OrderTable(PaperdollOrder::kA);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int32_t layer = *it;
    CDynamicObj* item = mobile->layers[layer];
    // Hair and beard are passed over, so a click on them reaches whatever is worn beneath.
    if (!item || layer == kHairLayer || layer == kBeardLayer) continue;
    if (layer == kBackpackLayer && !includeBackpack) continue;
    const int32_t animation = WornAnimation(item);
    if (animation == 0 || animation >= 0xFFF6) continue;
    const EquipmentArt art = ChooseEquipmentArt(animation, female);
    const int32_t ox = layer == kBackpackLayer ? kBackpackX : kFigureX;
    // The point is moved into the art's own coordinates: with an origin of 8, px = 50 reads column
    // 42. Points outside the art go on to the next layer.
    const int32_t ax = px - ox, ay = py - kFigureY;
    if (ax < 0 || ay < 0 || ax >= GumpArtWidth(art.art) || ay >= GumpArtHeight(art.art)) continue;
    // A pixel of 0 is a hole in the art, and the search continues behind it.
    if (GetGumpArtPixel(art.art, ax, ay) != 0) return layer;
  }
  return -1;
}

void CPaperdollGump::Draw(const ScreenRect& dirty) {
  // Painting waits until the window is visible, so several changes in between cost one Redraw.
  if (visible && needsRedraw) Redraw();
  DrawMinimisableWindow(this, dirty);
}

bool CPaperdollGump::HitTest(int32_t px, int32_t py) { return HitMinimisableWindow(this, px, py); }

void CPaperdollGump::OnLButtonDown(int32_t px, int32_t py) {
  leftHeld = 1;
  // The press point serves three times: as the start for the drag distance, as the grip while the
  // window moves, and as the place of a delayed single click.
  reserved3[0] = px;
  reserved3[1] = py;
  BringToFront(false);
  click.Count(plat::Ticks());
  // The backpack is left out, so a press on it alone counts as beside the figure and moves the
  // window instead of lifting the pack.
  pressedLayer = GetLayerAt(px, py, false);
}

// The worn item under the pointer has its properties shown, as an item in
// a container does; anywhere else on the figure they collapse.
void CPaperdollGump::OnMouseOver(int32_t px, int32_t py) {
  MouseManager::SetCursorType(g_App.targeting ? kTargetCursor : 0);
  CMobile* mobile = Mobile();
  const int32_t layer = mobile ? GetLayerAt(px, py, false) : -1;
  CDynamicObj* item = layer >= 0 ? mobile->layers[layer] : nullptr;
  if (!item) {
    CollapseItemProperties();
    return;
  }
  const CNewItemPropGump* window = ItemPropWindow();
  // Moving about on the same item leaves its open properties alone instead of showing them again
  // at every pointer event.
  if (window && !window->Collapsed() && g_ItemProps.shownSerial == item->serial()) return;
  ShowItemProperties(item->serial(), false, true);
}

void CPaperdollGump::OnMouseMove(int32_t px, int32_t py) {
  // Only a press still waiting to become a click can turn into a drag here. Setting the counter to
  // idle keeps CheckClick from acting on the same press later.
  if (leftHeld && click.state == ClickCount::kPending &&
      (std::abs(px - reserved3[0]) > kDragDistance || std::abs(py - reserved3[1]) > kDragDistance)) {
    dragging = 1;
    click.state = ClickCount::kIdle;
    BeginDrag();
    return;
  }
  // A press beside the figure moves the window, also once the press has
  // turned into a drag (which lifts nothing there); lifting an item lets go
  // of the button's hold.
  if (leftHeld && pressedLayer < 0) Move(px - reserved3[0], py - reserved3[1], true, nullptr, true);
}

void CPaperdollGump::CheckClick() {
  // Nothing happens until the double-click time has run out. Then a button still down means a
  // drag, and a released one means a single click at the press point.
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (leftHeld) {
    dragging = 1;
    BeginDrag();
  } else {
    SingleClickAt(reserved3[0], reserved3[1]);
  }
}

void CPaperdollGump::OnMouseLeave() {
  // The click or drag below may end in this window's deletion, so the live reference is asked
  // before the base class is called.
  const LiveRef<CGump> self = this;
  // Leaving settles a waiting press at once, without the rest of the double-click time.
  if (click.state == ClickCount::kPending) {
    click.state = ClickCount::kIdle;
    if (leftHeld) {
      dragging = 1;
      BeginDrag();
    } else {
      SingleClickAt(reserved3[0], reserved3[1]);
    }
  }
  if (self) CGump::OnMouseLeave();
}

void CPaperdollGump::OnLButtonUp(int32_t px, int32_t py) {
  leftHeld = 0;
  if (dragging) {
    // The release that ends a drag must not also count as a click. A first click is not handled
    // here either: it stays pending for CheckClick.
    dragging = 0;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    // A double click can close this window, and the fields below may be written only if it is
    // still there.
    const LiveRef<CGump> self = this;
    DoubleClickAt(px, py);
    if (!self) return;
  }
  pressedLayer = -1;
  dragSource = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CPaperdollGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // Nothing may touch the window after this.
  delete this;
}

void CPaperdollGump::BeginDrag() {
  CMobile* mobile = Mobile();
  // A press beside the figure left -1 here. Returning early keeps leftHeld set, and that is what
  // lets OnMouseMove go on moving the window.
  if (!mobile || pressedLayer < 1 || pressedLayer > kPaperdollLayerCount) return;
  CDynamicObj* item = mobile->layers[pressedLayer];
  if (!item) return;
  // Items of another mobile can be lifted only with flagByte set, and a dead player lifts nothing,
  // from the own paperdoll either.
  if ((!own && !flagByte) || PlayerDead()) return;
  // One item at a time: a lift already under way or waiting blocks the next.
  if (CObjectManager::held.dragGump || CObjectManager::held.liftPending) return;
  CObjectManager::GetObject(item, 0);
  // The drag started here: the emptied layer shows no preview of it.
  dragSource = CObjectManager::held.dragGump;
  Invalidate();
  // The press now belongs to the lifted item, so the window lets go of it and does not follow the
  // pointer.
  dragging = 0;
  leftHeld = 0;
}

bool CPaperdollGump::InScroll(int32_t px, int32_t py, int32_t left) const {
  int32_t w = 0, h = 0;
  GetGumpArtSize(kScrollArt, &w, &h);
  // The right edge stops short of the art's width: with left 25 and an art 20 wide, x from 25 to
  // 40 hits.
  return px > left - 1 && py > kScrollY - 1 && px <= w + left - 5 && py <= h + kScrollY;
}

bool CPaperdollGump::InMedallion(int32_t px, int32_t py) const {
  return px >= kMedallionLeft && px <= kMedallionRight && py >= kMedallionTop && py <= kMedallionBottom;
}

bool CPaperdollGump::InAbilities(int32_t px, int32_t py) const {
  // The same condition under which Redraw paints this art, so the area answers only where it can
  // be seen.
  if (!own || !NewerBodies()) return false;
  int32_t w = 0, h = 0;
  GetGumpArtSize(kExpansionArt, &w, &h);
  return px >= kExpansionX && px <= kExpansionX - 1 + w && py >= kExpansionY && py <= kExpansionY - 1 + h;
}

std::u16string& CPaperdollGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  if (altSize) return CGump::GetTooltip(text, px, py);
  // The medallion asks the server for a window of its own; what it shows,
  // if anything, is the server's to name.
  if (InMedallion(px, py) || GetLayerAt(px, py, true) >= 0) {
    text.clear();
    return text;
  }
  if (InAbilities(px, py)) return text = u"Weapon Abilities";
  if (InScroll(px, py, kProfileScrollX)) return text = u"Character Profile";
  if (own && InScroll(px, py, kPartyScrollX)) return text = u"Party Manifest";
  return CGump::GetTooltip(text, px, py);
}

void CPaperdollGump::SingleClickAt(int32_t px, int32_t py) {
  const int32_t layer = GetLayerAt(px, py, true);
  CMobile* mobile = Mobile();
  if (layer < 0) {
    // The scroll's name appears over the player's own backpack, whoever the paperdoll shows;
    // without a backpack there is nothing to carry it.
    CDynamicObj* backpack = Player() ? Player()->layers[kBackpackLayer] : nullptr;
    if (!backpack) return;
    if (InScroll(px, py, kProfileScrollX))
      backpack->AddBark(u"Character Profile", 3, kTextHue);
    else if (own && InScroll(px, py, kPartyScrollX))
      backpack->AddBark(u"Party Manifest", 3, kTextHue);
    return;
  }
  CDynamicObj* item = mobile ? mobile->layers[layer] : nullptr;
  if (!item) return;
  // While a target is being chosen the item goes to the callback, and neither the context menu nor
  // the usual click follows.
  if (g_App.targeting && g_App.targetCallback) {
    g_App.targetCallback(item);
    return;
  }
  Services().RequestContextMenu(item->serial());
  SingleClickObject(item);
}

void CPaperdollGump::DoubleClickAt(int32_t px, int32_t py) {
  // A target cursor leaves double clicks without effect, so choosing a target cannot also use an
  // item.
  if (g_App.targeting) return;
  // A minimised window has none of the areas tested below, so this comes first and only restores
  // it.
  if (altSize) {
    Maximize();
    return;
  }
  CMobile* mobile = Mobile();
  if (InMedallion(px, py)) {
    Services().SendVirtueRequest(mobile ? mobile->serial() : 0);
    return;
  }
  if (InAbilities(px, py)) {
    CGumpManager::OpenGump(nullptr, 11010, nullptr, false, false);
    return;
  }
  const int32_t layer = GetLayerAt(px, py, true);
  if (layer >= 0 && mobile) {
    CDynamicObj* item = mobile->layers[layer];
    if (!item) return;
    // The dead player gets a message over the own figure instead of the item's use, with the ghost
    // robe as the exception.
    if (PlayerDead() && item->graphic != kGhostRobe) {
      if (Player()) Player()->AddBark(u"I am dead and cannot do that.", 3, kTextHue);
      return;
    }
    // Only serials with the item bit are used: 0x40000001 passes, 0x00000001 does not.
    if (item->serial() & kSerialItemBit) UseObject(item);
    return;
  }
  if (InScroll(px, py, kProfileScrollX)) {
    if (mobile) Services().RequestProfile(mobile->serial());
  } else if (own && InScroll(px, py, kPartyScrollX)) {
    Services().OpenPartyManifest();
  }
}

CPaperdollGump* FindPaperdoll(CMobile* mobile) {
  if (!mobile) return nullptr;
  CGump* g = CGumpManager::FindGumpForObject(mobile, true, false, CGumpManager::head, false);
  // The window found for the mobile may be of another kind, such as a status bar; that counts as
  // no paperdoll.
  return g && g->IsPaperdoll() ? static_cast<CPaperdollGump*>(g) : nullptr;
}

// Opens no window itself; it only asks the server, and does nothing without a player.
void OpenOwnPaperdoll() {
  if (CPlayerMobile* player = Player()) Send(BuildDoubleClickPacket(player->serial() | kPaperdollBit));
}

CPaperdollGump* OpenPaperdollFor(CMobile* mobile, const char* title, uint8_t flags) {
  if (!IsLivePointer(mobile)) return nullptr;
  // A mobile has one paperdoll: an open one is restored, pulled onto the screen and raised, and no
  // second window is made.
  if (CPaperdollGump* open = FindPaperdoll(mobile)) {
    if (open->altSize) open->Maximize();
    open->ClampToScreen();
    open->BringToFront(false);
    return open;
  }
  const bool own = Player() && static_cast<CMobile*>(Player()) == mobile;
  const int32_t w = GumpArtWidth(own ? 10 : 11);
  // Starts at the top right: on a screen 800 wide, an art 262 wide puts x at 538. The constructor
  // may still replace this with the desktop's saved place. Bit 1 of the flags picks the war
  // button's arts.
  auto* doll = new CPaperdollGump(CGumpManager::ScreenWidth() - w, 0, nullptr, mobile, 0, 0, 0, title,
                                  (flags & 1) != 0);
  CGumpManager::AddGump(doll, nullptr);
  // Bit 2 hands the whole flags byte on, once the window is in the list: a value of 3 does this
  // and shows war, a value of 1 only shows war.
  if (flags & 2) doll->SetFlags(flags);
  return doll;
}
