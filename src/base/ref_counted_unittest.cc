/*
 * Tests the counting bases directly, and the deleting templates through scoped_refptr. Tracked and
 * SharedTracked count their destructions into the caller's int.
 */
#include "base/ref_counted.h"

#include <thread>
#include <vector>

#include "base/scoped_refptr.h"
#include "gtest/gtest.h"

namespace base {
namespace {

class Counted : public RefCountedBase {};

class SharedCounted : public RefCountedThreadSafeBase {};

class Tracked : public RefCounted<Tracked> {
 public:
  explicit Tracked(int* deleted) : deleted_(deleted) {}

 private:
  friend class RefCounted<Tracked>;
  // Private, so only the befriended RefCounted<Tracked>::Release can delete.
  ~Tracked() { ++*deleted_; }
  int* deleted_;
};

class SharedTracked : public RefCountedThreadSafe<SharedTracked> {
 public:
  explicit SharedTracked(int* deleted) : deleted_(deleted) {}

 private:
  friend class RefCountedThreadSafe<SharedTracked>;
  ~SharedTracked() { ++*deleted_; }
  int* deleted_;
};

template <typename T>
void ExpectReleaseReportsTheLastReference() {
  // A stack object is fine here: the base Release only reports the last reference and never
  // deletes.
  T object;
  object.AddRef();
  object.AddRef();
  EXPECT_FALSE(object.Release());  // 2 -> 1
  EXPECT_TRUE(object.HasOneRef());
  EXPECT_TRUE(object.Release());  // 1 -> 0
  EXPECT_FALSE(object.HasOneRef());
}

TEST(RefCountedTest, ReleaseIsTrueWhenTheCountWasOne) {
  ExpectReleaseReportsTheLastReference<Counted>();
  ExpectReleaseReportsTheLastReference<SharedCounted>();
}

TEST(RefCountedTest, ScopedRefptrDeletesWithTheLastReference) {
  int deleted = 0;
  {
    scoped_refptr<Tracked> first(new Tracked(&deleted));
    scoped_refptr<Tracked> second = first;
    first = nullptr;
    EXPECT_EQ(0, deleted);
    // operator= adds the new reference before releasing the old, so the count goes 1 to 2 to 1,
    // never 0.
    second = second.get();  // self-assignment keeps it alive
    EXPECT_EQ(0, deleted);
    EXPECT_TRUE(second->HasOneRef());
  }
  EXPECT_EQ(1, deleted);
}

TEST(RefCountedTest, ThreadSafeCountSurvivesConcurrentUse) {
  int deleted = 0;
  scoped_refptr<SharedTracked> shared(new SharedTracked(&deleted));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      // Each copy adds and drops one reference. The 40000 pairs must net to zero, leaving only
      // shared's reference.
      for (int i = 0; i < 10000; ++i) scoped_refptr<SharedTracked> copy(shared.get());
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(shared->HasOneRef());
  shared = nullptr;
  EXPECT_EQ(1, deleted);
}

}  // namespace
}  // namespace base
