// key_queue_test.cpp — the pending-key ring: nothing is dropped however long the burst, order is
// kept across growth while the ring is wrapped round, and reading makes room without growing.
#include "key_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using window_runtime::KeyQueue;

std::string KeyText(int i) {
  return i % 3 == 0 ? std::string{'\xff', static_cast<char>(i % 256)}
                    : std::string(1, static_cast<char>('a' + i % 26));
}

TEST(KeyQueue, LongBurstKeepsEveryKeyInOrderThroughGrowthWhileWrapped) {
  KeyQueue queue(8);
  // Move the head into the middle of the ring first, so growth must unroll a wrapped ring.
  for (int i = 0; i < 5; ++i) queue.Push("x");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(queue.Pop(), "x");
  for (int i = 0; i < 500; ++i) queue.Push(KeyText(i));
  queue.Push("\x1b");
  EXPECT_EQ(queue.Size(), 501u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(queue.Pop(), KeyText(i)) << "key " << i;
  EXPECT_EQ(queue.Pop(), "\x1b");
  EXPECT_EQ(queue.Pop(), "");
  EXPECT_TRUE(queue.Empty());
}

TEST(KeyQueue, SteadyTypingReusesTheRing) {
  KeyQueue queue(4);
  for (int i = 0; i < 1000; ++i) {
    queue.Push(KeyText(i));
    queue.Push(KeyText(i + 1));
    EXPECT_EQ(queue.Pop(), KeyText(i));
    EXPECT_EQ(queue.Pop(), KeyText(i + 1));
  }
  EXPECT_EQ(queue.Capacity(), 4u);
}

TEST(KeyQueue, TwoByteTextsWithNulAndClear) {
  KeyQueue queue(2);
  const std::string nul_code{'\xff', '\0'};
  queue.Push(nul_code);
  queue.Push(
      "\xff"
      "k");
  queue.Push("q");
  EXPECT_EQ(queue.Pop(), nul_code);
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Pop(), "");
  queue.Push("z");
  EXPECT_EQ(queue.Pop(), "z");
}

}  // namespace
