/*
 * Tests the update check in two layers. A table drives ParseUpdateReply directly, and a fixture
 * backed by a fake update service runs CheckForUpdate, DownloadUpdatePackage,
 * CleanupUpdateLeftovers and InstallFullPackage against files in the test folder. Each service
 * test publishes a release or sets canned replies, calls Check(), and then inspects the offer, the
 * downloaded or deleted files and the requests the service recorded.
 */
#include "shell/update_check.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "shell/update_service_test.h"

namespace shell {
namespace {

TEST(UpdateReplyTest, PatchFieldsWinWhenAPatchIsOffered) {
  // One row gives the expected parse result, patch flag, URL, size and digest for a reply body.
  struct Case {
    const char* body;
    bool parsed, patch;
    const char16_t* url;
    int64_t size;
    const char* sha256;
  } cases[] = {
      {R"({"current_version":"1.02","patch_file_size":12,"patch_download_url":"http://p/u.zip",)"
       R"("patch_sha256":"ab","file_size":99,"download_url":"http://p/w.cab","sha256":"cd"})",
       true, true, u"http://p/u.zip", 12, "ab"},
      {R"({"current_version":"1.02","file_size":"99","download_url":"http://p/w.cab","sha256":"cd"})",
       true, false, u"http://p/w.cab", 99, "cd"},
      {R"({"current_version":"1.02"})", true, false, u"", -1, ""},
      // Only a patch's size says that one is offered.
      {R"({"patch_download_url":"http://p/u.zip","patch_sha256":"ab","download_url":"http://p/w.cab",)"
       R"("file_size":99,"sha256":"cd"})",
       true, false, u"http://p/w.cab", 99, "cd"},
      // A size is a whole number, in text or not: anything else states none.
      {R"({"file_size":"99x","download_url":"http://p/w.cab"})", true, false, u"http://p/w.cab",
       -1, ""},
      {R"({"file_size":" 99","download_url":"http://p/w.cab"})", true, false, u"http://p/w.cab",
       -1, ""},
      {R"({"file_size":"","download_url":"http://p/w.cab"})", true, false, u"http://p/w.cab",
       -1, ""},
      {R"({"file_size":"99999999999999999999","download_url":"http://p/w.cab"})", true, false,
       u"http://p/w.cab", -1, ""},
      {R"({"file_size":99.5,"download_url":"http://p/w.cab"})", true, false, u"http://p/w.cab",
       -1, ""},
      {R"({"file_size":true,"download_url":"http://p/w.cab"})", true, false, u"http://p/w.cab",
       -1, ""},
      {R"(["current_version"])", false, false, u"", -1, ""},
      {"", false, false, u"", -1, ""},
  };
  // A fresh offer per row ensures the defaults (-1 size, empty digest) show through when a field
  // is missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    UpdateOffer offer;
    EXPECT_EQ(c.parsed, ParseUpdateReply(c.body, &offer));
    // The parse result and check_succeeded must always agree, both for objects and for bodies that
    // are not objects.
    EXPECT_EQ(c.parsed, offer.check_succeeded);
    EXPECT_EQ(c.patch, offer.patch_available);
    EXPECT_EQ(c.url, offer.download_url);
    EXPECT_EQ(c.size, offer.size);
    EXPECT_EQ(c.sha256, offer.sha256);
  }
}

class UpdateCheckTest : public UpdateServiceTest {
 protected:
  static bool Exists(const std::string& name) { return std::filesystem::exists(Path(name)); }

  // A null wake event means the request cannot be ended early.
  UpdateOffer Check() {
    UpdateOffer offer;
    CheckForUpdate(Profile::GetInstance(), nullptr, &offer);
    return offer;
  }

};

TEST_F(UpdateCheckTest, TheServiceOffersAPackageWithItsDigest) {
  fake_service::UpdateRelease release;
  release.version = "1.02";
  release.remark = "fixes";
  release.package = "PK package bytes";
  service_->PublishUpdate(release);
  UpdateOffer offer = Check();
  EXPECT_TRUE(offer.transport_ok);
  ASSERT_TRUE(offer.check_succeeded);
  EXPECT_TRUE(offer.patch_available);
  EXPECT_EQ(u"1.02", offer.newest_version);
  EXPECT_EQ(u"fixes", offer.remark);
  // 16 is the byte length of "PK package bytes", so the announced size is the real package size.
  EXPECT_EQ(16, offer.size);
  // 64 characters are the hex form of a 32-byte SHA-256 digest.
  EXPECT_EQ(64u, offer.sha256.size());
  ASSERT_EQ(1u, service_->RequestsTo("upgrade.json").size());
  // The body is compared as exact text, so the key order and the string "3" are both fixed.
  EXPECT_EQ(R"({"source":"3","version":"1.01"})", service_->RequestsTo("upgrade.json")[0].body);

  EXPECT_TRUE(DownloadUpdatePackage(offer, Wide("updater.zip"), nullptr, nullptr));
  EXPECT_EQ("PK package bytes", Read("updater.zip"));
}

TEST_F(UpdateCheckTest, OtherRepliesMeanNoNewerVersion) {
  // Each of these statuses reaches the service, so transport_ok holds while check_succeeded stays
  // false.
  for (int status : {204, 400, 500}) {
    SCOPED_TRACE(status);
    service_->SetReplies("upgrade.json",
                         {fake_service::Reply::Json(status, {{"error", "none"}})});
    UpdateOffer offer = Check();
    EXPECT_TRUE(offer.transport_ok);
    EXPECT_FALSE(offer.check_succeeded);
  }
  // With the service stopped the post cannot be delivered, which is the only case that clears
  // transport_ok.
  service_->Stop();
  UpdateOffer offer = Check();
  EXPECT_FALSE(offer.transport_ok);
  EXPECT_FALSE(offer.check_succeeded);
}

TEST_F(UpdateCheckTest, APackageThatDoesNotMatchItsOfferIsDeleted) {
  fake_service::UpdateRelease release;
  release.package = "PK the real package";
  service_->PublishUpdate(release);
  const UpdateOffer offer = Check();
  ASSERT_TRUE(offer.check_succeeded);
  struct Case {
    const char* name;
    UpdateOffer offer;
  } cases[] = {
      {"other digest", offer}, {"other size", offer},     {"no digest", offer},
      {"no size", offer},      {"local file URL", offer}, {"not found", offer},
  };
  // Flipping a single character to 'a' or 'b', whichever it is not, always yields a different
  // digest of the same length.
  cases[0].offer.sha256[10] = cases[0].offer.sha256[10] == 'a' ? 'b' : 'a';
  cases[1].offer.size += 1;
  cases[2].offer.sha256.clear();
  cases[3].offer.size = -1;
  cases[4].offer.download_url = u"file:///etc/hostname";
  cases[5].offer.download_url =
      UTF8ToWide(service_->ServerUrl()) + u"downloads/gone.zip";
  // The file is served and then overridden with a 404, so the request is recorded but the download
  // fails on its status.
  service_->ServeFile("downloads/gone.zip", "");
  service_->SetReplies("downloads/gone.zip", {fake_service::Reply::Raw(404, "gone")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stale file is written before each case to show that failure deletes it rather than leaving
    // it untouched.
    std::ofstream(Path("updater.zip")) << "an older download";
    EXPECT_FALSE(DownloadUpdatePackage(c.offer, Wide("updater.zip"), nullptr, nullptr));
    EXPECT_FALSE(Exists("updater.zip"));
  }
  // An offer without a digest, a size or a web URL is refused before any
  // download: only the other digest and the other size were fetched.
  const std::string package_path =
      WideToUTF8(offer.download_url).substr(service_->ServerUrl().size());
  EXPECT_EQ(2u, service_->RequestsTo(package_path).size());
  // Digests are compared without regard to case.
  UpdateOffer upper = offer;
  // An upper-cased digest must still match the downloaded bytes.
  for (char& ch : upper.sha256) ch = static_cast<char>(toupper(ch));
  EXPECT_TRUE(DownloadUpdatePackage(upper, Wide("updater.zip"), nullptr, nullptr));
}

TEST_F(UpdateCheckTest, LeftoversAreDeletedEachOnItsOwn) {
  struct Case {
    bool clone, cab;
  } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  // Each row starts with both files already gone from the previous row, so the missing-file cases
  // are covered as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clone << c.cab);
    if (c.clone) std::ofstream(Path("clonewuzo")) << "clone";
    if (c.cab) std::ofstream(Path("wuzo.cab")) << "cab";
    // With a program path of "wuzo", the leftovers are "clonewuzo" and "wuzo.cab" beside it.
    EXPECT_TRUE(CleanupUpdateLeftovers(Wide("wuzo")));
    EXPECT_FALSE(Exists("clonewuzo"));
    EXPECT_FALSE(Exists("wuzo.cab"));
  }
}

TEST_F(UpdateCheckTest, AFullPackageIsHandedToTheShellStandIn) {
  // Without "wuzo.cab" present, the hand-over fails.
  EXPECT_FALSE(InstallFullPackage(Wide("wuzo")));
  std::ofstream(Path("wuzo.cab")) << "cab";
  EXPECT_TRUE(InstallFullPackage(Wide("wuzo")));
  std::ifstream in(Path("device/shell/executed.txt"));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // The recorded line is the default verb "open" followed by the cab's full path.
  EXPECT_EQ("open " + Path("wuzo.cab"), line);
}

}  // namespace
}  // namespace shell
