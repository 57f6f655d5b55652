/*
 * Tests ZipThemePack against zips written into a scoped test folder. The two resolution folders
 * hold PNGs of different widths, so each result shows which folder and which file was served. The
 * tests cover resolution choice and the bitmap cache, the manifest rules, when an unpacked copy
 * beside the pack wins over the zip, and retrying an image that failed to decode. They also cover
 * the theme provider's use of the profile's pack, and a child process that reads themed images
 * through the process-wide store.
 */
#include "client/zip_theme_pack.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <string>

#include "app/themed_images.h"
#include "base/at_exit.h"
#include "base/ref_counted_bytes.h"
#include "base/scoped_refptr.h"
#include "client/profile.h"
#include "client/theme_pack_test_util.h"
#include "client/zip_theme_provider.h"
#include "gfx_kit/sk_bitmap.h"
#include "gtest/gtest.h"
#include "platform/display/screen.h"
#include "platform/storage/file_test_support.h"
#include "testing/child_process.h"

namespace {

using theme_testing::MakePng;
using theme_testing::Manifest;

// One image at the folder's top and one in a subfolder, so nested manifest paths are exercised.
const char kImages[] = "{\"images\": {\"logo\": \"logo.png\", \"bg\": \"img/title_bg.png\"}}";

class ZipThemePackTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.valid()); }

  FilePath Pack() const { return FilePath(folder_.Wide("theme.zip")); }

  // A pack whose small images are 10 pixels wide and big ones 20.
  void WritePack(const std::string& small_manifest, const std::string& big_manifest) {
    // Small images are 10 wide and big ones 20 wide; the logo is 5 or 10 high and the background 6
    // or 12, so widths tell the folder and heights tell the two images apart.
    ASSERT_TRUE(utils::testing_zip::MakeZip(
        folder_.Native("theme.zip"), {{"res-small/manifest.json", small_manifest},
                                      {"res-small/logo.png", MakePng(10, 5)},
                                      {"res-small/img/title_bg.png", MakePng(10, 6)},
                                      {"res-big/manifest.json", big_manifest},
                                      {"res-big/logo.png", MakePng(20, 10)},
                                      {"res-big/img/title_bg.png", MakePng(20, 12)}}));
  }

  // Sets the modification time of `name` to `seconds` after 2020-01-01.
  void SetTime(const std::string& name, int seconds) {
    // Access and modification times get the same value; LoadImageData compares only last_modified.
    timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ASSERT_EQ(0, utimes(folder_.Native(name).c_str(), times));
  }

  // -1 for a null bitmap, so a missing image fails any width expectation.
  static int WidthOf(SkBitmap* bitmap) { return bitmap ? bitmap->width() : -1; }

  platform::ScopedTestFolder folder_;
};

TEST_F(ZipThemePackTest, ImagesComeFromTheScreenClassFolderAndAreDecodedOnce) {
  WritePack(Manifest(kImages), Manifest(kImages));
  for (bool high : {false, true}) {
    SCOPED_TRACE(high);
    scoped_refptr<ZipThemePack> pack(ZipThemePack::Create(Pack(), high));
    ASSERT_TRUE(pack);
    SkBitmap* logo = pack->GetBitmapNamed(u"logo");
    EXPECT_EQ(high ? 20 : 10, WidthOf(logo));
    EXPECT_EQ(high ? 12 : 6, pack->GetBitmapNamed(u"bg") ? pack->GetBitmapNamed(u"bg")->height() : -1);
    // The same pointer on a second call shows the cache served it without decoding again.
    EXPECT_EQ(logo, pack->GetBitmapNamed(u"logo"));
    // A name absent from the manifest returns null without reading any file.
    EXPECT_EQ(nullptr, pack->GetBitmapNamed(u"not_listed"));
  }
}

TEST_F(ZipThemePackTest, ManifestRulesDecideWhetherThereIsAPack) {
  // `pack` says whether Create succeeds and `logo` whether the logo decodes. For example, "images
  // not an object" keeps a pack with no images, so it has no logo, while "theme not an object"
  // rejects the manifest outright.
  struct Case {
    const char* name;
    std::string manifest;
    bool pack;
    bool logo;
  } cases[] = {
      {"images", Manifest(kImages), true, true},
      {"no theme", Manifest(""), true, false},
      {"theme without images", Manifest("{\"colors\": {}}"), true, false},
      {"images not an object", Manifest("{\"images\": 4}"), true, false},
      {"theme not an object", Manifest("[1]"), false, false},
      {"no version", "{\"name\": \"x\", \"theme\": " + std::string(kImages) + "}", false, false},
      {"no name", "{\"version\": \"1\"}", false, false},
      {"version not a text", "{\"version\": 1, \"name\": \"x\"}", false, false},
      {"image path not a text", Manifest("{\"images\": {\"logo\": 5}}"), false, false},
      {"trailing comma", Manifest("{\"images\": {\"logo\": \"logo.png\",}}"), false, false},
      {"not JSON", "version", false, false},
      {"not an object", "[\"version\", \"name\"]", false, false},
      {"parent piece", Manifest("{\"images\": {\"logo\": \"../profile.db\"}}"), false, false},
      {"inner parent piece", Manifest("{\"images\": {\"logo\": \"a/../../x\"}}"), false, false},
      {"absolute path", Manifest("{\"images\": {\"logo\": \"/etc/passwd\"}}"), false, false},
      {"backslash", Manifest("{\"images\": {\"logo\": \"..\\\\x.png\"}}"), false, false},
      {"drive", Manifest("{\"images\": {\"logo\": \"C:x.png\"}}"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites theme.zip with the same manifest in both folders and creates a fresh
    // pack, so no cache carries over between cases.
    WritePack(c.manifest, c.manifest);
    scoped_refptr<ZipThemePack> pack(ZipThemePack::Create(Pack(), false));
    EXPECT_EQ(c.pack, pack != nullptr);
    if (pack) {
      EXPECT_EQ(c.logo, pack->GetBitmapNamed(u"logo") != nullptr);
    }
  }
}

// The unpacked logo is 33 wide, against the zip's 10, so the width shows which copy was served.
TEST_F(ZipThemePackTest, UnpackedFilesServeOnlyWhileNotOlderThanThePack) {
  WritePack(Manifest(kImages), Manifest(kImages));
  ASSERT_TRUE(folder_.MakeDir("theme"));
  ASSERT_TRUE(folder_.MakeDir("theme/res-small"));
  folder_.Write("theme/res-small/logo.png", MakePng(33, 5));
  // Pack time 100 with file time 200 serves 33; equal times still serve 33 because the check is
  // "not older"; a pack newer than the file falls back to the zip's 10.
  struct Case {
    const char* name;
    int pack_time, file_time;
    int width;
  } cases[] = {
      {"newer file", 100, 200, 33},
      {"same time", 100, 100, 33},
      {"older file", 200, 100, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTime("theme.zip", c.pack_time);
    SetTime("theme/res-small/logo.png", c.file_time);
    scoped_refptr<ZipThemePack> pack(ZipThemePack::Create(Pack(), false));
    ASSERT_TRUE(pack);
    EXPECT_EQ(c.width, WidthOf(pack->GetBitmapNamed(u"logo")));
  }
  // Without the pack file nothing is served, unpacked or not.
  ASSERT_EQ(0, unlink(folder_.Native("theme.zip").c_str()));
  // Both the manifest and the image load fail at the pack's file-info check, before the unpacked
  // folder is consulted.
  EXPECT_EQ(nullptr, ZipThemePack::Create(Pack(), false));
  EXPECT_EQ(nullptr, ZipThemePack::LoadImageData(Pack(), u"logo.png", false));
}

TEST_F(ZipThemePackTest, AnImageThatDoesNotDecodeIsMissingAndTriedAgain) {
  ASSERT_TRUE(utils::testing_zip::MakeZip(
      folder_.Native("theme.zip"), {{"res-small/manifest.json", Manifest(kImages)},
                                    {"res-small/logo.png", "not a png"}}));
  scoped_refptr<ZipThemePack> pack(ZipThemePack::Create(Pack(), false));
  ASSERT_TRUE(pack);
  EXPECT_EQ(nullptr, pack->GetBitmapNamed(u"logo"));
  // The logo fails to decode. The background is listed but has no zip entry and no unpacked copy,
  // so it is null as well.
  EXPECT_EQ(nullptr, pack->GetBitmapNamed(u"bg"));  // listed, not in the pack
  // An unpacked good copy, newer than the pack, is found on the next call.
  ASSERT_TRUE(folder_.MakeDir("theme"));
  ASSERT_TRUE(folder_.MakeDir("theme/res-small"));
  folder_.Write("theme/res-small/logo.png", MakePng(7, 7));
  // Moving the pack's time back makes the freshly written file newer, and since the failed logo
  // was not cached the next call reads that file.
  SetTime("theme.zip", 0);
  EXPECT_EQ(7, WidthOf(pack->GetBitmapNamed(u"logo")));
}

// The test expects the provider to report itself available before any pack exists, yet return no
// image until a pack is loaded.
TEST_F(ZipThemePackTest, TheProviderServesTheProfilesPackForThisScreen) {
  Profile profile{FilePath(folder_.Wide())};
  ZipThemeProvider provider;
  provider.Init(&profile);
  EXPECT_TRUE(provider.IsAvailable());
  EXPECT_EQ(nullptr, provider.GetBitmapNamed(u"logo"));  // no pack yet

  WritePack(Manifest(kImages), Manifest(kImages));
  provider.LoadThemePack();
  // The width expected follows the screen class, 20 for the big folder and 10 for the small one.
  EXPECT_EQ(platform::IsHighResolutionScreen() ? 20 : 10, WidthOf(provider.GetBitmapNamed(u"logo")));

  // A broken pack leaves the provider without any.
  WritePack("{", "{");
  // "{" fails to parse in both folders, and the test expects the reload to leave no image served.
  provider.LoadThemePack();
  EXPECT_EQ(nullptr, provider.GetBitmapNamed(u"logo"));
}

// The views' themed image of the program folder's pack while the
// process-wide store lives; 0 when it is the pack's and none is left after.
WUZO_CHILD_MAIN(themed_image_of_the_store) {
  // Exit codes: 2 for an image before the store exists, 3 for an image after the exit manager's
  // scope ends, 4 for a wrong width, and 0 when all hold.
  int width = -1;
  {
    // Leaving this scope runs the exit manager's callbacks, after which the test expects no themed
    // image to be found.
    base::AtExitManager exit_manager;
    SkBitmap* logo = app::GetThemedImageNamed(u"logo");
    if (logo) return 2;  // no store yet, no image
    Profile::GetInstance();
    logo = app::GetThemedImageNamed(u"logo");
    width = logo ? logo->width() : -1;
  }
  if (app::GetThemedImageNamed(u"logo")) return 3;
  return width == (platform::IsHighResolutionScreen() ? 20 : 10) ? 0 : 4;
}

TEST_F(ZipThemePackTest, TheStoresPackIsTheViewsThemeWhileTheStoreLives) {
  WritePack(Manifest(kImages), Manifest(kImages));
  // The child is pointed at the test folder through its environment and must exit with 0.
  EXPECT_EQ(0, wuzo_testing::RunChild("themed_image_of_the_store", {},
                                      {{"WUZO_PROGRAM_DIR", folder_.Native()}}));
}

}  // namespace
