/*
 * Puts a short text into a scrolling window and keeps that window recorded as the gump manager's
 * current help window. Callers reach it through the help services slot: InstallHelpText places an
 * owner object there that builds the windows itself and hands quest pointer requests on to the
 * services it found. The window and the language test share g_HelpText, where pointer moves over
 * the window store its position for the next sticky one.
 */
#include "menus/HelpTextGump.h"

#include <strings.h>

#include "app/KOCfg.h"
#include "data/LanguageManager.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/MouseManager.h"
#include "net/HelpTextPackets.h"

HelpTextState g_HelpText;

namespace {

class HelpTextOwner : public HelpTextServices {
 public:
  HelpTextServices* next = nullptr;
  void HelpTextIsEnglish() override { ::HelpTextIsEnglish(); }
  CGump* OpenHelpText(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& text) override {
    return new HelpTextGump(x, y, w, h, text);
  }
  void ShowQuestPointer(uint16_t x, uint16_t y, bool show) override { next->ShowQuestPointer(x, y, show); }
};
HelpTextOwner g_owner;

}  // namespace

HelpTextGump::HelpTextGump(int32_t x0, int32_t y0, int32_t w, int32_t h, const std::u16string& text)
    : TextWindowGump(x0, y0, true, 1) {
  className = "HelpTextGump";
  // Held until the constructor returns, so that the line is added and the box sized in the help
  // font.
  const ScopedFlag helpFont(HelpTextFontOverride);
  textBox->AddLine(text, uint16_t(g_Config.popupHelpTextColor), 0, -1, -1);
  SetRect(w, h);
  textBox->SetScrollPos(0);
  CGumpManager::AddGump(this, nullptr);
  // A sticky window gives up the position passed in for the remembered one.
  if (g_HelpText.sticky) MoveTo(g_HelpText.rememberedX, g_HelpText.rememberedY, true, nullptr, false);
  CGumpManager::helpTextGump = this;
}

HelpTextGump::~HelpTextGump() {
  // A newer window may already have taken the pointer over, so a window clears only its own entry.
  if (CGumpManager::helpTextGump == this) CGumpManager::helpTextGump = nullptr;
}

void HelpTextGump::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) {
  const ScopedFlag helpFont(HelpTextFontOverride);
  TextWindowGump::OnScrollThumb(position, range, bar);
}

void HelpTextGump::OnScrollStep(int32_t direction, ChatScrollBar* bar) {
  const ScopedFlag helpFont(HelpTextFontOverride);
  TextWindowGump::OnScrollStep(direction, bar);
}

void HelpTextGump::OnLButtonDown(int32_t px, int32_t py) {
  dragging = 1;
  pressX = px;
  pressY = py;
}

void HelpTextGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  MouseManager::SetCapture(nullptr);
}

void HelpTextGump::OnMouseMove(int32_t px, int32_t py) {
  if (dragging) Move(px - pressX, py - pressY, true, nullptr, true);
  g_HelpText.rememberedX = x;
  g_HelpText.rememberedY = y;
}

void HelpTextIsEnglish() {
  if (g_HelpText.languageTested) return;
  g_HelpText.languageTested = true;
  if (g_HelpText.configured) return;
  if (!LanguageManager::isStarted()) LanguageManager::startup();
  const char* name = LanguageManager::getLanguageName();
  // A null language name counts as not English and switches the help on.
  g_Config.popupHelpEnabled = !(name && strcasecmp(name, "english") == 0);
}

void InstallHelpText() {
  // Read before Set: afterwards the slot would return g_owner itself, and ShowQuestPointer would
  // call itself without end.
  g_owner.next = &HelpTextServicesSlot::Get();
  HelpTextServicesSlot::Set(&g_owner);
}

void RemoveHelpText() {
  if (&HelpTextServicesSlot::Get() == &g_owner) HelpTextServicesSlot::Set(g_owner.next);
  g_owner.next = nullptr;
}
