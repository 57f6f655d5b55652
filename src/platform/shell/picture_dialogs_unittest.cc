#include "platform/shell/picture_dialogs.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"

namespace {

// Replaces the whole content of `file` in the device subfolder `sub` with `text`, written in
// binary so line ends stay exactly as given.
void WriteDeviceFile(const std::string& sub, const std::string& file, const std::string& text) {
  std::ofstream(platform::DeviceFolder(sub) + "/" + file, std::ios::binary) << text;
}

class PictureDialogsTest : public testing::Test {
 protected:
  // Clearing both folders first drops files left by an earlier test; the ASSERT ends the test when
  // the scratch folder could not be made.
  void SetUp() override {
    for (const char* sub : {"files", "camera"})
      std::filesystem::remove_all(platform::DeviceFolder(sub));
    ASSERT_TRUE(folder_.valid());
  }
  void TearDown() override {
    for (const char* sub : {"files", "camera"})
      std::filesystem::remove_all(platform::DeviceFolder(sub));
  }

  // nMaxFile takes `size` as given, counted in char16_t units, so a short buffer can be tested
  // with the same record.
  OPENFILENAMEW OpenRecord(char16_t* buffer, DWORD size) {
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFilter = u"jpg (*.jpg)\0*.jpg\0png (*.png)\0*.png\0";
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = size;
    return ofn;
  }

  // The record keeps a pointer into `folder`, so that string must outlive every use of the record.
  SHCAMERACAPTURE CaptureRecord(const std::u16string& folder, const char16_t* name) {
    SHCAMERACAPTURE capture = {};
    capture.cbSize = sizeof(capture);
    capture.pszInitialDir = folder.c_str();
    capture.pszDefaultFileName = name;
    capture.VideoTypes = CAMERACAPTURE_VIDEOTYPE_ALL;
    capture.Mode = CAMERACAPTURE_MODE_STILL;
    return capture;
  }

  platform::ScopedTestFolder folder_;
};

TEST_F(PictureDialogsTest, TheOpenDialogReturnsTheChosenFileOrACancel) {
  char16_t buffer[MAX_PATH] = {};
  OPENFILENAMEW ofn = OpenRecord(buffer, MAX_PATH);
  // With no choice file the dialog counts as cancelled: FALSE with extended error 0, not a failure
  // code.
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(0u, CommDlgExtendedError());

  // Only the first line is read, so the trailing newline is not part of the path; the non-ASCII
  // name checks the UTF-8 to wide conversion.
  WriteDeviceFile("files", "choice", folder_.Native("图片 1.jpg") + "\n");
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(folder_.Wide("图片 1.jpg"), std::u16string(buffer));

  // The choice file is still there, but its folder path does not fit in 8 units, so the call fails
  // with FNERR_BUFFERTOOSMALL rather than a cancel.
  char16_t small[8] = {};
  OPENFILENAMEW short_record = OpenRecord(small, 8);
  EXPECT_FALSE(GetOpenFileNameW(&short_record));
  EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());

  ofn.lStructSize = 0;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_FALSE(GetOpenFileNameW(nullptr));
}

TEST_F(PictureDialogsTest, TheCameraCopiesItsViewIntoTheFolder) {
  // Wide("") is the scratch folder itself, the capture's target.
  const std::u16string target = folder_.Wide("");
  SHCAMERACAPTURE capture = CaptureRecord(target, u"id_photo.jpg");
  // There is no view.jpg yet, so the capture fails instead of cancelling.
  EXPECT_EQ(E_FAIL, SHCameraCapture(&capture));

  WriteDeviceFile("camera", "view.jpg", "JPEG bytes");
  ASSERT_EQ(S_OK, SHCameraCapture(&capture));
  EXPECT_EQ(folder_.Wide("id_photo.jpg"), std::u16string(capture.szFile));
  EXPECT_EQ("JPEG bytes", folder_.Read("id_photo.jpg"));

  // A camera that names its own files; a name never leaves the folder.
  const struct {
    const char* save_as;
    const char* file;
  } names[] = {{"IMG_0001.jpg", "IMG_0001.jpg"}, {"../escape.jpg", "photo.jpg"}};
  for (const auto& n : names) {
    WriteDeviceFile("camera", "save_as", n.save_as);
    ASSERT_EQ(S_OK, SHCameraCapture(&capture)) << n.save_as;
    EXPECT_EQ(folder_.Wide(n.file), std::u16string(capture.szFile));
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Native("../escape.jpg")));

  // The cancel file is empty: its presence alone cancels, even with a view and a save_as name
  // present.
  WriteDeviceFile("camera", "cancel", "");
  EXPECT_EQ(S_FALSE, SHCameraCapture(&capture));

  // The argument check wins over the cancel file, which still exists here.
  capture.Mode = CAMERACAPTURE_MODE_VIDEOONLY;
  EXPECT_EQ(E_INVALIDARG, SHCameraCapture(&capture));
  EXPECT_EQ(E_INVALIDARG, SHCameraCapture(nullptr));
}

}  // namespace
