// The desk of the text-field tests: an owner window that records what its
// controls tell it, and the keys typed through the window procedure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/InputControl.h"
#include "platform/platform.h"
#include "GumpTestSupport.h"

namespace gumptest {

// An owner window of 400 x 300 at (0, 0) that records its notifications.
class OwnerGump : public PlainGump {
 public:
  explicit OwnerGump(std::vector<std::string>* log) : PlainGump("owner", 0, 0, 400, 300, 0x0101, log) {}
  void OnChildKey(CGump* child) override {
    Note(":key");
    if (onChildKey) onChildKey(child);
  }
  void OnChildTab() override { Note(":tab"); }
  void OnChildEnter() override { Note(":enter"); }
  void OnChildEscape() override { Note(":escape"); }
  void OnChildPressed(CGump*) override { Note(":pressed"); }
  void OnChildClicked(CGump*) override { Note(":clicked"); }
  void OnChildTargetRequest(CGump*) override { Note(":target"); }
  int Count(const std::string& what) const {
    int n = 0;
    for (const std::string& e : *events) n += e == tag + what;
    return n;
  }
  // What the owner does when told of a change, besides noting it.
  std::function<void(CGump*)> onChildKey;
};

class FieldTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    plat::SetDoubleClickTime(300);
    owner = Add<OwnerGump>(nullptr, &log);
  }
  void TearDown() override {
    plat::SetDoubleClickTime(0);
    HarnessTest::TearDown();
  }
  // An art-less 8-bit field at (10, 10) of the owner, font 1.
  CInputControlGump* Field(int32_t w = 120, int32_t h = 20, int32_t mode = CInputFieldGump::kModeText,
                           int32_t maximum = 100) {
    auto* field = CInputControlGump::CInputControlGumpPlain(10, 10, owner, w, h, mode, maximum, 1, 902, 1, 0, 0);
    CGumpManager::AddGump(field, owner);
    return field;
  }
  void Focus(CGump* field) {
    const ScreenRect r = field->ScreenRectangle();
    desk.Click(r.left + 2, r.top + 2);
    // The pending first click expires at the next mouse update.
    desk.Advance(1000);
    desk.MoveTo(r.left + 2, r.top + 2);
  }
  void Navigate(uint16_t key, int times = 1) {
    for (int i = 0; i < times; ++i) desk.Key(key);
  }

  OwnerGump* owner = nullptr;
};

}  // namespace gumptest
