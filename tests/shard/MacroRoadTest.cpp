// Macros on the road a user takes, against the loopback shard. In the world
// the character's own macro file binds F3 to a line said and the last object
// used again: the player opens the chest with a double click, presses Ctrl+F3
// (another key, nothing happens) and F3; the shard hears the line, then the
// chest's use once more. At the login screen the installation's macros make
// Ctrl+V and Shift+Insert paste into the field that has the focus, and the
// pasted account logs in.
#include <chrono>
#include <filesystem>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "gumps/MouseManager.h"
#include "login/AcctLoginGump.h"
#include "login/ServerListGump.h"
#include "net/PacketManager.h"
#include "options/Macros.h"
#include "tools/datakit/MacroWriter.h"
#include "tools/shard/ShardItems.h"
#include "world/ObjectManager.h"

namespace {

using namespace test::road;

constexpr uint8_t kSpeechRequest = 0xAD;
constexpr uint8_t kUseRequest = 0x06;
constexpr int kFrameLimit = 30000;

void PressWith(uint16_t key, uint8_t mods) {
  plat::InjectKey(key, mods, true);
  plat::InjectKey(key, mods, false);
}

void InjectClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

// The UTF-16 text of a plain speech request (0xAD without keywords).
std::u16string SpokenText(const Packet& p) {
  std::u16string text;
  for (size_t i = 12; i + 1 < p.size(); i += 2) {
    const char16_t unit = char16_t((p[i] << 8) | p[i + 1]);
    if (!unit) break;
    text += unit;
  }
  return text;
}

size_t UsesOf(const shard::Shard& s, uint32_t serial) {
  size_t n = 0;
  for (const Packet& p : ReceivedOf(s, kUseRequest))
    if (p.size() >= 5 && ((uint32_t(p[1]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 8) | p[4]) == serial) ++n;
  return n;
}

class MacroRoad : public RoadFixture {};

TEST_F(MacroRoad, AKeyRunsTheCharactersMacroInTheWorld) {
  // The character's own file, where the client looks for it first.
  const std::string folder = test::DemoInstallation() + "/Desktop/" + SafeFolderName("tester") + "/" +
                             SafeFolderName("Loopback Shard") + "/" + SafeFolderName("Aldric");
  ASSERT_TRUE(plat::MakeFolders(folder));
  const std::string file = folder + "/macros.txt";
  const std::vector<uint8_t> bytes =
      datakit::KitMacroFile({{"F3", 0, 0, 0, {u"Say A macro speaks!", u"LastObject "}, false}});
  ASSERT_TRUE(plat::WriteWholeFile(file, bytes.data(), bytes.size()));

  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  enum class Step { Arriving, Opening, WrongKey, Pressing, Running, Done } step = Step::Arriving;
  int stepFrame = 0;
  size_t speechBefore = 0;
  bool wrongKeyIdle = false;
  auto next = [&](Step s) {
    step = s;
    stepFrame = player.frames();
  };
  g_ManagerHooks.mouseUpdate = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    const int since = player.frames() - stepFrame;
    if (screen == RoadScreen::World) switch (step) {
        case Step::Arriving:
          if (player.framesOnScreen() > RoadPlayer::kLookFrames &&
              DoubleClickInWorld(FindObjectBySerial(shard::kDemoChest)))
            next(Step::Opening);
          break;
        case Step::Opening:
          if (UsesOf(*shard_, shard::kDemoChest) == 1 && since > RoadPlayer::kLookFrames) {
            KeepShownFrame("macro-1-chest-used");
            speechBefore = shard_->CountReceived(kSpeechRequest);
            PressWith(plat::kKeyF1 + 2, plat::kModCtrl);
            next(Step::WrongKey);
          }
          break;
        case Step::WrongKey:
          if (since == 4 * RoadPlayer::kLookFrames) {
            wrongKeyIdle = shard_->CountReceived(kSpeechRequest) == speechBefore && g_MacroRunner.running < 0;
            PressKey(plat::kKeyF1 + 2);
            next(Step::Pressing);
          }
          break;
        case Step::Pressing:
          if (UsesOf(*shard_, shard::kDemoChest) == 2) next(Step::Running);
          break;
        case Step::Running:
          if (since == 2 * RoadPlayer::kLookFrames) {
            KeepShownFrame("macro-2-macro-ran");
            next(Step::Done);
          }
          break;
        case Step::Done: break;
      }
    if (step == Step::Done || player.frames() > kFrameLimit) InjectClose();
  };
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  plat::RemoveFile(file);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(step, Step::Done);
  EXPECT_TRUE(wrongKeyIdle) << "Ctrl+F3 is another key";

  // The line went out, then the chest was used again.
  const std::vector<shard::ReceivedPacket> got = shard_->Received();
  int said = -1, usedAgain = -1, uses = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const Packet p(got[i].bytes.begin(), got[i].bytes.end());
    if (p[0] == kSpeechRequest && SpokenText(p) == u"A macro speaks!") said = int(i);
    if (p[0] == kUseRequest && p == Packet({kUseRequest, 0x40, 0x00, 0x03, 0x00}) && ++uses == 2) usedAgain = int(i);
  }
  ASSERT_GE(said, 0);
  ASSERT_GE(usedAgain, 0);
  EXPECT_LT(said, usedAgain);
}

TEST_F(MacroRoad, PasteKeysFillTheLoginFields) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  enum class Step { Waiting, Password, Account, Sent, Done } step = Step::Waiting;
  int frames = 0, stepFrame = 0;
  std::string password, account;
  auto next = [&](Step s) {
    step = s;
    stepFrame = frames;
  };
  g_ManagerHooks.mouseUpdate = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    ++frames;
    const int since = frames - stepFrame;
    CAcctLoginGump* login = GetAccountLoginGump();
    switch (step) {
      case Step::Waiting:
        if (login && login->visible && since > RoadPlayer::kLookFrames) {
          g_LoginServers = LoginServerList();
          g_LoginServers.entries[0] = {shard::kLoopbackAddress, shard_->loginPort(), ""};
          g_LoginServers.count = 1;
          login->accountField->SetText("");
          login->passwordField->SetText("");
          // The password field has the focus.
          plat::SetClipboardText(u"secret\r\nsecond line");
          PressWith('V', plat::kModCtrl);
          next(Step::Password);
        }
        break;
      case Step::Password:
        if (since == 2 * RoadPlayer::kLookFrames) {
          password = login->passwordField->Text();
          PressKey(plat::kKeyTab);
          plat::SetClipboardText(u"tester");
          PressWith(plat::kKeyInsert, plat::kModShift);
          next(Step::Account);
        }
        break;
      case Step::Account:
        if (since == 2 * RoadPlayer::kLookFrames) {
          account = login->accountField->Text();
          KeepShownFrame("macro-3-pasted-login");
          ClickOn(login->nextArrow);
          next(Step::Sent);
        }
        break;
      case Step::Sent:
        if (GetServerListGump()) next(Step::Done);
        break;
      case Step::Done: break;
    }
    if (step == Step::Done || frames > kFrameLimit) InjectClose();
  };
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(password, "secret") << "a one-line field takes the first line";
  EXPECT_EQ(account, "tester");
  EXPECT_EQ(step, Step::Done) << "the pasted account logs in";
  const std::vector<Packet> logins = ReceivedOf(*shard_, 0x80);
  ASSERT_FALSE(logins.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(logins[0].data()) + 1), "tester");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(logins[0].data()) + 31), "secret");
}

}  // namespace
