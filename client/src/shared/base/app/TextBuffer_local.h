// The owned, growable buffer behind UniString and AsciiString: a heap array
// holding the text and its terminator, the length before the first zero
// unit, the spare room added at each reallocation and the size recorded at
// the last reallocation. Both classes share these rules so that they cannot
// drift apart.
#pragma once

#include <cstdint>
#include <cstring>

#include "app/WideText.h"

namespace textbuffer {

inline int32_t Length(const char* text) { return static_cast<int32_t>(std::strlen(text)); }
inline int32_t Length(const char16_t* text) { return WideLength(text); }

template <typename Unit>
struct TextBuffer {
  Unit* buffer = nullptr;
  int32_t length = 0;
  int32_t growBy;
  int32_t capacity = 0;   // 0: no size recorded, the next change that needs room reallocates

  explicit TextBuffer(int32_t grow) : growBy(grow) {}
  ~TextBuffer() { Release(); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  void Release() {
    delete[] buffer;
    buffer = nullptr;
  }

  void TakeFrom(TextBuffer& other) {
    Release();
    buffer = other.buffer;
    length = other.length;
    capacity = other.capacity;
    other.buffer = nullptr;
    other.length = 0;
    other.capacity = 0;
  }

  void Recount() { length = buffer ? Length(buffer) : 0; }

  // Never shrinks. The text may point into our own buffer (self-assignment,
  // a tail of ourselves): the new array is filled before the old one goes,
  // and an in-place copy moves overlapping units safely.
  void Assign(const Unit* text) {
    if (!text) {
      if (buffer) buffer[0] = 0;
      length = 0;
      return;
    }
    const int32_t n = Length(text);
    if (capacity < n + 1) {
      const int32_t size = n + growBy;
      Unit* fresh = new Unit[size];
      std::memcpy(fresh, text, sizeof(Unit) * (n + 1));
      Release();
      buffer = fresh;
      capacity = size;
    } else {
      std::memmove(buffer, text, sizeof(Unit) * (n + 1));
    }
    Recount();
  }

  // The added text may be our own buffer: its length is taken before any
  // unit is written, and only that many units are copied.
  void Append(const Unit* text) {
    if (!text || !text[0]) return;
    const int32_t added = Length(text);
    if (capacity < length + added + 1) {
      const int32_t size = length + added + growBy;
      Unit* fresh = new Unit[size];
      if (buffer) std::memcpy(fresh, buffer, sizeof(Unit) * length);
      std::memcpy(fresh + length, text, sizeof(Unit) * added);
      fresh[length + added] = 0;
      Release();
      buffer = fresh;
      capacity = size;
    } else {
      std::memmove(buffer + length, text, sizeof(Unit) * added);
      buffer[length + added] = 0;
    }
    Recount();
  }
};

}  // namespace textbuffer
