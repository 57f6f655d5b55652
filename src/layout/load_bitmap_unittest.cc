/*
 * Checks LoadBitmapFromFile against files written into a temporary test folder: a PNG fixture
 * stored under a non-ASCII name must decode into a non-empty ARGB bitmap, while a missing file,
 * non-image bytes and an empty path must each fail.
 */
#include "layout/load_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/testdata/png_fixtures.h"
#include "platform/storage/file_test_support.h"

namespace layout {
namespace {

TEST(LoadBitmapFromFileTest, DecodesAFileUnderAWideNameIntoArgb) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  std::vector<unsigned char> png = png_fixtures::Read("opaque_rgb.png");
  ASSERT_FALSE(png.empty());
  const std::string name = "\xe5\x9b\xbe\xe7\x89\x87.png";  // 图片.png
  folder.Write(name, std::string(png.begin(), png.end()));
  SkBitmap bitmap;
  ASSERT_TRUE(LoadBitmapFromFile(folder.Wide(name), &bitmap));
  EXPECT_EQ(SkBitmap::kARGB_8888_Config, bitmap.config());
  EXPECT_GT(bitmap.width(), 0);
  EXPECT_GT(bitmap.height(), 0);
}

TEST(LoadBitmapFromFileTest, MissingOrBrokenFilesLeaveTheBitmapAlone) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  folder.Write("broken.png", "not an image");
  SkBitmap bitmap;
  // The bitmap gets a 3x2 shape first, so the width check shows that a failed load left it
  // untouched.
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 3, 2);
  for (const char* name : {"missing.png", "broken.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LoadBitmapFromFile(folder.Wide(name), &bitmap));
    EXPECT_EQ(3, bitmap.width());
  }
  EXPECT_FALSE(LoadBitmapFromFile(u"", &bitmap));
}

}  // namespace
}  // namespace layout
