#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

namespace boingy {

// A short list of at most N items inside a constexpr table row, so rows of unequal length (a
// bundle raises six counters, a skin one) stay plain data. Too many items fail to compile.
template <class T, std::size_t N>
class RowList {
 public:
  constexpr RowList() = default;
  constexpr RowList(std::initializer_list<T> items) {
    if (items.size() > N) throw "a table row holds more items than its list has room for";
    for (const T& item : items) items_[size_++] = item;
  }

  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + size_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

 private:
  std::array<T, N> items_{};
  std::size_t size_ = 0;
};

}  // namespace boingy
