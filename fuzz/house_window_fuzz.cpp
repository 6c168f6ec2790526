// The house components window driven by the pointer: presses, releases and
// moves of either button over the whole strip and around it, with the
// window's own operations (tabs, pages, floors, views, tools, actions) in
// between, over the kit's part lists or none at all, for a house of three or
// four floors and any counts. The tab, the page count and the cells stay
// what the window can show, and a right click that ends the design leaves no
// window behind.
#include <cstdlib>

#include "house/HouseComponentsGump.h"
#include "house/HouseDesignManager.h"
#include "support/WindowInput.h"
#include "tools/datakit/HouseKit.h"

namespace {

void CheckWindow() {
  CHouseComponentsGump* w = HouseComponentsWindow();
  if (!w) return;
  if (!IsLiveGump(w)) std::abort();
  if (w->Tab() < CHouseComponentsGump::kActionsTab || w->Tab() > CHouseComponentsGump::kTeleportersTab) std::abort();
  if (w->PageCount() < 0) std::abort();
  // A one-row page shows no second row.
  if (!w->TwoRows())
    for (int32_t k = 8; k < CHouseComponentsGump::kCells; ++k)
      if (w->Cell(k) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once([] {
    fuzz::StartKitInstallation();
    if (!datakit::WriteHouseFiles(fuzz::InstallFolder())) std::abort();
    StartHouseDesign();
    InstallHouseWindowServices();
  });
  fuzz::Input in{data, size};
  const uint8_t setup = in.TakeU8();
  fuzz::BeginDesk();
  fuzz::Run([&] {
    HouseDesignManager& design = *g_HouseDesign;
    if (setup & 1) {
      for (HousePartList* list : {&design.walls, &design.floors, &design.doors, &design.misc, &design.stairs,
                                  &design.teleporters})
        list->Clear();
    } else {
      design.LoadPartLists();
    }
    design.bounds = HouseBounds{0, 0, 7 + ((setup >> 1) & 7), 8};
    design.boundsCached = true;
    design.componentCount = in.TakeU16() % 400;
    design.fixtureCount = in.TakeU8() % 32;
    new CHouseComponentsGump(0, 0);
    CheckWindow();
    for (int n = 0; n < 64 && in.size > 0; ++n) {
      const uint8_t op = in.TakeU8();
      if (op < 0xC0) {
        // Help opens a window of its own: the clicks may reach it, the
        // operations leave it out.
        const int32_t operation = op % CHouseComponentsGump::kOperationCount;
        CHouseComponentsGump* w = HouseComponentsWindow();
        if (w && operation != CHouseComponentsGump::kHelp) w->HouseComponentHook(operation);
      } else {
        fuzz::PlayActions(in, ScreenRect{0, 0, CHouseComponentsGump::kWidth, CHouseComponentsGump::kHeight}, 8);
      }
      CheckWindow();
    }
    fuzz::EndDesk();
    if (HouseComponentsWindow()) std::abort();
  });
  return 0;
}
