// A chat window that opens takes the keyboard, on the road a user takes:
// "gm" said, the game master's invitation answered with OK, and what the
// player types at once, Enter, goes to the game master; the paperdoll's Chat
// button, a name, and the next line typed at once goes to the conference.
// Neither line is spoken in the world: the shard receives no speech of it.
// Then each chat window minimised by its button and restored by a double
// click on its small picture: what the player types next, at once, goes to
// that chat too. Pictures of each step are kept (chat-keys-*,
// chat-restore-*).
#include "MessengerRoadFixture.h"
#include "OptionsSteps.h"
#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "comm/GMChatGump.h"
#include "comm/MessengerBoxes.h"
#include "tools/shard/ShardChat.h"
#include "tools/shard/ShardSpeech.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 30000;
constexpr int32_t kPaperdollChatArt = 2018;
constexpr uint8_t kSpeechRequest = 0xAD;
constexpr const char16_t* kToTheGameMaster = u"my horse is stuck";
constexpr const char16_t* kToTheConference = u"good day to all";
constexpr const char16_t* kAfterRestoreToTheGameMaster = u"still stuck by the mill";
constexpr const char16_t* kAfterRestoreToTheConference = u"back again";

class ChatKeysRoad : public MessengerRoadFixture {
 protected:
  // Says "gm" and takes the game master's invitation: his chat opens.
  static std::vector<Step> OpenGameMasterChatSteps() {
    return {
        {"the invitation",
         [] {
           if (!IsGMSockConnected()) return false;
           Say(u"gm");
           return true;
         },
         [] { return FindBox<YesNoBox>() != nullptr; }},
        {"the game-master chat",
         [] {
           YesNoBox* box = FindBox<YesNoBox>();
           if (!box || !box->buttons[kHtmlOk]) return false;
           ClickOn(box->buttons[kHtmlOk]);
           return true;
         },
         [] { return TheGMChatGump() != nullptr; }},
    };
  }
  bool ConferenceHeard(const std::u16string& line) const {
    for (const Packet& p : ReceivedOf(*shard_, kPacketChatText)) {
      const shard::ChatAction a = shard::ReadChatAction(p);
      if (a.code == u'a' && a.argument == line) return true;
    }
    return false;
  }
  std::vector<std::u16string> Spoken() const {
    std::vector<std::u16string> out;
    for (const Packet& p : ReceivedOf(*shard_, kSpeechRequest)) out.push_back(shard::ReadSpeechRequest(p).text);
    return out;
  }
};

ChatDialog* NameDialog() { return MessengerRoadFixture::FindBox<ChatDialog>(); }

// A double click on the minimised window's picture, at a point where the
// window, not what lies around it, takes the press.
bool DoubleClickMinimised(CGump* chat) {
  if (!chat || !chat->altSize) return false;
  for (int32_t y = chat->y; y < chat->y + chat->altHeight; ++y)
    for (int32_t x = chat->x; x < chat->x + chat->altWidth; ++x)
      if (CGumpManager::GetGumpAt(x, y, nullptr, false) == chat) {
        DoubleClickAt(x, y);
        return true;
      }
  return false;
}

// The steps that minimise a chat window by its button, restore it by a
// double click and type a line at once; `heard` says the chat received it.
std::vector<Step> MinimiseRestoreAndTypeSteps(std::function<CGump*()> chat, std::function<CButtonGump*()> button,
                                              std::u16string line, std::function<bool()> heard) {
  return {
      {"minimised by its button",
       [button] {
         if (!button()) return false;
         ClickOn(button());
         return true;
       },
       [chat] { return chat() && chat()->altSize; }},
      {"restored by a double click", [chat] { return DoubleClickMinimised(chat()); },
       [chat] { return chat() && !chat()->altSize; }},
      // No click into the window: a restored window has the keys.
      {"a line typed at once",
       [line] {
         Say(line);
         return true;
       },
       std::move(heard)},
  };
}

TEST_F(ChatKeysRoad, WhatIsTypedInAChatWindowJustOpenedGoesToTheChatNotToTheWorld) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "chat-keys-");
  std::vector<Step> steps = OpenGameMasterChatSteps();
  const std::vector<Step> rest = {
      // No click into the window: it has the keys since it opened.
      {"a line to the game master",
       [] {
         Say(kToTheGameMaster);
         return true;
       },
       [this] { return messenger.Count(std::u16string(u"/m 42 Ann ") + kToTheGameMaster) == 1; }},
      {"the game-master chat closed",
       [] {
         ClickOn(TheGMChatGump()->closeButton);
         return true;
       },
       [] { return TheGMChatGump() == nullptr; }},
      OpenOwnPaperdollStep(),
      {"the name dialog", [] { return ClickPaperdollButton(kPaperdollChatArt); },
       [] { return NameDialog() != nullptr; }},
      {"the conference chat",
       [] {
         Say(u"Aldric");
         return true;
       },
       [] { return TheChatGump() != nullptr && NameDialog() == nullptr; }},
      {"a line to the conference",
       [] {
         Say(kToTheConference);
         return true;
       },
       [this] { return ConferenceHeard(kToTheConference); }},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  StepRunner run(steps, "chat-keys-");
  PlayWithMessenger(player, run, kGiveUpFrames);
  const bool finished = RunProgram(run);
  // "gm" was said in the world; nothing typed into a chat window was.
  for (const std::u16string& said : Spoken()) {
    EXPECT_NE(said, kToTheGameMaster);
    EXPECT_NE(said, kToTheConference);
  }
  EXPECT_EQ(Spoken().size(), 1u);
  EXPECT_TRUE(finished);
}

TEST_F(ChatKeysRoad, WhatIsTypedInAChatWindowRestoredFromItsButtonGoesToTheChat) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "chat-restore-");
  std::vector<Step> steps = OpenGameMasterChatSteps();
  auto add = [&steps](std::vector<Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  add(MinimiseRestoreAndTypeSteps(
      [] { return TheGMChatGump(); }, [] { return TheGMChatGump() ? TheGMChatGump()->minimiseButton : nullptr; },
      kAfterRestoreToTheGameMaster,
      [this] {
        return messenger.Count(std::u16string(u"/m 42 Ann ") + kAfterRestoreToTheGameMaster) == 1;
      }));
  add({{"the game-master chat closed",
        [] {
          ClickOn(TheGMChatGump()->closeButton);
          return true;
        },
        [] { return TheGMChatGump() == nullptr; }},
       OpenOwnPaperdollStep(),
       {"the name dialog", [] { return ClickPaperdollButton(kPaperdollChatArt); },
        [] { return NameDialog() != nullptr; }},
       {"the conference chat",
        [] {
          Say(u"Aldric");
          return true;
        },
        [] { return TheChatGump() != nullptr && NameDialog() == nullptr; }}});
  add(MinimiseRestoreAndTypeSteps(
      [] { return TheChatGump(); }, [] { return TheChatGump() ? TheChatGump()->minimiseButton : nullptr; },
      kAfterRestoreToTheConference,
      [this] { return ConferenceHeard(kAfterRestoreToTheConference); }));
  StepRunner run(steps, "chat-restore-");
  PlayWithMessenger(player, run, kGiveUpFrames);
  const bool finished = RunProgram(run);
  // Only "gm" was said in the world.
  for (const std::u16string& said : Spoken()) {
    EXPECT_NE(said, kAfterRestoreToTheGameMaster);
    EXPECT_NE(said, kAfterRestoreToTheConference);
  }
  EXPECT_EQ(Spoken().size(), 1u);
  EXPECT_TRUE(finished);
}

}  // namespace
