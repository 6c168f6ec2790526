/*
 * Builds and runs the small dialog that renames or deletes one skill group. The constructor paints
 * the frame, fills the text field, adds three buttons and takes the keyboard focus. Buttons, Enter
 * and Escape lead to Rename, DeleteGroup or Close; the first two change the shared
 * `g_SkillGroups`, refresh the skills window if there is one, and save. Close destroys the object,
 * so it has to be the last thing any path does.
 */
#include "windows/EditGroupGump.h"

#include <cstring>

#include "app/MemoryManager.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "render/GumpArt.h"
#include "windows/SkillGroups.h"
#include "windows/SkillGump.h"

namespace {

constexpr int32_t kFont = 1, kHue = 902;
constexpr int32_t kRenameUp = 5050, kRenameDown = 5051, kOtherUp = 5052, kOtherDown = 5053;

struct Caption {
  int32_t x, y;
  const char* text;
};
constexpr Caption kCaptions[] = {{20, 20, "Group Name:"}, {16, 70, "Rename"}, {84, 70, "Delete"}, {140, 70, "Cancel"}};

// Button commands receive a plain CGump pointer, so it is checked for being live and of the right
// type before use; otherwise the command does nothing.
CEditGroupGump* EditorOf(CGump* g) { return IsLiveGump(g) ? dynamic_cast<CEditGroupGump*>(g) : nullptr; }

void AddButton(CEditGroupGump* owner, int32_t x, int32_t y, int32_t up, int32_t down, GumpCommand command) {
  CGumpManager::AddGump(new CButtonGump(x, y, owner, CButtonGump::kPush, 0, command, up, down, 0), owner);
}

}  // namespace

CEditGroupGump::CEditGroupGump(int32_t group0)
    : CGump((CGumpManager::ScreenWidth() - kWidth) / 2, (CGumpManager::ScreenHeight() - kHeight) / 2, nullptr,
            nullptr, 1, kWidth, kHeight),
      group(group0) {
  className = "EditGroup gump";
  rowLength = width;
  AllocateFrames(1);
  Image16& frame = MakeFrameBitmap(0, width, height);
  DrawResizePic(kFrameArt, frame);
  const ScreenRect all{0, 0, width, height};
  for (const Caption& c : kCaptions)
    FontManager::Drawstring(c.x, c.y, kFont, kHue, c.text, frame.data(), frame.width, all);
  field = new CInputControlGump(20, 28, this, kFieldArt, kFieldFocusArt, CInputFieldGump::kModeText, kNameLimit,
                                kFont, kHue, 0, 0, 160);
  // An index outside the current groups leaves the field without a name; Rename then just closes
  // the editor.
  if (group >= 0 && group < g_SkillGroups.count) field->SetText(g_SkillGroups.names[group], kNameLimit);
  field->caret = field->TextLength();
  field->Redraw();
  CGumpManager::AddGump(field.get(), this);
  AddButton(this, 20, 80, kRenameUp, kRenameDown, [](CGump* o) {
    if (CEditGroupGump* e = EditorOf(o)) e->Rename();
  });
  AddButton(this, 84, 80, kOtherUp, kOtherDown, [](CGump* o) {
    if (CEditGroupGump* e = EditorOf(o)) e->DeleteGroup();
  });
  AddButton(this, 144, 80, kOtherUp, kOtherDown, [](CGump* o) {
    if (CEditGroupGump* e = EditorOf(o)) e->Close();
  });
  CGumpManager::AddGump(this, nullptr);
  CGumpManager::SetFocus(field.get());
}

CEditGroupGump::~CEditGroupGump() {
  // The mouse capture must not go on pointing at a destroyed window.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CEditGroupGump::Rename() {
  if (!field || field->Text()[0] == '\0') return;
  // The index was stored at opening and the group list is shared, so the range is checked again
  // before writing.
  if (group < 0 || group >= g_SkillGroups.count) {
    Close();
    return;
  }
  RenameSkillGroup(group, field->Text());
  if (CSkillGump* skills = OwnSkillGump()) skills->Layout();
  SaveSkillGroups();
  Close();
}

void CEditGroupGump::DeleteGroup() {
  // Group 0 takes in the skills of deleted groups. The refusal returns early and leaves the editor
  // open, unlike the other outcomes.
  if (group == 0) {
    CGumpManager::OpenMessageBox("Cannot delete this group.", nullptr, false, false, false);
    return;
  }
  if (group > 0 && group < g_SkillGroups.count && DeleteSkillGroup(group)) {
    if (CSkillGump* skills = OwnSkillGump()) {
      // The skills window has to drop its own record of the group before it is laid out from the
      // shortened list.
      skills->ForgetGroup(group);
      skills->Layout();
    }
    SaveSkillGroups();
  }
  Close();
}

void CEditGroupGump::Close() {
  // Focus may sit on the field or on the window itself; either is released while both objects
  // still exist.
  if (CGumpManager::focus == field.get() || CGumpManager::focus == this) CGumpManager::ReleaseFocus();
  delete this;
}

void CEditGroupGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(true);
  pressed = 1;
  pressX = px;
  pressY = py;
}

void CEditGroupGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CEditGroupGump::OnRButtonUp(int32_t, int32_t) { Close(); }

void CEditGroupGump::OnMouseMove(int32_t px, int32_t py) {
  // px and py are relative to the window, so the difference from the press point is how far it has
  // to move.
  if (pressed) Move(px - pressX, py - pressY, true, nullptr, true);
}
