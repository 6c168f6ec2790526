// The messenger's message list window driven by clicks and Shift-clicks on
// its rows, its buttons' commands, confirmed questions, keys, the scroll
// bar (ranges of 0 and below included) and resizes, while "/s", "/b" and "/r"
// lines of generated mail arrive between them. Every "/o", "/r" and "/v"
// the window sends names a message or contact the store holds at that
// moment, a new list leaves no selection, and the rows, the selection and
// the scroll position stay within the store and the range.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/WideText.h"
#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/HTMLGump.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "data/UniFont.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "tools/datakit/UniFontWriter.h"

namespace {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool HoldsNumber(const std::u16string& text) {
  const int32_t number = WideToInt(std::u16string(text).c_str());
  for (int i = 0; i < MessengerMessages.Count(); ++i)
    if (MessengerMessages.At(i)->number == number) return true;
  return false;
}

struct CheckingComm : CommServices {
  void GMChatSendCommandW(int command, const std::u16string& text) override {
    if ((command == gmcmd::kDeleteMessage || command == gmcmd::kMessageBody) && !HoldsNumber(text)) std::abort();
    if (command == gmcmd::kDeleteGivenCard) {
      bool found = false;
      for (int i = 0; i < MessengerContacts.Count(); ++i)
        found = found || MessengerContactText(*MessengerContacts.At(i)) == text;
      if (!found) std::abort();
    }
  }
  bool GMChatConnected() override { return connected; }
  int MessengerCountUnread() override { return ::MessengerCountUnread(); }
  bool connected = true;
};

void Dispatch(const std::u16string& line) {
  std::vector<uint8_t> bytes;
  for (char16_t c : line) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  GMChatHandleLine(bytes.data(), bytes.size());
}

const char16_t* const kPeople[] = {u"", u"\"Ann\" <10@h> (a)", u"\"Bob\" <20@h> (b)", u"\"Cy\" <30@h> (\u0002)"};

// A list of up to 63 messages with numbers that may repeat, to and from a
// few people, so that groups of every kind are made.
std::u16string ListLine(fuzz::Input& in) {
  std::u16string text = u"/s: ";
  const int count = in.TakeU8() % 64;
  for (int i = 0; i < count; ++i) {
    const uint8_t b = in.TakeU8();
    text += Wide(std::to_string(1 + b % 24)) + u"\r\n";
    if (b & 0x40) text += u"To: " + std::u16string(kPeople[(b >> 4) & 3]) + u"\r\n";
    text += u"From: " + std::u16string(kPeople[(b >> 2) & 3]) + u"\r\n";
    text += u"Date: Wed, Jan 0" + Wide(std::to_string(1 + b % 9)) + u" 10:00:00 2003 GMT\r\n";
    text += u"Subject: s\r\nRead: " + Wide(std::to_string((b >> 7) & 1)) + u"\r\n";
  }
  return text;
}

std::u16string ContactsLine(fuzz::Input& in) {
  std::u16string text = u"/b: ";
  const uint8_t b = in.TakeU8();
  for (int i = 0; i < 4; ++i)
    if (b & (1 << i)) text += std::u16string(kPeople[i]) + u"\r\n";
  return text + u".\r\n";
}

std::u16string BodyLine(fuzz::Input& in) {
  const uint8_t b = in.TakeU8();
  const std::u16string number = Wide(std::to_string(1 + b % 24));
  if (b & 0x80) return u"/r: " + number + u"\r\nDEAD\r\n";
  return u"/r: " + number + u"\r\nSubject: s\r\n\r\nbody\r\n.\r\n";
}

void Check(bool listJustCame) {
  MessengerListGump* window = TheMessengerList();
  if (!window) return;
  MessengerListBox* box = window->list;
  if (listJustCame && (box->selectionStart != -1 || box->selectionEnd != -1)) std::abort();
  if (box->scrollRange < 1 || box->scrollPosition < 0 || box->scrollPosition > box->scrollRange) std::abort();
  const int count = MessengerMessages.Count();
  for (HTMLBox2* row : box->messageRows)
    if (row->row < 0 || row->row >= count) std::abort();
  for (auto* rows : {&box->groupsBefore, &box->groupsAfter})
    for (HTMLBox3* row : *rows)
      if (row->row < 0 || row->row >= count) std::abort();
  int32_t first = 0, last = 0;
  if (box->SelectedRange(&first, &last) && (first < 0 || last >= count || first > last)) std::abort();
}

// A row of the list, chosen by the input, clicked where it stands.
void ClickRow(fuzz::Input& in, bool shift) {
  MessengerListGump* window = TheMessengerList();
  if (!window) return;
  MessengerListBox* box = window->list;
  std::vector<CGump*> rows(box->groupsBefore.begin(), box->groupsBefore.end());
  rows.insert(rows.end(), box->messageRows.begin(), box->messageRows.end());
  rows.insert(rows.end(), box->groupsAfter.begin(), box->groupsAfter.end());
  if (rows.empty()) return;
  CGump* row = rows[in.TakeU8() % rows.size()];
  int32_t x = 0, y = 0;
  row->GumpToScreenCoords(&x, &y);
  if (shift) plat::InjectKey(plat::kKeyShift, plat::kModShift, true);
  for (plat::EventType type : {plat::EventType::MouseDown, plat::EventType::MouseUp}) {
    plat::Event e;
    e.type = type;
    e.button = plat::MouseButton::Left;
    e.x = x + 40;
    e.y = y + 9;
    plat::InjectEvent(e);
    fuzz::PumpEvents();
  }
  if (shift) plat::InjectKey(plat::kKeyShift, 0, false);
  plat::AdvanceVirtualClock(1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The messenger's texts are drawn in the Unicode font, which the kit's
  // installation does not hold: the kit's writer puts it beside it.
  fuzz::Once([] {
    if (!datakit::WriteUniFonts(fuzz::InstallFolder(), 11)) std::abort();
    LoadUnicodeFont();
  });
  fuzz::BeginDesk();
  static CheckingComm comm;
  CommServicesSlot::Set(&comm);
  fuzz::Input in{data, size};
  comm.connected = (in.TakeU8() & 1) == 0;

  fuzz::Run([&] {
    if (!CGumpManager::OpenMessenger()) std::abort();
    for (int n = 0; n < 200 && in.size > 0; ++n) {
      const uint8_t op = in.TakeU8();
      bool listCame = false;
      MessengerListGump* window = TheMessengerList();
      switch (op % 12) {
        case 0:
          Dispatch(ListLine(in));
          listCame = true;
          break;
        case 1: Dispatch(ContactsLine(in)); break;
        case 2: Dispatch(BodyLine(in)); break;
        case 3: ClickRow(in, false); break;
        case 4: ClickRow(in, true); break;
        case 5: {
          static const int32_t kKinds[] = {7, 8, 9, 10, 12, 13, 49, 3, 0};
          if (window) window->OnCommand(kKinds[in.TakeU8() % 9]);
          break;
        }
        case 6: {
          // The answer of a question asked before whatever came since.
          static const int32_t kCodes[] = {8, 9, 47, 48, 4, 11, 50, 0};
          if (window) window->OnDialogResult(kCodes[in.TakeU8() % 8], u"", 0);
          break;
        }
        case 7:
          if (window) {
            const int32_t position = int16_t(in.TakeU16()), range = int8_t(in.TakeU8());
            window->list->OnScrollThumb(position, range, window->list->scrollBar);
            window->list->OnScrollStep(in.TakeU8() & 1, window->list->scrollBar);
          }
          break;
        case 8:
          if (window) window->SetSize(in.TakeU16() % 900, in.TakeU16() % 700, 0);
          break;
        case 9:
          if (window) {
            fuzz::PlayActions(in, window->ScreenRectangle(), 8);
          }
          break;
        case 10:
          if (window && (op & 0x80))
            delete window;
          else
            CGumpManager::OpenMessenger();
          break;
        default: MessengerListState = op >> 6; break;
      }
      Check(listCame);
    }
  });

  fuzz::EndDesk();
  MessengerFreeMessages();
  MessengerFreeContacts();
  MessengerListState = 0;
  MessengerPendingRead = {};
  CommServicesSlot::Set(nullptr);
  return 0;
}
