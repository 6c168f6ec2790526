/*
 * Decodes small server packets field by field and passes the results to the walking queue or to
 * the installed HelpTextServices. Only the help text keeps state between packets: g_helpText
 * remembers the open window, so the next text can replace it or be dropped.
 */
#include "net/HelpTextPackets.h"

#include "app/KOCfg.h"
#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "menus/HelpTextGump.h"
#include "net/PacketFields.h"
#include "world/ObjectManager.h"
#include "world/Walking.h"

namespace {
// The open help window, which its owner may close at any time.
LiveRef<CGump> g_helpText;
}  // namespace

CGump* OpenHelpTextGump() { return g_helpText.get(); }

void HandleForcedStepPacket(const PacketView& packet) {
  int32_t pos = 0;
  WalkQueueServerStep(FieldU8(packet, pos));
}

void HandleObjectHelpText(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  std::u16string text;
  uint16_t unit = 0;
  while (PacketReadShort(packet, pos, unit)) text += char16_t(unit);
  // A serial with no known object ends here, leaving an open window untouched.
  if (!CObjectManager::FindObjectBySerial(serial)) return;
  HelpTextServices& owner = HelpTextServicesSlot::Get();
  owner.HelpTextIsEnglish();
  if (!g_Config.popupHelpEnabled) return;
  if (CGump* open = OpenHelpTextGump()) {
    // A persistent window stays and the new text is discarded.
    if (g_HelpText.persistent) return;
    delete open;
    g_helpText = nullptr;
  }
  int32_t x = 0, y = 0;
  MouseManager::GetHotspotPosition(&x, &y);
  g_helpText = owner.OpenHelpText(x, y, kHelpTextWidth, kHelpTextHeight, text);
  // The offsets are -80 and -50, half the 160 by 100 window. The default service returns null,
  // hence the test.
  if (g_helpText && !g_HelpText.sticky)
    g_helpText->Move(-kHelpTextWidth / 2, -kHelpTextHeight / 2, true, nullptr, true);
}

void HandleQuestPointer(const PacketView& packet) {
  int32_t pos = 0;
  // Each read advances pos, so the order must match the packet's.
  const uint8_t show = FieldU8(packet, pos);
  const uint16_t x = FieldU16(packet, pos);
  const uint16_t y = FieldU16(packet, pos);
  HelpTextServicesSlot::Get().ShowQuestPointer(x, y, show != 0);
}

void HandleIgnoredInfo(const PacketView& packet) { (void)packet; }
