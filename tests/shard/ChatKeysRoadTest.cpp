// A chat window that opens takes the keyboard, on the road a user takes:
// "gm" said, the game master's invitation answered with OK, and what the
// player types at once, Enter, goes to the game master; the paperdoll's Chat
// button, a name, and the next line typed at once goes to the conference.
// Neither line is spoken in the world: the shard receives no speech of it.
// Pictures of each step are kept (chat-keys-*).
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

class ChatKeysRoad : public MessengerRoadFixture {
 protected:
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

TEST_F(ChatKeysRoad, WhatIsTypedInAChatWindowJustOpenedGoesToTheChatNotToTheWorld) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "chat-keys-");
  const std::vector<Step> steps = {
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

}  // namespace
