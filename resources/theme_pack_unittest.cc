// The built default theme pack holds, in both resolution folders, a manifest
// that names every nine-image set the toolkit draws and every image the
// screens ask for by name, and those images, the big ones twice the size of
// the small ones.
#include <minizip/unzip.h>
#include <png.h>

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Prefixes of the nine-image sets the toolkit draws; each is joined with every entry of kSuffixes,
// giving names such as "pop_top_left".
const char* const kPrefixes[] = {"input_box_", "pop_", "searchbox_input_"};
// The nine pieces in reading order, from the top-left corner to the bottom-right one.
const char* const kSuffixes[] = {"top_left", "top",         "top_right", "left",        "center",
                                 "right",    "bottom_left", "bottom",    "bottom_right"};

// Every entry of the zip with its uncompressed bytes.
std::map<std::string, std::string> ReadZip(const char* path) {
  std::map<std::string, std::string> entries;
  unzFile zip = unzOpen(path);
  if (!zip)
    return entries;
  // A failure to read an entry's info or open it ends the walk, keeping the entries read so far.
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[256];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
      break;
    // An entry whose read returns fewer bytes than its stated size is left out, so a later lookup
    // reports it as absent rather than handing out truncated bytes.
    std::string data(info.uncompressed_size, '\0');
    int read = unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(zip);
    if (read == static_cast<int>(data.size()))
      entries[name] = data;
  }
  unzClose(zip);
  return entries;
}

// Reads only the PNG header, enough for the size, without decoding the pixels.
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

// `image` is listed in both manifests and present in both folders, the big
// one twice the size of the small one.
void ExpectInBothResolutions(std::map<std::string, std::string>& entries,
                             const std::string& image) {
  SCOPED_TRACE(image);
  int size[2][2] = {};
  const char* folders[] = {"res-small/", "res-big/"};
  for (int f = 0; f < 2; ++f) {
    // `entries` is not const because operator[] inserts an empty string for a missing manifest;
    // the find below then fails the expectation instead of dereferencing end().
    const std::string& manifest = entries[std::string(folders[f]) + "manifest.json"];
    // The match is textual and needs this exact spacing, e.g. "\"pop_top\": \"pop_top.png\"".
    EXPECT_NE(manifest.find("\"" + image + "\": \"" + image + ".png\""), std::string::npos)
        << folders[f];
    auto entry = entries.find(folders[f] + image + ".png");
    ASSERT_NE(entry, entries.end()) << folders[f];
    // size[f] holds {width, height} of folder f: 0 is small, 1 is big.
    ASSERT_TRUE(PngSize(entry->second, &size[f][0], &size[f][1])) << folders[f];
  }
  // For example a small piece of 12x20 needs a big one of 24x40. A failed ASSERT above returns
  // from this helper only, so the caller goes on with the next image.
  EXPECT_EQ(size[1][0], 2 * size[0][0]);
  EXPECT_EQ(size[1][1], 2 * size[0][1]);
}

TEST(ThemePackTest, BothResolutionsHoldEveryNineImageSet) {
  std::map<std::string, std::string> entries = ReadZip(WUZO_THEME_PACK_PATH);
  ASSERT_FALSE(entries.empty());
  for (const char* prefix : kPrefixes) {
    for (const char* suffix : kSuffixes)
      ExpectInBothResolutions(entries, std::string(prefix) + suffix);
  }
}

// The images the screens and widgets ask the theme for by name.
std::vector<std::string> NamedImages() {
  std::vector<std::string> names = {
      "head_avatar", "head_avatar_gray", "head_avatar_white", "title_bg", "flashview",
      "loading_logo", "logo", "dynamic", "topbar_bg", "topbar_ic_back", "topbar_ic_press",
      "topbar_ic_setting", "topbar_ic_new", "topbar_ic_clear", "bottom_bg", "bottom_msg",
      "bottom_msg_click", "bottombar_bg_normal", "bottombar_bg_press", "bottombar_cutline",
      "login_bg", "searchbox_bg", "searchbox_ic", "contact_bar_bg", "ic_selected", "ic_normal", "selected",
      "setting_synchronism", "item_bg_click", "item_bg_over", "topbar_ic_end",
      "topbar_ic_refresh", "addcontact", "topbar_ic_send", "topbar_ic_more", "pop_camera",
      "pop_picture", "pop_refresh", "pop_delete"};
  // Adds "signal1" through "signal5".
  for (int bars = 1; bars <= 5; ++bars)
    names.push_back("signal" + std::to_string(bars));
  // Adds the seven battery levels, "stat_sys_battery_0" up to "stat_sys_battery_100".
  for (int level : {0, 10, 20, 40, 60, 80, 100})
    names.push_back("stat_sys_battery_" + std::to_string(level));
  // Each button prefix adds 18 names, a normal and a "_click" image for every one of the nine
  // pieces.
  for (const char* prefix : {"btn_blue_", "btn_green_", "btn_red_", "contact_btn_white_",
                             "pop_btn_", "topbar_btn_"}) {
    for (const char* suffix : kSuffixes) {
      names.push_back(std::string(prefix) + suffix);
      names.push_back(std::string(prefix) + suffix + "_click");
    }
  }
  return names;
}

TEST(ThemePackTest, EveryNamedImageIsInBothResolutionsAtTwiceTheSize) {
  std::map<std::string, std::string> entries = ReadZip(WUZO_THEME_PACK_PATH);
  ASSERT_FALSE(entries.empty());
  for (const std::string& image : NamedImages())
    ExpectInBothResolutions(entries, image);
}

// There is no check for an empty pack here; if the pack cannot be read, every manifest is an empty
// string and all three finds fail.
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
