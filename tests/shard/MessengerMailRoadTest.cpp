// The mail on the road a user takes, against the loopback shard and its
// stand-in mail server, where the other mail roads do not go: F3 opens the
// message list; a letter of Brenna's selected, Delete card and OK send her
// contact text with "/v", then "/s ", and the stand-in drops her card. New
// message, the recipient box clicked, Corwin picked in the picker and OK,
// then Discard and OK send nothing. The list closed says "/y ". Opened
// again and the desktop saved, the player logs out and in: at world entry
// the connection is not up yet (a minute must pass since the last attempt),
// and the list reopens once it is. Pictures of each screen are kept.
#include <algorithm>
#include <chrono>
#include <thread>

#include "MessengerRoadFixture.h"
#include "comm/ContactList.h"
#include "comm/HTMLGump.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerContactBox.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerState.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "login/Logout.h"
#include "tools/datakit/MacroWriter.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 60000;
constexpr uint32_t kMinuteMs = 61 * 1000;
constexpr uint16_t kMailKey = plat::kKeyF1 + 2, kSaveDesktopKey = plat::kKeyF1 + 5;
const std::u16string kBrennaContact = u"<100@kestra.mail> \"Brenna\" (companion)";

// A row's first text.
std::u16string RowText(HTMLBox* box) { return box ? box->Text() : std::u16string(); }

HTMLBox3* GroupRow(std::u16string_view ending) {
  MessengerListGump* list = TheMessengerList();
  if (!list) return nullptr;
  for (auto* rows : {&list->list->groupsBefore, &list->list->groupsAfter})
    for (HTMLBox3* row : *rows)
      if (RowText(row->box).ends_with(ending)) return row;
  return nullptr;
}

HTMLBox2* MessageRow(std::u16string_view subject) {
  MessengerListGump* list = TheMessengerList();
  if (!list) return nullptr;
  for (HTMLBox2* row : list->list->messageRows)
    if (RowText(row->boxes[1]) == subject) return row;
  return nullptr;
}

// A button of a window, when it is there and enabled.
bool Press(HTMLGump* window, int32_t kind) {
  if (!window || !IsLiveGump(window) || !window->buttons[size_t(kind)] ||
      window->buttons[size_t(kind)]->disabledFlag)
    return false;
  ClickOn(window->buttons[size_t(kind)]);
  return true;
}

bool ConfirmQuestion() {
  YesNoBox* box = MessengerRoadFixture::FindBox<YesNoBox>();
  return box && Press(box, kHtmlOk);
}

MessengerComposeGump* Compose() {
  return MessengerComposeWindow
             ? dynamic_cast<MessengerComposeGump*>(MessengerComposeWindow.get())
             : nullptr;
}

// A click on the message when its group is open, else on Brenna's group
// (which selects the group's first message); false until a row was there.
bool SelectBrennasMessage(std::u16string_view subject) {
  if (HTMLBox2* row = MessageRow(subject)) {
    ClickOn(row);
    return true;
  }
  if (HTMLBox3* group = GroupRow(u" Messages from Brenna")) ClickOn(group);
  return false;
}

bool HasContact(std::u16string_view name) {
  for (int32_t i = 0; i < MessengerContacts.Count(); ++i)
    if (MessengerContacts.At(i) && MessengerContacts.At(i)->name == name) return true;
  return false;
}

class MessengerMailRoad : public MessengerRoadFixture {
 protected:
  void SetUp() override {
    MessengerRoadFixture::SetUp();
    // The demo's macros and one of the player's own that saves the desktop.
    macros = test::DemoInstallation() + "/macros.txt";
    ASSERT_TRUE(plat::ReadWholeFile(macros, &savedMacros));
    std::vector<datakit::KitMacro> list = datakit::DemoMacros();
    list.push_back({"F6", 0, 0, 0, {u"SaveDesktop "}, false});
    const std::vector<uint8_t> bytes = datakit::KitMacroFile(list);
    ASSERT_TRUE(plat::WriteWholeFile(macros, bytes.data(), bytes.size()));
  }
  void TearDown() override {
    plat::WriteWholeFile(macros, savedMacros.data(), savedMacros.size());
    MessengerRoadFixture::TearDown();
  }

  std::string macros;
  std::vector<uint8_t> savedMacros;
};

TEST_F(MessengerMailRoad, ACardDeletedANewMessageDiscardedAndTheListReopenedAfterTheLogin) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer first(shard_->loginPort(), "mail-road-");
  RoadPlayer second(shard_->loginPort(), "mail-road-again-");
  size_t listRequests = 0, mailsBeforeNew = 0;

  std::vector<Step> steps = {
      {"the mailbox", [] { return true; },
       [] { return IsGMSockConnected() && MessengerContacts.Count() == 3 && MessengerListState == 2; }},
      {"the list",
       [&] {
         listRequests = messenger.Count(u"/s ");
         PressKey(kMailKey);
         return true;
       },
       [&] {
         return messenger.Count(u"/s ") == listRequests + 1 && MessengerListState == 2 && GroupRow(u"from Brenna");
       }},
      {"the card's question", [] { return SelectBrennasMessage(u"The market"); },
       [] { return Press(TheMessengerList(), kHtmlDeleteCard); }},
      {"the card deleted",
       [&] {
         listRequests = messenger.Count(u"/s ");
         return ConfirmQuestion();
       },
       [&] { return messenger.Count(u"/v " + kBrennaContact) == 1 && messenger.Count(u"/s ") > listRequests; }},
      {"a new message", [] { return Press(TheMessengerList(), kHtmlNew); },
       [] { return Compose() && Compose()->recipientBox; }},
      {"the picker", [] { return Compose() && (ClickOn(Compose()->recipientBox), true); },
       [] {
         auto* box = MessengerRecipientWindow ? dynamic_cast<MessengerContactBox*>(MessengerRecipientWindow->contactBox)
                                              : nullptr;
         return box && !box->rows.empty();
       }},
      {"Corwin picked",
       [] {
         auto* box = dynamic_cast<MessengerContactBox*>(MessengerRecipientWindow->contactBox);
         for (HTMLBox4* row : box->rows)
           if (RowText(row->box).starts_with(u"Corwin")) ClickOn(row);
         return true;
       },
       [] { return Press(MessengerRecipientWindow.get(), kHtmlOk); }},
      {"the recipient shown", [] { return true; },
       [] { return !MessengerRecipientWindow && Compose() && Compose()->recipientName == u"Corwin"; }},
      {"discarded",
       [&] {
         mailsBeforeNew = messenger.mails().size();
         return Press(Compose(), kHtmlCancel);
       },
       [] { return ConfirmQuestion(); }},
      {"the list closed", [] { return !Compose() && Press(TheMessengerList(), kHtmlClose); },
       [] { return !TheMessengerList(); }},
      {"the list again and the desktop saved",
       [] {
         PressKey(kMailKey);
         return true;
       },
       [] {
         if (!TheMessengerList() || MessengerListState != 2) return false;
         PressKey(kSaveDesktopKey);
         return true;
       }},
  };
  StepRunner run(steps, "mail-road-");

  enum class Phase { First, Saving, Second, Reconnect, Done } phase = Phase::First;
  size_t savedAt = 0, reopenedAt = 0, closesBeforeLogout = 0, connectionsAtEntry = 0, listRequestsAtEntry = 0;
  bool listAtEntry = true, listBeforeConnect = false;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    messenger.Serve(0);
    if (first.frames() + second.frames() > kGiveUpFrames) CloseProgram();
    switch (phase) {
      case Phase::First:
        if (run.Tick(first.Frame(), first)) {
          phase = Phase::Saving;
          savedAt = size_t(first.frames());
        }
        break;
      case Phase::Saving:
        first.Frame();
        // The save's notice drawn, the player logs out with the list open.
        if (size_t(first.frames()) > savedAt + 30) {
          phase = Phase::Second;
          closesBeforeLogout = messenger.Count(u"/y ");
          LogoutToMainMenu();
        }
        break;
      case Phase::Second:
        if (second.Frame() == RoadScreen::World && second.framesOnScreen() > RoadPlayer::kLookFrames) {
          listAtEntry = TheMessengerList() != nullptr;
          connectionsAtEntry = messenger.connections();
          listRequestsAtEntry = messenger.Count(u"/s ");
          plat::AdvanceVirtualClock(kMinuteMs);
          phase = Phase::Reconnect;
        }
        break;
      case Phase::Reconnect:
        second.Frame();
        listBeforeConnect = listBeforeConnect || (TheMessengerList() && !IsGMSockConnected());
        // The picture waits for the list's first frames to be shown.
        if (TheMessengerList() && MessengerListState == 2 && !reopenedAt) reopenedAt = size_t(second.frames());
        if (reopenedAt && size_t(second.frames()) > reopenedAt + 10) {
          KeepShownFrame("mail-road-again-reopened");
          phase = Phase::Done;
          CloseProgram();
        }
        break;
      default: break;
    }
  });
  ASSERT_TRUE(RunProgram(run));
  EXPECT_EQ(phase, Phase::Done);

  // Brenna's card deleted on the server and here.
  EXPECT_EQ(std::count_if(messenger.contacts().begin(), messenger.contacts().end(),
                          [](const shard::StandInContact& c) { return c.name == u"Brenna"; }),
            0);
  EXPECT_FALSE(HasContact(u"Brenna"));
  // The discarded message sent nothing.
  EXPECT_EQ(messenger.mails().size(), mailsBeforeNew);
  EXPECT_TRUE(messenger.sent().empty());
  EXPECT_EQ(closesBeforeLogout, 1u) << "the list closed once before the logout";

  // After the login the list waited for the connection, which comes a
  // minute after the last attempt, and then opened and asked for the list.
  EXPECT_FALSE(listAtEntry);
  EXPECT_FALSE(listBeforeConnect);
  EXPECT_EQ(connectionsAtEntry, 1u);
  EXPECT_EQ(messenger.connections(), 2u);
  EXPECT_GT(messenger.Count(u"/s "), listRequestsAtEntry);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
