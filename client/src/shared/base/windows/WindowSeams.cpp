#include "windows/WindowSeams.h"

#include "app/MemoryManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "render/GraphicManager.h"
#include "windows/BarkGump.h"
#include "windows/MapGump.h"
#include "windows/PaperdollGump.h"
#include "windows/StatusGump.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "windows/WindowServices.h"

namespace {

// A text of its own over the game area (the death screen's), its middle at
// the point; each half size rounds toward zero.
void OpenFreeBarkText(const char* text, int font, int hue, int centreX, int centreY) {
  auto* bark = new CBarkGump(nullptr, text, uint16_t(hue), uint16_t(font), nullptr, false);
  bark->x = centreX - bark->width / 2;
  bark->y = centreY - bark->height / 2;
  CGumpManager::AddGump(bark, nullptr);
}

class StartedWindowServices : public WindowServices {
 public:
  // Leaving or entering war mode: no mobile stays highlighted as a foe.
  void ClearWorldViewHighlight() override {
    if (CMapGump* view = GraphicManager::pMapGump) view->ClearHighlightedMobile();
  }
  // The world view's hovered object is drawn highlighted.
  CDrawItem* HighlightedObject() override {
    CMapGump* view = GraphicManager::pMapGump;
    return view ? view->onObj.get() : nullptr;
  }
  // The war flag the server confirmed shows on the player's own paperdolls.
  void SetPaperdollWarButton(int normalArt, int pressedArt, int highlightArt) override {
    for (CGump* g = CGumpManager::head; g; g = g->next) {
      if (!g->IsPaperdoll()) continue;
      auto* doll = static_cast<CPaperdollGump*>(g);
      CButtonGump* button = doll->warButton.get();
      if (!doll->own || !button) continue;
      button->gumpArtId = normalArt;
      button->downArt = pressedArt;
      button->hoverArt = highlightArt;
      doll->Invalidate();
    }
  }
  void OpenCentredBarkText(const char* text, int font, int hue, int centreX, int centreY) override {
    OpenFreeBarkText(text, font, hue, centreX, centreY);
  }
};
StartedWindowServices g_windowServices;

}  // namespace

void InstallWindowServices() {
  WindowServicesSlot::Set(&g_windowServices);
}

void RemoveWindowServices() {
  if (&WindowServicesSlot::Get() == &g_windowServices) WindowServicesSlot::Set(nullptr);
}
