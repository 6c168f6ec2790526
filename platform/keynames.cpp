/*
 * Translates between scan codes, virtual-key numbers and key names through one constant table
 * whose index is the scan code. The two lookups by scan code check the range and read the row
 * directly, while the reverse lookup walks the rows until one matches. Both Shift rows carry the
 * same key number, so going from a scan code to its key and back need not return the code one
 * began with. Nothing here changes at run time, so calls need no lock and no order.
 */
#include "platform/keynames.h"

#include "platform/platform.h"

namespace plat {

namespace {

// A row's position is its scan code, so a row may be changed but not moved or dropped. Key 0 with
// an empty name marks a code without a key.
struct ScanKey {
  uint16_t key;
  const char* name;
};

// Scan codes 71 to 83 are the keypad's; without the extended prefix the
// system maps them to the navigation keys they double as.
constexpr ScanKey kScanKeys[kScanCodeCount] = {
    {0, ""},           {kKeyEscape, "Esc"},     {0x31, "1"},           {0x32, "2"},
    {0x33, "3"},       {0x34, "4"},             {0x35, "5"},           {0x36, "6"},
    {0x37, "7"},       {0x38, "8"},             {0x39, "9"},           {0x30, "0"},
    {kKeyMinus, "-"},  {kKeyEquals, "="},       {kKeyBackspace, "Backspace"}, {kKeyTab, "Tab"},
    {'Q', "Q"},        {'W', "W"},              {'E', "E"},            {'R', "R"},
    {'T', "T"},        {'Y', "Y"},              {'U', "U"},            {'I', "I"},
    {'O', "O"},        {'P', "P"},              {kKeyLeftBracket, "["}, {kKeyRightBracket, "]"},
    {kKeyEnter, "Enter"}, {kKeyControl, "Ctrl"}, {'A', "A"},           {'S', "S"},
    {'D', "D"},        {'F', "F"},              {'G', "G"},            {'H', "H"},
    {'J', "J"},        {'K', "K"},              {'L', "L"},            {kKeySemicolon, ";"},
    {kKeyQuote, "'"},  {kKeyBackquote, "`"},    {kKeyShift, "Shift"},  {kKeyBackslash, "\\"},
    {'Z', "Z"},        {'X', "X"},              {'C', "C"},            {'V', "V"},
    {'B', "B"},        {'N', "N"},              {'M', "M"},            {kKeyComma, ","},
    {kKeyPeriod, "."}, {kKeySlash, "/"},        {kKeyShift, "Right Shift"}, {kKeyMultiply, "Num *"},
    {kKeyAlt, "Alt"},  {kKeySpace, "Space"},    {kKeyCapsLock, "Caps Lock"}, {kKeyF1, "F1"},
    {kKeyF1 + 1, "F2"}, {kKeyF1 + 2, "F3"},     {kKeyF1 + 3, "F4"},    {kKeyF1 + 4, "F5"},
    {kKeyF1 + 5, "F6"}, {kKeyF1 + 6, "F7"},     {kKeyF1 + 7, "F8"},    {kKeyF1 + 8, "F9"},
    {kKeyF1 + 9, "F10"}, {kKeyPause, "Pause"},  {kKeyScrollLock, "Scroll Lock"}, {kKeyHome, "Home"},
    {kKeyUp, "Up"},    {kKeyPageUp, "Page Up"}, {kKeySubtract, "Num -"}, {kKeyLeft, "Left"},
    {0x0C, "Num 5"},   {kKeyRight, "Right"},    {kKeyAdd, "Num +"},    {kKeyEnd, "End"},
    {kKeyDown, "Down"}, {kKeyPageDown, "Page Down"}, {kKeyInsert, "Insert"}, {kKeyDelete, "Delete"},
    {kKeyPrintScreen, "Sys Req"}, {0, ""},      {0xE2, "<>"},          {kKeyF1 + 10, "F11"},
    {kKeyF1 + 11, "F12"},
};

}  // namespace

uint16_t VirtualKeyOfScanCode(int scanCode) {
  if (scanCode < 0 || scanCode >= kScanCodeCount) return 0;
  return kScanKeys[scanCode].key;
}

const char* KeyNameOfScanCode(int scanCode) {
  // The names are string literals, so the pointer is never null and stays valid for the program's
  // life.
  if (scanCode < 0 || scanCode >= kScanCodeCount) return "";
  return kScanKeys[scanCode].name;
}

int ScanCodeOfVirtualKey(uint16_t key) {
  // Rows without a key hold 0 as well: without this test a search for 0 would stop at scan code
  // 85.
  if (key == 0) return 0;
  // Scan codes 42 and 54 both hold kKeyShift, so a search for it gives 42.
  for (int scan = 1; scan < kScanCodeCount; ++scan)
    if (kScanKeys[scan].key == key) return scan;
  return 0;
}

}  // namespace plat
