// A string table ("cliloc.<code>"): records merged into the table, then
// texts fetched and filled with arguments.
#include "app/UniString.h"
#include "data/LanguageManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  fuzz::WriteInstallFile("cliloc.fuz", data, size);
  fuzz::Run([&] {
    LanguageManager::resetForTests();
    LanguageManager::Preload("cliloc.fuz");
    // The numbers of the first records, as the file holds them.
    ByteReader r(data, size);
    r.skip(6);
    for (int i = 0; i < 8 && r.ok() && !r.atEnd(); ++i) {
      const int32_t number = r.ReadS32LE();
      r.ReadU8();
      r.skip(r.ReadU16LE());
      UniString text;
      GetClilocString(text, number, 0);
      ClilocFormatTabArgs(text, u"one\t#1044060\ttwo\t3", number);
    }
  });
  return 0;
}
