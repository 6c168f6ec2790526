// The conference chat on the road a user takes, against the loopback shard:
// the paperdoll's Chat button asks for the chat (no name), the shard asks
// for a name and the name dialog (its OK and close buttons marked and
// tipped) sends it; the window opens below the shown menu bar with every
// control on the screen, its minimise and close buttons tipped; in it the
// player talks
// (the echo drawn in the own colours), joins "Traders" from the conference
// list with its password, makes a conference of his own in the two-field
// dialog, picks Brenna from the user list, writes to her and minimises the
// window at once: her first answer marks the minimised window, her second
// adds nothing; a single click leaves it minimised, a double click restores
// it without the mark. The pane grip is dragged; started again, the
// desktop asks for the chat by itself and the window opens where it was,
// with its panes; the close button tells the server the player left.
// Pictures of each step are kept (chat-*).
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ClientRoadPackets.h"
#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "RoadWindowChecks.h"
#include "ShardFixture.h"
#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "gumps/GumpManager.h"
#include "gumps/ResizeGump.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/shard/ShardChat.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;
constexpr int32_t kPaperdollChatArt = 2018;

class ChatRoad : public RoadFixture {
 protected:
  // An installation of its own that no client has run in, kept across the
  // restart: the desktop saved at the first close is the one read at the
  // second login.
  void MakeFreshInstallation() {
    folder_ = test::WorkFolder() + "/fresh-chat";
    RemoveFreshInstallation();
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    ASSERT_TRUE(datakit::WriteDemoInstallation(options, folder_, &error)) << error;
    UseFreshInstallation();
  }
  void RemoveFreshInstallation() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void UseFreshInstallation() { plat::RegistrySetString(kProductKey, "ExePath", folder_ + "/client.exe"); }

  // The chat actions the shard received, in order.
  std::vector<shard::ChatAction> Actions() const {
    std::vector<shard::ChatAction> out;
    for (const Packet& p : ReceivedOf(*shard_, kPacketChatText)) out.push_back(shard::ReadChatAction(p));
    return out;
  }
  bool ActionSent(char16_t code, const std::u16string& argument) const {
    for (const shard::ChatAction& a : Actions())
      if (a.code == code && a.argument == argument) return true;
    return false;
  }
  std::string folder_;

  std::vector<std::u16string> OpenRequests() const {
    std::vector<std::u16string> out;
    for (const Packet& p : ReceivedOf(*shard_, kPacketChatOpen)) {
      EXPECT_EQ(p.size(), kChatOpenLength);
      out.push_back(shard::ReadChatOpenName(p));
    }
    return out;
  }
};

ChatDialog* NameDialog() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* d = dynamic_cast<ChatDialog*>(g)) return d;
  return nullptr;
}

// The resize frame, which stands behind the shown menu bar only.
ResizeGump* ResizeFrame() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* frame = dynamic_cast<ResizeGump*>(g)) return frame;
  return nullptr;
}

ChatDialog* ChildDialog() {
  ChatGump* chat = TheChatGump();
  for (CGump* g = chat ? chat->firstChild : nullptr; g; g = g->next)
    if (auto* d = dynamic_cast<ChatDialog*>(g)) return d;
  return nullptr;
}

bool Shows(ChatTextBox* box, const std::u16string& text) {
  for (const ChatLine* l = box ? box->oldest : nullptr; l; l = l->newer)
    if (l->text == text) return true;
  return false;
}

// A click in the middle of a part of the chat window.
bool ClickPart(CGump* part) {
  if (!part || !IsLiveGump(part)) return false;
  int32_t x = 0, y = 0;
  if (!gumptest::GumpHarness::PointOn(part, &x, &y)) return false;
  ClickAt(x, y);
  return true;
}

// A click on the row of a list's line.
bool ClickLine(ChatTextBox* box, const std::u16string& text) {
  if (!box) return false;
  int32_t bottom = box->scrollMaximum + box->height - box->scrollPosition;
  const ChatLine* l = box->newest;
  for (; l && l->text != text; l = l->older) bottom -= l->height;
  if (!l) return false;
  int32_t x = 6, y = bottom - l->height / 2;
  box->GumpToScreenCoords(&x, &y);
  MovePointer(x, y);
  ClickAt(x, y);
  return true;
}

// Whether the screen shows a pixel of the colour inside the part.
bool ShowsColour(CGump* part, uint16_t rgb555) {
  const uint16_t rgb565 = uint16_t(((rgb555 & 0x7FE0) << 1) | (rgb555 & 0x1F));
  const ScreenRect r = part->ScreenRectangle();
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint16_t p = gumptest::GumpHarness::Probe(x, y);
      if (p == rgb555 || p == rgb565) return true;
    }
  return false;
}

TEST_F(ChatRoad, TheChatOpensTalksJoinsMinimisesAndComesBackWithTheDesktop) {
  struct Saved {
    int32_t x = 0, y = 0, userListWidth = 0, inputHeight = 0;
  } saved;
  std::vector<uint16_t> markedPicture;
  uint32_t singleClickAt = 0;

  MakeFreshInstallation();
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  {
    RoadPlayer player(shard_->loginPort(), "chat-");
    std::vector<Step> steps = {
        OpenOwnPaperdollStep(),
        {"the name dialog", [] { return ClickPaperdollButton(kPaperdollChatArt); },
         [this] { return OpenRequests() == std::vector<std::u16string>{u""} && NameDialog() != nullptr; }},
        {"the name dialogs OK tip", [] { return PointAt(NameDialog()->okButton); },
         [] { return TipIs(u"OK"); }},
        {"the name dialogs close tip", [] { return PointAt(NameDialog()->cancelButton); },
         [] { return TipIs(u"Close"); }},
        {"the window",
         [] {
           Type(u"Aldric");
           PressKey(plat::kKeyEnter);
           return true;
         },
         [this] {
           ChatGump* chat = TheChatGump();
           return OpenRequests().size() == 2 && OpenRequests()[1] == u"Aldric" && chat && !NameDialog() &&
                  chat->userList->lineCount == 3 && chat->conferenceLine->GetLastLineText() == u"General";
         }},
        // Opened below the shown menu bar, no higher than the game area
        // leaves it: the top row's lists and buttons and the input line are
        // on the screen, nothing of it under the bar.
        {"the window as opened", [] { return true; },
         [] {
           ChatGump* chat = TheChatGump();
           for (CGump* part : {static_cast<CGump*>(chat), static_cast<CGump*>(chat->conferenceArrow),
                               static_cast<CGump*>(chat->commandArrow), static_cast<CGump*>(chat->conferenceLine),
                               static_cast<CGump*>(chat->commandLine), static_cast<CGump*>(chat->minimiseButton),
                               static_cast<CGump*>(chat->closeButton), static_cast<CGump*>(chat->input),
                               static_cast<CGump*>(chat->windowGrip)})
             if (!WhollyOnScreenBelowMenubar(part)) return false;
           return true;
         }},
        {"the minimise tip", [] { return PointAt(TheChatGump()->minimiseButton); },
         [] { return TipIs(u"Minimise"); }},
        {"the close tip", [] { return PointAt(TheChatGump()->closeButton); }, [] { return TipIs(u"Close"); }},
        {"say hello",
         [] {
           if (!ClickPart(TheChatGump()->input)) return false;
           Type(u"hello");
           PressKey(plat::kKeyEnter);
           return true;
         },
         [this] {
           ChatGump* chat = TheChatGump();
           // The echo under the own name, in the own colours.
           return ActionSent(u'a', u"hello") && Shows(chat->textArea, u"Aldric: hello") &&
                  ShowsColour(chat->textArea, uint16_t(g_Config.chatColorSelfName));
         }},
        {"the conference list", [] { return ClickPart(TheChatGump()->conferenceArrow); },
         [] { return TheChatGump()->conferencePopup != nullptr; }},
        {"pick traders", [] { return ClickLine(TheChatGump()->conferencePopup->list, u"Traders"); },
         [this] {
           ChatGump* chat = TheChatGump();
           return !chat->conferencePopup && chat->input->GetLastLineText() == ChatEntry(65) + u"\"Traders\" " &&
                  Actions().size() == 1;
         }},
        {"the password",
         [] {
           Type(u"gold");
           PressKey(plat::kKeyEnter);
           return true;
         },
         [this] {
           return ActionSent(u'b', u"\"Traders\" gold") &&
                  TheChatGump()->conferenceLine->GetLastLineText() == u"Traders";
         }},
        {"the command list", [] { return ClickPart(TheChatGump()->commandArrow); },
         [] { return TheChatGump()->commandPopup != nullptr; }},
        {"close the command list", [] { return ClickPart(TheChatGump()->commandArrow); },
         [] { return TheChatGump()->commandPopup == nullptr; }},
        {"the new conference dialog",
         [] {
           if (!ClickPart(TheChatGump()->conferenceArrow)) return false;
           return true;
         },
         [] { return TheChatGump()->conferencePopup != nullptr; }},
        {"pick a new conference", [] { return ClickLine(TheChatGump()->conferencePopup->list, ChatEntry(0)); },
         [] { return ChildDialog() != nullptr && ChildDialog()->field2 != nullptr; }},
        {"fill both fields",
         [] {
           Type(u"Guild");
           if (!ClickPart(ChildDialog()->field2)) return false;
           Type(u"pw");
           return true;
         },
         [] { return ChildDialog() && ChildDialog()->field2->GetLastLineText() == u"pw"; }},
        {"make the conference", [] { return ClickPart(ChildDialog()->okButton); },
         [this] {
           return ActionSent(u'c', u"Guild{pw}") && !ChildDialog() &&
                  TheChatGump()->conferenceLine->GetLastLineText() == u"Guild";
         }},
        {"pick brenna", [] { return ClickLine(TheChatGump()->userList, u"Brenna"); },
         [] { return TheChatGump()->input->GetLastLineText() == ChatEntry(68) + u"Brenna "; }},
        {"write to brenna and minimise",
         [] {
           Type(u"are you there?");
           PressKey(plat::kKeyEnter);
           return ClickPart(TheChatGump()->minimiseButton);
         },
         [this] { return ActionSent(u'e', u"Brenna are you there?") && TheChatGump()->altSize == 1; }},
        {"the mark", [] { return true; },
         [&markedPicture] {
           ChatGump* chat = TheChatGump();
           if (!chat->marked) return false;
           markedPicture = chat->FrameBitmap(1)->pixels;
           return true;
         }},
        {"the second answer adds nothing", [] { return true; },
         [&markedPicture] {
           ChatGump* chat = TheChatGump();
           int answers = 0;
           for (const ChatLine* l = chat->textArea->oldest; l; l = l->newer)
             answers += l->text.find(u"Brenna (private)") == 0;
           return answers == 2 && chat->marked && chat->FrameBitmap(1)->pixels == markedPicture;
         }},
        {"a single click leaves it",
         [&singleClickAt] {
           if (!ClickPart(TheChatGump())) return false;
           singleClickAt = plat::Ticks();
           return true;
         },
         [&singleClickAt] {
           ChatGump* chat = TheChatGump();
           return plat::Ticks() - singleClickAt > plat::DoubleClickTime() + 100 &&
                  chat->click.state == ClickCount::kIdle && chat->altSize == 1 && chat->marked;
         }},
        {"a double click restores it",
         [] {
           ChatGump* chat = TheChatGump();
           int32_t x = 0, y = 0;
           if (!gumptest::GumpHarness::PointOn(chat, &x, &y)) return false;
           ClickAt(x, y);
           ClickAt(x, y);
           return true;
         },
         [] {
           ChatGump* chat = TheChatGump();
           return chat->altSize == 0 && !chat->marked;
         }},
        // The grip starts the resize frame, which follows the pointer until
        // the next click.
        {"press the pane grip", [] { return ClickPart(TheChatGump()->paneGrip); },
         [] { return ResizeFrame() != nullptr; }},
        {"drag the pane grip",
         [] {
           ChatGump* chat = TheChatGump();
           int32_t x = chat->width - chat->userListWidth + 5 - 80, y = chat->height - chat->inputHeight + 4 - 40;
           chat->GumpToScreenCoords(&x, &y);
           MovePointer(x, y);
           return true;
         },
         [] {
           ResizeGump* frame = ResizeFrame();
           ChatGump* chat = TheChatGump();
           return frame && frame->outlineHeight == chat->height - chat->inputHeight + 4 - 40;
         }},
        {"the panes resized",
         [] {
           int x = 0, y = 0;
           plat::GetMousePosition(&x, &y);
           ClickAt(x, y);
           return true;
         },
         [&saved] {
           ChatGump* chat = TheChatGump();
           if (chat->userListWidth <= ChatGump::kDefaultUserListWidth + 40 ||
               chat->inputHeight <= ChatGump::kDefaultInputHeight + 20)
             return false;
           saved = {chat->x, chat->y, chat->userListWidth, chat->inputHeight};
           return true;
         }},
    };
    StepRunner run(std::move(steps), "chat-");
    PlaySteps(player, run, kFrameLimit);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  }
  // Talk and Brenna's answers, in order.
  const std::vector<shard::ChatAction> first = Actions();
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0].code, u'a');
  EXPECT_EQ(first[1].code, u'b');
  EXPECT_EQ(first[2].code, u'c');
  EXPECT_EQ(first[3].code, u'e');

  // Started again: the desktop asks for the chat, and the window comes back
  // where it was with its panes.
  Restart();
  UseFreshInstallation();
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  {
    RoadPlayer player(shard_->loginPort(), "chat-again-");
    player.HideMenubar();
    std::vector<Step> steps = {
        {"the desktop asks for the chat", [] { return true; },
         [this] { return OpenRequests() == std::vector<std::u16string>{u""} && NameDialog() != nullptr; }},
        {"the window where it was",
         [] {
           Type(u"Aldric");
           PressKey(plat::kKeyEnter);
           return true;
         },
         [&saved] {
           ChatGump* chat = TheChatGump();
           return chat && chat->x == saved.x && chat->y == saved.y && chat->userListWidth == saved.userListWidth &&
                  chat->inputHeight == saved.inputHeight;
         }},
        {"close the chat", [] { return ClickPart(TheChatGump()->closeButton); },
         [this] { return !TheChatGump() && ActionSent(u'X', u""); }},
    };
    StepRunner run(std::move(steps), "chat-again-");
    PlaySteps(player, run, kFrameLimit);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    EXPECT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  }
}

}  // namespace
