// The communication services of a test: every game-master chat command
// kept as "command text" (the text's units narrowed) instead of sent.
#pragma once

#include <string>
#include <vector>

#include "comm/CommServices.h"

class RecordingComm : public CommServices {
 public:
  void GMChatSendCommandW(int command, const std::u16string& text) override {
    sent.push_back(std::to_string(command) + " " + std::string(text.begin(), text.end()));
  }
  // Every line is queued.
  int GMChatQueueCommandW(int command, const std::u16string& text) override {
    GMChatSendCommandW(command, text);
    return int(2 * (text.size() + 1));
  }
  std::vector<std::string> sent;
};
