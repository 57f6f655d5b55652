/*
 * Tests ClearMainDatabase and TweetImageStore on the main database that FeedTest prepares.
 * ClearMainDatabaseTest puts one default row in each feed and chat table and counts rows
 * afterwards. TweetImageStoreTest writes image rows directly, with JPEG blobs or NULL, and judges
 * network use by the requests logged in images_.
 */
#include "tweet/tweet_image_store.h"

#include <string>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "tweet/feed_test_support.h"

namespace {

// Same tables in the same order as the script; the missing-table test counts on that order.
const char* const kTables[] = {"tweet", "comment", "image", "draft", "draft_image",
                               "about", "chat_conversation", "chat_message"};

// A main database with one row in every feed and chat table.
class ClearMainDatabaseTest : public feed_testing::FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    // Each table must accept a row made only of default values.
    for (const char* table : kTables)
      ASSERT_TRUE(Db()->Execute(("INSERT INTO " + std::string(table) + " DEFAULT VALUES").c_str()));
  }

  int Rows(const char* table) {
    sql::Statement count(
        Db()->GetUniqueStatement(("SELECT COUNT(*) FROM " + std::string(table)).c_str()));
    // -1 when the count cannot run, as for a dropped table, so it is told apart from an empty
    // table.
    return count.Step() ? count.ColumnInt(0) : -1;
  }
};

TEST_F(ClearMainDatabaseTest, EmptiesEveryFeedAndChatTable) {
  // A table outside the script must keep its row.
  ASSERT_TRUE(Db()->Execute("INSERT INTO mynamecard_contact (uid) VALUES (1)"));
  EXPECT_TRUE(ClearMainDatabase());
  for (const char* table : kTables) EXPECT_EQ(0, Rows(table)) << table;
  EXPECT_EQ(1, Rows("mynamecard_contact"));
}

TEST_F(ClearMainDatabaseTest, AMissingTableStopsTheScriptThere) {
  // about is the sixth table of the script: the five before it are emptied, and the two after it
  // keep their rows.
  ASSERT_TRUE(Db()->Execute("DROP TABLE about"));
  EXPECT_FALSE(ClearMainDatabase());
  for (const char* table : {"tweet", "comment", "image", "draft", "draft_image"})
    EXPECT_EQ(0, Rows(table)) << table;
  EXPECT_EQ(1, Rows("chat_conversation"));
  EXPECT_EQ(1, Rows("chat_message"));
}

// Only the pictures' sizes are checked; the colours just fill them.
const SkColor kRed = 0xFFFF0000;
const SkColor kBlue = 0xFF0000FF;

class TweetImageStoreTest : public feed_testing::FeedTest {
 protected:
  // Adds image row `id`; a null picture leaves its blob NULL.
  void AddRow(int id, int64_t server_id, const std::u16string& url, const SkBitmap* image,
              const std::u16string& original_url, const SkBitmap* original) {
    sql::Statement insert(Db()->GetUniqueStatement(
        "INSERT INTO image (image_id, server_id, url, image, original_url, original_image) "
        "VALUES (?,?,?,?,?,?)"));
    insert.BindInt(0, id);
    insert.BindInt64(1, server_id);
    insert.BindString(2, WideToUTF8(url));
    BindPicture(&insert, 3, image);
    insert.BindString(4, WideToUTF8(original_url));
    BindPicture(&insert, 5, original);
    ASSERT_TRUE(insert.Run());
  }

  static void BindPicture(sql::Statement* statement, int index, const SkBitmap* picture) {
    if (!picture) {
      statement->BindNull(index);
      return;
    }
    std::vector<unsigned char> jpeg = Jpeg(*picture);
    statement->BindBlob(index, jpeg.data(), static_cast<int>(jpeg.size()));
  }

  bool HasBlob(int id, const char* column) {
    sql::Statement row(Db()->GetUniqueStatement(
        (std::string("SELECT length(") + column + ") FROM image WHERE image_id=?").c_str()));
    row.BindInt(0, id);
    // The length of a NULL blob is NULL, read as 0, and a missing row does not step, so both give
    // false.
    return row.Step() && row.ColumnInt(0) > 0;
  }
};

TEST_F(TweetImageStoreTest, AnUnknownIdLoadsNothingAndDownloadsNothing) {
  TweetImage record;
  EXPECT_FALSE(TweetImageStore::LoadBitmap(7, &record, false));
  EXPECT_FALSE(TweetImageStore::LoadBitmap(7, &record, true));
  EXPECT_TRUE(images_->Requests().empty());
}

TEST_F(TweetImageStoreTest, AStoredThumbnailLoadsWithoutTheNetworkAndLeavesTheOriginal) {
  SkBitmap thumb = Picture(8, 6, kRed);
  // The row has a stored thumbnail, so its URL is never fetched; the loopback port 1 URL would
  // fail if it were.
  AddRow(3, 900, u"http://127.0.0.1:1/none.jpg", &thumb, u"http://127.0.0.1:1/big.jpg", nullptr);
  TweetImage record;
  ASSERT_TRUE(TweetImageStore::LoadBitmap(3, &record, false));
  EXPECT_EQ(3, record.id);
  EXPECT_EQ(900, record.server_id);
  EXPECT_EQ(u"http://127.0.0.1:1/none.jpg", record.url);
  EXPECT_EQ(8, record.image.width());
  EXPECT_EQ(6, record.image.height());
  // LoadRecord fills only the thumbnail variant, so the original fields stay empty even though the
  // row has an original URL.
  EXPECT_TRUE(record.original_url.empty());
  EXPECT_TRUE(record.original_image.empty());
  EXPECT_TRUE(images_->Requests().empty());
}

TEST_F(TweetImageStoreTest, AMissingImageIsDownloadedOnceAndStored) {
  for (bool original : {false, true}) {
    SCOPED_TRACE(original);
    // Distinct ids keep the second pass from colliding with the row of the first.
    const int id = original ? 2 : 1;
    std::u16string url = ServeJpeg(original ? "big.jpg" : "small.jpg", Picture(12, 10, kBlue));
    AddRow(id, 5, original ? u"" : url, nullptr, original ? url : u"", nullptr);
    // The first pass's request stays in the log, so later counts are relative to this one.
    size_t requests = images_->Requests().size();

    TweetImage record;
    ASSERT_TRUE(TweetImageStore::LoadBitmap(id, &record, original));
    const SkBitmap& loaded = original ? record.original_image : record.image;
    EXPECT_EQ(12, loaded.width());
    EXPECT_TRUE(HasBlob(id, original ? "original_image" : "image"));
    // Only the asked column gets a blob; the other stays NULL.
    EXPECT_FALSE(HasBlob(id, original ? "image" : "original_image"));
    EXPECT_EQ(requests + 1, images_->Requests().size());

    TweetImage again;
    // The stored blob decodes, so no second request is made.
    ASSERT_TRUE(TweetImageStore::LoadBitmap(id, &again, original));
    EXPECT_EQ(requests + 1, images_->Requests().size());
  }
}

TEST_F(TweetImageStoreTest, ARowWithoutUrlOrAFailedDownloadLoadsFalse) {
  AddRow(4, 0, u"", nullptr, u"", nullptr);
  // Nothing listens on port 1 of loopback.
  AddRow(5, 0, u"http://127.0.0.1:1/missing.jpg", nullptr, u"", nullptr);
  TweetImage record;
  EXPECT_FALSE(TweetImageStore::LoadBitmap(4, &record, false));
  EXPECT_FALSE(TweetImageStore::LoadBitmap(5, &record, false));
  EXPECT_FALSE(HasBlob(5, "image"));
}

TEST_F(TweetImageStoreTest, ServerIdsKeepAllSixtyFourBits) {
  // Values beyond 32 bits, a negative one and the maximum, which a 32-bit read would change.
  const int64_t ids[] = {(int64_t{1} << 32) + 1, -1, INT64_MAX, 123};
  for (size_t i = 0; i < sizeof(ids) / sizeof(ids[0]); ++i) {
    AddRow(static_cast<int>(10 + i), ids[i], u"", nullptr, u"", nullptr);
    TweetImage record;
    ASSERT_TRUE(TweetImageStore::LoadRecord(static_cast<int>(10 + i), false, &record));
    EXPECT_EQ(ids[i], record.server_id);
  }
}

TEST_F(TweetImageStoreTest, DownloadBitmapFillsOnlyAnEmptyImageAndTouchesNoRow) {
  TweetImage record;
  record.id = 99;
  record.original_url = ServeJpeg("dl.jpg", Picture(4, 4, kRed));
  // The original is empty and its URL set, so it is downloaded once into the record; id 99 has no
  // row, and none is needed.
  TweetImageStore::DownloadBitmap(&record, true);
  EXPECT_EQ(4, record.original_image.width());
  EXPECT_EQ(1u, images_->Requests().size());

  // The original is now filled and the thumbnail has no URL, so neither call requests anything.
  TweetImageStore::DownloadBitmap(&record, true);
  TweetImageStore::DownloadBitmap(&record, false);
  EXPECT_EQ(1u, images_->Requests().size());
  EXPECT_TRUE(record.image.empty());
}

}  // namespace
