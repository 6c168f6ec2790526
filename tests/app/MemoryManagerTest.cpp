#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "support/TestSupport.h"

namespace {

struct Checked {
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

TEST(MemoryManager, IsLivePointer) {
  int x = 0;
  EXPECT_FALSE(IsLivePointer(nullptr));
  EXPECT_FALSE(IsLivePointer(reinterpret_cast<void*>(kFreedPointer)));
  EXPECT_TRUE(IsLivePointer(&x));
  EXPECT_TRUE(IsLivePointer(reinterpret_cast<void*>(1)));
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
