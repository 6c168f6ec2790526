// The window, server-gump, packet and macro commands over random requests
// against a small fixture: a plain window with a child, a generic gump with
// a group, a reply button and an entry, a list box, a text field, two
// macros and a block. Handles come from the fixture's tokens (live, of
// every kind), from a window deleted before the run (stale) and from the
// input. Every answer is the refusal (1, 1, 1 alone) or begins 1, 1, 0; the
// sanitizers watch for reads outside an object; every packet the commands
// build themselves must pass the shard's check of the client's packets
// (command 57 sends the library's own bytes, which are not checked; command
// 132 sends an encoded command of the library's sub-command and bytes, of
// which the frame alone is the client's).
#include <cstring>
#include <vector>

#include "app/MemoryManager.h"
#include "automation/AutomationCommands.h"
#include "automation/AutomationServices.h"
#include "automation/CommandTargets.h"
#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"
#include "data/UniFont.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "menus/GenericGump.h"
#include "net/NetServices.h"
#include "options/Macros.h"
#include "support/WindowInput.h"
#include "tools/shard/ShardPackets.h"
#include "tools/datakit/UniFontWriter.h"

namespace {

constexpr int kCommands[] = {57,  58,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,
                             86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  99,  100, 101, 102, 103, 104, 105,
                             106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,
                             123, 124, 125, 126, 128, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
                             144, 145, 146, 148, 150, 151, 153, 154, 155, 156, 157};
constexpr int kSendPacket = 57;
constexpr int kSendRawEncoded = 132;

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void Throw(const char*, const char*) { throw fuzz::ExitCalled{3}; }

struct CheckedNet : NetServices {
  bool fromLibrary = false, rawEncoded = false;
  bool SendPacket(const ClientPacket& packet) override {
    if (rawEncoded) {
      if (!shard::CheckClientFrame(packet).empty() || packet[0] != 0xD7) __builtin_trap();
    } else if (!fromLibrary && !shard::CheckClientPacket(packet).empty()) {
      __builtin_trap();
    }
    return true;
  }
};
CheckedNet g_net;

void Put(std::vector<uint8_t>& out, uint32_t w) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(w >> shift));
}

// The fixture's tokens, live and stale.
std::vector<uint32_t> Fixture() {
  std::vector<uint32_t> tokens;
  auto window = [&](CGump* g) { tokens.push_back(uint32_t(WindowHandle(g))); };
  auto* stale = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
  window(stale);
  delete stale;
  auto* plain = new CGump(10, 10, nullptr, nullptr, 1, 40, 30);
  CGumpManager::AddGump(plain, nullptr);
  auto* child = new CGump(2, 2, nullptr, nullptr, 1, 10, 10);
  CGumpManager::AddGump(child, plain);
  window(plain);
  window(child);
  auto* gump = new GenericGump(50, 50,
                               "{text 0 0 0 0}{group 1}{button 0 20 4005 4006 0 2 5}{group 0}"
                               "{button 0 60 4005 4006 1 0 9}{textentry 0 80 60 18 0 3 1}{htmlgump 0 100 80 40 1 0 0}",
                               {u"a", u"b"}, 1, 2);
  CGumpManager::AddGump(gump, nullptr);
  window(gump);
  std::vector<const GenericGumpElement*> walk;
  for (const auto& e : gump->Elements()) walk.push_back(e.get());
  for (size_t i = 0; i < walk.size(); ++i) {
    tokens.push_back(uint32_t(AutomationHandle(walk[i], HandleKind::kGumpElement)));
    for (const auto& c : walk[i]->children) walk.push_back(c.get());
  }
  auto* list = new CListBoxControlGump2(0, 0, 3000, 50, 10, 0, 1, 902, 0);
  CGumpManager::AddGump(list, nullptr);
  window(list);
  auto* field = new CInputControlGump(0, 0, nullptr, 2620, 0, 0, 10, 1, 902, 1, 0, 0);
  CGumpManager::AddGump(field, nullptr);
  window(field);
  g_Macros.assign(2, MacroRecord{});
  g_Macros[0].actionCount = 2;
  g_Macros[0].actions[0] = {5, 1, true, u"say", {0, 0}};
  tokens.push_back(automation::MacroHandleAt(0));
  tokens.push_back(automation::MacroHandleAt(1));
  return tokens;
}

}  // namespace

// The generic gump's texts are measured in the Unicode font, which the
// kit's installation does not hold: the kit's writer puts it beside it.
static void StartFonts() {
  if (!datakit::WriteUniFonts(fuzz::InstallFolder(), 11)) abort();
  LoadUnicodeFont();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static const bool fonts = (StartFonts(), true);
  (void)fonts;
  SetXdrTypeFaultHandler(Throw);
  fuzz::Input in{data, size};
  fuzz::BeginDesk();
  NetServicesSlot::Set(&g_net);
  std::vector<uint32_t> tokens = Fixture();
  // A block for the packet commands, allocated and freed through the table
  // as the library would.
  uint32_t block = 0;
  {
    std::vector<uint8_t> request;
    for (uint32_t w : {0u, 0u, 0u, 64u}) Put(request, w);
    XdrStream s;
    s.Write(request.data(), uint32_t(request.size()));
    GetAutomationCommandTable()[14 - 1].handler(&s);
    if (s.Size() == 20) block = Word(s.Data() + 16);
    tokens.push_back(block);
  }
  fuzz::Run([&] {
    for (int n = 0; n < 16 && in.size > 0; ++n) {
      const int command = kCommands[in.TakeU8() % (sizeof kCommands / sizeof kCommands[0])];
      auto pick = [&]() -> uint32_t {
        const uint8_t how = in.TakeU8();
        if (how < 160 && !tokens.empty()) return tokens[how % tokens.size()];
        if (how < 200) return how - 160u;
        return uint32_t(in.TakeU16()) << 16 | in.TakeU16();
      };
      std::vector<uint8_t> request;
      const uint32_t mode = in.TakeU8() % 4;
      Put(request, mode);
      if (mode == 2) Put(request, in.TakeU8() % 12);
      Put(request, in.TakeU8() < 64 ? 0 : pick());
      for (int a = in.TakeU8() % 7; a > 0; --a) {
        const uint8_t kind = in.TakeU8() % 8;
        if (kind == 1) {
          const uint32_t length = in.TakeU8() % 24;
          Put(request, 1);
          Put(request, length);
          for (uint32_t i = 0; i < (length + 3) / 4 * 4; ++i) request.push_back(in.TakeU8());
        } else if (kind == 2) {
          Put(request, 2);
          const uint32_t v = pick();
          for (int i = 0; i < 4; ++i) request.push_back(uint8_t(v >> (8 * i)));
        } else {
          Put(request, 0);
          Put(request, pick());
        }
      }
      XdrStream s;
      s.Write(request.data(), uint32_t(request.size()));
      g_net.fromLibrary = command == kSendPacket;
      g_net.rawEncoded = command == kSendRawEncoded;
      try {
        GetAutomationCommandTable()[command - 1].handler(&s);
      } catch (const fuzz::ExitCalled&) {
        continue;
      }
      const uint32_t size = s.Size();
      const uint8_t* a = s.Data();
      if (size < 12 || Word(a) != 1 || Word(a + 4) != 1) __builtin_trap();
      const uint32_t status = Word(a + 8);
      if (status > 1 || (status == 1 && size != 12)) __builtin_trap();
      // Handles the commands give out join the pool.
      if (status == 0 && size == 20 && Word(a + 12) == 0) tokens.push_back(Word(a + 16));
    }
  });
  if (LiveObjects::FromToken(block)) {
    std::vector<uint8_t> request;
    for (uint32_t w : {0u, 0u, 0u, block}) Put(request, w);
    XdrStream s;
    s.Write(request.data(), uint32_t(request.size()));
    GetAutomationCommandTable()[15 - 1].handler(&s);
  }
  fuzz::EndDesk();
  NetServicesSlot::Set(nullptr);
  return 0;
}
