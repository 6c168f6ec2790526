// The macro runner: started by a key, one action per world frame.
#include "options/Macros.h"

#include <algorithm>

#include "app/App.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/XdrStream.h"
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

// A text as UTF-8: its byte count, the bytes, zero bytes up to four.
void WriteMacroText(XdrStream& out, const std::u16string& text) {
  std::string utf8(text.size() * 3 + 1, '\0');
  const int n = Utf8EncodeWrap(utf8.data(), text.data(), int(text.size()));
  out.WriteOpaque(utf8.data(), uint32_t(n > 0 ? n : 0));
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

void WriteMacroExport(const MacroList& macros, XdrStream& out) {
  for (const MacroRecord& m : macros) {
    out.WriteInt(m.alt).WriteInt(m.ctrl).WriteInt(m.shift).WriteInt(m.scanValue).WriteInt(m.virtualKey);
    const int count = std::clamp(m.actionCount, 0, kMacroMaxActions);
    out.WriteInt(count);
    for (int i = 0; i < count; ++i) {
      const MacroAction& a = m.actions[i];
      out.WriteInt(a.action).WriteInt(a.argument).WriteInt(a.spare[0]).WriteInt(a.spare[1]);
      WriteMacroText(out, a.hasText ? a.text : std::u16string());
    }
  }
}

std::vector<uint8_t> EncodeMacroExport(const MacroList& macros) {
  XdrStream2 out;
  WriteMacroExport(macros, out);
  return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

// The library receives one type-2 record whose bytes are the export.
void ExportMacros() {
  EncodedValueArray block(1);
  block[0].type = kEncodedBlock;
  WriteMacroExport(g_Macros, block[0].bytes);
  AutomationServicesSlot::Get().HandRequest(kMacroExportRequest, block);
}

namespace {
// The macros answer the window procedure's keys and run in the world step.
class MacroKeys : public MacroServices {
 public:
  int FindMacro(uint16_t key, bool ctrl, bool shift, bool alt) override {
    return FindMacroForKey(key, ctrl, shift, alt);
  }
  void RunMacro(int index) override { StartMacro(index); }
  void MacroStep() override { RunMacroStep(); }
  void MacroDelayStep() override { MacroCooldownStep(); }
};
MacroKeys g_macroKeys;
}  // namespace

void InstallMacros() {
  if (g_installed) return;
  g_installed = true;
  g_optionServices.next = &OptionServicesSlot::Get();
  OptionServicesSlot::Set(&g_optionServices);
  MacroServicesSlot::Set(&g_macroKeys);
}

void RemoveMacros() {
  if (!g_installed) return;
  g_installed = false;
  MacroServicesSlot::Set(nullptr);
  if (&OptionServicesSlot::Get() == &g_optionServices) OptionServicesSlot::Set(g_optionServices.next);
  g_optionServices.next = nullptr;
  FreeMacroList();
}
