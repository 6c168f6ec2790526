// AsciiString: the client's growable string of 8-bit characters, used for
// configuration values, queued speech and a few object names. A plain value
// with its own heap buffer; each reallocation leaves 64 spare bytes, and
// assignment never shrinks the buffer.
#pragma once

#include <cstdint>

#include "app/TextBuffer_local.h"

class AsciiString {
 public:
  // Null buffer, nothing recorded.
  AsciiString();
  // A null text gives the empty state above.
  AsciiString(const char* text);
  AsciiString(const AsciiString& other);
  AsciiString(AsciiString&& other) noexcept;
  ~AsciiString();

  // A null text empties the string and keeps its buffer. The text may be
  // this string's own buffer or a part of it.
  AsciiString& operator=(const char* text);
  AsciiString& operator=(const AsciiString& other);
  AsciiString& operator=(AsciiString&& other) noexcept;

  // Null or empty text: nothing. Returns the buffer.
  const char* Append(const char* text);
  AsciiString& operator+=(const char* text);
  void AppendInt(int value);   // "%d"

  const char* c_str() const { return m_text.buffer; }   // may be null
  const char* Text() const { return m_text.buffer ? m_text.buffer : ""; }   // never null
  bool IsEmpty() const { return !m_text.buffer || !m_text.buffer[0]; }
  int Length() const { return m_text.length; }
  int Capacity() const { return m_text.capacity; }

 private:
  textbuffer::TextBuffer<char> m_text{64};
};
