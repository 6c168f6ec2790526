// The macro runner: started by a key, one action per world frame.
#include "options/Macros.h"

#include <algorithm>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "automation/AutomationServices.h"
#include "comm/Speech.h"
#include "net/PacketManager.h"
#include "options/OptionServices.h"
#include "windows/TargetGump.h"

MacroRunner g_MacroRunner;

namespace {

// The automation event of a macro that starts, with its index.
constexpr int kMacroStartedEvent = 24;
// The automation request that carries the macro export.
constexpr int kMacroExportRequest = 12;

void StopRunning() {
  MacroRunner& r = g_MacroRunner;
  r.running = -1;
  r.step = 0;
  r.delayActive = false;
  r.delayFrames = 0;
  r.targetWaitActive = false;
  r.targetWaitFrames = 0;
}

void PutInt(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t v = uint32_t(value);
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// A text: its byte count, the bytes, zero bytes up to a multiple of four.
void PutText(std::vector<uint8_t>& out, const std::u16string& text) {
  std::string utf8(text.size() * 3 + 1, '\0');
  const int n = Utf8EncodeWrap(utf8.data(), text.data(), int(text.size()));
  utf8.resize(size_t(n > 0 ? n : 0));
  PutInt(out, int32_t(utf8.size()));
  out.insert(out.end(), utf8.begin(), utf8.end());
  while (out.size() % 4) out.push_back(0);
}

// The application's calls into the macros.
class MacroOptionServices : public OptionServices {
 public:
  OptionServices* next = nullptr;
  void SetItemPropsMode(int mode, bool save) override { next->SetItemPropsMode(mode, save); }
  void LoadMacros() override { ::LoadMacros(); }
  void FreeMacroList() override { ::FreeMacroList(); }
};
MacroOptionServices g_optionServices;
bool g_installed = false;

}  // namespace

void ResetMacroRunner() {
  StopRunning();
  g_MacroRunner = MacroRunner{};
}

int FindMacroForKey(uint16_t virtualKey, bool ctrl, bool shift, bool alt) {
  for (size_t i = 0; i < g_Macros.size(); ++i) {
    const MacroRecord& m = g_Macros[i];
    if (m.virtualKey == virtualKey && (m.ctrl != 0) == ctrl && (m.alt != 0) == alt && (m.shift != 0) == shift)
      return int(i);
  }
  return -1;
}

void StartMacro(int index) {
  MacroRunner& r = g_MacroRunner;
  if (r.running >= 0) {
    // A key pressed while a macro runs only cuts its wait short.
    r.delayActive = false;
    r.delayFrames = 0;
    r.targetWaitActive = false;
    r.targetWaitFrames = 0;
    return;
  }
  if (index < 0 || size_t(index) >= g_Macros.size()) return;
  r.running = index;
  r.step = 0;
  // A new macro starts with a clean count: failures of an earlier one must
  // not cut it short.
  r.failures = 0;
  AutomationServicesSlot::Get().NotifyEvent(kMacroStartedEvent, "i", index);
}

void RunMacroStep() {
  MacroRunner& r = g_MacroRunner;
  if (r.delayActive) {
    if (++r.delayFrames > r.delayLimit) {
      r.delayActive = false;
      r.delayFrames = 0;
    }
    return;
  }
  if (r.running < 0) return;
  if (size_t(r.running) >= g_Macros.size()) {
    StopRunning();
    return;
  }
  if (r.targetWaitActive) {
    if (++r.targetWaitFrames > kMacroTargetWaitFrames || g_App.targeting) {
      r.targetWaitActive = false;
      r.targetWaitFrames = 0;
    }
    return;
  }
  MacroRecord& record = g_Macros[size_t(r.running)];
  const int count = std::clamp(record.actionCount, 0, kMacroMaxActions);
  if (r.step >= count) {
    StopRunning();
    return;
  }
  const int running = r.running;
  if (ExecuteMacroAction(record, r.step)) {
    // The action may have replaced the list or stopped the macro.
    if (r.running != running) return;
    r.failures = 0;
    ++r.step;
  } else if (++r.failures > kMacroFailureLimit) {
    r.failures = 0;
    StopRunning();
    return;
  }
  if (r.running >= 0 && r.step >= count) StopRunning();
}

void MacroCooldownStep() {
  if (g_MacroRunner.armCooldown > 0) --g_MacroRunner.armCooldown;
}

std::vector<uint8_t> EncodeMacroExport(const MacroList& macros) {
  std::vector<uint8_t> out;
  for (const MacroRecord& m : macros) {
    PutInt(out, m.alt);
    PutInt(out, m.ctrl);
    PutInt(out, m.shift);
    PutInt(out, m.scanValue);
    PutInt(out, m.virtualKey);
    const int count = std::clamp(m.actionCount, 0, kMacroMaxActions);
    PutInt(out, count);
    for (int i = 0; i < count; ++i) {
      const MacroAction& a = m.actions[i];
      PutInt(out, a.action);
      PutInt(out, a.argument);
      PutInt(out, a.spare[0]);
      PutInt(out, a.spare[1]);
      PutText(out, a.hasText ? a.text : std::u16string());
    }
  }
  return out;
}

void ExportMacros() {
  AutomationServicesSlot::Get().HandRequest(kMacroExportRequest, EncodeMacroExport(g_Macros));
}

void InstallMacros() {
  if (g_installed) return;
  g_installed = true;
  g_optionServices.next = &OptionServicesSlot::Get();
  OptionServicesSlot::Set(&g_optionServices);
  ManagerHooks& h = g_ManagerHooks;
  h.findMacro = FindMacroForKey;
  h.runMacro = StartMacro;
  h.macroStep = RunMacroStep;
  h.macroDelayStep = MacroCooldownStep;
}

void RemoveMacros() {
  if (!g_installed) return;
  g_installed = false;
  ManagerHooks& h = g_ManagerHooks;
  h.findMacro = nullptr;
  h.runMacro = nullptr;
  h.macroStep = nullptr;
  h.macroDelayStep = nullptr;
  if (&OptionServicesSlot::Get() == &g_optionServices) OptionServicesSlot::Set(g_optionServices.next);
  g_optionServices.next = nullptr;
  FreeMacroList();
}
