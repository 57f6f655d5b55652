/*
 * Tests the handle table with an object that counts its last-close calls, checking duplicated
 * handles and the non-reuse of closed handle values.
 */
#include "platform/kernel/kernel_object.h"

#include "gtest/gtest.h"
#include "platform/kernel/last_error.h"

namespace {

class CountingObject : public platform::KernelObject {
 public:
  explicit CountingObject(int* closed) : closed_(closed) {}
  void OnLastHandleClosed() override { ++*closed_; }

 private:
  int* closed_;
};

TEST(KernelObjectTest, LastCloseOfDuplicatedHandlesNotifiesOnce) {
  int closed = 0;
  HANDLE first = platform::RegisterHandle(std::make_shared<CountingObject>(&closed));
  // A distinct handle that names the same object.
  HANDLE second = platform::DuplicateObjectHandle(first);
  ASSERT_NE(first, second);
  EXPECT_TRUE(CloseHandle(first));
  // One handle still names the object, so the hook has not run yet.
  EXPECT_EQ(0, closed);
  EXPECT_NE(nullptr, platform::LookupHandleAs<CountingObject>(second));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_EQ(1, closed);
}

TEST(KernelObjectTest, ClosedHandleNamesNothingAndIsNotReused) {
  int closed = 0;
  HANDLE h = platform::RegisterHandle(std::make_shared<CountingObject>(&closed));
  ASSERT_TRUE(CloseHandle(h));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_EQ(nullptr, platform::LookupHandle(h));
  HANDLE next = platform::RegisterHandle(std::make_shared<CountingObject>(&closed));
  // Handle values only grow, so the new handle cannot equal the closed one.
  EXPECT_NE(h, next);
  CloseHandle(next);
}

}  // namespace
