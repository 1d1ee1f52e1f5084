#pragma once
// An ordered list of objects (the world's root objects, its templates) that removes an object in
// time proportional to its distance from the nearer end. A scene torn down removes its roots
// first to last and a failed load its templates last to first: both stay linear in the number of
// objects, where a vector's erase at the front made them quadratic.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace engine {

class game_object;

class object_list {
 public:
  using value_type = game_object*;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using const_iterator = std::vector<game_object*>::const_iterator;
  using iterator = const_iterator;
  using const_reverse_iterator = std::vector<game_object*>::const_reverse_iterator;
  using reverse_iterator = const_reverse_iterator;
  using const_reference = game_object* const&;
  using reference = const_reference;

  const_iterator begin() const { return items_.begin() + static_cast<difference_type>(head_); }
  const_iterator end() const { return items_.end(); }
  const_reverse_iterator rbegin() const { return items_.rbegin(); }
  const_reverse_iterator rend() const { return std::make_reverse_iterator(begin()); }
  std::size_t size() const { return items_.size() - head_; }
  bool empty() const { return items_.size() == head_; }
  game_object* operator[](std::size_t i) const { return items_[head_ + i]; }
  game_object* front() const { return items_[head_]; }
  game_object* back() const { return items_.back(); }

  void push_back(game_object* o) { items_.push_back(o); }

  /// Removes `o` (the one nearer the back if listed twice); false when it is not listed.
  bool erase(const game_object* o) {
    const std::size_t n = size();
    for (std::size_t k = 0; k < n - k; ++k) {
      if (items_[items_.size() - 1 - k] == o) return remove_at(items_.size() - 1 - k), true;
      if (items_[head_ + k] == o) return remove_at(head_ + k), true;
    }
    return false;
  }

  /// Removes every object `pred` accepts, keeping the order of the rest.
  template <class Pred>
  void erase_if(Pred pred) {
    items_.erase(std::remove_if(items_.begin() + static_cast<difference_type>(head_), items_.end(), pred), items_.end());
    settle();
  }

  operator std::vector<game_object*>() const { return {begin(), end()}; }
  friend bool operator==(const object_list& a, const object_list& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  /// Closes the gap at `i` from the nearer side: the front part moves up a place, or the back part down.
  void remove_at(std::size_t i) {
    const auto at = items_.begin() + static_cast<difference_type>(i);
    if (i - head_ < items_.size() - 1 - i) {
      std::move_backward(items_.begin() + static_cast<difference_type>(head_), at, at + 1);
      ++head_;
    } else {
      items_.erase(at);
    }
    settle();
  }
  /// Gives back the room left at the front once it outgrows the list (so each removal pays for
  /// the move it makes later), keeping the capacity: a steady scene does not allocate here.
  void settle() {
    if (head_ == 0 || head_ < size()) return;
    items_.erase(items_.begin(), items_.begin() + static_cast<difference_type>(head_));
    head_ = 0;
  }

  std::vector<game_object*> items_;  // the objects are [head_, end); before head_, room left by removals
  std::size_t head_ = 0;
};

}  // namespace engine
