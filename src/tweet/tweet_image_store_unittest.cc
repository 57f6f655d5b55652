#include "tweet/tweet_image_store.h"

#include <memory>
#include <string>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "gtest/gtest.h"
#include "client/profile.h"
#include "testing/program_folder_test.h"

namespace {

const char* const kTables[] = {"tweet", "comment", "image", "draft", "draft_image",
                               "about", "chat_conversation", "chat_message"};

// A program folder (one per process, as the platform reads it once) whose
// main database has one row in every feed and chat table.
class ClearMainDatabaseTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    at_exit_ = std::make_unique<base::AtExitManager>();
    for (const char* table : kTables)
      ASSERT_TRUE(Db()->Execute(("INSERT INTO " + std::string(table) + " DEFAULT VALUES").c_str()));
  }
  void TearDown() override {
    at_exit_.reset();
  }

  sql::Connection* Db() { return Profile::GetInstance()->GetMainDatabase(); }
  int Rows(const char* table) {
    sql::Statement count(
        Db()->GetUniqueStatement(("SELECT COUNT(*) FROM " + std::string(table)).c_str()));
    return count.Step() ? count.ColumnInt(0) : -1;
  }

  std::unique_ptr<base::AtExitManager> at_exit_;
};

TEST_F(ClearMainDatabaseTest, EmptiesEveryFeedAndChatTable) {
  ASSERT_TRUE(Db()->Execute("INSERT INTO mynamecard_contact (uid) VALUES (1)"));
  EXPECT_TRUE(ClearMainDatabase());
  for (const char* table : kTables) EXPECT_EQ(0, Rows(table)) << table;
  EXPECT_EQ(1, Rows("mynamecard_contact"));
}

TEST_F(ClearMainDatabaseTest, AMissingTableStopsTheScriptThere) {
  ASSERT_TRUE(Db()->Execute("DROP TABLE about"));
  EXPECT_FALSE(ClearMainDatabase());
  for (const char* table : {"tweet", "comment", "image", "draft", "draft_image"})
    EXPECT_EQ(0, Rows(table)) << table;
  EXPECT_EQ(1, Rows("chat_conversation"));
  EXPECT_EQ(1, Rows("chat_message"));
}

}  // namespace
