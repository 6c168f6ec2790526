// The program's own routines over wide text: NUL-terminated arrays of UTF-16
// code units (char16_t), each unit taken on its own (surrogate pairs are never
// combined here). Length, copy, comparison, conversion to and from 8-bit text
// and UTF-8, numbers, the line-break rule for CJK text, the case-folding
// substring searches used by the obscenity filter and the name check, and the
// three settings of the Unicode text drawer.
//
// Bytes of 8-bit text are always widened as unsigned values (0xE9 becomes
// U+00E9), so Latin-1 text keeps its characters. Unless a routine says
// otherwise, a null text is read as the empty text.
#pragma once

#include <cstdint>

// Lengths and comparisons. Comparisons are unit by unit as unsigned values:
// -1 when a's unit is the smaller at the first difference, else 1; 0 when both
// end together. The NoCase forms fold A-Z to a-z only.
int WideLength(const char16_t* text);
int WideCompare(const char16_t* a, const char16_t* b);
int WideCompareNoCase(const char16_t* a, const char16_t* b);
int WideCompareNoCaseN(const char16_t* a, const char16_t* b, int n);   // at most n units

// Copies. dst must have room: the N forms write at most n units and always a
// terminator after them (dst holds n + 1 units) and do nothing when either
// pointer is null.
void WideCopy(char16_t* dst, const char16_t* src);
void WideCopyN(char16_t* dst, const char16_t* src, int n);
// A new array (operator new[]) holding a copy of the text; release it with
// delete[]. The only routine here that allocates.
char16_t* WideDuplicate(const char16_t* text);
void WideConcat(char16_t* dst, const char16_t* src);
// Keeps dst, terminator included, within size units; a dst already longer is
// cut to size - 1 units.
void WideConcatN(char16_t* dst, const char16_t* src, int size);

// 8-bit text to wide text and back.
void WideFromAnsi(char16_t* dst, const char* src8);
void WideFromAnsiN(char16_t* dst, const char* src8, int n);   // dst holds n + 1 units
void WideFromAnsiCopy(char16_t* dst, const char* src8);
void WideConcatAnsi(char16_t* dst, const char* src8);
// The low byte of every unit.
void AnsiFromWide(char* dst8, const char16_t* src);
// Units below 0x80 only; every other unit is dropped.
void WideToAnsiLossy(char* dst8, const char16_t* src);
char16_t WideCharFromByte(char byte);

bool IsWideSpace(char16_t unit);   // U+0020 only
bool IsWideDigit(char16_t unit);   // 0-9
char16_t WideToUpperChar(char16_t unit);   // a-z only
char16_t WideToLowerChar(char16_t unit);   // A-Z only

// Numbers. WideToInt: every '-' flips the sign, '+' is passed over, digits
// accumulate, any other unit ends the number; no overflow check (the value
// wraps). WideHexToInt the same with the digits 0-9, a-f, A-F.
int WideToInt(const char16_t* text);
int WideHexToInt(const char16_t* text);
// Writes the value in base 2 to 36 (any other base is taken as 10), digits
// above 9 as lower-case letters, a '-' first for negative values, then a
// terminator. out must hold kIntToWideMaxUnits units (base 2 of INT_MIN).
constexpr int kIntToWideMaxUnits = 34;
void IntToWide(int value, char16_t* out, int base);

// UTF-8. Utf8ToWide decodes at most n characters of 1 to 3 bytes and always
// terminates, so dst holds n + 1 units; it stops at the source's terminator
// and never reads past it. A malformed or overlong sequence, a stray
// continuation byte and a four-byte form (no room for a pair) each become one
// U+FFFD. Encoded surrogates are accepted, since WideToUtf8 writes them.
// Returns the position after the terminator written.
char16_t* Utf8ToWide(char16_t* dst, const char* src, int n);
// Encodes into at most size bytes, never splitting a character and always
// terminating (size 0 writes nothing). Surrogate units are encoded one by one
// as three-byte forms. Returns the bytes written, the terminator included.
int WideToUtf8(char* dst, const char16_t* src, int size);

// Case folding of the wide search: a few code-page letters moved to their
// Latin-1 places, then A-Z and U+00C0-U+00DD, and the pairs of U+0100-U+017D,
// to their small forms.
char16_t WideFoldChar(char16_t unit);
// Index of the first occurrence of pattern in text, comparing folded units
// (WideFoldChar; the 8-bit form folds A-Z only), or -1. An empty pattern is
// found at 0. Boyer-Moore with the bad-character and strong good-suffix rules;
// the tables are program-wide, so a search is not re-entrant.
int WideFindNoCase(const char16_t* pattern, const char16_t* text);
int AnsiFindNoCase(const char* pattern8, const char* text8);

// Whether a wrapped line may break between two adjacent units: after a
// space always; between two non-CJK units never; around CJK units unless
// one of the units that must not end or begin a line forbids it.
bool CanBreakBetween(char16_t previous, char16_t next);

// Settings of the Unicode text drawer; gumps save, set and restore them
// around their own drawing. A space width outside 1-20 is shown in a message
// box and stored all the same.
void UnicodeSetSpaceWidth(int width);
int UnicodeGetSpaceWidth();
void UnicodeSetShadedText(bool shaded);
bool UnicodeGetShadedText();
