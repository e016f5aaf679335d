#pragma once
// An array indexed First..Last, as the control's element arrays and per-level tables are:
// an index outside the range is a Subscript out of range failure.

#include <array>
#include <cstddef>

#include "base/failure.h"

namespace orlenta {

template <class T, int First, int Last>
class Indexed {
 public:
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;

  T& operator()(int index) { return items_[slot(index)]; }
  const T& operator()(int index) const { return items_[slot(index)]; }
  void fill(const T& value) { items_.fill(value); }

 private:
  static size_t slot(int index) {
    if (index < First || index > Last) throw failure(err::kSubscript);
    return static_cast<size_t>(index - First);
  }
  std::array<T, Last - First + 1> items_{};
};

// A hosted element that the host did not create fails like an unset object reference.
template <class T>
T& element(T* pointer) {
  if (pointer == nullptr) throw failure(err::kObjectNotSet);
  return *pointer;
}

}  // namespace orlenta
