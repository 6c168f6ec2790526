// UniString: the client's growable string of UTF-16 units, used for all text
// a player reads (localised strings, gump texts, names, speech, the caption).
// A plain value with its own heap buffer: no sharing, no small-buffer
// storage. Its character work is done by the wide-text routines of
// WideText.h, which take the buffer through c_str().
//
// The buffer may be null (a string made from a null text); a null buffer and
// an empty one both mean the empty text. Growth is by exact size (one spare
// unit); assignment never shrinks the buffer.
#pragma once

#include <cstdint>

#include "app/TextBuffer_local.h"

class UniString {
 public:
  // The empty text in a one-unit buffer.
  UniString();
  UniString(const UniString& other);
  UniString(UniString&& other) noexcept;
  // A null text gives a null buffer.
  UniString(const char16_t* text);
  // Each byte zero-extended (0xE9 becomes U+00E9). No size is recorded, so
  // the first change that needs room reallocates. A null text gives a null
  // buffer.
  UniString(const char* text);
  ~UniString();

  // A null text empties the string and keeps its buffer. The text may be
  // this string's own buffer or a part of it.
  UniString& operator=(const char16_t* text);
  UniString& operator=(const UniString& other);
  UniString& operator=(UniString&& other) noexcept;
  // The bytes zero-extended, as in the constructor.
  UniString& operator=(const char* text);

  // Null or empty text: nothing, not even for a null buffer. Returns the buffer.
  const char16_t* Append(const char16_t* text);
  UniString& operator+=(const UniString& other);
  UniString& operator+=(const char16_t* text);
  void AppendInt(int value);   // "%d"
  // Reallocates to exactly length + 2 units when the recorded size is too
  // small; appending unit 0 leaves the text unchanged.
  void AppendChar(char16_t unit);
  // The text becomes other's text followed by this one.
  void Prepend(const UniString& other);
  // A-Z / a-z only.
  void ToUpper();
  void ToLower();
  // The first unit and every unit after a space, when a-z.
  void Capitalize();
  // When the text ends with the unit: removes it and returns 1; else 0.
  int RemoveLastChar(char16_t unit);
  // out receives the text after the first occurrence of the unit, or the
  // empty text when it does not occur.
  void SubstringAfter(UniString& out, char16_t unit) const;

  const char16_t* c_str() const { return m_text.buffer; }   // may be null
  bool IsEmpty() const { return !m_text.buffer || !m_text.buffer[0]; }
  int Length() const { return m_text.length; }
  int Capacity() const { return m_text.capacity; }
  // The unit at index, or a shared zero unit outside the text (a negative
  // index counts as too large).
  const char16_t* CharAt(int index) const;
  // Folding A-Z only; a null buffer counts as the empty text.
  bool EqualsNoCase(const UniString& other) const;
  bool DiffersNoCase(const UniString& other) const;
  // A prefix test: true when the 8-bit text (bytes zero-extended) matches
  // every unit of this text, also when the 8-bit text goes on beyond it; so
  // the empty text equals every 8-bit text. False for a null buffer.
  bool EqualsAnsi(const char* text8) const;
  // True when every byte of the 8-bit text (zero-extended) equals the unit at
  // its position. False for a null buffer.
  bool StartsWithAnsi(const char* text8) const;
  // Reads "[first-second]": both numbers start at 0, every unit up to '-'
  // and then up to ']' is taken as a digit (unit - '0', not tested). Returns
  // where the scan stopped (the ']' or the terminator), or null for a null
  // buffer.
  const char16_t* ParseRange(int& first, int& second) const;
  // This text followed by other's, held in one function-static string that
  // the next call overwrites: copy the result before calling again.
  const UniString& Concat(const UniString& other) const;
  // The same as a value of its own.
  UniString operator+(const UniString& other) const { return Concat(other); }

 private:
  textbuffer::TextBuffer<char16_t> m_text{1};
};
