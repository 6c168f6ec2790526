#include "app/TextFilters.h"

#include <cstring>
#include <vector>

#include "app/WideText.h"

void MaskObsceneWords(char16_t* text, ObsceneWordList words) {
  if (!text) return;
  for (const ObsceneWord& entry : words) {
    char16_t word[kObsceneWordUnits];
    WideCopyN(word, entry.data(), kObsceneWordUnits - 1);
    const int length = WideLength(word);
    if (length == 0) continue;   // an empty word is found everywhere and masks nothing
    // The search goes on after each masked occurrence: a word that the mask
    // maps onto itself (say "@@") would otherwise be found again forever.
    for (int from = 0;;) {
      const int found = WideFindNoCase(word, text + from);
      if (found < 0) break;
      char16_t* hit = text + from + found;
      for (int i = 0; i < length; ++i) hit[i] = kObscenityMask[hit[i] % 7];
      from += found + length;
    }
  }
}

void FilterAnsiText(char* text, ObsceneWordList words) {
  if (!text) return;
  // Sized from the text: speech lengths come from the network.
  std::vector<char16_t> wide(std::strlen(text) + 1);
  WideFromAnsi(wide.data(), text);
  MaskObsceneWords(wide.data(), words);
  AnsiFromWide(text, wide.data());
}

void FilterWideText(char16_t* text, ObsceneWordList words) {
  if (!text) return;
  const int length = WideLength(text);
  std::string narrow(length, ' ');
  for (int i = 0; i < length; ++i)
    if (text[i] < 0x80) narrow[i] = static_cast<char>(text[i]);
  const std::string before = narrow;
  FilterAnsiText(narrow.data(), words);
  for (int i = 0; i < length; ++i)
    if (text[i] < 0x80 && narrow[i] != before[i]) text[i] = static_cast<uint8_t>(narrow[i]);
  MaskObsceneWords(text, words);
}

namespace {
bool IsNameSeparator(char c) { return c != 0 && std::strchr("\\/:*?\"<>|.", c) != nullptr; }
}  // namespace

std::string SanitizeFileName(std::string_view name) {
  const std::string_view work = name.substr(0, kSanitizeNameWork - 1);
  std::string result;
  bool separated = false;
  for (size_t i = 0; i < work.size();) {
    if (IsNameSeparator(work[i])) {
      separated = true;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < work.size() && !IsNameSeparator(work[end])) ++end;
    result.append(work.substr(i, end - i));
    result.push_back('_');
    i = end;
  }
  if (!separated) result = work;   // the only piece is the whole name: kept as it is
  if (!result.empty() && result.back() == ' ') result.back() = '_';
  return result;
}

void SanitizeFileName(char* name, size_t size) {
  if (!name || size == 0) return;
  const std::string result = SanitizeFileName(std::string_view(name, strnlen(name, size)));
  const size_t n = result.size() < size - 1 ? result.size() : size - 1;
  std::memcpy(name, result.data(), n);
  name[n] = 0;
}
