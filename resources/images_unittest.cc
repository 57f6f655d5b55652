// Every image source under images/ is built into the program: the "BINDATA"
// resource of its id is a PNG of the size its SVG declares.
#include <dirent.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/builtin_resource.h"

namespace {

struct ImageSource {
  std::string file;
  int id;
  int width;
  int height;
};

// The integer value of attribute `name` in the <svg> start tag, or -1.
int SvgAttribute(const std::string& svg, const std::string& name) {
  size_t start = svg.find("<svg");
  size_t end = svg.find('>', start);
  if (start == std::string::npos || end == std::string::npos)
    return -1;
  size_t at = svg.find(" " + name + "=\"", start);
  if (at == std::string::npos || at > end)
    return -1;
  return std::atoi(svg.c_str() + at + name.size() + 3);
}

std::vector<ImageSource> ImageSources() {
  std::string dir = std::string(WUZO_RESOURCES_SOURCE_DIR) + "/images";
  std::vector<ImageSource> sources;
  DIR* listing = opendir(dir.c_str());
  if (!listing)
    return sources;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".svg") != 0)
      continue;
    std::ifstream in(dir + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({name, std::atoi(name.c_str()), SvgAttribute(text.str(), "width"),
                       SvgAttribute(text.str(), "height")});
  }
  closedir(listing);
  return sources;
}

bool DecodePng(const void* data, size_t size, int* width, int* height) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size))
    return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  png_image_free(&image);
  return ok;
}

TEST(BuiltinImagesTest, EverySourceDecodesAtItsDeclaredSize) {
  std::vector<ImageSource> sources = ImageSources();
  ASSERT_FALSE(sources.empty());
  for (const ImageSource& source : sources) {
    SCOPED_TRACE(source.file);
    ASSERT_GT(source.width, 0) << "no width and height on the <svg> element";
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(source.id), u"BINDATA");
    ASSERT_NE(found, nullptr);
    const void* bytes = LockResource(LoadResource(nullptr, found));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(DecodePng(bytes, SizeofResource(nullptr, found), &width, &height));
    EXPECT_EQ(width, source.width);
    EXPECT_EQ(height, source.height);
  }
}

// Nine-image frames tile their edges and scale their middles, so a set's
// corners share one size and its edges are one pixel long along the axis
// they are stretched on.
TEST(BuiltinImagesTest, TextButtonFramesAreConsistentNinePieceSets) {
  for (int first : {10625, 10634}) {
    SCOPED_TRACE(first);
    int width[9];
    int height[9];
    for (int i = 0; i < 9; ++i) {
      HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(first + i), u"BINDATA");
      ASSERT_NE(found, nullptr) << first + i;
      ASSERT_TRUE(DecodePng(LoadResource(nullptr, found), SizeofResource(nullptr, found), &width[i],
                            &height[i]));
    }
    for (int corner : {2, 6, 8}) {
      EXPECT_EQ(width[corner], width[0]);
      EXPECT_EQ(height[corner], height[0]);
    }
    EXPECT_EQ(width[1], 1);   // top
    EXPECT_EQ(width[7], 1);   // bottom
    EXPECT_EQ(height[3], 1);  // left
    EXPECT_EQ(height[5], 1);  // right
    EXPECT_EQ(width[4], 1);   // centre
    EXPECT_EQ(height[4], 1);
  }
}

}  // namespace
