// fuzz_input.h — reads typed values off the front of a fuzzer's byte string. Running out of
// bytes yields zeros and empty texts, so every input, however short, is a valid case.
#ifndef SKY_TESTS_FUZZ_INPUT_H
#define SKY_TESTS_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  template <typename T>
  T Take() {
    T value{};
    const std::size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
    if (n > 0) std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }

  // A text of at most max_length bytes: a length byte, then that many bytes (NUL included).
  std::string Text(std::size_t max_length) {
    std::size_t length = Take<std::uint8_t>();
    if (length > max_length) length = max_length;
    if (length > size_) length = size_;
    std::string text(reinterpret_cast<const char*>(data_), length);
    data_ += length;
    size_ -= length;
    return text;
  }

  std::size_t Remaining() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

#endif
