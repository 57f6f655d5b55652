#include "base/resource_util.h"

#include <cstring>

#include "gtest/gtest.h"
#include "platform/kernel/module.h"

namespace {

// A built-in image of the program (the close button, a PNG).
const int kCloseButton = 10568;

TEST(ResourceUtilTest, FindsBuiltInDataByIdOnly) {
  HMODULE module = GetModuleHandleW(nullptr);
  void* data = nullptr;
  size_t length = 0;
  ASSERT_TRUE(base::GetDataResourceFromModule(module, kCloseButton, &data, &length));
  ASSERT_GT(length, 8u);
  EXPECT_EQ(0, std::memcmp(data, "\x89PNG", 4));
  EXPECT_FALSE(base::GetDataResourceFromModule(module, 10567, &data, &length));
  EXPECT_FALSE(base::GetDataResourceFromModule(nullptr, kCloseButton, &data, &length));
  // Above the low 16 bits: refused, not searched as the close button.
  EXPECT_FALSE(base::GetDataResourceFromModule(module, 0x10000 + kCloseButton, &data, &length));
}

}  // namespace
