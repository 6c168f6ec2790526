// Two filters that change text in place: the obscenity filter masks every
// listed word in incoming speech; the file-name sanitiser turns an account,
// shard or character name into a folder name under "Desktop".
//
// The obscene-word list belongs to the application object (read from
// "kobscene.lst", changed by the options window); the filters take it as an
// argument and keep no list of their own.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// One listed word: NUL-terminated, at most 29 units (a full entry without a
// terminator is read as its first 29 units).
constexpr int kObsceneWordUnits = 30;
using ObsceneWord = std::array<char16_t, kObsceneWordUnits>;
using ObsceneWordList = std::span<const ObsceneWord>;

// A masked unit u becomes kObscenityMask[u % 7]: the letter a (97) becomes '*'.
inline constexpr char kObscenityMask[] = "!@#$%&*";

// Masks, in place, every occurrence of every listed word (case-folding
// search, list order). Null text is ignored.
void MaskObsceneWords(char16_t* text, ObsceneWordList words);
// The same over 8-bit text, its bytes read as Latin-1.
void FilterAnsiText(char* text, ObsceneWordList words);
// The filter for incoming Unicode speech: a word is caught both in the text
// itself and in the text with its non-ASCII units read as spaces. Null text
// is ignored.
void FilterWideText(char16_t* text, ObsceneWordList words);

// The name with its pieces between the separators \ / : * ? " < > | and '.'
// each followed by "_" (a.b gives a_b_, .x gives x_); a name without separator
// is kept; nothing but separators gives the empty name; last, a trailing space
// becomes "_". Only the first kSanitizeNameWork - 1 characters of the name
// are read, so the result has at most kSanitizeNameWork characters.
constexpr size_t kSanitizeNameWork = 30;
std::string SanitizeFileName(std::string_view name);
// In place in a buffer of size bytes; the result is cut to size - 1 bytes.
void SanitizeFileName(char* name, size_t size);
