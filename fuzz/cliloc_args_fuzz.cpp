// Filling a localised template's tokens from the arguments a packet carried.
// The input is UTF-16LE: the template, a 0 unit, then the arguments
// separated by tabs.
#include <string>
#include <vector>

#include "app/UniString.h"
#include "data/LanguageManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
  const size_t split = units.find(u'\0');
  const std::u16string tpl = units.substr(0, split);
  std::u16string args = split == std::u16string::npos ? std::u16string() : units.substr(split + 1);
  args = args.substr(0, args.find(u'\0'));

  fuzz::Run([&] {
    UniString text(tpl.c_str());
    ClilocFormatTabArgs(text, args.c_str(), 1000001);
  });

  std::vector<std::u16string> parts;
  size_t at = 0;
  while (parts.size() < 64) {
    size_t tab = args.find(u'\t', at);
    parts.push_back(args.substr(at, tab == std::u16string::npos ? std::u16string::npos : tab - at));
    if (tab == std::u16string::npos) break;
    at = tab + 1;
  }
  std::vector<const char16_t*> list;
  for (const std::u16string& p : parts) list.push_back(p.c_str());
  fuzz::Run([&] {
    UniString text(tpl.c_str());
    ClilocFormatArgs(text, list.data(), int(list.size()), 1000001);
  });
  return 0;
}
