/*
 * Connects the network packet handlers to desktop windows through two service slots.
 * InstallDesktopWindows registers static objects that forward quest pointer and course map
 * packets; RemoveDesktopWindows empties the slots before the desktop state is reset.
 */
#include "windows/DesktopWindows.h"

#include "app/EntryLinks.h"
#include "app/MemoryManager.h"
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
    // The cast gives null for a null object or one that is not a map, and the edit is then
    // dropped, as it is when no course window is open.
    auto* map = dynamic_cast<CMapObj*>(object);
    CGump* g = map ? map->mapGump.get() : nullptr;
    if (!g || !g->IsCourse()) return;
    auto* course = static_cast<CCourseGump*>(g);
    // For action 7 the pin byte is a flag: 1 makes the map editable, any other value does not.
    if (action == kCourseEditAnswer)
      course->SetEditable(pin == 1);
    else
      course->ApplyEdit(action, pin, x, y);
  }
  static constexpr uint8_t kCourseEditAnswer = 7;
};
CourseWindowServices g_courseWindows;

}  // namespace

void InstallDesktopWindows() {
  HelpTextServicesSlot::Set(&g_questPointer);
  CourseMapServicesSlot::Set(&g_courseWindows);
}

void RemoveDesktopWindows() {
  CourseMapServicesSlot::Set(nullptr);
  HelpTextServicesSlot::Set(nullptr);
  ResetDesktopState();
}
