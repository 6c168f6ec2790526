// The messenger's web window fed arbitrary "/h" pages (titles past the
// window's 255 units, pages of 500 KB made from the input) and "/f"
// failures, between clicks on its links and buttons, Back, resizes and the
// window closed and opened again. The title stays within 255 units, the
// window within its minimum after a page, and the history's position within
// the addresses it holds; every address Back asks for is one it was given.
#include <cstdlib>
#include <string>
#include <vector>

#include "comm/CommServices.h"
#include "comm/MailWindows.h"
#include "comm/MessengerConnection.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerWebGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "data/UniFont.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "tools/datakit/UniFontWriter.h"

namespace {

struct RecordingComm : CommServices {
  void GMChatSendCommandW(int command, const std::u16string& text) override {
    if (command == gmcmd::kWebPage) asked.push_back(text);
  }
  std::vector<std::u16string> asked;
};

void Dispatch(const std::u16string& line) {
  std::vector<uint8_t> bytes;
  bytes.reserve(line.size() * 2);
  for (char16_t c : line) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  GMChatHandleLine(bytes.data(), bytes.size());
}

// Up to 255 units of the input, two bytes each.
std::u16string Units(fuzz::Input& in) {
  std::u16string out;
  const int count = in.TakeU8();
  for (int i = 0; i < count && in.size > 0; ++i) out += char16_t(in.TakeU16());
  return out;
}

// A page with a title of up to 1000 units and a few links (some internal,
// some anchors or help links), around text from the input.
std::u16string Page(fuzz::Input& in) {
  const uint8_t b = in.TakeU8();
  std::u16string page;
  if (b & 1) page += u"<TITLE>" + std::u16string(in.TakeU16() % 1000, u'T') + Units(in) + u"</TITLE>";
  page += u"<BODY>" + Units(in);
  static const char16_t* const kLinks[] = {u"<A HREF=\"a\" INT>a</A>", u"<A HREF=\"b/c\" INT>b</A>",
                                            u"<A HREF=\"#x\">x</A><A NAME=\"x\">", u"<A HREF=\"?TOPIC3\">h</A>",
                                            u"<A HREF=\"\" INT>e</A>"};
  for (int i = 0; i < (b >> 1) % 6; ++i) page += std::u16string(kLinks[in.TakeU8() % 5]) + u"<BR>";
  return page + Units(in) + u"</BODY>";
}

// 500 KB: the input's units repeated.
std::u16string BigPage(fuzz::Input& in) {
  std::u16string seed = Page(in);
  if (seed.empty()) seed = u"x";
  std::u16string page;
  page.reserve(256000);
  while (page.size() < 250000) page += seed;
  return page;
}

void Check(const RecordingComm& comm, const std::vector<std::u16string>& given) {
  const MessengerWebHistory& pages = MessengerWebPages();
  if (pages.position < -1 || pages.position >= pages.count) std::abort();
  for (const std::u16string& address : comm.asked) {
    bool known = false;
    for (const std::u16string& g : given) known = known || g == address;
    if (!known) std::abort();
  }
  MessengerWebGump* web = TheMessengerWebWindow();
  if (web && web->title.size() > HTMLGump::kTextLimit) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::BeginDesk();
  // The window's frame writes its title in the Unicode fonts, which the
  // kit's installation does not hold; the kit's writer puts them beside it.
  fuzz::Once([] {
    if (!datakit::WriteUniFonts(fuzz::InstallFolder(), 11)) std::abort();
    LoadUnicodeFont();
  });
  static RecordingComm comm;
  comm.asked.clear();
  CommServicesSlot::Set(&comm);
  MessengerSettings settings;
  settings.webPage = u"start";
  SetMessengerSettingsForTests(settings);
  MessengerFreeWebPages();
  fuzz::Input in{data, size};
  // Every address the client may ask for: the default page and the
  // internal links the pages carry.
  const std::vector<std::u16string> given = {u"start", u"a", u"b/c"};

  fuzz::Run([&] {
    CGumpManager::OpenMessengerWeb();
    for (int n = 0; n < 100 && in.size > 0; ++n) {
      const uint8_t op = in.TakeU8();
      MessengerWebGump* web = TheMessengerWebWindow();
      switch (op % 9) {
        case 0: Dispatch(u"/h: " + Page(in)); break;
        case 1: Dispatch(u"/h: " + Units(in)); break;
        case 2:
          if (web && (op & 0x80)) web->SetPage(BigPage(in));
          break;
        case 3: Dispatch(u"/f: " + Units(in)); break;
        case 4:
          if (web) web->OnCommand(in.TakeU8() % 16);
          break;
        case 5:
          if (web) web->SetSize(in.TakeU16() % 900, in.TakeU16() % 700, 0);
          break;
        case 6:
          if (web) {
            if (op & 0x40) fuzz::PlayActions(in, web->ScreenRectangle(), 12);
            // The links the page drew, each clicked where it stands.
            else if (HTMLDocument* doc = web->bodyBox->Document(); doc && doc->LinkCount() > 0) {
              const HTMLLink& link = doc->Link(in.TakeU8() % doc->LinkCount());
              if (!link.rects.empty()) {
                int32_t x = 0, y = 0;
                web->bodyBox->GumpToScreenCoords(&x, &y);
                for (plat::EventType type : {plat::EventType::MouseDown, plat::EventType::MouseUp}) {
                  plat::Event e;
                  e.type = type;
                  e.button = plat::MouseButton::Left;
                  e.x = x + link.rects[0].left;
                  e.y = y + link.rects[0].top;
                  plat::InjectEvent(e);
                  fuzz::PumpEvents();
                }
                plat::AdvanceVirtualClock(1000);
              }
            }
          }
          break;
        case 7:
          if (web && (op & 0x80))
            delete web;
          else
            CGumpManager::OpenMessengerWeb();
          break;
        default:
          if (web) {
            web->Resize(in.TakeU8(), in.TakeU8());
            Dispatch(u"/h: <BODY>x</BODY>");
            if (web->width < MessengerWebGump::kMinWidth || web->height < MessengerWebGump::kMinHeight) std::abort();
          }
          break;
      }
      fuzz::PumpEvents();
      Check(comm, given);
    }
  });

  fuzz::EndDesk();
  MessengerFreeWebPages();
  SetMessengerSettingsForTests(MessengerSettings{});
  CommServicesSlot::Set(nullptr);
  return 0;
}
