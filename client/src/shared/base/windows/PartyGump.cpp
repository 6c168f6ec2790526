/*
 * Builds, paints and runs the party manifest window, and gives the speech line its view of the
 * party. Button presses arrive as numbers in OnCommand, which sends a party request, fills the
 * speech line or closes the window. Shared state lives in g_PartyInfo: names are painted into
 * frame 0 only when PaintStatic runs, while frame 1 is repainted from it on each visible draw.
 * Code that changes members or leadership must therefore call RefreshRows, or the old names and
 * buttons stay on screen.
 */
#include "windows/PartyGump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "comm/CommServices.h"
#include "comm/InputWindow.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/TextWindowGump.h"
#include "gumps/ToggleControl.h"
#include "net/GeneralInfoPackets.h"
#include "platform/platform.h"
#include "windows/PartyInfo.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kFrameArt = 2600, kPlateArt = 1141;
// AddButton hands the first two arts of a triple to the button's constructor and uses the third as
// the hover art.
constexpr int32_t kTellArts[3] = {4029, 4031, 4030}, kKickArts[3] = {4017, 4019, 4018};
constexpr int32_t kLeaveArts[3] = {4014, 4016, 4015}, kAddArts[3] = {4008, 4010, 4009};
// Every button here draws one of the messenger's arts, whose texts (the
// tooltips by art) are the messenger's: each has a tooltip of its own (a
// text of the "tooltips" section) that says what it does here. The leave
// button draws the back arrow, the loot toggle the card deleted and the
// addresses lit.
constexpr int32_t kLeaveTooltip = 100062, kLootTooltip = 100074, kTellTooltip = 100079;
constexpr int32_t kMessageTooltip = 100080, kKickTooltip = 100081, kAddTooltip = 100082;
constexpr int32_t kOkArts[3] = {249, 248, 247}, kLootOff = 4002, kLootOn = 4009;
constexpr int32_t kFont = 2, kSmallFont = 1, kHue = 902;
constexpr int32_t kRowTop = 50, kRowStep = 25, kNameChars = 30;
constexpr int32_t kSystemFont = 3;
constexpr char kNoOne[] = "There is no one in that party slot.";
constexpr char kNotInParty[] = "You are not in a party.";
constexpr char kNotLeader[] = "You are not the party leader. You shouldn't have this button.";

LiveRef<PartyGump> g_manifest;
// The loot toggle's state seen at the last draw (program-wide, starts on).
uint8_t g_lastLootState = 1;

bool PlayerInParty() { return g_PartyInfo.Count() > 0; }
// Falls back to the serial kept by the application while no player object exists.
uint32_t PlayerSerial() { return WorldLists::player ? WorldLists::player->serial() : g_App.playerSerial; }

// All buttons share one callback without captures, so the command id is the only thing that tells
// them apart. The ids must stay distinct across the window.
CButtonGump* AddButton(CGump* owner, int32_t x, int32_t y, const int32_t (&arts)[3], int32_t id, int32_t tooltip) {
  auto* b = new CButtonGump(x, y, nullptr, CButtonGump::kPush, 0, [](CGump* o) {
    if (o) o->OnCommand(o->commandId);
  }, arts[0], arts[1], 0);
  b->hoverArt = arts[2];
  b->sendsCommand = 1;
  b->commandValue = id;
  b->tooltipNumber = tooltip;
  CGumpManager::AddGump(b, owner);
  return b;
}

void Text(Image16& image, int32_t x, int32_t baseline, int32_t font, const char* text) {
  FontManager::Drawstring(x, baseline, font, kHue, text, image.data(), image.width,
                          ScreenRect{0, 0, image.width, image.height});
}

int32_t Baseline(int32_t font) {
  int32_t w = 0, h = 0, base = 0;
  FontManager::CalcInfo(font, "A", &w, &h, &base);
  return base;
}

int32_t Width(int32_t font, const char* text) { return FontManager::StringWidthN(font, int32_t(strlen(text)), text); }

// Switches the speech line to party mode and replaces whatever was typed there. Without an input
// window the request is dropped.
void PutSpeechLine(const std::u16string& text) {
  if (!g_InputWindow) return;
  g_InputWindow->SetMode(CInputWindow::kParty);
  g_InputWindow->text = text;
  g_InputWindow->Redraw();
}

// Adapter between the speech line and the party state. It keeps no data of its own, so each answer
// reflects g_PartyInfo at the moment of the call.
class PartySpeech : public SpeechLineParty {
 public:
  bool IsMember() override { return PlayerInParty(); }
  // An index outside 0 to 9 gives serial 0, the same answer as an empty slot.
  uint32_t MemberSerial(int k) override { return k >= 0 && k < PartyInfo::kMaxMembers ? g_PartyInfo.members[k].serial : 0; }
  std::string MemberName(int k) override {
    return k >= 0 && k < PartyInfo::kMaxMembers ? std::string(g_PartyInfo.members[k].name) : std::string();
  }
  bool InvitationPending() override { return g_PartyInfo.invitationPending; }
  void ClearInvitation() override { g_PartyInfo.invitationPending = false; }
  // The leading :: picks the global packet function. Without it these methods, which have the same
  // names, would call themselves without end.
  void SendPartyRemoveMember(uint32_t s) override { ::SendPartyRemoveMember(s); }
  void SendPartyAddMember(uint32_t s) override { ::SendPartyAddMember(s); }
  void SendPartyAccept() override { ::SendPartyAccept(); }
  void SendPartyDecline() override { ::SendPartyDecline(); }
  void SendPartyPrivateMessage(const std::u16string& t, uint32_t s) override { ::SendPartyPrivateMessage(t, s); }
  void SendPartyMessage(const std::u16string& t) override { ::SendPartyMessage(t); }
};
PartySpeech g_partySpeech;

}  // namespace

SpeechLineParty* PartySpeechServices() { return &g_partySpeech; }

// The window is wider than the painted kWidth: the extra columns stay zero in both frames, and
// zero pixels neither show nor count as hits.
PartyGump::PartyGump()
    : CGump(0, 0, nullptr, nullptr, 2, 455 + GumpArtWidth(202) + GumpArtWidth(203), kHeight) {
  className = "party gump";
  rowLength = RowLengthFor(width);
  x = (CGumpManager::ScreenWidth() - width) / 2;
  y = (CGumpManager::ScreenHeight() - height) / 2;
  MakeFrameBitmap(0, width, height);
  MakeFrameBitmap(1, width, height);
  for (int32_t i = 0; i < PartyInfo::kMaxMembers; ++i)
    AddButton(this, 35, kRowTop + kRowStep * i, kTellArts, kTell + i, kTellTooltip);
  AddButton(this, 70, 310, kTellArts, kMessage, kMessageTooltip);
  // The toggle starts from the current permission, so that opening the window does not alter it.
  lootToggle = new CToggleControlGump(70, 335, 0, kLootOff, kLootOn, kFont, kHue, "", g_PartyInfo.canLoot ? 1 : 0, 0, 0);
  CGumpManager::AddGump(lootToggle, this);
  lootToggle->tooltipNumber = kLootTooltip;
  AddButton(this, 70, 360, kLeaveArts, kLeave, kLeaveTooltip);
  AddButton(this, 225 - GumpArtWidth(kOkArts[0]) / 2, 430, kOkArts, kOk, CGump::kTooltipFromArt);
  // Comes after both frames exist, because it ends by painting the names into frame 0.
  RefreshRows();
  g_manifest = this;
}

PartyGump::~PartyGump() {
  // Only the registered window clears the reference; another instance must not unregister the open
  // one.
  if (g_manifest == this) g_manifest = nullptr;
  // Releases the capture so that the mouse manager is not left pointing at a destroyed window.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

// Deletes the buttons that still exist and empties the references, so calling it twice in a row
// does no harm.
void PartyGump::DeleteRowButtons() {
  for (LiveRef<CButtonGump>& b : kickButtons) {
    if (b) delete b.get();
    b = nullptr;
  }
}

void PartyGump::DeleteAddButton() {
  if (addButton) delete addButton.get();
  addButton = nullptr;
}

void PartyGump::CreateAddButton() {
  DeleteAddButton();
  addButton = AddButton(this, 70, 385, kAddArts, kAdd, kAddTooltip);
}

// Brings buttons and names in line with the party state. Old buttons go first, since otherwise
// each refresh would stack another set on top. Only a leader gets kick and add buttons; slot 3
// (the fourth row) has its kick button at y 125 with id 23.
void PartyGump::RefreshRows() {
  DeleteRowButtons();
  DeleteAddButton();
  if (g_PartyInfo.leader) {
    for (int32_t i = 0; i < PartyInfo::kMaxMembers; ++i)
      kickButtons[i] = AddButton(this, 80, kRowTop + kRowStep * i, kKickArts, kKick + i, kKickTooltip);
    CreateAddButton();
  }
  PaintStatic();
}

void PartyGump::PaintStatic() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  // Zero is the transparent value, so clearing first removes the old names instead of letting new
  // ones overprint them.
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  DrawResizePicInRect(0, 0, kWidth, kHeight, kFrameArt, *frame);
  const int32_t plateW = GumpArtWidth(kPlateArt), plateH = GumpArtHeight(kPlateArt);
  for (int32_t i = 0; i < PartyInfo::kMaxMembers; ++i) {
    const int32_t py = kRowTop + kRowStep * i, px = (kWidth - plateW) / 2 + 45;
    DrawGumpArt(SpanCopyTransparent, kPlateArt, px, py, frame->data(), frame->width, frame->height);
    char row[64];
    // The precision caps the name at 30 bytes, which also keeps the read inside its 32-byte array.
    // The longest row, "[10] " plus 30 characters, fits the buffer easily.
    snprintf(row, sizeof row, "[%d] %.*s", i + 1, kNameChars, g_PartyInfo.members[i].name);
    int32_t w = 0, h = 0, base = 0;
    FontManager::CalcInfo(kFont, row, &w, &h, &base);
    // Text is placed by its baseline, so the font's base offset is added to the centred top edge.
    Text(*frame, px + (plateW - w) / 2, py + (plateH - h) / 2 + base, kFont, row);
  }
  const char title[] = "Party Manifest";
  Text(*frame, (kWidth - Width(kFont, title)) / 2, Baseline(kFont) + 20, kFont, title);
  Text(*frame, 40, Baseline(kSmallFont) + 30, kSmallFont, "Tell");
  Text(*frame, GumpArtWidth(4008) + 80, Baseline(kFont) + 307, kFont, "Send the party a message");
  NoteFrameChange();
}

void PartyGump::PaintState() {
  Image16* frame = FrameBitmap(1);
  if (!frame) return;
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  const int32_t left = GumpArtWidth(4008) + 80, base = Baseline(kFont);
  Text(*frame, left, base + 334, kFont, g_PartyInfo.canLoot ? "Party can loot me" : "Party CANNOT loot me");
  if (g_PartyInfo.leader) {
    Text(*frame, left, base + 360, kFont, "Disband the party");
    Text(*frame, 80, Baseline(kSmallFont) + 30, kSmallFont, "Kick");
    Text(*frame, left, base + 385, kFont, "Add New Member");
  } else {
    Text(*frame, left, base + 360, kFont, "Leave the party");
  }
}

void PartyGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  // The toggle's change reaches the party state here, once per change.
  if (lootToggle && lootToggle->state != g_lastLootState) {
    g_lastLootState = lootToggle->state;
    // A toggle that merely catches up with the stored permission sends nothing. Outside a party a
    // new choice is stored but not sent.
    if ((lootToggle->state != 0) != g_PartyInfo.canLoot) {
      g_PartyInfo.canLoot = lootToggle->state != 0;
      if (PlayerInParty()) SendPartyCanLoot();
    }
  }
  // Runs after the toggle has been read, so the loot text already shows the new choice in this
  // same draw.
  PaintState();
  for (int32_t f = 0; f < 2; ++f)
    if (Image16* bitmap = FrameBitmap(f)) BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
  // Children are drawn after the frames and from last to first, which leaves the first child on
  // top.
  for (CGump* c = lastChild; c; c = c->prev) {
    c->Draw(dirty);
  }
}

// A point hits where either frame has a nonzero pixel, so state texts count as well as the
// background.
bool PartyGump::HitTest(int32_t px, int32_t py) {
  for (int32_t f = 0; f < 2; ++f) {
    const Image16* bitmap = FrameBitmap(f);
    if (bitmap && px >= 0 && py >= 0 && px < bitmap->width && py < bitmap->height && bitmap->at(px, py)) return true;
  }
  return false;
}

void PartyGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  // The press point is kept as the reference for dragging in OnMouseMove.
  buttonDown = 1;
  pressX = px;
  pressY = py;
  click.Count(plat::Ticks());
}

void PartyGump::OnLButtonUp(int32_t, int32_t) {
  buttonDown = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void PartyGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // The object is gone after this, so it has to stay the last statement.
  delete this;
}

void PartyGump::OnMouseMove(int32_t px, int32_t py) {
  // The distance from the press point is the step to move: pressed at x 40 and now at 43, the
  // window goes 3 to the right.
  if (buttonDown) Move(px - pressX, py - pressY, true, nullptr, true);
}

// Dispatches by id range: 10 to 19 tell a row's member, 20 to 29 kick one, and the rest are single
// commands. Subtracting the base gives the member index.
void PartyGump::OnCommand(int32_t id) {
  if (id >= kTell && id < kTell + PartyInfo::kMaxMembers) {
    if (!g_PartyInfo.members[id - kTell].serial) {
      SpeechOut().SystemMessage(kNoOne, 0, kSystemFont);
      return;
    }
    // Builds "t" and the row number counted from 1. Id 10 gives "t1" and id 19 gives "t10", the
    // longest case at three characters.
    char16_t text[8];
    const int32_t row = id - kTell + 1;
    int32_t n = 0;
    text[n++] = u't';
    if (row >= 10) text[n++] = u'0' + char16_t(row / 10);
    text[n++] = u'0' + char16_t(row % 10);
    PutSpeechLine(std::u16string(text, size_t(n)));
  } else if (id >= kKick && id < kKick + PartyInfo::kMaxMembers) {
    // Copied by value because the loop below clears the matching entry while still comparing
    // against it.
    const uint32_t serial = g_PartyInfo.members[id - kKick].serial;
    if (!serial) {
      SpeechOut().SystemMessage(kNoOne, 0, kSystemFont);
    } else if (g_PartyInfo.leader) {
      SendPartyRemoveMember(serial);
      for (PartyMember& m : g_PartyInfo.members)
        if (m.serial == serial) m = PartyMember();
      // The row is emptied at once, without waiting for the server, and frame 0 needs repainting
      // to show it.
      PaintStatic();
    } else {
      SpeechOut().SystemMessage(kNotLeader, 0, kSystemFont);
    }
  } else if (id == kAdd) {
    // Ignored while a target cursor is already active. Serial 0 names no member in the request.
    if (!g_App.targeting) SendPartyAddMember(0);
  } else if (id == kMessage) {
    if (PlayerInParty())
      PutSpeechLine(u" ");
    else
      SpeechOut().SystemMessage(kNotInParty, 0, kSystemFont);
  } else if (id == kLeave) {
    if (PlayerInParty()) {
      // Leaving is sent as the removal of the player's own serial. The same request serves a
      // leader, whose label reads "Disband the party".
      SendPartyRemoveMember(PlayerSerial());
      PaintStatic();
    } else {
      SpeechOut().SystemMessage(kNotInParty, 0, kSystemFont);
    }
  } else if (id == kOk) {
    // Nothing may touch the window after this point.
    delete this;
  }
}

PartyGump* OpenPartyGump() {
  // An open window is raised and pulled back onto the screen, so one that was dragged out of reach
  // can be recovered.
  if (PartyGump* open = g_manifest.get()) {
    open->BringToFront(false);
    open->ClampToScreen();
    return open;
  }
  auto* g = new PartyGump();
  CGumpManager::AddGump(g, nullptr);
  return g;
}

PartyGump* OpenPartyManifest() { return OpenPartyGump(); }

CGump* OpenPartyChatWindow() {
  // Tested before party membership, so an open chat window is still raised and returned after the
  // player has left the party.
  if (CGumpManager::partyChatGump) {
    CGumpManager::partyChatGump->BringToFront(false);
    return CGumpManager::partyChatGump;
  }
  if (!PlayerInParty()) return nullptr;
  auto* w = new TextWindowGump(1, 1, 200, 100, u"Party Chat");
  CGumpManager::AddGump(w, nullptr);
  // Registering the window lets the next call find it instead of making a second one.
  CGumpManager::partyChatGump = w;
  return w;
}
