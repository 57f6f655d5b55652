/*
 * Drives UploadAudio and UploadPhoto against the fake service, whose UploadStore records each
 * chunk's query and keeps finished files by MD5. The tests check three things about chunks: how
 * the service's offsets cut a file into them, that a file the service already holds is not sent
 * again, and that a try broken off mid-chunk resumes where the store stands. Others check that
 * replies breaking the rules fail and that a failure's log line names its cause. Requests are
 * counted from the fixture's service_ log.
 */
#include "contact/media_upload.h"

#include <string>
#include <vector>

#include "base/md5.h"
#include "base/utf_string_conversions.h"
#include "contact/image_manager.h"
#include "contact/service_test_fixture.h"
#include "fake_service/upload_store.h"
#include "platform/kernel/debug_output.h"

namespace contact {
namespace {

using fake_service::Reply;

// Deterministic bytes computed from the index, so MD5 and byte comparisons repeat from run to run;
// only the size matters to the tests, since it fixes how many chunks are needed.
std::vector<uint8_t> Clip(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7919) >> 3);
  return bytes;
}

std::string Md5(const std::vector<uint8_t>& bytes) {
  base::MD5Digest digest;
  base::MD5Sum(bytes.data(), bytes.size(), &digest);
  return base::MD5DigestToBase16(digest);
}

class MediaUploadTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The store attaches to the fixture's service, so it is made only after ServiceTest::SetUp has
    // set up service_.
    store_ = std::make_unique<fake_service::UploadStore>(service_.get());
  }

  std::unique_ptr<fake_service::UploadStore> store_;
};

TEST_F(MediaUploadTest, ServerOffsetsCutTheClipIntoChunks) {
  // 120000 bytes is two full chunks of 51200 plus a tail of 17600, which gives the three queries
  // expected below.
  const std::vector<uint8_t> clip = Clip(120000);
  int64_t id = 0;
  std::u16string url;
  ASSERT_TRUE(UploadAudio(clip, &id, &url));
  EXPECT_EQ(std::vector<std::string>({"upload_id=1&offset=0&length=51200",
                                      "upload_id=1&offset=51200&length=51200",
                                      "upload_id=1&offset=102400&length=17600"}),
            store_->ChunkQueries());
  const std::string stored = store_->FileWithMd5(Md5(clip));
  EXPECT_EQ(std::string(clip.begin(), clip.end()), stored);
  EXPECT_NE(0, id);
  EXPECT_EQ(UTF8ToWide(service_->ServerUrl() + "media/" + std::to_string(id) + ".amr"), url);

  auto requests = service_->RequestsTo("file/bp_upload.json");
  // One announcement plus three chunks.
  ASSERT_EQ(4u, requests.size());
  // The announcement is the first request, without a query, carrying the digest, the size and type
  // 1 for a voice clip.
  EXPECT_EQ("{\"md5\":\"" + Md5(clip) + "\",\"size\":120000,\"type\":1}", requests[0].body);
  for (const auto& request : requests) EXPECT_EQ("owner-token", request.token);
  EXPECT_EQ(17600u, requests[3].body.size());
}

TEST_F(MediaUploadTest, AFileTheServiceHoldsIsNotSentAgain) {
  const std::vector<uint8_t> photo = Clip(3000);
  int64_t first_id = 0, second_id = 0;
  std::u16string first_url, second_url;
  ASSERT_TRUE(UploadPhoto(photo, 0, &first_id, &first_url));
  // The second announcement is answered as already held, so the same id and address come back
  // without a chunk being sent.
  ASSERT_TRUE(UploadPhoto(photo, 0, &second_id, &second_url));
  EXPECT_EQ(first_id, second_id);
  EXPECT_EQ(first_url, second_url);
  EXPECT_EQ(1u, store_->ChunkQueries().size());
  auto requests = service_->RequestsTo("photo/bp_upload.json");
  // The first announcement, the single 3000-byte chunk, then the second announcement.
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("{\"category\":0,\"md5\":\"" + Md5(photo) + "\",\"size\":3000}", requests[2].body);
}

TEST_F(MediaUploadTest, AnUploadCutMidChunkResumesWhereTheServiceStands) {
  // 160000 bytes is three full chunks of 51200 plus 6400.
  const std::vector<uint8_t> photo = Clip(160000);
  // The reply to the second chunk is cut off, so the first call fails after two chunk queries.
  store_->CutReplyToChunk(2);
  int64_t id = 0;
  std::u16string url;
  EXPECT_FALSE(UploadPhoto(photo, 0, &id, &url));
  EXPECT_EQ(2u, store_->ChunkQueries().size());
  // The store kept the cut chunk's bytes, so the service answers offset 102400 and the second call
  // sends only the last two chunks, under the same upload id 1.
  ASSERT_TRUE(UploadPhoto(photo, 0, &id, &url));
  EXPECT_EQ(std::vector<std::string>({"upload_id=1&offset=0&length=51200",
                                      "upload_id=1&offset=51200&length=51200",
                                      "upload_id=1&offset=102400&length=51200",
                                      "upload_id=1&offset=153600&length=6400"}),
            store_->ChunkQueries());
  EXPECT_EQ(std::string(photo.begin(), photo.end()), store_->FileWithMd5(Md5(photo)));
  // The finished photo is served at its address and at its size variants.
  std::vector<uint8_t> fetched;
  // Drops the four-character extension of the address and asks for its "_320.jpg" variant.
  std::u16string variant = url.substr(0, url.size() - 4) + u"_320.jpg";
  ASSERT_TRUE(DownloadImageData(url, nullptr, &fetched));
  EXPECT_EQ(photo, fetched);
  ASSERT_TRUE(DownloadImageData(variant, nullptr, &fetched));
  EXPECT_EQ(photo, fetched);
}

TEST_F(MediaUploadTest, RepliesOutsideTheRulesFail) {
  const std::vector<uint8_t> clip = Clip(1000);
  struct Case {
    const char* name;
    std::vector<Reply> replies;
  } cases[] = {
      {"offset at the end",
       {Reply::Json(200, {{"uploaded", false}, {"upload_id", 3}, {"offset", 1000}})}},
      {"offset past the end",
       {Reply::Json(200, {{"uploaded", false}, {"upload_id", 3}, {"offset", 5000}})}},
      {"negative offset",
       {Reply::Json(200, {{"uploaded", false}, {"upload_id", 3}, {"offset", -1}})}},
      {"next offset past the end",
       {Reply::Json(200, {{"uploaded", false}, {"upload_id", 3}}),
        Reply::Json(200, {{"uploaded", false}, {"offset", 1001}})}},
      {"no upload id", {Reply::Json(200, {{"uploaded", false}})}},
      {"uploaded without src", {Reply::Json(200, {{"uploaded", true}, {"id", 5}})}},
      {"chunk reply without uploaded",
       {Reply::Json(200, {{"uploaded", false}, {"upload_id", 3}}), Reply::Json(200, {{"x", 1}})}},
      {"status 400", {Reply::Error("busy")}},
      {"not an object", {Reply::Json(200, {1, 2})}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case scripts the voice endpoint's replies and clears them afterwards, so the next case
    // starts from the store's default answers.
    service_->SetReplies("file/bp_upload.json", c.replies);
    int64_t id = 0;
    std::u16string url;
    EXPECT_FALSE(UploadAudio(clip, &id, &url));
    service_->SetReplies("file/bp_upload.json", {});
  }
  // Offsets outside the data send no chunk at all.
  for (const auto& request : service_->RequestsTo("file/bp_upload.json"))
    EXPECT_TRUE(request.query.empty() || request.body.size() == 1000) << request.query;

  int64_t id = 0;
  std::u16string url;
  // Empty data and each null out-parameter are refused on their own.
  EXPECT_FALSE(UploadAudio({}, &id, &url));
  EXPECT_FALSE(UploadAudio(clip, nullptr, &url));
  EXPECT_FALSE(UploadPhoto(clip, 0, &id, nullptr));
}

// A failed upload's log line names its real cause, never the platform's
// stale "completed successfully".
TEST_F(MediaUploadTest, AFailureIsLoggedWithItsCause) {
  const std::vector<uint8_t> photo = Clip(3000);
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    bool cut_first_chunk;
    const char* logged;
  } cases[] = {
      {"announcement refused", {Reply::Error("busy")}, false,
       "UploadPhoto failed: the announcement was answered with status_code 400"},
      {"chunk refused",
       {Reply::Json(200, {{"uploaded", false}, {"upload_id", 3}, {"offset", 0}}),
        Reply::Error("busy")},
       false, "UploadPhoto failed: the chunk was answered with status_code 400"},
      {"chunk reply cut", {}, true, "UploadPhoto failed: the chunk did not complete"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_->SetReplies("photo/bp_upload.json", c.replies);
    // A cut first chunk comes from the store's default answers, so this case scripts no replies.
    if (c.cut_first_chunk) store_->CutReplyToChunk(1);
    std::string logged;
    // Collects every debug line written during the call; the sink holds `logged` by reference, so
    // it is reset to null before `logged` goes out of scope.
    platform::SetDebugOutputSink(
        [&logged](const std::u16string& line) { logged += WideToUTF8(line); });
    int64_t id = 0;
    std::u16string url;
    const bool uploaded = UploadPhoto(photo, 0, &id, &url);
    platform::SetDebugOutputSink(nullptr);
    service_->SetReplies("photo/bp_upload.json", {});
    EXPECT_FALSE(uploaded);
    EXPECT_NE(std::string::npos, logged.find(c.logged)) << logged;
    EXPECT_EQ(std::string::npos, logged.find("successfully")) << logged;
  }
}

}  // namespace
}  // namespace contact
