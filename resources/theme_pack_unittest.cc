// The built default theme pack holds, in both resolution folders, a manifest
// that names every nine-image set the toolkit draws, and those images, the
// big ones twice the size of the small ones.
#include <minizip/unzip.h>
#include <png.h>

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

const char* const kPrefixes[] = {"input_box_", "pop_", "searchbox_input_"};
const char* const kSuffixes[] = {"top_left", "top",         "top_right", "left",        "center",
                                 "right",    "bottom_left", "bottom",    "bottom_right"};

// Every entry of the zip with its uncompressed bytes.
std::map<std::string, std::string> ReadZip(const char* path) {
  std::map<std::string, std::string> entries;
  unzFile zip = unzOpen(path);
  if (!zip)
    return entries;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[256];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
      break;
    std::string data(info.uncompressed_size, '\0');
    int read = unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(zip);
    if (read == static_cast<int>(data.size()))
      entries[name] = data;
  }
  unzClose(zip);
  return entries;
}

bool PngSize(const std::string& data, int* width, int* height) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  png_image_free(&image);
  return true;
}

TEST(ThemePackTest, BothResolutionsHoldEveryNineImageSet) {
  std::map<std::string, std::string> entries = ReadZip(WUZO_THEME_PACK_PATH);
  ASSERT_FALSE(entries.empty());
  for (const char* prefix : kPrefixes) {
    for (const char* suffix : kSuffixes) {
      std::string image = std::string(prefix) + suffix;
      SCOPED_TRACE(image);
      int size[2][2] = {};
      const char* folders[] = {"res-small/", "res-big/"};
      for (int f = 0; f < 2; ++f) {
        const std::string& manifest = entries[std::string(folders[f]) + "manifest.json"];
        EXPECT_NE(manifest.find("\"" + image + "\": \"" + image + ".png\""), std::string::npos)
            << folders[f];
        auto entry = entries.find(folders[f] + image + ".png");
        ASSERT_NE(entry, entries.end()) << folders[f];
        ASSERT_TRUE(PngSize(entry->second, &size[f][0], &size[f][1])) << folders[f];
      }
      EXPECT_EQ(size[1][0], 2 * size[0][0]);
      EXPECT_EQ(size[1][1], 2 * size[0][1]);
    }
  }
}

TEST(ThemePackTest, ManifestsCarryVersionAndName) {
  std::map<std::string, std::string> entries = ReadZip(WUZO_THEME_PACK_PATH);
  for (const char* manifest : {"res-small/manifest.json", "res-big/manifest.json"}) {
    SCOPED_TRACE(manifest);
    const std::string& text = entries[manifest];
    EXPECT_NE(text.find("\"version\": \""), std::string::npos);
    EXPECT_NE(text.find("\"name\": \""), std::string::npos);
    EXPECT_NE(text.find("\"theme\": {"), std::string::npos);
  }
}

}  // namespace
