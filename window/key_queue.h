// key_queue.h — the pending keys, oldest first, as a ring that never drops a key. Its storage is
// reused as keys are read, so typing allocates nothing; only a burst longer than every earlier
// one makes the ring grow (it doubles, keeping the order).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace window_runtime {

class KeyQueue {
 public:
  explicit KeyQueue(std::size_t capacity = 256) : ring_(capacity > 0 ? capacity : 1) {}

  // A key text is one character, or "\xff" and a code: at most two bytes are kept.
  void Push(std::string_view text) {
    if (count_ == ring_.size()) Grow();
    Key& k = ring_[(head_ + count_) % ring_.size()];
    k.length = static_cast<unsigned char>(text.size() < 2 ? text.size() : 2);
    for (std::size_t i = 0; i < k.length; ++i) k.bytes[i] = text[i];
    ++count_;
  }

  // The oldest key, removed; "" when none is pending.
  std::string Pop() {
    if (count_ == 0) return "";
    const Key& k = ring_[head_];
    std::string text(k.bytes, k.length);
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return text;
  }

  void Clear() { head_ = count_ = 0; }
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  std::size_t Capacity() const { return ring_.size(); }

 private:
  struct Key {
    char bytes[2] = {0, 0};
    unsigned char length = 0;
  };

  // Unrolls the ring into a buffer twice its size, oldest key first.
  void Grow() {
    std::vector<Key> bigger(ring_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
    ring_.swap(bigger);
    head_ = 0;
  }

  std::vector<Key> ring_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace window_runtime
