// Stands in for the application object's answer about the game state: in
// the game or not.
#pragma once

#include "app/EntryLinks.h"

namespace test {

class InGameAnswer : public ApplicationServices {
 public:
  InGameAnswer() = default;
  InGameAnswer(const InGameAnswer&) = delete;
  InGameAnswer& operator=(const InGameAnswer&) = delete;
  ~InGameAnswer() override { Remove(); }

  void Install(bool in = true) {
    inGame = in;
    ApplicationServicesSlot::Set(this);
  }
  // Puts the default back, unless another answer took the slot since.
  void Remove() {
    if (&ApplicationServicesSlot::Get() == this) ApplicationServicesSlot::Set(nullptr);
  }

  bool InGame() override { return inGame; }

  bool inGame = true;
};

}  // namespace test
