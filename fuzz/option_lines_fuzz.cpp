// The option lines of "ko.cfg" and the options window's layout texts: a file
// is given its option block twice (the second pass must change nothing: the
// savers never add a second copy), and the same bytes read as layout texts
// (UTF-16 units, 0 between texts) make the window's rows.
#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "options/OptionItem.h"
#include "options/OptionTables.h"
#include "options/OptionsGump.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Run([&] {
    ResetConfigForTests();
    ResetOptionTablesForTests();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string once = ComposeConfigOptionFile(text, false);
    if (ComposeConfigOptionFile(once, false) != once) abort();

    std::vector<std::u16string> texts(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
      const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
      if (unit == 0) texts.emplace_back();
      else texts.back().push_back(unit);
    }
    const OptionsLayout layout = ReadOptionsLayout(texts);
    for (const OptionsLayoutRow& row : layout.rows) MakeOptionItem(row.tab, row.label, row.type, nullptr);
  });
  return 0;
}
