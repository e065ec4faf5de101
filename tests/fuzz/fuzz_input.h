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

  // One byte as a float from a small set that makes ties, exact zeros of both signs, shared and
  // collinear points, singular matrices, snapping thresholds and non-finite values likely, where
  // raw floats would almost never hit them.
  float CompactFloat() {
    static const float kValues[] = {0.0f,
                                    -0.0f,
                                    1.0f,
                                    -1.0f,
                                    2.0f,
                                    -2.0f,
                                    3.0f,
                                    -3.0f,
                                    0.5f,
                                    -0.5f,
                                    0.25f,
                                    4.0f,
                                    1e-6f,
                                    1.00000011e-6f,
                                    1e-20f,
                                    -1e-30f,
                                    1e20f,
                                    -1e30f,
                                    1e-45f,
                                    __builtin_inff(),
                                    -__builtin_inff(),
                                    __builtin_nanf("")};
    constexpr std::size_t kCount = sizeof kValues / sizeof kValues[0];
    const std::uint8_t b = Take<std::uint8_t>();
    // Most bytes give small integers, which make exact arithmetic and ties.
    if (b < 160) return static_cast<float>(b % 9) - 4.0f;
    return kValues[(b - 160) % kCount];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

#endif
