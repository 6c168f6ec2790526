// The vendor window on the data kit's art and fonts, with a vendor whose
// stock holds 100 goods: the shop's picture composed (rows, descriptions
// laid out, item art, quantities) as after every change of its list, and a
// shopping list filled with every good one double click at a time, each
// change recomputing the bill's total and composing the bill again. The
// counter "rows_per_s" is the goods listed or changed per second.
#include <benchmark/benchmark.h>

#include "bench/BenchInstall.h"

#include "menus/BillGump.h"
#include "menus/ShopGump.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

constexpr int kGoods = 100;
constexpr uint32_t kVendor = 0x3001, kStock = 0x40003001, kSingles = 0x40003002, kFirstGood = 0x40003100;
constexpr uint16_t kStockGraphic = 0x2AF8;

CMobile* Vendor() {
  static CMobile* vendor = [] {
    bench::StartKitWindows("shopbench");
    auto* v = new CMobile(kVendor, 401, 0);
    auto* stock = new CContainerObj(kStock, kStockGraphic, 0, true);
    stock->EquipOn(v, CShopGump::kCountedLayer);
    auto* singles = new CContainerObj(kSingles, kStockGraphic, 0, true);
    singles->EquipOn(v, CShopGump::kSingleLayer);
    return v;
  }();
  return vendor;
}

// The stock filled again (a closed shop takes it with it).
void Restock(CMobile* vendor) {
  auto* stock = static_cast<CContainerObj*>(vendor->GetLayer(CShopGump::kCountedLayer));
  stock->DeleteContents();
  for (int i = 0; i < kGoods; ++i) {
    CDynamicObj* good = NewObjectOfKind(kFirstGood + uint32_t(i), i % 2 ? datakit::kKitIngots : datakit::kKitCandle, 0);
    good->amount = 50;
    good->vendorPrice = 3 + i;
    good->vendorName = "goods of the loopback shard, lot " + std::to_string(i);
    good->AddToContainer(stock, int16_t(i), 1, 0);
  }
}

void BM_ShopCompose(benchmark::State& state) {
  CMobile* vendor = Vendor();
  Restock(vendor);
  auto* shop = new CShopGump(0, 0, vendor);
  for (auto _ : state) {
    shop->Redraw();
    benchmark::DoNotOptimize(shop->FrameBitmap(0)->pixels.data());
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(state.iterations()) * double(kGoods) /
                                                        double(CShopGump::kTextBoxes),
                                                    benchmark::Counter::kIsRate);
  delete shop;
}
BENCHMARK(BM_ShopCompose)->Unit(benchmark::kMillisecond);

void BM_ShopFillList(benchmark::State& state) {
  CMobile* vendor = Vendor();
  for (auto _ : state) {
    state.PauseTiming();
    Restock(vendor);
    auto* shop = new CShopGump(0, 0, vendor);
    state.ResumeTiming();
    for (int i = 0; i < kGoods; ++i) shop->AddToBuyList(CShopGump::kCountedLayer, kFirstGood + uint32_t(i), 1);
    benchmark::DoNotOptimize(shop->bill->total);
    state.PauseTiming();
    delete shop;
    state.ResumeTiming();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(double(state.iterations()) * double(kGoods), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShopFillList)->Unit(benchmark::kMillisecond);

}  // namespace
