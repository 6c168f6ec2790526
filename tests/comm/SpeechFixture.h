// The desk of the speech tests: the kit's fonts, hues and gump art, the
// gump manager on a headless back buffer, the journal, the world objects'
// overhead texts routed to the real bark windows, and every packet the
// client sends recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "app/SpeechFlood.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "net/NetServices.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "platform/platform.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "support/GumpHarness.h"
#include "windows/BarkGump.h"
#include "windows/ObjectWindowServices.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace speechtest {

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
  std::vector<ClientPacket> sent;
};

// The overhead texts of world objects are the real bark windows, as the
// start-up installs them.
struct BarkWorld : ObjectWindowServices {
  CBarkGump* NewBark(CObj* o, const std::u16string& text, int32_t font, uint16_t hue) override {
    return NewWorldBark(o, text, font, hue);
  }
  void DeleteBark(CObj* o, CBarkGump* b, bool quiet) override { DeleteWorldBark(o, b, quiet); }
  CBarkGump* NextBark(CBarkGump* b) override { return OlderBark(b); }
  bool IsBarkKept(CBarkGump* b) override { return ::IsBarkKept(b); }
  // The Unicode texts the world objects make themselves.
  void AddUnicodeBark(CObj* o, const std::u16string& text, int16_t font, int16_t hue,
                      const std::string& language) override {
    AddWorldUnicodeBark(o, text, font, hue, language);
  }
};

inline std::vector<std::string> JournalLines() {
  std::vector<std::string> lines;
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next) {
    if (!e->unicode) {
      lines.push_back(e->text);
      continue;
    }
    std::string narrow;
    for (char16_t c : e->wide) narrow += c < 0x80 ? char(c) : '?';
    lines.push_back(narrow);
  }
  return lines;
}

// The barks on the screen, front to back: their texts.
inline std::vector<CBarkGump*> Barks() {
  std::vector<CBarkGump*> out;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsBark()) out.push_back(static_cast<CBarkGump*>(g));
  return out;
}

inline std::string BarkText(CBarkGump* b) {
  if (b->IsAsciiText()) return b->text;
  std::string narrow;
  for (char16_t c : static_cast<CUnicodeBarkGump*>(b)->wide) narrow += c < 0x80 ? char(c) : '?';
  return narrow;
}

class SpeechTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    if (!UnicodeFontLoaded()) LoadUnicodeFont();
  }

  void SetUp() override {
    desk.Begin();
    TextManager::startup();
    ObjectWindowServicesSlot::Set(&world);
    NetServicesSlot::Set(&net);
    RegisterPacketHandlers();
    g_App.speechKeywords.clear();
    g_App.speechHue = 690;
    g_App.emoteHue = 549;
    g_App.speechFont = 3;
    g_App.emoteFont = 3;
    g_App.ignoreCount = 0;
    g_Config.spamLimit = 30;
    g_Config.barkTimeModifier = 100;
    g_Config.scaleBarkTimes = 1;
    g_Config.obscenityFilter = 0;
    g_Config.journalSaveFile.clear();
    g_Config.saveJournal = 0;
    g_Config.journalSaveUnicode = 0;
    GraphicManager::DeathScreenCounter = 0;
    DrawView::offsetX = DrawView::offsetY = 0;
    ResetSpeechFlood();
    ClearSpeechQueue();
    InstallSpeech();
    SpeechOutServicesSlot::Set(&TextManagerSpeechOut());
  }

  void TearDown() override {
    SpeechOutServicesSlot::Set(nullptr);
    RemoveSpeech();
    ClearSpeechQueue();
    if (CPlayerMobile* p = WorldLists::player) delete p;
    while (CDynamicObj* o = WorldLists::all.head) o->Release();
    desk.End();
    CBarkGump::systemHead = nullptr;
    ClearPacketHandlers();
    NetServicesSlot::Set(nullptr);
    ObjectWindowServicesSlot::Set(nullptr);
    TextManager::shutdown();
  }

  // A mobile with a screen rectangle around (x, y) in the game area.
  CMobile* MakeMobile(uint32_t serial, int32_t x, int32_t y) {
    auto* m = new CMobile(serial, 400, 0);
    m->left = x - 10;
    m->right = x + 10;
    m->top = y - 60;
    m->bottom = y;
    return m;
  }

  void Deliver(const std::vector<uint8_t>& packet) {
    PacketHandler handler = GetPacketHandler(packet[0]);
    ASSERT_NE(handler, nullptr);
    handler(PacketView(packet.data(), packet.size()));
  }

  gumptest::GumpHarness desk;
  BarkWorld world;
  RecordingNet net;
};

}  // namespace speechtest
