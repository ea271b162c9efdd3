// InlineVector: a vector whose first N elements live inside it, so a
// small message's fields and bytes cost no allocation of their own.
//
// Only what MessageData needs: append, index, iterate, copy. Not
// movable (its inline elements would have to move with it); it lives
// inside a heap object that is copied, never moved.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace BPrivate {

template <typename T, size_t N>
class InlineVector {
  static_assert(N > 0);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

 public:
  InlineVector() = default;
  InlineVector(const InlineVector& other) { *this = other; }
  InlineVector& operator=(const InlineVector& other) {
    if (this == &other) return *this;
    clear();
    reserve(other.fSize);
    for (const T& element : other) emplace_back(element);
    return *this;
  }
  ~InlineVector() {
    clear();
    if (fData != Inline()) ::operator delete(fData);
  }

  size_t size() const { return fSize; }
  size_t capacity() const { return fCapacity; }
  bool empty() const { return fSize == 0; }
  T* data() { return fData; }
  const T* data() const { return fData; }
  T& operator[](size_t index) { return fData[index]; }
  const T& operator[](size_t index) const { return fData[index]; }
  T* begin() { return fData; }
  T* end() { return fData + fSize; }
  const T* begin() const { return fData; }
  const T* end() const { return fData + fSize; }

  void reserve(size_t capacity) {
    if (capacity <= fCapacity) return;
    T* fresh = static_cast<T*>(::operator new(capacity * sizeof(T)));
    for (size_t i = 0; i < fSize; ++i) {
      new (fresh + i) T(std::move(fData[i]));
      fData[i].~T();
    }
    if (fData != Inline()) ::operator delete(fData);
    fData = fresh;
    fCapacity = capacity;
  }

  // The arguments must not refer to an element of this vector.
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (fSize == fCapacity) reserve(2 * fCapacity);
    T* element = new (fData + fSize) T(std::forward<Args>(args)...);
    ++fSize;
    return *element;
  }
  void push_back(const T& value) { emplace_back(value); }

  // Appends `count` plain values; `values` must not point into this.
  void append(const T* values, size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (fSize + count > fCapacity)
      reserve(std::max(fSize + count, 2 * fCapacity));
    if (count > 0) std::memcpy(fData + fSize, values, count * sizeof(T));
    fSize += count;
  }

  void clear() {
    for (size_t i = 0; i < fSize; ++i) fData[i].~T();
    fSize = 0;
  }

 private:
  T* Inline() { return reinterpret_cast<T*>(fInline); }

  alignas(T) unsigned char fInline[N * sizeof(T)];
  T* fData = Inline();
  size_t fSize = 0;
  size_t fCapacity = N;
};

}  // namespace BPrivate
