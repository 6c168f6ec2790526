// Stands in for the speech out of the text manager: each system message and
// each line spoken goes to the test's function for it (none: dropped).
// Installed from Install() until Remove() or its end.
#pragma once

#include <functional>
#include <utility>

#include "comm/CommServices.h"

namespace test {

class SpeechOutStandIn : public SpeechOutServices {
 public:
  using Message = std::function<void(const char* text, int hue, int font)>;
  using Spoken = std::function<void(const char* text, uint32_t value, uint32_t type)>;
  using SpokenWide = std::function<void(const char16_t* text, uint32_t value, uint32_t type)>;

  explicit SpeechOutStandIn(Message message = {}, Spoken spoken = {}, SpokenWide spokenWide = {})
      : message_(std::move(message)), spoken_(std::move(spoken)), spokenWide_(std::move(spokenWide)) {}
  SpeechOutStandIn(const SpeechOutStandIn&) = delete;
  SpeechOutStandIn& operator=(const SpeechOutStandIn&) = delete;
  ~SpeechOutStandIn() override { Remove(); }

  void Install() { SpeechOutServicesSlot::Set(this); }
  void Remove() {
    if (&SpeechOutServicesSlot::Get() == this) SpeechOutServicesSlot::Set(nullptr);
  }

  void SystemMessage(const char* text, int hue, int font) override {
    if (message_) message_(text, hue, font);
  }
  void SpeakText(const char* text, uint32_t value, uint32_t type) override {
    if (spoken_) spoken_(text, value, type);
  }
  void SpeakUnicode(const char16_t* text, uint32_t value, uint32_t type) override {
    if (spokenWide_) spokenWide_(text, value, type);
  }

 private:
  Message message_;
  Spoken spoken_;
  SpokenWide spokenWide_;
};

}  // namespace test
