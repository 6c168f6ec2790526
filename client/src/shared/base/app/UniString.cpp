/*
 * Builds the string operations on the shared text buffer, whose pointer, length and recorded
 * capacity must agree. Most changes go through the buffer's own Assign and Append; those that
 * write units directly have to leave a terminator and bring the length up to date, because later
 * calls trust it. A null buffer is a legal state, so readers test for it or substitute an empty
 * literal.
 */
#include "app/UniString.h"

#include <cstdio>
#include <cstring>

#include "app/WideText.h"

namespace {

// What CharAt answers outside the text.
const char16_t kZeroUnit = 0;

// A wide copy of 8-bit text, bytes zero-extended; the caller releases it.
char16_t* WidenNew(const char* text) {
  const size_t n = std::strlen(text);
  char16_t* wide = new char16_t[n + 1];
  WideFromAnsi(wide, text);
  return wide;
}

const char16_t* OrEmpty(const char16_t* text) { return text ? text : u""; }

}  // namespace

UniString::UniString() { m_text.Assign(u""); }
UniString::UniString(const UniString& other) { m_text.Assign(other.m_text.buffer); }
// The source is left with a null buffer, length 0 and capacity 0, which still reads as the empty
// text.
UniString::UniString(UniString&& other) noexcept { m_text.TakeFrom(other.m_text); }
UniString::UniString(const char16_t* text) { m_text.Assign(text); }

UniString::UniString(const char* text) {
  if (!text) return;
  m_text.buffer = WidenNew(text);
  m_text.Recount();
}

UniString::~UniString() = default;

UniString& UniString::operator=(const char16_t* text) {
  m_text.Assign(text);
  return *this;
}

UniString& UniString::operator=(const UniString& other) { return *this = other.m_text.buffer; }

UniString& UniString::operator=(UniString&& other) noexcept {
  // Without the test a self-move would lose the text: TakeFrom releases the target's buffer before
  // it reads the source's pointer.
  if (this != &other) m_text.TakeFrom(other.m_text);
  return *this;
}

UniString& UniString::operator=(const char* text) {
  // The cast picks the char16_t overload; passing text itself would call this operator again
  // without end.
  if (!text) return *this = static_cast<const char16_t*>(nullptr);
  char16_t* wide = WidenNew(text);
  m_text.Assign(wide);
  delete[] wide;
  return *this;
}

const char16_t* UniString::Append(const char16_t* text) {
  m_text.Append(text);
  return m_text.buffer;
}

UniString& UniString::operator+=(const UniString& other) {
  Append(other.m_text.buffer);
  return *this;
}

UniString& UniString::operator+=(const char16_t* text) {
  Append(text);
  return *this;
}

void UniString::AppendInt(int value) {
  char digits[256];
  std::snprintf(digits, sizeof digits, "%d", value);
  char16_t wide[256];
  WideFromAnsi(wide, digits);
  Append(wide);
}

void UniString::AppendChar(char16_t unit) {
  const int32_t length = m_text.length;
  // The new size is not recorded as capacity, so a run of single units
  // reallocates each time; the strings built this way are short.
  if (m_text.capacity < length + 2) {
    // Capacity then understates the array, which costs a reallocation later but cannot cause an
    // overrun. With "ab" and capacity 3, 3 < 4 allocates four units and the recorded 3 stays.
    char16_t* fresh = new char16_t[length + 2];
    if (m_text.buffer) std::memcpy(fresh, m_text.buffer, sizeof(char16_t) * length);
    m_text.Release();
    m_text.buffer = fresh;
  }
  m_text.buffer[length] = unit;
  m_text.buffer[length + 1] = 0;
  // Counted afresh instead of adding one, since a zero unit leaves the text ending where it did.
  m_text.Recount();
}

void UniString::Prepend(const UniString& other) {
  const char16_t* front = OrEmpty(other.m_text.buffer);
  const char16_t* back = OrEmpty(m_text.buffer);
  const int32_t frontLength = WideLength(front), backLength = WideLength(back);
  // growBy is 1 here and provides the terminator's place: "cd" before "ab" needs 2 + 2 + 1 = 5
  // units.
  const int32_t size = frontLength + backLength + m_text.growBy;
  char16_t* joined = new char16_t[size];
  std::memcpy(joined, front, sizeof(char16_t) * frontLength);
  std::memcpy(joined + frontLength, back, sizeof(char16_t) * backLength);
  joined[frontLength + backLength] = 0;
  // Released only after both copies, because front and back may both point into this buffer when a
  // string is prepended to itself.
  m_text.Release();
  m_text.buffer = joined;
  m_text.capacity = size;
  m_text.Recount();
}

void UniString::ToUpper() {
  for (char16_t* p = m_text.buffer; p && *p; ++p) *p = WideToUpperChar(*p);
}

void UniString::ToLower() {
  for (char16_t* p = m_text.buffer; p && *p; ++p)
    if (*p >= u'A' && *p <= u'Z') *p += 0x20;
}

void UniString::Capitalize() {
  char16_t* p = m_text.buffer;
  if (!p) return;
  // Only a space starts a new word, so "ab cd-ef" becomes "Ab Cd-ef". Changing units in place
  // keeps the length valid without a recount.
  for (int i = 0; p[i]; ++i)
    if (i == 0 || p[i - 1] == u' ') p[i] = WideToUpperChar(p[i]);
}

int UniString::RemoveLastChar(char16_t unit) {
  if (!m_text.buffer || m_text.length <= 0 || m_text.buffer[m_text.length - 1] != unit) return 0;
  // The length is lowered by hand and the capacity stays, so the freed unit can be reused.
  m_text.buffer[--m_text.length] = 0;
  return 1;
}

void UniString::SubstringAfter(UniString& out, char16_t unit) const {
  const char16_t* p = m_text.buffer;
  // A zero unit skips the search and gives the empty text. Otherwise the first match decides:
  // "a=b=c" split at '=' gives "b=c".
  if (p && unit)
    for (; *p; ++p)
      if (*p == unit) {
        out = p + 1;   // may be out's own buffer when out is this string
        return;
      }
  out = u"";
}

const char16_t* UniString::CharAt(int index) const {
  if (static_cast<uint32_t>(index) < static_cast<uint32_t>(m_text.length)) return m_text.buffer + index;
  return &kZeroUnit;
}

bool UniString::EqualsNoCase(const UniString& other) const {
  return WideCompareNoCase(OrEmpty(m_text.buffer), OrEmpty(other.m_text.buffer)) == 0;
}

bool UniString::DiffersNoCase(const UniString& other) const { return !EqualsNoCase(other); }

bool UniString::EqualsAnsi(const char* text8) const {
  const char16_t* p = m_text.buffer;
  if (!p || !text8) return false;
  // The 8-bit text's terminator differs from any unit left, so the walk never
  // passes it.
  for (; *p; ++p, ++text8)
    if (*p != WideCharFromByte(*text8)) return false;
  return true;
}

bool UniString::StartsWithAnsi(const char* text8) const {
  const char16_t* p = m_text.buffer;
  if (!p || !text8) return false;
  // If this text is the shorter one, its terminator differs from the next non-zero byte, so p
  // never runs past it. An empty 8-bit text matches any non-null buffer.
  for (; *text8; ++p, ++text8)
    if (*p != WideCharFromByte(*text8)) return false;
  return true;
}

const char16_t* UniString::ParseRange(int& first, int& second) const {
  first = second = 0;
  const char16_t* p = m_text.buffer;
  if (!p) return nullptr;
  while (*p && *p != u'[') ++p;
  // Without a '[' both numbers stay 0 and the result points at the terminator.
  if (!*p) return p;
  ++p;
  // Unsigned sums: the units are not checked to be digits, so the value may
  // run wild, but it wraps instead of being undefined.
  uint32_t a = 0, b = 0;
  // For "[10-25]" a goes 1, 10 and b goes 2, 25, and the returned pointer rests on the ']'.
  for (; *p && *p != u'-'; ++p) a = a * 10 + (uint32_t(*p) - u'0');
  if (*p == u'-') ++p;
  for (; *p && *p != u']'; ++p) b = b * 10 + (uint32_t(*p) - u'0');
  first = static_cast<int>(a);
  second = static_cast<int>(b);
  return p;
}

const UniString& UniString::Concat(const UniString& other) const {
  static UniString result;
  // Called with the previous result as the tail: keep it before overwriting.
  UniString kept;
  const char16_t* tail = other.m_text.buffer;
  if (&other == &result) tail = (kept = other).c_str();
  // This string may be result itself; Assign accepts its own buffer as the source.
  result = *this;
  result.Append(tail);
  return result;
}
