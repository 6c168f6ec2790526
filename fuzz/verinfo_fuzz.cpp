// The launcher's "verinfo" file: the patch number and the edition of its
// first tag line, its records read and written back (what is written reads
// back as the same records), and a patch number set in it.
#include "app/LauncherPatch.h"
#include "app/Metrics.h"
#include "app/Verinfo.h"
#include "login/AcctLoginGump.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseVerinfoPatchNumber(text);
  EditionCodeOf(text);
  std::vector<VerinfoRecord> records;
  if (ParseVerinfo(text, &records)) {
    std::vector<VerinfoRecord> again;
    if (!ParseVerinfo(FormatVerinfo(records), &again) || again.size() != records.size()) std::abort();
    for (size_t i = 0; i < records.size(); ++i)
      if (again[i].tag != records[i].tag || again[i].number != records[i].number || again[i].kept != records[i].kept)
        std::abort();
  }
  fuzz::ReadAsDataFile("verinfo", data, size, [] { ReadVerinfoPatchNumber(); });
  plat::WriteWholeFile(fuzz::folders().work + "/verinfo", data, size);
  fuzz::Run([] { SetVerinfoPatchNumber("Win32_KO_Gold", 8); });
  return 0;
}
