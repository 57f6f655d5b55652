/*
 * Checks three things: a new slot reads null with ERROR_SUCCESS in the allocating thread, it also
 * reads null in a second thread, and setting it in one thread leaves the other thread's value
 * alone.
 */
#include "platform/kernel/tls.h"

#include "gtest/gtest.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace {

struct Probe {
  DWORD slot;
  // Starts non-null so that a null read in the thread shows up as a value actually written, not as
  // the initial one.
  void* seen_before_set = reinterpret_cast<void*>(1);
  void* seen_after_set = nullptr;
};

DWORD WINAPI UseSlot(LPVOID parameter) {
  auto* probe = static_cast<Probe*>(parameter);
  probe->seen_before_set = TlsGetValue(probe->slot);
  TlsSetValue(probe->slot, probe);
  probe->seen_after_set = TlsGetValue(probe->slot);
  return 0;
}

TEST(TlsTest, EachThreadHasItsOwnValueStartingNull) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(TLS_OUT_OF_INDEXES, slot);
  int mine = 0;
  SetLastError(7);
  EXPECT_EQ(nullptr, TlsGetValue(slot));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  ASSERT_TRUE(TlsSetValue(slot, &mine));

  Probe probe{slot};
  HANDLE thread = CreateThread(nullptr, 0, UseSlot, &probe, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(nullptr, probe.seen_before_set);
  EXPECT_EQ(&probe, probe.seen_after_set);
  EXPECT_EQ(&mine, TlsGetValue(slot));
  EXPECT_TRUE(TlsFree(slot));
}

}  // namespace
