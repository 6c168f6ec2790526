// The object help text window: 0xB7 for an object of the world opens it at
// the pointer, centred unless sticky; a sticky window reopens where the
// last one was dragged; a persistent one ignores the next text; the
// language test leaves a configured switch alone; odd bytes and serials not
// in the world are ignored.
#include <gtest/gtest.h>

#include <strings.h>

#include "app/KOCfg.h"
#include "app/WideText.h"
#include "comm/ChatParts.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "menus/HelpTextGump.h"
#include "net/HelpTextPackets.h"
#include "support/GumpHarness.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "app/MemoryManager.h"

namespace {

constexpr uint32_t kMobile = 0x00002301;

std::vector<uint8_t> HelpText(uint32_t serial, const std::u16string& text, bool oddByte = false) {
  std::vector<uint8_t> p = {0xB7, 0, 0, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                            uint8_t(serial)};
  for (char16_t c : text) {
    p.push_back(uint8_t(c >> 8));
    p.push_back(uint8_t(c));
  }
  if (oddByte) p.push_back('!');
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

void Deliver(const std::vector<uint8_t>& p) { HandleObjectHelpText(PacketView(p.data(), p.size())); }

class HelpTextGumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    ResetObjectManagerState();
    InstallHelpText();
    g_HelpText = HelpTextState{};
    g_HelpText.configured = true;   // no language test unless a case asks for it
    g_Config.popupHelpEnabled = 1;
    g_HelpText.persistent = false;
    auto* m = new CMobile(kMobile, 400, 0);
    m->PlaceAt(100, 100, 0);
    desk.MoveTo(300, 200);
  }
  void TearDown() override {
    RemoveHelpText();
    desk.End();
    CObjectManager::ClearWorld();
    ResetObjectManagerState();
    g_Config.popupHelpEnabled = 1;
    g_HelpText = HelpTextState{};
  }
  static HelpTextGump* Open() { return static_cast<HelpTextGump*>(OpenHelpTextGump()); }
  gumptest::GumpHarness desk;
};

TEST_F(HelpTextGumpTest, OpensCentredOnThePointerWithItsOneLine) {
  Deliver(HelpText(kMobile, u"A merchant of the town.", true));
  HelpTextGump* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(CGumpManager::helpTextGump, w);
  EXPECT_EQ(w->x, 300 - kHelpTextWidth / 2);
  EXPECT_EQ(w->y, 200 - kHelpTextHeight / 2);
  EXPECT_EQ(w->width, kHelpTextWidth);
  EXPECT_EQ(w->height, kHelpTextHeight);
  desk.Frame();
  gumptest::KeepPicture("help-text-window", 640, 480, gumptest::GumpHarness::Shown());
}

TEST_F(HelpTextGumpTest, IgnoredForObjectsNotInTheWorldAndWhenSwitchedOff) {
  Deliver(HelpText(0x00002399, u"nobody"));
  EXPECT_EQ(Open(), nullptr);
  g_Config.popupHelpEnabled = 0;
  Deliver(HelpText(kMobile, u"switched off"));
  EXPECT_EQ(Open(), nullptr);
}

TEST_F(HelpTextGumpTest, PersistentKeepsTheFirstOtherwiseTheNextReplacesIt) {
  g_HelpText.persistent = true;
  Deliver(HelpText(kMobile, u"first"));
  const LiveRef<HelpTextGump> first = Open();
  ASSERT_NE(first.get(), nullptr);
  Deliver(HelpText(kMobile, u"second"));
  EXPECT_EQ(Open(), first.get());
  g_HelpText.persistent = false;
  Deliver(HelpText(kMobile, u"third"));
  EXPECT_NE(Open(), nullptr);
  EXPECT_EQ(first.get(), nullptr) << "the first window was replaced";
}

TEST_F(HelpTextGumpTest, AStickyWindowReopensWhereTheLastWasDragged) {
  g_HelpText.sticky = true;
  Deliver(HelpText(kMobile, u"drag me"));
  HelpTextGump* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnLButtonDown(10, 10);
  w->OnMouseMove(60, 40);
  w->OnLButtonUp(60, 40);
  const int32_t x = w->x, y = w->y;
  delete w;
  Deliver(HelpText(kMobile, u"again"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Open()->x, x);
  EXPECT_EQ(Open()->y, y);
}

TEST_F(HelpTextGumpTest, TheLanguageTestRunsOnceAndSparesAConfiguredSwitch) {
  g_HelpText.configured = true;
  g_Config.popupHelpEnabled = 1;
  HelpTextIsEnglish();
  EXPECT_EQ(g_Config.popupHelpEnabled, 1);
  g_HelpText = HelpTextState{};
  HelpTextIsEnglish();
  const bool english = strcasecmp(LanguageManager::getLanguageName(), "english") == 0;
  EXPECT_EQ(g_Config.popupHelpEnabled != 0, !english);
  g_Config.popupHelpEnabled = 1;
  HelpTextIsEnglish();   // once per program
  EXPECT_EQ(g_Config.popupHelpEnabled, 1);
}

}  // namespace

namespace {

std::vector<uint16_t> BoxPixels(HelpTextGump* help) {
  const Image16* image = help->textBox->FrameBitmap(0);
  return image ? image->pixels : std::vector<uint16_t>{};
}

}  // namespace

// The help window's box draws in the help font, also when it scrolls (a
// line shorter than the box goes to its bottom, as in every chat box); the
// text drawer's own font is left as it was.
TEST_F(HelpTextGumpTest, TheBoxDrawsAndScrollsInTheHelpFont) {
  const int32_t before = UnicodeGetFont();
  // The help font replaces the chat font alone: with the chat space width
  // and shading those of the program, the two differ only in the font.
  const int32_t savedSpace = g_Config.chatSpaceWidth, savedShading = g_Config.chatAntiAlias;
  g_Config.chatSpaceWidth = UnicodeGetSpaceWidth();
  g_Config.chatAntiAlias = UnicodeGetShadedText() ? 1 : 0;
  g_Config.chatFontNumber = 2;
  g_Config.popupHelpTextFont = 2;
  auto* inChatFont = new HelpTextGump(10, 10, 160, 100, u"Mmm www");
  const std::vector<uint16_t> chatLook = BoxPixels(inChatFont);
  inChatFont->OnScrollStep(1, inChatFont->scrollBar);
  const std::vector<uint16_t> chatScrolled = BoxPixels(inChatFont);
  EXPECT_NE(chatScrolled, chatLook);
  delete inChatFont;
  g_Config.popupHelpTextFont = 0;
  auto* help = new HelpTextGump(10, 10, 160, 100, u"Mmm www");
  const std::vector<uint16_t> helpLook = BoxPixels(help);
  EXPECT_NE(helpLook, chatLook);
  help->OnScrollStep(1, help->scrollBar);
  help->OnScrollThumb(0, 10, help->scrollBar);
  const std::vector<uint16_t> helpScrolled = BoxPixels(help);
  EXPECT_NE(helpScrolled, chatScrolled);
  EXPECT_FALSE(HelpTextFontOverride);
  EXPECT_EQ(UnicodeGetFont(), before);
  // Outside the help window the same box draws in the chat font.
  help->textBox->Redraw();
  EXPECT_EQ(BoxPixels(help), chatScrolled);
  delete help;
  g_Config.popupHelpTextFont = 1;
  g_Config.chatSpaceWidth = savedSpace;
  g_Config.chatAntiAlias = savedShading;
}
