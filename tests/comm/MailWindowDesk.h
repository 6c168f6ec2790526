// The desk of the compose and read window tests: the messenger desk with a
// mailbox of messages and contacts, a fixed account and sender, and a
// connection whose queue can refuse a line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "comm/ContactList.h"
#include "comm/HTMLGump.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerState.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLDocument.h"
#include "MessengerDesk.h"

namespace mailtest {

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
inline std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Lines sent either way are recorded alike; `queued` is what the queue
// answers for a line it takes.
struct QueueingComm : messengertest::RecordingComm {
  int GMChatQueueCommandW(int command, const std::u16string& text) override {
    GMChatSendCommandW(command, text);
    return queued;
  }
  int queued = 100;
};

class MailWindowDesk : public messengertest::MessengerDesk {
 protected:
  void SetUp() override {
    MessengerDesk::SetUp();
    CommServicesSlot::Set(&mail);
    saved = {g_Config.acctID, g_Config.playerName, g_App.shardName, g_App.characterNames, g_Config.defaultChar};
    snprintf(g_Config.acctID, sizeof g_Config.acctID, "acct");
    snprintf(g_Config.playerName, sizeof g_Config.playerName, "Player");
    snprintf(g_App.shardName, sizeof g_App.shardName, "Lakeshire");
    g_App.characterNames.clear();
    MessengerAccountNumber = 42;
    MessengerMailHost = u"mail.host";
    MessengerPendingRead = {};
    MessengerFreeMessages();
    MessengerFreeContacts();
  }
  void TearDown() override {
    MessengerDesk::TearDown();
    MessengerFreeMessages();
    MessengerFreeContacts();
    MessengerAccountNumber = -1;
    MessengerMailHost.clear();
    MessengerPendingRead = {};
    snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", saved.account.c_str());
    snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", saved.player.c_str());
    snprintf(g_App.shardName, sizeof g_App.shardName, "%s", saved.shard.c_str());
    g_App.characterNames = saved.names;
    g_Config.defaultChar = saved.slot;
  }

  // A stored message: number, ToName, FromAddress, FromName, Subject.
  static std::string Message(int number, const std::string& toName, const std::string& fromAddress,
                             const std::string& fromName, const std::string& subject) {
    return std::to_string(number) + "\nTo: <x@h> \"" + toName + "\"\nFrom: <" + fromAddress + "> \"" + fromName +
           "\"\nSubject: " + subject + "\nDate: Mon Dec 30 23:15:00 1999 GMT\n";
  }
  static void Attach(int number, const std::u16string& body) {
    ASSERT_GE(MessengerAttachBody(Wide(std::to_string(number)) + u"\r\nSubject: s\r\n\r\n" + body), 0);
  }
  // Ann (address ann@h, no comment) sent message 1 "Hi", whose body is loaded.
  void AnnSaysHi() {
    MessengerParseContacts(u"<ann@h> \"Ann\" ()\n<bob@h> \"Bob\" (from the inn)\n");
    MessengerParseList(Wide(Message(1, "", "ann@h", "Ann", "Hi")));
    Attach(1, u"Hello there");
    mail.Take();
  }
  // A window the compose window is opened from: only its being there counts.
  HTMLGump* Opener() {
    auto* opener = new HTMLGump;
    CGumpManager::AddGump(opener, nullptr);
    return opener;
  }
  // The body's runs as the document holds them.
  static std::vector<std::u16string> Runs(HTMLBox* box) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; box && box->Document() && i < box->Document()->RunCount(); ++i)
      out.push_back(box->Document()->Run(i).text);
    return out;
  }
  // The top-level window whose prompt is the text, or null.
  static HTMLGump* BoxSaying(const std::u16string& text) {
    for (CGump* g = CGumpManager::head; g; g = g->next) {
      auto* frame = dynamic_cast<HTMLGump*>(g);
      if (frame && frame->prompt == text) return frame;
      for (CGump* c = g->firstChild; c; c = c->next)
        if (auto* child = dynamic_cast<HTMLGump*>(c); child && child->prompt == text) return child;
    }
    return nullptr;
  }
  // Clicks a button of a window through the window procedure.
  void Press(HTMLGump* window, int32_t kind) {
    ASSERT_NE(window->buttons[size_t(kind)], nullptr) << kind;
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(window->buttons[size_t(kind)])) << kind;
  }

  QueueingComm mail;
  struct Saved {
    std::string account, player, shard;
    std::vector<std::string> names;
    int slot = 0;
  } saved;
};

}  // namespace mailtest
