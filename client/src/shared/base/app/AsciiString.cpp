/*
 * Forwards the string operations to the TextBuffer member, which does the buffer work. A copy
 * hands over the other string's raw pointer, so copying a string without a buffer takes the same
 * path as assigning a null text.
 */
#include "app/AsciiString.h"

#include <cstdio>

AsciiString::AsciiString() = default;
AsciiString::AsciiString(const char* text) { m_text.Assign(text); }
AsciiString::AsciiString(const AsciiString& other) { m_text.Assign(other.m_text.buffer); }
AsciiString::AsciiString(AsciiString&& other) noexcept { m_text.TakeFrom(other.m_text); }
AsciiString::~AsciiString() = default;

AsciiString& AsciiString::operator=(const char* text) {
  m_text.Assign(text);
  return *this;
}

AsciiString& AsciiString::operator=(const AsciiString& other) { return *this = other.m_text.buffer; }

AsciiString& AsciiString::operator=(AsciiString&& other) noexcept {
  // A string moved onto itself must not have its buffer taken from itself.
  if (this != &other) m_text.TakeFrom(other.m_text);
  return *this;
}

const char* AsciiString::Append(const char* text) {
  m_text.Append(text);
  return m_text.buffer;
}

AsciiString& AsciiString::operator+=(const char* text) {
  Append(text);
  return *this;
}

void AsciiString::AppendInt(int value) {
  char digits[256];
  std::snprintf(digits, sizeof digits, "%d", value);
  Append(digits);
}
