// The localised texts the creation windows show: numbered strings and the
// strings of a language section in the user's language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LanguageSection;

// The language section `name` (file of the same name) in the user's
// language, loaded once; null when it cannot be loaded.
LanguageSection* UserLanguageSection(const char* name);
// A numbered string, empty when absent.
std::u16string ClilocText(int32_t number);
// The strings of the language section `name` (file of the same name) in
// order, empty when the section cannot be loaded; a missing string is empty.
std::vector<std::u16string> SectionStrings(const char* name);
// One string of a section, empty when absent.
std::u16string SectionText(const char* name, int32_t index);
