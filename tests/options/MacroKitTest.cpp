// The data kit's macro files as the client reads them.
#include <gtest/gtest.h>

#include <set>

#include "options/Macros.h"
#include "platform/keynames.h"
#include "platform/platform.h"
#include "tools/datakit/MacroWriter.h"

namespace {

// Runs the kit's bytes through the client's own parser, so a writer and a reader that disagree
// show up here. The key names are parsed first because the macro file refers to its keys by name.
TEST(MacroKitTest, TheInstallationsMacrosPasteAndHoldEveryAction) {
  const std::string names = datakit::KitKeyNames();
  MacroKeyNames keys;
  ParseKeyNames(reinterpret_cast<const uint8_t*>(names.data()), names.size(), &keys);
  for (int scan = 0; scan < kMacroKeyNameCount; ++scan) EXPECT_EQ(keys.names[scan], plat::KeyNameOfScanCode(scan));

  const std::vector<uint8_t> file = datakit::KitMacroFile(datakit::DemoMacros());
  const MacroList macros = ParseMacroFile(file.data(), file.size(), keys);
  ASSERT_EQ(macros.size(), datakit::DemoMacros().size());

  // FindMacroForKey takes no list and looks in g_Macros, so the parsed list has to be stored there
  // before the lookups. It is cleared once they are done.
  g_Macros = macros;
  const int ctrlV = FindMacroForKey('V', true, false, false);
  const int shiftInsert = FindMacroForKey(plat::kKeyInsert, false, true, false);
  ASSERT_GE(ctrlV, 0);
  ASSERT_GE(shiftInsert, 0);
  EXPECT_EQ(macros[size_t(ctrlV)].actions[0].action, kMacroPaste);
  EXPECT_EQ(macros[size_t(shiftInsert)].actions[0].action, kMacroPaste);
  // F3 opens the mail, as the README's demo says.
  const int f3 = FindMacroForKey(uint16_t(plat::kKeyF1 + 2), false, false, false);
  ASSERT_GE(f3, 0);
  EXPECT_EQ(macros[size_t(f3)].actions[0].action, kMacroOpen);
  EXPECT_EQ(macros[size_t(f3)].actions[0].argument, kMacroWindowMail);
  g_Macros.clear();

  // Actions are numbered 1 to kMacroActionCount. The set gathers the numbers met in all macros,
  // and the loop below names any that is absent.
  std::set<int32_t> seen;
  for (const MacroRecord& m : macros)
    for (int i = 0; i < m.actionCount; ++i) seen.insert(m.actions[i].action);
  for (int32_t action = 1; action <= kMacroActionCount; ++action)
    EXPECT_TRUE(seen.count(action)) << MacroActionName(action);
}

}  // namespace
