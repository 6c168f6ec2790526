// The book's editor and the bulletin-board compose window driven by input:
// typed characters (any UTF-16 unit, the navigation keys' codes among
// them), editing keys, clicks, double clicks, pastes and frames, over a
// locally held book of a few pages (some filled first) or a compose window.
// No page ever holds more lines than fit, no line more units than its
// buffer (a page from the server may hold more lines than this font fits),
// the caret stays on a page of the book and no composed body passes
// its row limit.
#include <cstdlib>

#include "comm/BBMsgGump.h"
#include "menus/BookGump.h"
#include "support/WindowInput.h"
#include "tools/datakit/WorldKit.h"
#include "world/ObjectManager.h"

namespace {

void Check(CBookGump* b) {
  if (!IsLiveGump(b)) return;
  for (int32_t n = 1; n <= b->pageCount && size_t(n) <= b->StoredPages(); ++n) {
    BookPage* page = b->PageAt(n);
    if (!b->LinesFit(page->LineCount())) std::abort();
    for (const std::u16string& line : page->lines)
      if (int32_t(line.size()) > BookPage::kLineUnits) std::abort();
  }
  if (b->CaretPageNumber() < 0 || b->pageNumber > b->pageCount + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t kind = in.TakeU8();
  const uint16_t pages = uint16_t(1 + in.TakeU8() % 6);
  const uint8_t filled = in.TakeU8();
  fuzz::BeginDesk();
  fuzz::Run([&] {
    if (kind & 1) {
      auto* w = new CBBMsgGump(nullptr, 0, u"Author", u"Subject", u"-/-", true);
      CGumpManager::AddGump(w, nullptr);
      CGumpManager::SetFocus(w);
      fuzz::PlayActions(in, w->ScreenRectangle());
      if (IsLiveGump(w) && int32_t(w->Body().size()) > CBBMsgGump::kMaxRows) std::abort();
      return;
    }
    CDynamicObj* item = NewObjectOfKind(0x40002602, datakit::kKitBook, 0);
    auto* b = new CBookGump(0, 0, CBookGump::kServerBookArt, item, "Title", "Author", pages, 1, 1, 1);
    CGumpManager::AddGump(b, nullptr);
    for (int32_t n = 1; n <= pages; ++n)
      if (filled & (1 << n)) b->SetPageText(uint16_t(n), std::vector<std::string>(20, "words of a full line here"));
    CGumpManager::SetFocus(b);
    b->caretSide = 0;
    fuzz::PlayActions(in, b->ScreenRectangle());
    Check(b);
  });
  fuzz::EndDesk();
  CObjectManager::ClearWorld();
  return 0;
}
