/*
 * Checks that GetVersionExW fails until the structure's size field is set to its 276 bytes, and
 * then reports the CE platform with major version 5.
 */
#include "platform/kernel/version.h"

#include "gtest/gtest.h"

namespace {

TEST(VersionTest, SystemVersionNeedsTheRightStructureSize) {
  OSVERSIONINFOW info{};
  EXPECT_EQ(276u, sizeof(info));
  EXPECT_FALSE(GetVersionExW(&info));
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_CE), info.dwPlatformId);
  EXPECT_EQ(5u, info.dwMajorVersion);
}

}  // namespace
