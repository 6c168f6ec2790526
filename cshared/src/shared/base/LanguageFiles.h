// How the language code reads its files: the string tables, the language
// list and the section files are all read whole by name, through the
// search paths of the file layer.
#pragma once

#include <cstdint>
#include <vector>

// The whole file into out; false (out empty) when it is missing or empty.
bool LoadLanguageFile(const char* name, std::vector<uint8_t>* out);
