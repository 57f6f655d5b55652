/*
 * Checks the shared bundle against the program's built-in resources: strings by id, images against
 * the width and height of their SVG sources, raw resource bytes, the derived fonts and a default
 * theme provider. The shared bundle can be created only once per process and is never destroyed.
 * The cases that need a fresh or missing bundle therefore run in child processes through
 * WUZO_CHILD_MAIN and RunChild. They are judged by exit code and by the log the child writes.
 */
#include "app/resource_bundle.h"
#include "app/resource_bundle_test_util.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/gfx/font.h"
#include "app/theme_provider.h"
#include "base/scoped_refptr.h"
#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "testing/child_process.h"
#include "testing/test_source_dir.h"

namespace {

class ResourceBundleTest : public testing::Test {
 protected:
  // Runs once for the whole suite; EnsureResourceBundleForTesting keeps later calls from
  // initializing the bundle a second time.
  static void SetUpTestSuite() { EnsureResourceBundleForTesting(); }

  static ResourceBundle& Bundle() { return ResourceBundle::GetSharedInstance(); }

  // The width and height its SVG source gives image `id`; false when the
  // sources have no image with that id.
  static bool SvgSize(int id, int* width, int* height) {
    std::string dir = wuzo_testing::TestSourceDir() + "/resources/images";
    std::string prefix = std::to_string(id) + "_";
    // Looks for a file name starting with "<id>_", e.g. "10625_" for id 10625; if several match,
    // the last one readdir returns is used.
    DIR* listing = opendir(dir.c_str());
    if (!listing) return false;
    std::string file;
    while (dirent* entry = readdir(listing)) {
      if (std::string(entry->d_name).rfind(prefix, 0) == 0) file = dir + "/" + entry->d_name;
    }
    closedir(listing);
    if (file.empty()) return false;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    // Only the first <svg tag, up to its first '>', is searched, so sizes given on inner elements
    // are never read.
    const size_t start = svg.find("<svg");
    if (start == std::string::npos) return false;
    const size_t end = svg.find('>', start);
    if (end == std::string::npos) return false;
    const std::string tag = svg.substr(start, end - start);
    return NumberAttribute(tag, "width", width) && NumberAttribute(tag, "height", height);
  }

  // The whole-number value of `name`="..." in `tag`, the name preceded by
  // white space.
  static bool NumberAttribute(const std::string& tag, const std::string& name, int* value) {
    const std::string key = name + "=\"";
    for (size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
      // Requiring white space before the name keeps, for example, stroke-width="2" from being read
      // as width.
      if (at == 0 || !isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
      size_t digit = at + key.size();
      int number = 0;
      size_t first = digit;
      while (digit < tag.size() && isdigit(static_cast<unsigned char>(tag[digit])))
        number = number * 10 + (tag[digit++] - '0');
      // Anything but plain digits up to the closing quote fails the whole lookup rather than
      // trying a later match: width="24" gives 24, while width="24px" or width="24.5" gives false.
      if (digit == first || digit >= tag.size() || tag[digit] != '"') return false;
      *value = number;
      return true;
    }
    return false;
  }

  // The height stored in the font's GDI object; the base height is asserted to be negative, so
  // larger derived fonts have more negative values.
  static LONG HeightOf(const gfx::Font& font) {
    LOGFONTW lf = {};
    GetObjectW(font.hfont(), sizeof(lf), &lf);
    return lf.lfHeight;
  }
};

TEST_F(ResourceBundleTest, LocalizedStrings) {
  struct Case {
    int id;
    const char16_t* text;
  } cases[] = {
      {15166, u"default"},        {15170, u"10"},     {30000, u"（空）"},
      {30003, u"$1 文件 (.$2)"},  {30016, u"撤消(&U)"}, {30021, u"确定"},
      {30031, u"PgDwn"},          {30039, u"退格"},   {30042, u"Shift+$1"},
      {12345, u""},               {30043, u""},
  };
  for (const Case& c : cases) {
    // Both the free function and the member are checked, so the free function must reach the same
    // shared instance.
    EXPECT_EQ(std::u16string(c.text), GetLocalizedString(c.id)) << c.id;
    EXPECT_EQ(std::u16string(c.text), Bundle().GetLocalizedString(c.id)) << c.id;
  }
}

TEST_F(ResourceBundleTest, BuiltInImagesDecodeToTheirSourceSizeOnce) {
  for (int id : {10568, 10598, 10610, 10625, 10633, 10642}) {
    int width = 0, height = 0;
    ASSERT_TRUE(SvgSize(id, &width, &height)) << id;
    SkBitmap* bitmap = Bundle().GetBitmapNamed(id);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(SkBitmap::kARGB_8888_Config, bitmap->config());
    EXPECT_EQ(width, bitmap->width()) << id;
    EXPECT_EQ(height, bitmap->height()) << id;
    // Asking again must return the very same pointer, which shows that the decoded image is
    // cached.
    EXPECT_EQ(bitmap, Bundle().GetBitmapNamed(id));
  }
}

// Asks twice for an image that is not built in; exits 0 when both times
// gave the same opaque red 32×32 placeholder. No locale library exists, so
// the application locale is empty.
WUZO_CHILD_MAIN(missing_image) {
  if (!ResourceBundle::InitSharedInstance(u"en-US").empty()) return 4;
  // Two different ids without a resource must share one placeholder; each return code from 1 to 4
  // names a different failed check.
  SkBitmap* first = ResourceBundle::GetSharedInstance().GetBitmapNamed(10567);
  SkBitmap* second = ResourceBundle::GetSharedInstance().GetBitmapNamed(70000);
  if (!first || first != second) return 1;
  if (first->width() != 32 || first->height() != 32 || !first->isOpaque()) return 2;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (*first->getAddr32(x, y) != 0xFFFF0000u) return 3;
  return 0;
}

TEST_F(ResourceBundleTest, MissingImageGivesThePlaceholderAndAWarningEachTime) {
  int width, height;
  // Confirms that 10567 has no SVG source, so the child really asks for a missing image.
  ASSERT_FALSE(SvgSize(10567, &width, &height));
  platform::ScopedTestFolder folder;
  // WUZO_PROGRAM_DIR points the child at the temporary folder, and the child's debug.log is then
  // read from there.
  ASSERT_EQ(0, wuzo_testing::RunChild("missing_image", {},
                                      {{"WUZO_PROGRAM_DIR", folder.Native()}}));
  std::ifstream in(folder.Native("debug.log"));
  std::vector<std::string> warnings;
  for (std::string line; std::getline(in, line);) {
    if (line.find(":WARNING:") != std::string::npos) warnings.push_back(line);
  }
  // Exactly one warning per request, in order, shows that failures are not cached and that each
  // one is logged.
  ASSERT_EQ(2u, warnings.size());
  EXPECT_NE(std::string::npos, warnings[0].find("] Unable to load bitmap with id 10567"));
  EXPECT_NE(std::string::npos, warnings[1].find("] Unable to load bitmap with id 70000"));
}

TEST_F(ResourceBundleTest, LoadResourceBytes) {
  scoped_refptr<RefCountedStaticMemory> png(
      ResourceBundle::LoadResourceBytes(GetModuleHandleW(nullptr), 10625));
  ASSERT_TRUE(png);
  ASSERT_GT(png->size(), 8u);
  // The resource bytes are the stored PNG file itself, so they must start with the PNG signature.
  EXPECT_EQ(0, memcmp(png->front(), "\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(nullptr, ResourceBundle::LoadResourceBytes(GetModuleHandleW(nullptr), 10567));
  EXPECT_EQ(nullptr, ResourceBundle::LoadResourceBytes(GetModuleHandleW(nullptr), 0x10000 + 10625));
  EXPECT_EQ(nullptr, ResourceBundle::LoadResourceBytes(nullptr, 10625));
}

TEST_F(ResourceBundleTest, StandardFontsDeriveFromTheBaseFont) {
  gfx::Font base = Bundle().GetFont(ResourceBundle::BaseFont);
  LONG h = HeightOf(base);
  ASSERT_LT(h, 0);
  struct Case {
    ResourceBundle::FontStyle style;
    LONG height;
    int style_bits;
  } cases[] = {
      {ResourceBundle::SmallFont, h + 2, gfx::Font::NORMAL},
      {ResourceBundle::BaseFont, h, gfx::Font::NORMAL},
      {ResourceBundle::BoldFont, h, gfx::Font::BOLD},
      {ResourceBundle::MediumFont, h - 3, gfx::Font::NORMAL},
      {ResourceBundle::MediumBoldFont, h - 3, gfx::Font::BOLD},
      {ResourceBundle::LargeFont, h - 8, gfx::Font::NORMAL},
      {static_cast<ResourceBundle::FontStyle>(6), h, gfx::Font::NORMAL},
  };
  // The last case, style 6, lies outside the enum and must give the base font.
  for (const Case& c : cases) {
    gfx::Font font = Bundle().GetFont(c.style);
    EXPECT_EQ(c.height, HeightOf(font)) << c.style;
    EXPECT_EQ(c.style_bits, font.GetStyle()) << c.style;
    // The same style asked for again must give the same GDI handle, which shows that each font is
    // made only once.
    EXPECT_EQ(font.hfont(), Bundle().GetFont(c.style).hfont()) << c.style;
  }
  // The bundle's base font is the same font that a default gfx::Font gives.
  EXPECT_EQ(base.hfont(), gfx::Font().hfont());
}

TEST_F(ResourceBundleTest, DefaultThemeProviderAnswersFromTheBundle) {
  DefaultThemeProvider provider;
  ThemeProvider& theme = provider;
  theme.Init();
  EXPECT_EQ(Bundle().GetBitmapNamed(10610), theme.GetBitmapNamed(10610));
  EXPECT_EQ(0xFF0000FFu, theme.GetColor(3));
  int value = 7;
  // A false answer must leave the out value as it was, here 7.
  EXPECT_FALSE(theme.GetDisplayProperty(1, &value));
  EXPECT_EQ(7, value);
  EXPECT_FALSE(theme.ShouldUseNativeFrame());
  EXPECT_FALSE(theme.HasCustomImage(10610));
  EXPECT_EQ(nullptr, theme.GetRawData(10610));
}

WUZO_CHILD_MAIN(uninitialized_bundle) {
  // InitSharedInstance was never called, so GetSharedInstance's CHECK ends the child before any
  // string is read.
  GetLocalizedString(15170);
  return 0;
}

TEST_F(ResourceBundleTest, UseBeforeInitializationStopsTheProcess) {
  EXPECT_NE(0, wuzo_testing::RunChild("uninitialized_bundle", {}));
}

}  // namespace
