// A vector whose growth leaves new elements of plain types unwritten, for
// buffers that are always written before they are read. Clearing a large
// buffer brings in every page it spans at once; left alone, a page of fresh
// memory comes in when the program first writes it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  // Value-initialisation (what resize asks for) becomes default
  // initialisation: nothing is written for a plain type.
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using UnclearedVector = std::vector<T, UnclearedAllocator<T>>;
