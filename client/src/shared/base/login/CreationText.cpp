/*
 * Fetches localised strings as copies the caller owns, turning absent texts into empty strings so
 * that they need no null check.
 */
#include "login/CreationText.h"

#include "app/UniString.h"
#include "data/LanguageManager.h"
#include "LanguageSection.h"

std::u16string ClilocText(int32_t number) {
  UniString text;
  GetClilocString(text, number, 1);
  return text.c_str() ? std::u16string(text.c_str()) : std::u16string();
}

LanguageSection* UserLanguageSection(const char* name) {
  const char* code = LanguageManager::getUserLanguageCodeString();
  if (LanguageSection* found = LanguageManager::findSection(name, code, name, false)) return found;
  return LanguageManager::loadSection(name, code, name, false, false, false);
}

std::vector<std::u16string> SectionStrings(const char* name) {
  std::vector<std::u16string> out;
  LanguageSection* section = UserLanguageSection(name);
  if (!section) return out;
  for (size_t i = 0; i < section->textCount(); ++i) {
    const UniString* s = section->text(i);
    // An absent string still takes a place, so that positions in the result match the section's.
    out.push_back(s && s->c_str() ? std::u16string(s->c_str()) : u"");
  }
  return out;
}

std::u16string SectionText(const char* name, int32_t index) {
  // Copies the whole section for one string; a caller that needs several does better with
  // SectionStrings.
  const std::vector<std::u16string> strings = SectionStrings(name);
  return index >= 0 && size_t(index) < strings.size() ? strings[size_t(index)] : std::u16string();
}
