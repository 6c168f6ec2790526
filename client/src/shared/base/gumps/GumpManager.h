// The owner of every window: the top-level list in z-order (head in front),
// the keyboard focus, the modal window, the window under the mouse, and the
// frame's drawing of the windows over the world.
//
// Windows are drawn straight into the back buffer over the world the
// renderer left there. Before a frame's windows draw, the world pixels under
// each are saved (`CGump::PreDraw`); once the frame is shown they are copied
// back, newest first, so the back buffer holds only the world again and the
// renderer never redraws the world for a window. The back buffer is a ring
// (app/Presentation.h): a rectangle that crosses the ring's wrap point is
// drawn in pieces, each in one straight stretch of memory, and only the last
// piece shows the frame.
//
// Walks over the list may call into windows that delete windows, the next
// one of the walk included: such walks keep their next window in one of two
// cursors (close and update) that a window moves on when it names it, as it
// leaves the list at the start of its teardown. A window whose teardown has
// begun is in no list, so the links are followed without a test. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"

class CWaitingGump;
class TooltipGump;
struct DesktopRecord;

// A saved rectangle of world pixels: where it lies in the save buffer and in
// the back buffer (pixel indexes) and the rectangle it covers.
struct GumpSaveRecord {
  int64_t saveIndex = 0;
  int64_t backIndex = 0;
  ScreenRect rect;
};

class CGumpManager {
 public:
  static constexpr int32_t kMaxSaveRecords = 32768;
  static constexpr int32_t kSaveBufferPixels = 640 * 480;
  static constexpr int32_t kCascadeStart = 16;

  static void startup();
  static void shutdown();
  static bool started();

  // Links the gump as the front-most child of the parent, or at the head of
  // the top-level list.
  static void AddGump(CGump* gump, CGump* parent, int32_t unused = 0);
  // Links a top-level window at the back of the list, behind every other
  // window; the windows opened later open in front of it.
  static void AddGumpAtBack(CGump* gump);
  // Links a top-level window just in front of the world view, behind every
  // window (at the front when there is no world view).
  static void AddGumpOverWorld(CGump* gump);
  // Takes a window out of the list it stands in (its parent's children, or
  // the top level); a window in no list is left as it is.
  static void Unlink(CGump* gump);
  static void SetFocus(CGump* gump);
  static void ReleaseFocus();
  static CWaitingGump* OpenMessageBox(const char* text, CGump* owner, bool large, bool disconnect, bool innerPanel);
  static CWaitingGump* OpenMessageBox(const char16_t* text, CGump* owner, bool large, bool disconnect,
                                      bool innerPanel);

  static CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded, bool barksSolid);
  // GetGumpAt(x, y, nullptr, false), with GetGumpAt(x, y, nullptr, true)
  // left in `solidOnly`, in one walk over the windows where it can.
  static CGump* GetGumpsAt(int32_t x, int32_t y, CGump** solidOnly);
  // Where a right press goes: like GetGumpAt, but overhead speech is always
  // passed over (the object-property tooltip counts as a window).
  static CGump* GetRightButtonTarget(int32_t x, int32_t y);
  static void DrawAllGumps(const ScreenRect& dirty, bool present);
  static void Update();
  static void UpdateBarks();
  // Whether the update at a frame at `at` (plat::Ticks) would change
  // nothing, nothing else having happened since the last one: no window
  // steps on its own, no overhead text ends by then, no effect sequence
  // waits to play on.
  static bool RestsAt(uint32_t at);
  static void RepositionBarks();
  static bool IsBarkSolid(CGump* bark);

  static CGump* FindGumpForObject(CObj* object, bool wantPaperdoll, bool wantShop, CGump* list, bool wantStatus);
  // Opens the window of a gump id for an object, or raises (and restores)
  // the one that already shows it (GumpManager_open.cpp).
  static constexpr int32_t kStackSplitId = 49;
  static CGump* OpenGump(CObj* object, int32_t id, CGump* parent, bool container, bool wantStatus);
  static CGump* FindOwnerGump(CObj* object);
  // Raises the game-master chat window, or, only while its connection is
  // made, opens it for the offered session and accepts the chat once more
  // (comm/GMChatGump.cpp).
  static CGump* OpenGMChat();
  // The messenger's message list: asks the server for the list ("/s "),
  // then raises (and restores) the open window or makes it at the saved
  // desktop place, else at 120, 90, 400 x 400 (comm/MessengerListGump.cpp).
  static CGump* OpenMessenger();
  // The messenger's web window: raised, or made at the saved place, else at
  // 0, 0, 640 x 480; then the default page is asked for
  // (comm/MessengerWebGump.cpp).
  static CGump* OpenMessengerWeb();
  // The quest pointer, made on first use (GumpManager_open.cpp).
  static CGump* ShowQuestPointer(int32_t x, int32_t y, bool show);

  // The desktop (GumpManager_desktop.cpp): loaded at world entry, saved on
  // leaving; true from LoadDesktopFile when the default desktop was used.
  static bool LoadDesktopFile();
  static void LoadDesktop(const uint8_t* data, size_t size, const char* name);
  static bool SaveDesktop();
  // The records SaveDesktop writes, in file order.
  static std::vector<DesktopRecord> DesktopRecords();
  static void ProcessStatusRequests();
  static bool OnStatusArrived(uint32_t serial, CGump* gump, CGump* bookGump);
  static void ClearStatusRequests();
  static bool StatusRequestsDone();
  static bool DesktopLoading();

  static void CloseAllGumps();
  static void CloseGumpsForLogout();
  static void CloseObjectGumps();
  static void CloseWorldGumps();
  // Hands both values to the server-described window's close for every
  // top-level gump that answers IsGenericGump.
  using GenericClose = void (*)(CGump* gump, uint32_t gumpId, uint32_t buttonId);
  static void ForEachGenericGump(uint32_t gumpId, uint32_t buttonId, GenericClose close);

  static void ResetDrawSurface();

  // The drawing of one frame: the back-buffer index of a screen pixel of the
  // piece being drawn, the buffers, and the save records.
  static int64_t BackIndex(int32_t x, int32_t y);
  static uint16_t* BackPixels();
  static uint16_t* SavePixels();
  static int32_t ScreenWidth();
  static int32_t ScreenHeight();
  static void AddSaveRecord(const GumpSaveRecord& record);
  // Whether the widest save recorded in this pre-draw pass holds `cut`.
  static bool SaveHolds(const ScreenRect& cut);
  // Copies the back buffer's pixels of `cut` (on the screen; `at` the back
  // index of its top-left) into the save buffer, at the same indexes.
  static void SaveBack(int64_t at, const ScreenRect& cut);
  // The windows drawn over the whole screen and shown, at a world step,
  // unless the frame last composed would come out again.
  // Where only windows moved and the world was drawn in places, the frame
  // is composed in those places alone.
  static void ComposeFrame(bool worldDrawn);
  static void ForgetComposition();
  // Whether the frame last composed shows a tooltip, and where.
  static bool TooltipShown();
  static ScreenRect ShownTooltipRect();
  // Every frame composed whole, as the reference the frames composed in
  // places are held to (tests and benchmarks).
  static bool composeWhole;
  // The frames composed in places since start-up.
  static uint64_t areaCompositions;
  // How often a composition found the top-level windows standing otherwise
  // than at the one before (moved, shown, hidden, made, gone or in another
  // order), the rain's drops and the effects left out: those never take the
  // mouse, so the pointer's walk over the windows passes them over.
  static uint64_t PlaceChangeCount();
  // A window made or gone: the next composition shows the frame without it
  // or with it, where it stands (a window made may stand at the address of
  // one gone, and is then not that window).
  static void NoteWindowMade(const CGump* gump);
  static void NoteWindowGone();
  // The save buffer at its start-up size (640 x 480), and freed.
  static void AllocateSaveBuffer();
  static void FreeSaveBuffer();
  static int32_t SaveRecordCount();

  // A stored window pointer checked against the registry; a dead one is
  // reported and cleared.
  static bool CheckStored(CGump** gump, const char* where, const char* name);

  // Everything back to the state of start-up, the mouse's too (tests).
  static void ResetForTests();
  // The manager's own state as start-up leaves it.
  static void ResetState();

  static CGump* head;
  static CGump* tail;
  static CGump* focus;
  static CGump* modal;
  static CGump* mouseonGump;
  static CGump* closeCursor;
  static CGump* updateCursor;
  // A walk nested in another's deletion keeps the outer walk's close cursor
  // here until it ends; a window deleted meanwhile moves a saved cursor that
  // names it on to its next window, as it does the live one.
  static void SaveCloseCursor();
  static void RestoreCloseCursor();
  static void MoveSavedCursorsPast(const CGump* gump, CGump* next);
  static bool deletingChildren;
  static bool noSurface;
  static int32_t cascadeX, cascadeY;
  // The status box of the login road (one at most), cleared when it closes.
  static CWaitingGump* loginWaitingGump;
  // The program's open message box ("Connection lost" is shown once while
  // it stands), cleared when it closes.
  static CGump* openMessageBox;
  static CGump* helpTextGump;
  static TooltipGump* tooltip;
  // The windows there is one of at most; each is forgotten when it goes.
  static CGump* optionsGump;
  static CGump* radarGump;
  static CGump* menubarGump;
  static CGump* pointerGump;
  static CGump* partyChatGump;
  static CGump* skillsGump;
  static CGump* fightingGump;
  static CGump* gmChatGump;
  static CGump* messengerListGump;
  static CGump* messengerStartGump;
  static CGump* desktopRestoreGumps[2];
  // Clears every manager reference to a window that goes.
  static void Forget(CGump* gump);

  // The tooltip timer: the last gump under the pointer, its text, and when
  // either last changed.
  static CGump* tooltipGump;
  static std::u16string tooltipText;
  static uint32_t tooltipStart;
};

class CDynamicObj;

// What the world objects ask of the windows that show them, so that no
// window keeps a pointer to an object that is gone: a window closes, or
// forgets its object.
struct ObjectWindows {
  static void Close(CGump* gump);
  static void Detach(CGump* gump, CDynamicObj* object);
  static bool IsStatusBar(CGump* gump);
  // Every top-level window that shows the object.
  static void CloseAllOf(CDynamicObj* object);
};

// The gump texts: numbers 0 to 99 of the tooltip section's range and the
// numbered sections, then localised strings from 500000; null for the rest.
const char16_t* GetGumpText(int32_t number);
void FreeGumpTexts();

// The single-click action on a world object.
void SingleClickObject(CObj* object);

// Installs the manager where the application and the renderer reach it.
void InstallGumpServices();
