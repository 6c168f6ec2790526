#include <new>
#include <random>
#include <unordered_map>
#include <vector>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "support/TestSupport.h"

namespace {

// A checked object as the draw items and windows are: its check word, and
// its place in the registry from construction to destruction.
struct Checked {
  Checked() { LiveObjects::Add(this); }
  ~Checked() { LiveObjects::Remove(this); }
  uint32_t checkWord = MemoryManager::VALID_OBJECT_BIT_PATTERN;
};

TEST(MemoryManager, GetMemOfZeroReportsAndStillAllocates) {
  void* p = MemoryManager::GetMem(0);
  EXPECT_STREQ(KOReport::lastText(), "MemoryManager::GetMem: size <= 0\n");
  MemoryManager::FreeMem(p);
  void* q = MemoryManager::GetMem(16);
  ASSERT_NE(q, nullptr);
  MemoryManager::FreeMem(q);
}

TEST(MemoryManager, FreeMemIgnoresNullAndTheFreedValue) {
  MemoryManager::FreeMem(nullptr);
  MemoryManager::FreeMem(reinterpret_cast<void*>(kFreedPointer));   // would crash if freed
}

TEST(MemoryManager, ValidateRawPointerChecksInOrder) {
  Checked good;
  Checked bad;
  bad.checkWord = 0x12345678;
  struct Case {
    const void* p;
    uint32_t word;
    bool ok;
    const char* report;   // start of the warning, or null for none
  } cases[] = {
      {&good, good.checkWord, true, nullptr},
      // The null test comes first, even with the right word.
      {nullptr, MemoryManager::VALID_OBJECT_BIT_PATTERN, false, "MemoryManager::validateRawPointer: p == 0, "},
      {reinterpret_cast<void*>(kFreedPointer), MemoryManager::VALID_OBJECT_BIT_PATTERN, false,
       "MemoryManager::validateRawPointer: p == 0xdddddddd, "},
      {&bad, bad.checkWord, false,
       "MemoryManager::validateRawPointer: validation_code != MemoryManager::VALID_OBJECT_BIT_PATTERN, "},
  };
  for (const Case& c : cases) {
    KOReport::print("marker\n");
    EXPECT_EQ(MemoryManager::validateRawPointer(c.p, c.word, "gump.cpp", 77), c.ok);
    std::string last = KOReport::lastText();
    if (c.report) {
      EXPECT_EQ(last.rfind(c.report, 0), 0u) << last;
      EXPECT_NE(last.find("from file 'gump.cpp', line '77'\n"), std::string::npos);
    } else {
      EXPECT_EQ(last, "marker\n");
    }
  }
}

TEST(MemoryManager, ValidateObjectMacroNeverReadsABadPointer) {
  Checked* freed = reinterpret_cast<Checked*>(kFreedPointer);
  EXPECT_FALSE(VALIDATE_OBJECT(freed));
  Checked* none = nullptr;
  EXPECT_FALSE(VALIDATE_OBJECT(none));
  Checked ok;
  EXPECT_TRUE(VALIDATE_OBJECT(&ok));
}

TEST(MemoryManager, IsLivePointerAnswersFromTheRegistry) {
  int plain = 0;
  EXPECT_FALSE(IsLivePointer(nullptr));
  EXPECT_FALSE(IsLivePointer(reinterpret_cast<void*>(kFreedPointer)));
  EXPECT_FALSE(IsLivePointer(&plain));   // never entered
  auto* object = new Checked;
  EXPECT_TRUE(IsLivePointer(object));
  // Only the address is asked about after the delete: kept where the
  // optimiser does not follow it, it is no use of the freed object.
  void* volatile address = object;
  delete object;
  EXPECT_FALSE(IsLivePointer(address));   // gone, whatever the memory holds now
}

TEST(MemoryManager, LiveRefLetsGoOfAnObjectAndOfANewOneAtItsAddress) {
  alignas(Checked) unsigned char storage[sizeof(Checked)];
  auto* first = new (storage) Checked;
  LiveRef<Checked> ref = first;
  EXPECT_EQ(ref.get(), first);
  EXPECT_EQ(ref->checkWord, MemoryManager::VALID_OBJECT_BIT_PATTERN);
  first->~Checked();
  EXPECT_EQ(ref.get(), nullptr);
  // A new object at the very address is another object: the old reference
  // does not lead to it, a new one does.
  auto* second = new (storage) Checked;
  EXPECT_EQ(second, first);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.raw(), first);
  LiveRef<Checked> fresh = second;
  EXPECT_EQ(fresh.get(), second);
  second->~Checked();
  LiveRef<Checked> none;
  EXPECT_EQ(none.get(), nullptr);
}

// The table against a plain map through a long random run of entries and
// removals: every address answers as the map does, generations included.
TEST(MemoryManager, RegistryAgreesWithAMapThroughGrowthAndRemovals) {
  const size_t before = LiveObjects::Count();
  std::vector<unsigned char> arena(8 * 6000);
  std::unordered_map<const void*, uint64_t> model;
  std::mt19937 random(7);
  for (int step = 0; step < 60000; ++step) {
    const void* p = &arena[8 * (random() % 6000)];
    if (model.count(p) && random() % 2) {
      LiveObjects::Remove(p);
      model.erase(p);
    } else if (!model.count(p)) {
      model[p] = LiveObjects::Add(p);
    }
    if (step % 997 == 0) {
      for (size_t i = 0; i < 6000; ++i) {
        const void* q = &arena[8 * i];
        const auto it = model.find(q);
        ASSERT_EQ(LiveObjects::GenerationOf(q), it == model.end() ? 0u : it->second) << step;
      }
    }
  }
  EXPECT_EQ(LiveObjects::Count(), before + model.size());
  for (const auto& [p, generation] : model) LiveObjects::Remove(p);
  EXPECT_EQ(LiveObjects::Count(), before);
}

TEST(MemoryManager, StartAndShutdownPrintTheirLines) {
  MemoryManager::start();
  EXPECT_TRUE(MemoryManager::started());
  MemoryManager::shutdown();
  EXPECT_STREQ(KOReport::lastText(), "MemoryManager::stopped.\n");
  EXPECT_FALSE(MemoryManager::started());
  MemoryManager::shutdown();   // not started: only the first line
  EXPECT_STREQ(KOReport::lastText(), "MemoryManager::shutdown: stopping...\n");
}

TEST(MemoryManager, FreeNodeListEmptiesTheHolder) {
  LiveObjectHolder holder;
  for (int i = 0; i < 3; ++i) holder.head = new LiveObjectNode{holder.head, nullptr};
  FreeNodeList(&holder);   // the leak checker sees any node left behind
  EXPECT_EQ(holder.head, nullptr);
  FreeNodeList(nullptr);
}

}  // namespace
