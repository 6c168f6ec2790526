// What the application shell asks of the communication subsystem.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "data/Regions.h"

class CommServices {
 public:
  virtual ~CommServices() = default;
  // Redraws the speech line at its position, when it is shown.
  virtual void RedrawSpeechLine(int hue, int font) { (void)hue, (void)font; }
  // Frees the wide strings kept by the messenger's web-page windows.
  virtual void FreeMessengerPages() {}
  // The speech command table ({number, word}, ended by number -1), which the
  // region start-up searches for "goto"; null while there is none.
  virtual const SpeechCommandEntry* SpeechCommandTable() { return nullptr; }
  // Context help shows a topic (force 1 shows it even when help is closed).
  virtual void ContextHelpShowTopic(int topic, int force) { (void)topic, (void)force; }
  // A "?" link of a help page other than a topic, for the open help window.
  virtual void ContextHelpOnLink(const std::u16string& href) { (void)href; }
  // The object serial the game-master tools hold (0: none).
  virtual uint32_t GMToolsSerial() { return 0; }
  // One command line on the game-master chat connection.
  virtual void GMChatSendCommandW(int command, const std::u16string& text) { (void)command, (void)text; }
  // The same, answering the bytes queued: 0 when the line was not (no made
  // connection, a line too long, a full send buffer).
  virtual int GMChatQueueCommandW(int command, const std::u16string& text) {
    GMChatSendCommandW(command, text);
    return 0;
  }
  // Whether the game-master chat connection is made; a connect still in
  // progress is not.
  virtual bool GMChatConnected() { return false; }
  // How many stored mail messages are unread.
  virtual int MessengerCountUnread() { return 0; }
};

using CommServicesSlot = ServiceSlot<CommServices>;

// One command line on the game-master chat connection, through the slot.
inline void SendChatCommand(int command, const std::u16string& text) {
  CommServicesSlot::Get().GMChatSendCommandW(command, text);
}

// Speech out and the journal (the flood queue speaks its lines again
// through these).
class SpeechOutServices {
 public:
  virtual ~SpeechOutServices() = default;
  // SpeakText.
  virtual void SpeakText(const char* text, uint32_t value, uint32_t type) {
    (void)text;
    (void)value;
    (void)type;
  }
  // SpeakUnicode.
  virtual void SpeakUnicode(const char16_t* text, uint32_t value, uint32_t type) {
    (void)text;
    (void)value;
    (void)type;
  }
  // SystemMessage.
  virtual void SystemMessage(const char* text, int hue, int font) {
    (void)text;
    (void)hue;
    (void)font;
  }
  // The journal-save file (SaveJournal), after the loop.
  virtual void CloseJournal() {}
};
using SpeechOutServicesSlot = ServiceSlot<SpeechOutServices>;
inline SpeechOutServices& SpeechOut() { return SpeechOutServicesSlot::Get(); }

// The speech line (CInputWindow), which takes the keys no window takes.
class SpeechLineServices {
 public:
  virtual ~SpeechLineServices() = default;
  virtual bool HasSpeechLine() { return false; }
  // CInputWindow::OnKeyDown.
  virtual bool SpeechLineKeyDown(uint16_t key, uint32_t flags) {
    (void)key;
    (void)flags;
    return false;
  }
  // CInputWindow::OnChar.
  virtual void SpeechLineChar(char16_t c) { (void)c; }
  virtual bool PromptPending() { return false; }
  // With an empty text.
  virtual void SendPromptResponse() {}
  // SendHelpRequest.
  virtual void SendHelpRequest() {}
  // The player object and the speech line, after the loop.
  virtual void DeletePlayerAndSpeechLine() {}
};
using SpeechLineServicesSlot = ServiceSlot<SpeechLineServices>;

// The messenger's web window.
class MessengerWebServices {
 public:
  virtual ~MessengerWebServices() = default;
  // CGumpManager::OpenMessengerWeb (Ctrl+Shift+M).
  virtual void OpenMessengerWeb() {}
};
using MessengerWebServicesSlot = ServiceSlot<MessengerWebServices>;
