/*
 * Tests that ScopedVariant holds a BSTR copy of its text and becomes empty on Reset.
 */
#include "base/scoped_variant.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(ScopedVariantTest, HoldsACopyOfTheTextAsAString) {
  ScopedVariant empty;
  EXPECT_EQ(VT_EMPTY, empty.type());
  ScopedVariant text(u"hello");
  ASSERT_EQ(VT_BSTR, text.type());
  EXPECT_EQ(std::u16string(u"hello"), std::u16string(text.get().bstrVal));
  // SysStringLen counts the 5 UTF-16 units, without the terminator.
  EXPECT_EQ(5u, SysStringLen(text.get().bstrVal));
  text.Set(u"again");
  EXPECT_EQ(std::u16string(u"again"), std::u16string(text.get().bstrVal));
  text.Reset();
  EXPECT_EQ(VT_EMPTY, text.type());
}

}  // namespace
