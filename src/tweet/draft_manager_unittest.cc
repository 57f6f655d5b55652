/*
 * Tests DraftManager against the fixture's fresh main database. Rows are inserted with plain SQL,
 * then read back through GetDraft in display and upload modes, then updated and deleted. Comment
 * drafts are added, looked up and removed in the in-memory list.
 */
#include "tweet/draft_manager.h"

#include <string>
#include <vector>

#include "app/sql/statement.h"
#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "tweet/feed_test_support.h"

namespace {

class DraftManagerTest : public feed_testing::FeedTest {
 protected:
  // Each draft gets retweet_typeid 't', group_id 7 and is_sync 1, which the read-back test checks.
  void AddDraft(int id, const std::string& content, const std::string& retweet) {
    sql::Statement insert(Db()->GetUniqueStatement(
        "INSERT INTO draft (draft_id, content, retweet_objid, retweet_typeid, group_id, is_sync) "
        "VALUES (?,?,?,'t',7,1)"));
    insert.BindInt(0, id);
    insert.BindString(1, content);
    insert.BindString(2, retweet);
    ASSERT_TRUE(insert.Run());
  }
};

TEST_F(DraftManagerTest, AnUnknownDraftLeavesTheOutputAlone) {
  Draft draft;
  draft.content = u"kept";
  // A missing row must leave `content` as it was. A null output also returns false.
  EXPECT_FALSE(DraftManager::GetDraft(5, false, &draft));
  EXPECT_EQ(u"kept", draft.content);
  EXPECT_FALSE(DraftManager::GetDraft(5, false, nullptr));
}

TEST_F(DraftManagerTest, ADraftReadsBackWithItsDecodedPictures) {
  AddDraft(1, "今天天气不错 it's fine", "");
  std::vector<unsigned char> first = Jpeg(Picture(10, 8, 0xFF00FF00));
  // A server_id of (1<<32)+5 = 4294967301 shows that all 64 bits are read back. Picture 13 belongs
  // to draft 2, so it must not appear in draft 1.
  AddDraftImage(11, 1, (int64_t{1} << 32) + 5, "http://x/11.jpg", first);
  AddDraftImage(12, 1, 0, "", Jpeg(Picture(6, 6, 0xFF0000FF)));
  AddDraftImage(13, 2, 0, "", first);

  Draft draft;
  ASSERT_TRUE(DraftManager::GetDraft(1, false, &draft));
  EXPECT_EQ(1, draft.draft_id);
  EXPECT_EQ(u"今天天气不错 it's fine", draft.content);
  EXPECT_TRUE(draft.retweet_objid.empty());
  EXPECT_EQ(u"t", draft.retweet_typeid);
  EXPECT_EQ(7, draft.group_id);
  EXPECT_TRUE(draft.is_sync);
  ASSERT_EQ(2u, draft.images.size());
  EXPECT_EQ(11, draft.images[0].image_id);
  EXPECT_EQ((int64_t{1} << 32) + 5, draft.images[0].server_id);
  EXPECT_EQ(u"http://x/11.jpg", draft.images[0].url);
  // The widths 10 and 6 tell the two decoded pictures apart and confirm table order.
  EXPECT_EQ(10, draft.images[0].bitmap.width());
  EXPECT_EQ(6, draft.images[1].bitmap.width());
  // Display mode loads no upload bytes, even for a picture without a URL.
  EXPECT_EQ(0u, draft.images[0].upload.bytes->size());
}

TEST_F(DraftManagerTest, UploadBytesGoOnlyToPicturesWithoutUrl) {
  AddDraft(1, "x", "");
  std::vector<unsigned char> second = Jpeg(Picture(6, 6, 0xFF0000FF));
  AddDraftImage(11, 1, 3, "http://x/11.jpg", Jpeg(Picture(10, 8, 0xFF00FF00)));
  AddDraftImage(12, 1, 0, "", second);

  Draft draft;
  ASSERT_TRUE(DraftManager::GetDraft(1, true, &draft));
  ASSERT_EQ(2u, draft.images.size());
  // The picture that already has a URL keeps the default type and an empty buffer.
  EXPECT_EQ(UploadBuffer::kUnknown, draft.images[0].upload.image_type);
  EXPECT_EQ(nullptr, draft.images[0].upload.bytes->front());
  EXPECT_EQ(UploadBuffer::kJpeg, draft.images[1].upload.image_type);
  EXPECT_EQ(second, draft.images[1].upload.bytes->data);
  // Upload mode does not decode, so the bitmap stays empty.
  EXPECT_TRUE(draft.images[1].bitmap.empty());

  // A copy shares the bytes.
  DraftImage copy = draft.images[1];
  // Copying a DraftImage shares the upload bytes instead of duplicating them, so both copies point
  // to the same buffer.
  EXPECT_EQ(copy.upload.bytes.get(), draft.images[1].upload.bytes.get());
}

TEST_F(DraftManagerTest, UploadedIdsAndUrlsAreRecordedInFull) {
  AddDraft(1, "x", "");
  // These blobs are not valid JPEGs. That is fine here, because upload mode never decodes them.
  AddDraftImage(11, 1, 0, "", {1, 2, 3});
  AddDraftImage(12, 1, 0, "", {4});
  Draft draft;
  ASSERT_TRUE(DraftManager::GetDraft(1, true, &draft));
  // (7<<40)+9 = 7696581394441 checks the 64-bit bind. The non-ASCII URL checks the UTF-8 round
  // trip.
  draft.images[0].server_id = (int64_t{7} << 40) + 9;
  draft.images[0].url = u"http://s/它.jpg";
  ASSERT_TRUE(DraftManager::UpdateDraftImages(draft));

  Draft again;
  ASSERT_TRUE(DraftManager::GetDraft(1, true, &again));
  EXPECT_EQ((int64_t{7} << 40) + 9, again.images[0].server_id);
  EXPECT_EQ(u"http://s/它.jpg", again.images[0].url);
  // Now that the first picture has a URL, upload mode no longer loads its bytes.
  EXPECT_EQ(0u, again.images[0].upload.bytes->size());
  // The second picture was written back with server_id 0 and an empty URL, so it reads back as 0.
  EXPECT_EQ(0, again.images[1].server_id);
}

TEST_F(DraftManagerTest, DeleteDraftRemovesItsPicturesToo) {
  AddDraft(1, "x", "");
  AddDraft(2, "y", "");
  AddDraftImage(11, 1, 0, "", {1});
  AddDraftImage(12, 1, 0, "", {2});
  AddDraftImage(13, 2, 0, "", {3});
  EXPECT_TRUE(DraftManager::DeleteDraft(1));
  EXPECT_EQ(0, Number("SELECT count(*) FROM draft WHERE draft_id=1"));
  EXPECT_EQ(0, Number("SELECT count(*) FROM draft_image WHERE draft_id=1"));
  // Only draft 1's pictures go; draft 2's picture row survives.
  EXPECT_EQ(1, Number("SELECT count(*) FROM draft_image WHERE draft_id=2"));
  Draft draft;
  EXPECT_FALSE(DraftManager::GetDraft(1, false, &draft));
}

TEST_F(DraftManagerTest, CommentDraftsAreFoundAndRemovedByIdFirstOneFirst) {
  CommentDraft out;
  // The comment list is shared by the whole process, so this test expects no earlier test to leave
  // id 1 behind. It removes both of its drafts before it ends.
  EXPECT_FALSE(DraftManager::GetCommentDraft(1, &out));
  EXPECT_FALSE(DraftManager::RemoveCommentDraft(1));

  // Both drafts use id 1, which shows that get and remove act on the earliest one first.
  DraftManager::AddCommentDraft({1, u"first", u"s1", u""});
  DraftManager::AddCommentDraft({1, u"second", u"s2", u"c2"});
  ASSERT_TRUE(DraftManager::GetCommentDraft(1, &out));
  EXPECT_EQ(u"first", out.text);
  EXPECT_TRUE(DraftManager::RemoveCommentDraft(1));
  ASSERT_TRUE(DraftManager::GetCommentDraft(1, &out));
  EXPECT_EQ(u"second", out.text);
  EXPECT_EQ(u"c2", out.comment_id);
  EXPECT_TRUE(DraftManager::RemoveCommentDraft(1));
  EXPECT_FALSE(DraftManager::GetCommentDraft(1, &out));
}

}  // namespace
