#include "windows/DesktopWindows.h"

#include "app/EntryLinks.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "net/HelpTextPackets.h"

namespace {

class QuestPointerServices : public HelpTextServices {
 public:
  void ShowQuestPointer(uint16_t x, uint16_t y, bool show) override { CGumpManager::ShowQuestPointer(x, y, show); }
};
QuestPointerServices g_questPointer;

}  // namespace

void InstallDesktopWindows() {
  HelpTextServicesSlot::Set(&g_questPointer);
  ManagerHooks& h = g_ManagerHooks;
  h.saveDesktop = [] { CGumpManager::SaveDesktop(); };
  h.statusRequestsDone = CGumpManager::StatusRequestsDone;
  h.processStatusRequests = CGumpManager::ProcessStatusRequests;
  h.openGump = [](int id) { CGumpManager::OpenGump(nullptr, id, nullptr, false, false); };
}

void RemoveDesktopWindows() {
  ManagerHooks& h = g_ManagerHooks;
  h.openGump = nullptr;
  h.processStatusRequests = nullptr;
  h.statusRequestsDone = nullptr;
  h.saveDesktop = nullptr;
  HelpTextServicesSlot::Set(nullptr);
  ResetDesktopState();
}
