/*
 * Tests RefCountedBytes held in a scoped_refptr: an empty object, TakeVector's swap and the
 * copying constructor.
 */
#include "base/ref_counted_bytes.h"

#include <gtest/gtest.h>

#include "base/scoped_refptr.h"

namespace {

TEST(RefCountedBytesTest, EmptyBytesHaveNoFront) {
  scoped_refptr<RefCountedBytes> bytes(new RefCountedBytes);
  EXPECT_EQ(nullptr, bytes->front());
  EXPECT_EQ(0u, bytes->size());
}

TEST(RefCountedBytesTest, TakeVectorMovesTheBytesWithoutCopying) {
  std::vector<unsigned char> source = {1, 2, 3};
  // Saved to show that the swap hands over the same storage instead of copying it.
  const unsigned char* storage = source.data();
  scoped_refptr<RefCountedBytes> bytes(RefCountedBytes::TakeVector(&source));
  EXPECT_TRUE(source.empty());
  ASSERT_EQ(3u, bytes->size());
  EXPECT_EQ(storage, bytes->front());
  EXPECT_EQ(3, bytes->front()[2]);
}

TEST(RefCountedBytesTest, CopyLeavesTheSourceAlone) {
  std::vector<unsigned char> source = {7, 8};
  scoped_refptr<RefCountedBytes> bytes(new RefCountedBytes(source));
  // The copying constructor leaves both source bytes in place.
  EXPECT_EQ(2u, source.size());
  EXPECT_EQ(source, bytes->data);
}

}  // namespace
