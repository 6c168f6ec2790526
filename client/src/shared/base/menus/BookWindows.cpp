/*
 * Carries incoming book and board packets to the windows that show them. Each call looks up the
 * open window by its item, so the service object holds no state and pages or messages for a closed
 * window are dropped. One static object serves all calls; it takes effect once placed in the slot,
 * and removal puts null there.
 */
#include "menus/BookWindows.h"

#include "app/MemoryManager.h"
#include "comm/BBGump.h"
#include "comm/BBMsgGump.h"
#include "gumps/GumpManager.h"
#include "menus/BookGump.h"
#include "net/BookPackets.h"
#include "world/WorldObject.h"

namespace {

class BookWindowServices : public BookPacketServices {
 public:
  void BookHeader(CDynamicObj* book, const BookHeaderFields& h) override {
    // One window per book: a repeated header passes only title and author on, while the page count
    // and the editing flags stay as the window was built.
    if (CBookGump* open = BookWindowOf(book)) {
      open->SetHeader(h.title.c_str(), h.author.c_str());
      return;
    }
    auto* window = new CBookGump(0, 0, CBookGump::kServerBookArt, book, h.title.c_str(), h.author.c_str(),
                                 h.pageCount, h.locallyHeld, h.editable, h.kind);
    CGumpManager::AddGump(window, nullptr);
  }
  bool HasBookWindow(CDynamicObj* book) override { return BookWindowOf(book) != nullptr; }
  void BookPage(CDynamicObj* book, uint16_t number, const std::vector<std::string>& lines) override {
    if (CBookGump* open = BookWindowOf(book)) open->SetPageText(number, lines);
  }
  void OpenBoard(CDynamicObj* board, const std::u16string& name) override { OpenBoardWindow(board, name); }
  bool HasBoardWindow(CDynamicObj* board) override { return BoardWindowOf(board) != nullptr; }
  void AddBoardMessage(CDynamicObj* board, CDynamicObj* message, CDynamicObj* parent,
                       const BoardMessageFields& m) override {
    if (CBBGump* window = BoardWindowOf(board)) window->AddMessage(message, parent, m.poster, m.subject, m.time);
  }
  void OpenBoardMessage(CDynamicObj* message, const BoardMessageFields& m) override {
    BoardRequest& request = PendingBoardRequest();
    // The pending request is answered by this body, so it stops waiting; its parent serial is
    // still read from the same request below.
    request.waiting = false;
    OpenBoardMessageWindow(message, request.parentSerial, m.poster, m.subject, m.time, m.lines);
  }
};
BookWindowServices g_bookWindows;

}  // namespace

void InstallBookWindows() { BookPacketServicesSlot::Set(&g_bookWindows); }
void RemoveBookWindows() { BookPacketServicesSlot::Set(nullptr); }

bool IsBoardLine(CGump* gump) { return IsLiveGump(gump) && gump->IsBBLine(); }

void RemoveBoardLine(CGump* gump) {
  // The check comes before the cast, which is valid only for a live board line.
  if (!IsBoardLine(gump)) return;
  auto* line = static_cast<CBBLineGump*>(gump);
  if (CBBGump* board = line->Board()) board->RemoveLine(line);
}
