/*
 * Runs the player's chat window with a game master, built from frame strips, three text boxes, a
 * scroll bar and three buttons that one layout calculation places. Typed lines go from the input
 * through OnLineEntered to the comm services; incoming ones reach the history through
 * GMChatShowIncoming. The history and the bar do not know each other and report through the
 * window. CGumpManager::gmChatGump holds the window: the constructor sets it, the destructor
 * clears it, and the free functions look it up there. InstallGMChatWindow must run before the
 * desktop records can reach this window through their slot.
 */
#include "comm/GMChatGump.h"

#include <algorithm>
#include <string>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "comm/ChatGump.h"
#include "comm/CommServices.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerDraw.h"
#include "comm/MessengerState.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "render/GumpArt.h"
#include "render/Spans.h"

namespace {

constexpr int32_t kBoxWidth = 150, kBoxHeight = 100;
constexpr size_t kNameLimit = 255;
// The history line kind in the system message's colour.
constexpr int32_t kSystemLineKind = 5;

std::u16string Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// "session name", as commands 10, 11 and 12 carry the chat.
std::u16string SessionText(int32_t session, const std::u16string& name) { return Decimal(session) + u" " + name; }

// Gives null for a null pointer as well as for another kind of gump, so callers need just one
// test.
GMChatGump* AsGMChat(CGump* gump) { return dynamic_cast<GMChatGump*>(gump); }

// The button starts at 0, 0 because Layout places it later, using the size its art gave it.
CButtonGump* AddButton(CGump* owner, int32_t up, int32_t down, GumpCommand callback) {
  auto* button = new CButtonGump(0, 0, owner, CButtonGump::kPush, 0, callback, up, down, 0);
  CGumpManager::AddGump(button, owner);
  return button;
}

// Sets the position only; buttons keep the size of their art.
void Place(CGump* child, const GMChatLayout::Rect& r) {
  child->x = r.x;
  child->y = r.y;
}

// The engine's reply to a history line offered for translation: added in
// the plain colour, tagged with the user's language, while the history
// that asked is still the window's.
void AddTranslatedHistoryLine(void* history, uint32_t, const char16_t*, const char16_t* translated) {
  GMChatGump* chat = TheGMChatGump();
  // The history pointer is compared but not followed, since the box that asked may be gone by the
  // time the reply comes.
  if (!chat || chat->history != history || !translated) return;
  // At most three of the four zeroed units are filled, so the tag stays terminated. The cast to
  // uint8_t keeps a char above 0x7F from being sign-extended.
  char16_t tag[4] = {};
  if (const char* code = LanguageManager::getUserLanguageCodeString())
    for (int i = 0; i < 3 && code[i]; ++i) tag[i] = char16_t(uint8_t(code[i]));
  chat->history->AddLine(translated, uint16_t(g_Config.chatColorText), 0, -1, -1, tag);
}

}  // namespace

GMChatBorder::GMChatBorder(CGump* owner) : ChatBorder(owner) { className = "GMChatBorder"; }

GMChatTextBox::GMChatTextBox(CGump* owner, bool wrap, bool pickable, int32_t maximumLines, int32_t boxId,
                             int32_t background)
    : ChatTextBox(owner, wrap, pickable, maximumLines, boxId, background) {
  className = "GMChatTextBox";
}

GMChatScrollBar::GMChatScrollBar(CGump* owner) : ChatScrollBar(owner) { className = "GMChatScrollBar"; }

void GMChatScrollBar::SetRect(int32_t x0, int32_t y0, int32_t h) {
  // The base call goes first: the two pixels are added to the width it leaves, and the track
  // picture is then made at the widened size.
  ChatScrollBar::SetRect(x0, y0, h);
  width = rowLength = width + 2;
  Image16& track = MakeFrameBitmap(0, width, height);
  TileGumpArtInRect(0, 0, width, height, kTrackArt, track, false);
}

std::u16string& GMChatTextBox::GetTooltip(std::u16string& text, int32_t x0, int32_t y0) {
  // Names CGump's version outright, which passes over the one between, ChatTextBox's.
  return CGump::GetTooltip(text, x0, y0);
}

// Stacks the parts from top to bottom so that each ends where a strip begins. With strips 4 thick,
// an arrow 20 high, H 200 and a divider at 150, the history starts at 28 and is 122 high, ending
// at 150; the input starts at 154 and is 42 high, ending at 196, where the bottom strip lies.
GMChatLayout LayOutGMChat(int32_t W, int32_t H, int32_t gripWidth, int32_t gripHeight, int32_t closeWidth,
                          int32_t minimiseWidth) {
  using namespace gmchatart;
  const int32_t h27 = GumpArtHeight(kHorizontal), w2701 = GumpArtWidth(kVertical);
  int32_t w252 = 0, h252 = 0;
  GetGumpArtSize(kTitleArrow, &w252, &h252);
  GMChatLayout l;
  // The input area keeps its height and the history takes up any growth. In a low window
  // kMinDivider wins instead, and the input is what shrinks.
  const int32_t D = std::max(H - GMChatGump::kInputHeight, GMChatGump::kMinDivider);
  l.divider = D;
  l.borders = {{
      {false, kHorizontal, 0, 0, W},
      {false, kHorizontal, 0, H - h27, W},
      {false, kHorizontal, w2701, h27 + h252, W - 2 * w2701},
      {false, kHorizontal, w2701, D, W - 2 * w2701},
      {true, kVertical, 0, h27, H - 2 * h27},
      {true, kVertical, W - w2701, h27, H - 2 * h27},
      {true, kTrack, w2701, h27, h252},
  }};
  l.grip = {W - gripWidth - w2701, H - gripHeight - h27, gripWidth, gripHeight};
  // Layout does not read the sizes given as 0 here and below: Place uses x and y alone, and the
  // bar takes only its height.
  l.close = {W - closeWidth - w2701, h27, closeWidth, 0};
  l.minimise = {l.close.x - minimiseWidth, h27, minimiseWidth, 0};
  l.title = {w2701, h27, W - 2 * w2701 - closeWidth - minimiseWidth, h252};
  l.bar = {w2701, 2 * h27 + h252, 0, D - 2 * h27 - h252};
  // Starts past the arrow's width plus 2, the same two pixels that GMChatScrollBar::SetRect adds
  // to the bar.
  l.history = {w2701 + w252 + 2, 2 * h27 + h252, W - 2 * w2701 - 2 - w252, D - 2 * h27 - h252};
  l.input = {w2701, D + h27, W - 2 * w2701, H - 2 * h27 - D};
  return l;
}

GMChatGump::GMChatGump(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  className = "GMChatGump";
  // Session and name are copied, so the end command sent by the destructor still names this chat
  // if GMChatSession has changed since.
  session = GMChatSession.session;
  gmName = GMChatSession.name.substr(0, kNameLimit);
  CGumpManager::gmChatGump = this;
  x = x0;
  y = y0;
  width = rowLength = std::max(w, 1);
  height = std::max(h, 1);
  // Frame 1 holds the minimised picture. At full size the window draws no picture of its own, only
  // its children.
  AllocateFrames(2);
  frameCount = 2;
  GetGumpArtSize(gmchatart::kMinimised, &altWidth, &altHeight);
  DrawMinimisedFrame();

  // Each part made stands in front of those made before it: the strips at
  // the back, the buttons in front.
  for (GMChatBorder*& border : borders) border = new GMChatBorder(this);
  const ConfigState& c = g_Config;
  titlePane = new GMChatTextBox(this, false, false, 1, kTitleBox, c.chatColorConferenceMenuBackground);
  history = new GMChatTextBox(this, true, false, kHistoryLines, kHistoryBox, c.chatColorTextBackground);
  input = new GMChatTextBox(this, true, false, kInputLines, kInputBox, c.chatColorInputBackground);
  bar = new GMChatScrollBar(this);
  minimiseButton = AddButton(this, gmchatart::kMinimise, gmchatart::kMinimiseDown, [](CGump* o) { o->Minimize(); });
  closeButton = AddButton(this, gmchatart::kClose, gmchatart::kCloseDown, CloseOwnerGump);
  grip = AddButton(this, gmchatart::kGrip, gmchatart::kGrip, [](CGump* o) {
    if (GMChatGump* chat = AsGMChat(o)) chat->StartResize();
  });
  titlePane->AddLine(kTitle, uint16_t(c.chatColorSystemMessage), 0, -1, -1, nullptr);
  history->AddLine(kWelcome, uint16_t(c.chatColorSystemMessage), 0, -1, -1, nullptr);
  // One empty line gives the cursor and AppendToLastLine something to work on.
  input->AddLine(u"", uint16_t(c.chatColorInput), 0, -1, -1, nullptr);
  // Needs all the parts to exist, because it uses their pointers without testing them.
  Layout();
  CGumpManager::AddGump(this, nullptr);
  // The first of two acceptances; OpenGMChat sends the second.
  SendChatCommand(kGMChatAccept, SessionText(session, gmName));
}

GMChatGump::~GMChatGump() {
  // Cleared only if it still points here, so that another window registered since is not
  // forgotten.
  if (CGumpManager::gmChatGump == this) CGumpManager::gmChatGump = nullptr;
  // However the window goes (its close button, the server's end, the
  // logout's teardown), the server hears that the chat is over.
  SendChatCommand(kGMChatEnd, SessionText(session, gmName));
}

// Positions everything anew from width and height, so it can be run after any change of size.
// Button sizes are read from the buttons themselves, and the boxes are redrawn because their
// rectangles may have changed.
void GMChatGump::Layout() {
  const GMChatLayout l =
      LayOutGMChat(width, height, grip->width, grip->height, closeButton->width, minimiseButton->width);
  for (size_t i = 0; i < borders.size(); ++i) {
    const GMChatLayout::Strip& s = l.borders[i];
    borders[i]->SetRect(s.vertical, s.art, s.x, s.y, s.length);
  }
  Place(grip, l.grip);
  Place(closeButton, l.close);
  Place(minimiseButton, l.minimise);
  bar->SetRect(l.bar.x, l.bar.y, l.bar.height);
  auto set = [](GMChatTextBox* box, const GMChatLayout::Rect& r) {
    box->SetRect(r.x, r.y, r.width, r.height);
    box->Redraw();
  };
  set(titlePane, l.title);
  set(history, l.history);
  set(input, l.input);
}

void GMChatGump::SetSize(int32_t w, int32_t h, int32_t) {
  width = rowLength = std::max(w, 1);
  height = std::max(h, 1);
  Layout();
}

void GMChatGump::StartResize() {
  int32_t sx = 0, sy = 0;
  GumpToScreenCoords(&sx, &sy);
  grabX = width;
  grabY = height;
  // The largest size reaches from the window's corner to the screen's edge: on a screen 1024 wide,
  // a window at 300 can grow to 724.
  CGumpManager::AddGump(new ResizeGump(sx, sy, width, height, kMinWidth, kMinHeight, CGumpManager::ScreenWidth() - sx,
                                       CGumpManager::ScreenHeight() - sy, this, 0),
                        nullptr);
}

void GMChatGump::AddLine(const std::u16string& text, int32_t kind, int32_t selectionStart, int32_t selectionEnd,
                         const char16_t* tag) {
  // The kind picks a pair of colours, one for the text and one for the selected part. A kind
  // without a case, such as the 0 of incoming lines, keeps the plain text and name colours.
  const ConfigState& c = g_Config;
  int32_t colour = c.chatColorText, selection = c.chatColorName;
  switch (kind) {
    case 1:
    case 3:
      colour = c.chatColorOpsText;
      selection = c.chatColorOpsName;
      break;
    case 2:
      colour = c.chatColorMutedText;
      selection = c.chatColorMutedName;
      break;
    case 4:
      colour = c.chatColorSelfText;
      selection = c.chatColorSelfName;
      break;
    case kSystemLineKind: colour = selection = c.chatColorSystemMessage; break;
    default: break;
  }
  history->AddLine(text, uint16_t(colour), uint16_t(selection), selectionStart, selectionEnd, tag);
}

DesktopRecord GMChatGump::DesktopPlaceRecord() {
  // While minimised, x and y belong to the small picture, so the full window's own place is saved;
  // the next opening then puts it back where it stood.
  const int32_t px = altSize ? normalX : x, py = altSize ? normalY : y;
  return MakeDesktopRecord(DSK_GMCHAT, {px, py, width, height, altSize ? 1 : 0, 1});
}

void GMChatGump::FocusInput() {
  // The window takes the focus, not the input box, and OnKey and OnFocusLost pass on to the box
  // what they receive.
  CGumpManager::SetFocus(this);
  input->CursorToEnd();
}

void GMChatGump::Restore() {
  if (altSize) Maximize();
  DrawMinimisedFrame();
  FocusInput();
}

void GMChatGump::OnLinePicked(const std::u16string& text, CGump*) {
  input->AppendToLastLine(text);
  // The '$' rule may have entered the line and with it closed nothing, but
  // the window stays: it takes the keys.
  FocusInput();
}

// A line the connection does not take stays in the input line, to be sent
// again, and the history says it did not go.
bool GMChatGump::OnLineEntered(const std::u16string& text, CGump*) {
  // A result above 0 means the line was taken. Session 7, name "Ann" and the line "hi" go out as
  // "7 Ann hi".
  if (CommServicesSlot::Get().GMChatQueueCommandW(kGMChatLine, SessionText(session, gmName) + u" " + text) > 0)
    return true;
  AddLine(kMessengerNotSent, kSystemLineKind, -1, -1, nullptr);
  return false;
}

void GMChatGump::OnScrollChanged(int32_t position, int32_t maximum, int32_t boxId) {
  // The box id is tested because the bar follows the history alone; a report from another box must
  // not move it.
  if (boxId == kHistoryBox) bar->SetThumbPosition(position, maximum);
}

void GMChatGump::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* from) {
  if (from == bar) history->OnThumbMoved(position, range);
}

void GMChatGump::OnScrollStep(int32_t direction, ChatScrollBar* from) {
  if (from == bar) history->ScrollLine(direction != 0);
}

void GMChatGump::OnFocusLost() { input->OnFocusLost(); }

void GMChatGump::OnKey(uint32_t key) { input->OnKey(key); }

void GMChatGump::DrawMinimisedFrame() {
  Image16& picture = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
  DrawGumpArt(SpanCopyTransparent, gmchatart::kMinimised, 0, 0, picture.data(), picture.width, picture.height);
}

void GMChatGump::PreDraw(const ScreenRect& dirty) { PreDrawMessengerWindow(this, dirty); }

void GMChatGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (!altSize) {
    DrawMessengerChildren(this, dirty);
    return;
  }
  if (Image16* picture = FrameBitmap(1)) BlitFrame(*picture, picture->width, dirty, SpanCopyTransparent);
}

bool GMChatGump::HitTest(int32_t px, int32_t py) {
  // Minimised, the picture's pixels decide; at full size a point counts only where a child is hit.
  if (altSize) return MessengerPixelHit(FrameBitmap(1), px, py);
  return MessengerChildHit(this, px, py);
}

CGump* GMChatGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
  // The children still exist while minimised but are not drawn, so the search must stop at the
  // window and not find them.
  if (altSize) return HitTest(px, py) ? this : nullptr;
  return CGump::GetGumpAt(px, py, excluded);
}

std::u16string& GMChatGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  if (altSize) return MinimisedChatTooltip(text);
  return ChatPart::GetTooltip(text, px, py);
}

void GMChatGump::OnLButtonDown(int32_t px, int32_t py) { clicks.Press(this, px, py); }

void GMChatGump::CheckClick() { clicks.Check(); }

void GMChatGump::OnMouseMove(int32_t px, int32_t py) {
  // Moves by the distance from the grabbed point, and only while the button is held.
  if (clicks.pressed) Move(px - grabX, py - grabY, true, nullptr, true);
}

void GMChatGump::OnLButtonUp(int32_t px, int32_t py) {
  const WindowClicks::Release release = clicks.Let();
  // The restoring double click's release lies where the minimised picture
  // was, on the title pane as often as not: it is not a click into the
  // window, and the keys go to the input all the same.
  const bool restored = release == WindowClicks::kDoubleClick && altSize;
  // The flag is worked out before this call because Restore ends the minimised state it tests. A
  // double click on the full window leaves it false and goes on as an ordinary click.
  if (restored) Restore();
  // The end of a drag and a single click on the minimised picture stop here too, without giving
  // the input the focus.
  if (release == WindowClicks::kEndedDrag || restored || altSize) {
    MouseManager::SetCapture(nullptr);
    return;
  }
  // The right and bottom edges are exclusive: a pane at 4 with width 100 covers 4 to 103. A click
  // in the title leaves the focus as it is.
  const bool inTitle = px >= titlePane->x && py >= titlePane->y && px < titlePane->x + titlePane->width &&
                       py < titlePane->y + titlePane->height;
  if (!inTitle) {
    FocusInput();
    // The click offers the line under it for translation; a reply is added later by
    // AddTranslatedHistoryLine.
    OfferLineTranslation(history, px, py, AddTranslatedHistoryLine);
  }
  MouseManager::SetCapture(nullptr);
}

GMChatGump* TheGMChatGump() {
  CGump* g = CGumpManager::gmChatGump;
  return g ? AsGMChat(g) : nullptr;
}

// Returns the window already open, else a new one if the chat is connected, else null, which
// callers must expect.
CGump* CGumpManager::OpenGMChat() {
  if (GMChatGump* open = TheGMChatGump()) {
    open->BringToFront(false);
    if (!open->altSize) open->FocusInput();
    return open;
  }
  // A connect still in progress is not a chat the server can take.
  if (!CommServicesSlot::Get().GMChatConnected()) return nullptr;
  // An x of -1 means that no place has been saved, and the default opening place is used with its
  // size.
  const DesktopPlace& saved = Desktop().gmChat;
  const ChatRect place = ChatOpeningPlace(GMChatGump::kDefaultWidth, GMChatGump::kDefaultHeight);
  GMChatGump* chat = saved.x == -1 ? new GMChatGump(place.x, place.y, place.width, place.height)
                                   : new GMChatGump(saved.x, saved.y, saved.width, saved.height);
  // What the player types next is meant for the game master, not for the
  // world's speech line; a minimised window waits for its double click.
  if (saved.x != -1 && saved.minimised)
    chat->Minimize();
  else
    chat->FocusInput();
  // The server counts this second acceptance as the window's: it expects
  // the line twice.
  SendChatCommand(kGMChatAccept, SessionText(GMChatSession.session, GMChatSession.name.substr(0, kNameLimit)));
  return chat;
}

void GMChatShowIncoming(const std::u16string& argument) {
  GMChatGump* chat = TheGMChatGump();
  // A line that arrives while no window is open is dropped.
  if (!chat) return;
  // The session number goes; the game master's name and the text stay.
  const size_t blank = argument.find(u' ');
  // "7 Ann hello" is shown as "Ann hello"; an argument without a blank adds an empty line.
  const std::u16string shown = blank == std::u16string::npos ? std::u16string() : argument.substr(blank + 1);
  chat->AddLine(shown, 0, -1, -1, nullptr);
}

void GMChatOfferInvitation() {
  // Centres the box in the game window: at a width of 800 its left edge is (800 - 150) / 2 = 325.
  // The answer is told apart by kResultAcceptGMChat.
  const int32_t gw = GetGameWindowWidth(), gh = GetGameWindowHeight();
  OpenYesNoBox(nullptr, kResultAcceptGMChat, u"A GM is requesting a chat session.", (gw - kBoxWidth) / 2,
               (gh - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
}

void GMChatEndedByServer() {
  GMChatGump* chat = TheGMChatGump();
  if (!chat) return;
  // The centre is taken while the window still exists: at x 100 and width 300 it is 250, which
  // puts the box at 175.
  const int32_t cx = chat->x + chat->width / 2, cy = chat->y + chat->height / 2;
  OpenOkBox(nullptr, kResultNotice, u"The GM has ended this chat session.", cx - kBoxWidth / 2, cy - kBoxHeight / 2,
            kBoxWidth, kBoxHeight);
  // The destructor sends kGMChatEnd here as well, although the server ended the chat.
  delete chat;
}

namespace {

// The place is remembered by the desktop's reader before this hook runs;
// the window itself waits for a game master's next invitation.
bool RestoreGMChat(const DesktopRecord&) { return true; }

bool DescribeGMChat(CGump* gump, DesktopRecord* record) {
  auto* chat = AsGMChat(gump);
  // On false the record is left untouched.
  if (!chat || !record) return false;
  *record = chat->DesktopPlaceRecord();
  return true;
}

class GMChatRecords : public GMChatDesktopRecords {
 public:
  bool RestoreRecord(const DesktopRecord& record) override { return RestoreGMChat(record); }
  bool DescribeWindow(uint8_t, CGump* gump, DesktopRecord* record) override { return DescribeGMChat(gump, record); }
};
// The slot is given this object's address, so it has static storage and outlives any window.
GMChatRecords g_gmChatRecords;

}  // namespace

void InstallGMChatWindow() { GMChatDesktopRecordsSlot::Set(&g_gmChatRecords); }
