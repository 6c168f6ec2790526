// Status windows: the table slot a window takes, its frames and their
// drawing. The mouse, snapping and groups are in StatusGump_group.cpp.
//
// Frames: 0 holds the full window's art, 1 the bar's art with its name line,
// 2 what is drawn over either (the values, or the value bars). The window's
// size follows its form, so hit tests and blits read the frame it shows.
#include "windows/StatusGump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/MemoryManager.h"
#include "comm/CommServices.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "net/GeneralInfoPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "render/MobileFrames.h"
#include "render/Spans.h"
#include "windows/PartyInfo.h"
#include "windows/TargetGump.h"
#include "windows/WindowServices.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/Targeting.h"
#include "world/WorldLists.h"

namespace {

constexpr uint8_t kStatusRequestMobile = 4;
constexpr int32_t kMinimiseLeft = 385, kMinimiseTop = 146, kMinimiseRight = 408, kMinimiseBottom = 168;
constexpr int32_t kPartyButtonX = 16, kPartyButtonY[2] = {20, 33}, kPartyButtonArt[2] = {2360, 2361};
constexpr int32_t kPartyButtonDown = 2362;
constexpr int32_t kPartySpells[2] = {29, 11};
constexpr int32_t kNameEditX = 13, kNameEditY = 12, kNameEditHeight = 16, kNameEditMargin = 32;
constexpr int32_t kBarX = 34, kBarWidth = 109, kAbsentBarWidth = 114;
constexpr int32_t kNameClip = 138, kNameX = 16;
constexpr int32_t kFullFont = 1, kPartyNameFont = 3;
constexpr int32_t kWideText = 1000;   // wrap width no value line reaches

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

// Set while a reused slot's old windows close: the caller tells the server
// once, and the slot already names the new serial.
bool g_quietClose = false;

bool IsPlayerSerial(uint32_t serial) { return WorldLists::player && WorldLists::player->serial() == serial; }

// One line of text with its top-left at (x, y), cut at the clip width.
void Text(Image16& image, int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, int32_t clipWidth) {
  const ScreenRect clip{x, 0, std::min(image.width, x + clipWidth), image.height};
  FontManager::DrawstringBuf(x, y, font, hue, text, kWideText, image.data(), image.width, clip, 0, 0, false);
}

void ArtHued(int32_t art, uint16_t hue, int32_t x, int32_t y, Image16& image, const ScreenRect* clip) {
  SpanRoutine span = SpanCopyTransparent;
  if (hue != 0) {
    // Hues are counted from 1 here and 0 means unhued, so the span routine gets the hue less one:
    // 902 is drawn with 901. The shared variable has to be set before the draw.
    CurrentSpanHue = hue - 1;
    span = SpanHue;
  }
  if (clip)
    DrawGumpArtClipped(span, art, *clip, x, y, image.data(), image.width, image.height);
  else
    DrawGumpArt(span, art, x, y, image.data(), image.width, image.height);
}

// The pixels a bar of width w fills for value of maximum: all of it when the
// value is above the maximum or there is no maximum.
int32_t FillWidth(int32_t w, uint32_t value, uint32_t maximum) {
  if (maximum == 0 || value > maximum) return w;
  // The product is taken in 64 bits because the value may use all 32. A bar 109 wide with 50 of
  // 100 fills 109 * 50 / 100 = 54 pixels, the half dropped.
  return int32_t(int64_t(w) * value / maximum);
}

void SizeOf(int32_t art, int32_t* w, int32_t* h) {
  GetGumpArtSize(art, w, h);
  *w = std::max(*w, 1);
  *h = std::max(*h, 1);
}

}  // namespace

int32_t StatusValueBarFill(int32_t width, uint32_t value, uint32_t maximum) { return FillWidth(width, value, maximum); }

// The mobile's own serial wins over serial0, which serves when there is no live object. The serial
// is settled first because the slot, the bar's art and the party buttons all depend on it.
CStatusGump::CStatusGump(CObj* mobile, int32_t asBar, uint32_t serial0) {
  className = "status gump";
  auto* dynamic = IsLivePointer(mobile) ? dynamic_cast<CDynamicObj*>(mobile) : nullptr;
  object = dynamic;
  serial = dynamic ? dynamic->serial() : serial0;
  objectSerial = serial;
  TakeSlot();

  int32_t fullW = 0, fullH = 0, barW = 0, barH = 0;
  SizeOf(kFullArt, &fullW, &fullH);
  SizeOf(IsPlayerSerial(serial) ? kOwnBarArt : kOtherBarArt, &barW, &barH);
  AllocateFrames(3);
  MakeFrameBitmap(0, RowLengthFor(fullW), fullH);
  MakeFrameBitmap(1, barW, barH);
  MakeFrameBitmap(2, RowLengthFor(fullW), fullH);
  // The form is chosen before ApplyFormSize, which sets the width and height that the centring
  // below uses.
  altSize = asBar ? 1 : 0;
  ApplyFormSize();

  // Centred on the pointer, kept on the screen.
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  // On a screen 800 wide, a window 200 wide opened at pointer 750 would start at 650 and is held
  // at 800 - 1 - 200 = 599. For a window larger than the screen, 0 wins.
  x = std::max(0, std::min(px - width / 2, CGumpManager::ScreenWidth() - 1 - width));
  y = std::max(0, std::min(py - height / 2, CGumpManager::ScreenHeight() - 1 - height));
  x = std::max(x, 0);
  y = std::max(y, 0);
  normalX = minimisedX = x;
  normalY = minimisedY = y;

  for (int i = 0; i < 3; ++i) {
    static constexpr GumpCommand kLocks[3] = {StrengthLock, DexterityLock, IntelligenceLock};
    lockButtons[i] = new CButtonGump(kLockX, kLockY[i], this, CButtonGump::kPush, 0, kLocks[i], kLockArts[0],
                                     kLockArts[0], 0);
    lockButtons[i]->visible = 0;
    CGumpManager::AddGump(lockButtons[i].get(), this);
  }
  CGumpManager::AddGump(CButtonGump::CButtonGumpRect(kMinimiseLeft, kMinimiseTop, kMinimiseRight, kMinimiseBottom,
                                                     this, CButtonGump::kPush, 0,
                                                     [](CGump* owner) {
                                                       if (IsLiveGump(owner)) owner->MinimizeAndClear();
                                                     },
                                                     0),
                        this);
  if (IsPartyMember(serial) && Mobile()) AddPartyButtons();
  Redraw();
}

// Closing frees the table slot and tells the server, unless a target window still shows the same
// mobile and needs its values. A quiet close skips both steps, because the caller has already
// given the slot to another serial and sends the one notice itself.
void CStatusGump::LeaveLists() {
  CGump::LeaveLists();
  if (!g_quietClose && !FindTargetGumpBySerial(serial)) {
    if (serial != 0) SendCloseStatusBar(serial);
    g_StatusBarTable.Clear(serial);
  }
  LeaveGroup();
}

CStatusGump::~CStatusGump() {
  if (auto* dynamic = dynamic_cast<CDynamicObj*>(object.get()); dynamic && dynamic->statusGump.raw() == this)
    dynamic->statusGump = nullptr;
}

// Party members use the first half of the table and others the second; the player outside a party
// takes no slot. A member still standing in the second half is moved rather than entered twice.
// When the second half is full, the first slot without a target window is reused; if target
// windows hold them all, this window opens without a slot.
void CStatusGump::TakeSlot() {
  StatusBarTable& table = g_StatusBarTable;
  if (serial == 0) return;
  if (IsPartyMember(serial)) {
    if (MoveToPartyHalf()) return;
    const int slot = table.FreeOrSame(StatusBarTable::kPartyFirst, serial);
    if (slot >= 0) table.serials[slot] = serial;
    return;
  }
  if (IsPlayerSerial(serial)) return;
  int slot = table.FreeOrSame(StatusBarTable::kOthersFirst, serial);
  if (slot >= 0) {
    table.serials[slot] = serial;
    return;
  }
  for (int i = StatusBarTable::kOthersFirst; i < StatusBarTable::kSlots; ++i) {
    const uint32_t old = table.serials[i];
    if (old == 0 || FindTargetGumpBySerial(old)) continue;
    // The slot is renamed before the old windows go, and their close is quiet, so the server hears
    // of the old serial once however many windows showed it.
    table.serials[i] = serial;
    CloseStatusGumpsQuietly(old);
    SendCloseStatusBar(old);
    SpeechOut().SystemMessage("You have too many non-party status bars open, reusing old status bar for new one.", 0, 3);
    return;
  }
}

// True only after a move. False covers a serial outside the party, one with no slot in the second
// half and a full first half; in the last case the old slot is kept.
bool CStatusGump::MoveToPartyHalf() {
  if (!IsPartyMember(serial)) return false;
  StatusBarTable& table = g_StatusBarTable;
  int from = -1;
  for (int i = StatusBarTable::kOthersFirst; i < StatusBarTable::kSlots; ++i)
    if (table.serials[i] == serial) from = i;
  if (from < 0) return false;
  for (int i = StatusBarTable::kPartyFirst; i < StatusBarTable::kPartyFirst + StatusBarTable::kHalf; ++i)
    if (table.serials[i] == 0) {
      table.serials[i] = serial;
      table.serials[from] = 0;
      return true;
    }
  return false;
}

// Asking for the mobile also checks it: when the object is gone or carries another serial, the
// reference is dropped and null returned. The serial stays, so that Redraw can find the object
// again.
CMobile* CStatusGump::Mobile() {
  if (object && object->IsMobile() && static_cast<CDynamicObj*>(object.get())->serial() == serial)
    return static_cast<CMobile*>(object.get());
  object = nullptr;
  return nullptr;
}

bool CStatusGump::IsPlayersBar() { return IsPlayerSerial(serial); }

void CStatusGump::ApplyFormSize() {
  Image16* shown = FrameBitmap(IsBarForm() ? 1 : 0);
  if (!shown) return;
  width = shown->width;
  height = shown->height;
  rowLength = shown->width;
  currentFrame = IsBarForm() ? 1 : 0;
}

void CStatusGump::AddPartyButtons() {
  if (!IsPartyMember(serial)) return;
  for (int i = 0; i < 2; ++i) {
    if (partyButtons[i]) continue;
    partyButtons[i] = new CButtonGump(kPartyButtonX, kPartyButtonY[i], this, CButtonGump::kPush, 0,
                                      [](CGump* owner) {
                                        if (IsLiveGump(owner)) owner->SendCommand(owner->commandId);
                                      },
                                      kPartyButtonArt[i], kPartyButtonDown, 1);
    partyButtons[i]->sendsCommand = 1;
    // The button's index is also the command OnCommand accepts and its place in kPartySpells.
    partyButtons[i]->commandValue = i;
    CGumpManager::AddGump(partyButtons[i].get(), this);
  }
  Redraw();
}

void CStatusGump::RefreshStatLockButtons() {
  for (int i = 0; i < 3; ++i) {
    CButtonGump* b = lockButtons[i].get();
    if (!b) continue;
    const int32_t art = kLockArts[statLocks[i] % 3];
    b->gumpArtId = art;
    b->downArt = art;
    GetGumpArtSize(art, &b->width, &b->height);
  }
}

void CStatusGump::SetStatLocks(uint8_t strength, uint8_t dexterity, uint8_t intelligence) {
  const uint8_t states[3] = {strength, dexterity, intelligence};
  for (int i = 0; i < 3; ++i) {
    // The remainder keeps any byte from the server inside kLockArts: 5 becomes 2.
    statLocks[i] = states[i] % 3;
    if (lockButtons[i]) lockButtons[i]->visible = 1;
  }
  RefreshStatLockButtons();
}

void CStatusGump::LockButton(CGump* owner, int stat) {
  if (!IsLiveGump(owner) || !owner->IsStatus()) return;
  auto* gump = static_cast<CStatusGump*>(owner);
  // Each press steps through 0, 1, 2 and back to 0. The new state is shown at once and then sent,
  // without waiting for an answer.
  gump->statLocks[stat] = uint8_t((gump->statLocks[stat] + 1) % 3);
  gump->RefreshStatLockButtons();
  SendStatLock(uint8_t(stat), gump->statLocks[stat]);
}

void CStatusGump::StrengthLock(CGump* owner) { LockButton(owner, 0); }
void CStatusGump::DexterityLock(CGump* owner) { LockButton(owner, 1); }
void CStatusGump::IntelligenceLock(CGump* owner) { LockButton(owner, 2); }

void CStatusGump::CreateNameEdit() {
  if (nameEdit) return;
  int32_t barW = 0, barH = 0;
  SizeOf(IsPlayersBar() ? kOwnBarArt : kOtherBarArt, &barW, &barH);
  nameEdit = CInputControlGump::CInputControlGumpPlain(kNameEditX, kNameEditY, this, barW - kNameEditMargin,
                                                       kNameEditHeight, 0, kNameEditMaximum, kFullFont, kGreyHue,
                                                       1, 0, 0);
  if (!nameEdit) return;
  // The name is copied into the edit before the record's name is emptied, so the bar does not draw
  // it again underneath. Redraw takes an empty name to mean no values yet unless the edit exists,
  // so the edit must be set by then.
  nameEdit->SetText(record.name, kNameEditMaximum);
  CGumpManager::AddGump(nameEdit.get(), this);
  record.name[0] = 0;
  nameEdit->Redraw();
  Redraw();
}

void CStatusGump::OnChildEnter() {
  if (!nameEdit) return;
  const char* typed = nameEdit->Text();
  // The name rules answer 1 for a refused name.
  if (CApp::IsAcceptableName(typed) != 0) {
    CGumpManager::OpenMessageBox("Unacceptable name.", this, false, false, false);
    return;
  }
  Send(BuildRenamePacket(serial, typed));
  CGumpManager::ReleaseFocus();
}

void CStatusGump::TakeRecord(const StatusRecord& values) {
  record = values;
  Redraw();
}

void CStatusGump::OnCommand(int32_t id) {
  if (id != 0 && id != 1) return;
  if (!partyButtons[0] || !partyButtons[1]) return;
  // The spell's target is asked for later, so the choice of this mobile is left pending and Redraw
  // completes it once targeting is on.
  SendCastSpellRequest(kPartySpells[id], 0, false);
  partySpellPending = 1;
}

// The look is position, form, visibility and the count of redraws, compared with the one stored at
// the last Update. The count is what reveals new values in a window that has not moved.
bool CStatusGump::StepsOnItsOwn() { return !(Look{x, y, altSize, visible, redraws} == shownLook); }

void CStatusGump::Update() {
  const Look now{x, y, altSize, visible, redraws};
  if (now == shownLook) KeptLook();
  shownLook = now;
}

void CStatusGump::Redraw(int32_t, int32_t, int32_t, int32_t) {
  if (!visible) return;
  ++redraws;
  ApplyFormSize();
  CMobile* mobile = Mobile();
  // A dropped object can come back, for instance when the character returns into view. It is then
  // taken up again by serial, and the server is asked for fresh values because the record may date
  // from before.
  if (!mobile && serial != 0) {
    CDynamicObj* found = FindObjectBySerial(serial);
    if (IsLivePointer(found) && found->IsMobile()) {
      object = found;
      mobile = static_cast<CMobile*>(found);
      if (!found->statusGump) found->statusGump = this;
      Send(BuildStatusRequestPacket(kStatusRequestMobile, serial));
    }
  }
  // A party button's spell is waiting for its target: the mobile is sent if present, and targeting
  // ends either way, so that an absent member does not leave the cursor waiting.
  if (partySpellPending && g_App.targeting) {
    if (mobile) SendTargetObject(mobile);
    EndTargeting();
    partySpellPending = 0;
  }
  Image16* full = FrameBitmap(0);
  Image16* bar = FrameBitmap(1);
  Image16* overlay = FrameBitmap(2);
  if (!full || !bar || !overlay) return;
  std::fill(full->pixels.begin(), full->pixels.end(), uint16_t(0));
  DrawGumpArt(SpanCopyTransparent, kFullArt, 0, 0, full->data(), full->width, full->height);
  const bool party = IsPartyMember(serial);
  std::fill(bar->pixels.begin(), bar->pixels.end(), uint16_t(0));
  if (!party) {
    if (IsPlayersBar()) {
      ArtHued(mobile && mobile->warMode ? kWarBarArt : kOwnBarArt, 0, 0, 0, *bar, nullptr);
    } else if (!mobile) {
      ArtHued(kOtherBarArt, kGreyHue, 0, 0, *bar, nullptr);
    } else {
      const int32_t code = mobile->GetNotoriety();
      const int32_t hue = GetNotorietyHue(mobile);
      // Codes 3 and 4, and a hue of 0 or less, leave the art in its own colours, since ArtHued
      // takes 0 as no hue.
      ArtHued(kOtherBarArt, (code == 3 || code == 4 || hue <= 0) ? 0 : uint16_t(hue), 0, 0, *bar, nullptr);
    }
  }
  if (party) {
    const bool hasButtons = bool(partyButtons[0]);
    if (mobile && !hasButtons) {
      // AddPartyButtons ends with a Redraw of its own, which finds the buttons in place and
      // finishes the drawing. Setting the buttons before that call is what stops the two methods
      // from calling each other forever.
      AddPartyButtons();
      return;
    }
    if (!mobile && hasButtons) {
      for (LiveRef<CButtonGump>& b : partyButtons) {
        if (b) delete b.get();
        b = nullptr;
      }
    }
  }
  // An empty name means no status record has arrived, so the overlay stays blank. While the name
  // is being edited the record's name is empty on purpose, and the values are still drawn.
  if (record.name[0] == 0 && !nameEdit) {
    std::fill(overlay->pixels.begin(), overlay->pixels.end(), uint16_t(0));
    return;
  }
  std::fill(overlay->pixels.begin(), overlay->pixels.end(), uint16_t(0));
  if (IsBarForm()) {
    DrawNameLine(*bar);
    DrawValueBars(*overlay);
  } else {
    DrawFullValues(*overlay);
  }
}

// Written into the bar's own frame and not the overlay. A member's line sits at the top, above
// three bars that start at 20; another mobile's sits ten pixels lower, above its single bar at 38.
// The player's bar shows no name, only a self mark while in a party.
void CStatusGump::DrawNameLine(Image16& bar) {
  int32_t w = 0, h = 0, baseline = 0;
  FontManager::CalcInfo(kFullFont, "Aq", &w, &h, &baseline);
  const ScreenRect clip{kNameX, 0, std::min(bar.width, kNameX + kNameClip), bar.height};
  CMobile* mobile = Mobile();
  if (IsPlayersBar()) {
    if (IsPartyMember(serial))
      FontManager::Drawstring(kNameX, baseline + 4, kFullFont, kSelfHue, "[* SELF *]", bar.data(), bar.width, clip);
    return;
  }
  if (IsPartyMember(serial)) {
    const int32_t font = mobile ? kPartyNameFont : kFullFont;
    const int32_t hue = mobile ? GetNotorietyHue(mobile) : kGreyHue;
    FontManager::Drawstring(kNameX, baseline + 4, font, hue, record.name, bar.data(), bar.width, clip);
    return;
  }
  FontManager::Drawstring(kNameX, baseline + 14, kFullFont, kGreyHue, record.name, bar.data(), bar.width, clip);
}

void CStatusGump::DrawValueBars(Image16& overlay) {
  CMobile* mobile = Mobile();
  const uint8_t flags = mobile ? mobile->status : 0;
  const bool party = IsPartyMember(serial);
  // Poison is tested first, so a mobile both poisoned and frozen shows as poisoned. Outside a
  // party the state picks another fill art; a member's bar keeps one art and is coloured instead.
  const int32_t flagArt = (flags & kFlagPoisoned) ? kPoisonFillArt : (flags & kFlagFrozen) ? kFrozenFillArt : kFillArt;
  const uint16_t flagHue = (flags & kFlagPoisoned) ? kPoisonHue : (flags & kFlagFrozen) ? kFrozenHue : 0;
  auto one = [&overlay](int32_t bx, int32_t by, int32_t w, int32_t back, int32_t fill, uint16_t hue, uint32_t value,
                        uint32_t maximum) {
    DrawGumpArt(SpanCopyTransparent, back, bx, by, overlay.data(), overlay.width, overlay.height);
    // The background is drawn whole and the fill clipped: 30 of 120 hits at width 109 gives 27
    // pixels, so the clip runs from 34 to 61.
    const int32_t filled = FillWidth(w, value, maximum);
    if (filled <= 0) return;
    const ScreenRect clip{bx, by, bx + filled, by + kBarHeight};
    ArtHued(fill, hue, bx, by, overlay, &clip);
  };
  const StatusRecord& r = record;
  // The player in a party is drawn as a member.
  if (party) {
    if (mobile) {
      one(kBarX, 20, kBarWidth, kPartyBarBackArt, kPartyFillArt, flagHue, r.hits, r.maxHits);
      one(kBarX, 33, kBarWidth, kPartyBarBackArt, kPartyFillArt, kManaHue, r.mana, r.maxMana);
      one(kBarX, 46, kBarWidth, kPartyBarBackArt, kPartyFillArt, kStaminaHue, r.stamina, r.maxStamina);
    } else {
      // An absent member's values may be out of date, so the three bars are drawn full in grey, as
      // 1 of 1, instead.
      for (int32_t by : {20, 33, 46}) one(kBarX, by, kBarWidth, kPartyBarBackArt, kPartyFillArt, kGreyHue, 1, 1);
    }
    return;
  }
  if (IsPlayersBar()) {
    one(kBarX, 12, kBarWidth, kBarBackArt, flagArt, 0, r.hits, r.maxHits);
    one(kBarX, 25, kBarWidth, kBarBackArt, kFillArt, 0, r.mana, r.maxMana);
    one(kBarX, 38, kBarWidth, kBarBackArt, kFillArt, 0, r.stamina, r.maxStamina);
    return;
  }
  // Others show their hits alone. An absent mobile is drawn as 0 of 1, which leaves just the empty
  // background.
  if (mobile)
    one(kBarX, 38, kBarWidth, kBarBackArt, flagArt, 0, r.hits, r.maxHits);
  else
    one(kBarX, 38, kAbsentBarWidth, kBarBackArt, kFillArt, 0, 0, 1);
}

void CStatusGump::DrawFullValues(Image16& o) {
  const StatusRecord& r = record;
  const int32_t f = kFullFont, h = kGreyHue;
  char s[64];
  Text(o, 40, 50, f, h, r.name, 350);
  const int32_t statY[3] = {87, 115, 143};
  const uint16_t stats[3] = {r.strength, r.dexterity, r.intelligence};
  for (int i = 0; i < 3; ++i) {
    snprintf(s, sizeof s, "%u", unsigned(stats[i]));
    Text(o, 88, statY[i], f, h, s, 30);
  }
  // Current over maximum, with a divider line between.
  auto pair = [&](int32_t top, uint16_t value, uint16_t maximum) {
    snprintf(s, sizeof s, "%u", unsigned(value));
    Text(o, 148, top, f, h, s, 30);
    Text(o, 145, top + 13, f, h, "____", 30);
    Text(o, 147, top + 13, f, h, "___", 30);
    snprintf(s, sizeof s, "%u", unsigned(maximum));
    Text(o, 148, top + 13, f, h, s, 30);
  };
  pair(70, r.hits, r.maxHits);
  pair(98, r.stamina, r.maxStamina);
  pair(126, r.mana, r.maxMana);
  snprintf(s, sizeof s, "%u", unsigned(r.statCap));
  Text(o, 220, 87, f, h, s, 34);
  snprintf(s, sizeof s, "%d", int(r.luck));
  Text(o, 220, 115, f, h, s, 34);
  snprintf(s, sizeof s, "%u", unsigned(r.weight));
  Text(o, 217, 126, f, h, s, 34);
  Text(o, 215, 139, f, h, "____", 34);
  Text(o, 217, 139, f, h, "___", 34);
  // The figure below the line is worked out from strength, as the record holds no limit for
  // weight: strength 100 gives 350 + 40 = 390, and 25 gives 87 + 40 = 127, the half dropped.
  snprintf(s, sizeof s, "%d", int(r.strength) * 7 / 2 + 40);
  Text(o, 217, 139, f, h, s, 34);
  snprintf(s, sizeof s, "%u-%u", unsigned(r.damageMin), unsigned(r.damageMax));
  Text(o, 280, 87, f, h, s, 60);
  snprintf(s, sizeof s, "%u", unsigned(r.gold));
  Text(o, 280, 115, f, h, s, 60);
  snprintf(s, sizeof s, "%u/%u", unsigned(r.followers), unsigned(r.maxFollowers));
  Text(o, 285, 143, f, h, s, 60);
  const int16_t resist[5] = {r.armour, r.fireResist, r.coldResist, r.poisonResist, r.energyResist};
  const int32_t resistY[5] = {84, 101, 116, 129, 143};
  for (int i = 0; i < 5; ++i) {
    snprintf(s, sizeof s, "%d", int(resist[i]));
    // A negative value starts 7 pixels further left to make room for its sign.
    Text(o, resist[i] < 0 ? 348 : 355, resistY[i], f, h, s, 40);
  }
}

void CStatusGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  ApplyFormSize();
  if (Image16* back = FrameBitmap(currentFrame)) BlitFrame(*back, back->width, dirty, SpanCopyTransparent);
  if (Image16* overlay = FrameBitmap(2)) BlitFrame(*overlay, overlay->width, dirty, SpanCopyTransparent);
  const int32_t form = IsBarForm() ? 1 : 0;
  // Children are drawn from the last to the first. Buttons appear in the form they were made for,
  // other children such as the name edit in the bar form alone.
  for (CGump* c = lastChild; c;) {
    CGump* before = c->prev;
    if (c->IsButton() ? c->DrawnWhenMinimised() == form : form == 1) c->Draw(dirty);
    c = before;
  }
}

bool CStatusGump::HitTest(int32_t px, int32_t py) {
  ApplyFormSize();
  Image16* back = FrameBitmap(currentFrame);
  if (!back || px < 0 || py < 0 || px >= back->width || py >= back->height) return false;
  // Clear pixels of the art let the pointer through. The windows of absent mobiles and of members
  // take hits over the whole rectangle; a member's bar frame holds no art, just its name line.
  return !Mobile() || back->at(px, py) != 0 || IsPartyMember(serial);
}

CStatusGump* FindStatusGumpBySerial(uint32_t serial) {
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (g->IsStatus() && static_cast<CStatusGump*>(g)->serial == serial) return static_cast<CStatusGump*>(g);
  }
  return nullptr;
}

void CloseStatusGumpsQuietly(uint32_t serial) {
  // LeaveLists reads the flag while each window is deleted, so it must stay set until the loop
  // ends. The search starts again after each deletion because the list has changed.
  g_quietClose = true;
  while (CStatusGump* stale = FindStatusGumpBySerial(serial)) delete stale;
  g_quietClose = false;
}

CGump* OpenStatusGump(CObj* object) {
  auto* dynamic = IsLivePointer(object) ? dynamic_cast<CDynamicObj*>(object) : nullptr;
  if (!dynamic || !dynamic->IsMobile()) return nullptr;
  if (CGump* open = CGumpManager::FindGumpForObject(dynamic, false, false, CGumpManager::head, true);
      open && open->IsStatus()) {
    auto* status = static_cast<CStatusGump*>(open);
    status->visible = 1;
    // The mobile may have joined the party since the window opened, so its slot is moved now.
    status->MoveToPartyHalf();
    status->ClampToScreen();
    return status;
  }
  auto* made = new CStatusGump(dynamic, dynamic->IsPlayer() ? 0 : 1);
  CGumpManager::AddGump(made, nullptr);
  if (!dynamic->statusGump) dynamic->statusGump = made;
  return made;
}

void RedrawStatusGumpsOf(CMobile* mobile) {
  if (!IsLivePointer(mobile)) return;
  ForEachStatusGumpOf(mobile->serial(), [](CStatusGump* g) { g->Redraw(); });
}

void RedrawPlayerStatusGumps() {
  if (!WorldLists::player) return;
  ForEachStatusGumpOf(WorldLists::player->serial(), [](CStatusGump* g) { g->Redraw(); });
}

void WindowServices::RedrawPlayerStatusBars() { RedrawPlayerStatusGumps(); }

// Finds or makes the mobile's bar and hands it to the pointer as if grabbed at its middle. If the
// mobile's open window is of another kind, the drag ends with null. Capture lets the bar follow
// the pointer beyond its own rectangle.
CGump* DragStatusBarFromWorld(CMobile* mobile) {
  if (!IsLivePointer(mobile)) return nullptr;
  CGump* found = CGumpManager::FindGumpForObject(mobile, false, false, CGumpManager::head, true);
  if (!found) {
    found = new CStatusGump(mobile, 1);
    CGumpManager::AddGump(found, nullptr);
    if (!mobile->statusGump) mobile->statusGump = found;
  }
  if (!found->IsStatus()) return nullptr;
  auto* bar = static_cast<CStatusGump*>(found);
  bar->MoveToPartyHalf();
  bar->visible = 1;
  bar->ClampToScreen();
  bar->draggedFromWorld = 1;
  bar->held = 1;
  bar->grabX = bar->width / 2;
  bar->grabY = bar->height / 2;
  bar->BringToFront(false);
  MouseManager::SetCapture(bar);
  // A new bar has an empty record and draws no values until the answer arrives.
  Send(BuildStatusRequestPacket(kStatusRequestMobile, mobile->serial()));
  return bar;
}
