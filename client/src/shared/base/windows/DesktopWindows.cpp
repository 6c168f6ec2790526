#include "windows/DesktopWindows.h"

#include "app/EntryLinks.h"
#include "app/MemoryManager.h"
#include "comm/MailStore.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "net/HelpTextPackets.h"
#include "net/MapPinPackets.h"
#include "windows/CourseGump.h"
#include "world/WorldObject.h"

namespace {

class QuestPointerServices : public HelpTextServices {
 public:
  void ShowQuestPointer(uint16_t x, uint16_t y, bool show) override { CGumpManager::ShowQuestPointer(x, y, show); }
};
QuestPointerServices g_questPointer;

// The server's answers to the course map's edits reach its open window.
class CourseWindowServices : public CourseMapServices {
 public:
  void MapEdit(CDynamicObj* object, uint8_t action, uint8_t pin, int32_t x, int32_t y) override {
    auto* map = dynamic_cast<CMapObj*>(object);
    CGump* g = map ? map->mapGump.get() : nullptr;
    if (!g || !g->IsCourse()) return;
    auto* course = static_cast<CCourseGump*>(g);
    if (action == kCourseEditAnswer)
      course->SetEditable(pin == 1);
    else
      course->ApplyEdit(action, pin, x, y);
  }
  static constexpr uint8_t kCourseEditAnswer = 7;
};
CourseWindowServices g_courseWindows;

}  // namespace

namespace {
// The window list's desktop for the loop and the window procedure.
class WindowListDesktop : public DesktopWindowServices {
 public:
  // This is the save made while leaving the world (quit, closing the
  // window); only that one empties the messenger's stores, not a save the
  // player asks for and plays on after.
  void SaveDesktop() override {
    CGumpManager::SaveDesktop();
    MessengerEmptyStores();
  }
  bool StatusRequestsDone() override { return CGumpManager::StatusRequestsDone(); }
  void ProcessStatusRequests() override { CGumpManager::ProcessStatusRequests(); }
  void OpenGump(int gumpId) override { CGumpManager::OpenGump(nullptr, gumpId, nullptr, false, false); }
};
WindowListDesktop g_windowListDesktop;

// The window procedure's simple message is the manager's modal box, in
// front of every window.
class ModalMessage : public MessageWindowServices {
 public:
  bool MessageWindow(const char* text) override {
    CGumpManager::OpenMessageBox(text, nullptr, false, false, false);
    return true;
  }
};
ModalMessage g_modalMessage;
}  // namespace

// A desktop set before start-up (a test's) stands.
void InstallDesktopWindows() {
  HelpTextServicesSlot::Set(&g_questPointer);
  CourseMapServicesSlot::Set(&g_courseWindows);
  if (!DesktopWindowServicesSlot::Installed()) DesktopWindowServicesSlot::Set(&g_windowListDesktop);
  MessageWindowServicesSlot::Set(&g_modalMessage);
}

void RemoveDesktopWindows() {
  MessageWindowServicesSlot::Set(nullptr);
  DesktopWindowServicesSlot::Set(nullptr);
  CourseMapServicesSlot::Set(nullptr);
  HelpTextServicesSlot::Set(nullptr);
  ResetDesktopState();
}
