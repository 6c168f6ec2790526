// The book and bulletin-board packets (0x93, 0xD4, 0x66, 0x71) through their
// handlers into the real windows, with a book, a board and two of its
// messages in the world. The first byte picks the packet id and a few
// packets delivered before it (a header, so that a book window is open; an
// open board and a post, so that summaries and replies have a board), the
// second may make the packet's serials name the objects there; the rest is
// the payload. A book window's pages never hold more lines than a page, and
// its store never more pages than arrived. The windows close and the world
// empties after each input, so memory stays flat.
#include <cstdlib>
#include <vector>

#include "comm/BBGump.h"
#include "menus/BookGump.h"
#include "menus/BookWindows.h"
#include "net/BookPackets.h"
#include "support/WindowInput.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardBooks.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr uint8_t kIds[] = {0x93, 0xD4, 0x66, 0x71};
constexpr uint32_t kBook = 0x40002601, kBoard = 0x40002610, kMessage = 0x40002620, kReply = 0x40002621;
constexpr uint32_t kSerials[] = {kBook, kBoard, kMessage, kReply};

using Handler = void (*)(const PacketView&);
Handler HandlerOf(uint8_t id) {
  switch (id) {
    case 0x93: return HandleBookHeader;
    case 0xD4: return HandleBookHeaderCounted;
    case 0x66: return HandleBookPages;
    default: return HandleBulletinBoard;
  }
}

void Deliver(const std::vector<uint8_t>& p) { HandlerOf(p[0])(PacketView(p.data(), p.size())); }

void StartWorld() {
  fuzz::Ready();
  fuzz::BeginDesk();
  AllocateTileData();
  // The board is a container.
  datakit::ApplyKitItemTiles();
  InstallBookWindows();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartWorld(), true);
  (void)ready;
  fuzz::BeginDesk();
  fuzz::Input in{data, size};
  const uint8_t pick = in.TakeU8();
  const uint8_t id = kIds[pick % sizeof kIds];
  const uint8_t steer = in.TakeU8();

  CDynamicObj* book = NewObjectOfKind(kBook, datakit::kKitBook, 0);
  auto* board = static_cast<CContainerObj*>(NewObjectOfKind(kBoard, datakit::kKitBoard, 0));
  NewObjectOfKind(kMessage, 0x0EB0, 0)->AddToContainer(board, 20, 20, 0);
  NewObjectOfKind(kReply, 0x0EB0, 0)->AddToContainer(board, 20, 20, 0);
  (void)book;

  std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, in.size, PacketIsVariable(id), kMaxPacketLength);
  if (steer & 1) fuzz::PutU32(packet, PacketIsVariable(id) ? (id == 0x71 ? 4 : 3) : 1, kSerials[(steer >> 2) & 3]);
  if ((steer & 2) && id == 0x71) fuzz::PutU32(packet, 8, kSerials[(steer >> 4) & 3]);

  fuzz::Run([&] {
    if (pick & 0x10) Deliver(shard::BuildBookHeader(kBook, (pick >> 5) & 1, 1, uint16_t(1 + (steer >> 6)), "T", "A"));
    if (pick & 0x40) {
      Deliver(shard::BuildBoardOpen(kBoard, "Board"));
      Deliver(shard::BuildBoardSummary(kBoard, shard::BoardPost{kMessage, 0, "A", "S", "T", {}}));
    }
    Deliver(packet);
    if (CBookGump* window = BookWindowOf(FindObjectBySerial(kBook))) {
      for (int32_t n = 1; n <= window->pageCount && size_t(n) <= window->StoredPages(); ++n)
        if (window->PageAt(n)->LineCount() > BookPage::kMaxLines) std::abort();
      if (window->locallyHeld && window->StoredPages() > 0x10000) std::abort();
      window->Redraw();
    }
    if (CBBGump* window = BoardWindowOf(board))
      if (int32_t(window->lines.size()) != window->messageCount) std::abort();
  });

  fuzz::EndDesk();
  CObjectManager::ClearWorld();
  return 0;
}
