/*
 * Checks sql::Statement against a real SQLite file in a temporary folder. SetUp opens a fresh
 * connection per test and creates table t (contact_id, name, data), and TearDown closes it. The
 * tests drive statements through binding, Step and Run, reading by index and by name, Assign, and
 * destruction. They compare the rows and values that come back with the rules in statement.h,
 * including inactive statements, empty values and NULL values, duplicate column names and names
 * that match no column.
 */
#include "app/sql/statement.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"

namespace sql {
namespace {

class SqlStatementTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    ASSERT_TRUE(db_.Open(FilePath(platform::PlatformPath(dir_ + "/test.db"))));
    ASSERT_TRUE(db_.Execute("CREATE TABLE t (contact_id INTEGER, name TEXT, data BLOB)"));
  }
  void TearDown() override { db_.Close(); }

  // Declared before dir_, so the folder exists before dir_ reads its native path.
  platform::ScopedTestFolder folder_;
  const std::string dir_ = folder_.Native();
  Connection db_;
};

TEST_F(SqlStatementTest, InactiveStatementFailsQuietly) {
  Statement no_query;
  // "SELEKT" does not compile, so this statement is inactive, just like the default one.
  Statement not_compiled(db_.GetUniqueStatement("SELEKT 1"));
  for (Statement* s : {&no_query, &not_compiled}) {
    EXPECT_FALSE(s->is_valid());
    EXPECT_FALSE(s->Step());
    EXPECT_FALSE(s->Run());
    EXPECT_FALSE(s->BindNull(0));
    EXPECT_FALSE(s->BindBool(0, true));
    EXPECT_FALSE(s->BindInt(0, 1));
    EXPECT_FALSE(s->BindInt64(0, 1));
    EXPECT_FALSE(s->BindString(0, "a"));
    EXPECT_FALSE(s->BindBlob(0, "a", 1));
    EXPECT_EQ(0, s->ColumnInt(0));
    EXPECT_EQ(0, s->ColumnInt64(0));
    EXPECT_EQ("", s->ColumnString(0));
    // Filled beforehand, so the test shows that the reader empties the vector.
    std::vector<uint8_t> blob = {1, 2};
    s->ColumnBlobAsVector(0, &blob);
    EXPECT_TRUE(blob.empty());
    EXPECT_EQ(0, s->GetColumnIndexByName("x"));
  }
}

TEST_F(SqlStatementTest, RunAndStep) {
  Statement insert(db_.GetUniqueStatement("INSERT INTO t (contact_id) VALUES (?)"));
  for (int id : {1, 2}) {
    ASSERT_TRUE(insert.BindInt(0, id));
    EXPECT_TRUE(insert.Run());
    // Rewinds the finished insert and clears its binding before the next id is bound.
    insert.Reset();
  }
  // A statement that yields a row is not finished by one step.
  Statement select(db_.GetUniqueStatement("SELECT contact_id FROM t ORDER BY contact_id"));
  // The first step of a SELECT yields a row, not DONE, so Run is false. Reset then makes Step
  // start again at row 1.
  EXPECT_FALSE(select.Run());
  select.Reset();
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(1, select.ColumnInt(0));
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(2, select.ColumnInt(0));
  // After both rows the step returns DONE, which is not a row.
  EXPECT_FALSE(select.Step());
}

TEST_F(SqlStatementTest, BindIndexIsZeroBased) {
  Statement s(db_.GetUniqueStatement("SELECT ?, ?"));
  // 0x123456789 needs more than 32 bits, so reading it back checks that all 64 bits survive.
  EXPECT_TRUE(s.BindInt64(0, INT64_C(0x123456789)));
  EXPECT_TRUE(s.BindBool(1, true));
  // There are only two parameters, so SQLite refuses the third and BindInt returns false.
  EXPECT_FALSE(s.BindInt(2, 7));
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(INT64_C(0x123456789), s.ColumnInt64(0));
  EXPECT_EQ(1, s.ColumnInt(1));
}

TEST_F(SqlStatementTest, TextAndBlobValues) {
  Statement insert(db_.GetUniqueStatement("INSERT INTO t (name, data) VALUES (?, ?)"));
  const std::string name = "\xE5\xBC\xA0\xE4\xB8\x89";  // two CJK letters, UTF-8
  // Zero and 0xff bytes check that the blob keeps embedded zeros and high bytes.
  const uint8_t bytes[] = {0, 1, 0xff};
  {
    // The statement copies: the buffers may go before the step.
    std::string temporary = name;
    std::vector<uint8_t> blob(bytes, bytes + 3);
    ASSERT_TRUE(insert.BindString(0, temporary));
    ASSERT_TRUE(insert.BindBlob(1, blob.data(), 3));
  }
  // The bound buffers are already destroyed, so this works only because the bindings copied them.
  ASSERT_TRUE(insert.Run());
  insert.Reset();
  // The second row holds empty text and a zero-length blob. The third row, below, holds NULLs.
  ASSERT_TRUE(insert.BindString(0, ""));
  ASSERT_TRUE(insert.BindBlob(1, bytes, 0));
  ASSERT_TRUE(insert.Run());
  insert.Reset();
  ASSERT_TRUE(insert.BindNull(0));
  ASSERT_TRUE(insert.BindNull(1));
  ASSERT_TRUE(insert.Run());

  // typeof(name) tells empty text apart from NULL, since ColumnString reads both as "".
  Statement select(db_.GetUniqueStatement("SELECT name, data, typeof(name) FROM t ORDER BY rowid"));
  struct Row {
    std::string name;
    std::vector<uint8_t> data;
    std::string name_type;
  };
  const Row rows[] = {
      {name, {0, 1, 0xff}, "text"},
      {"", {}, "text"},  // empty text, not NULL
      {"", {}, "null"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(row.name, select.ColumnString(0));
    std::vector<uint8_t> data = {9, 9};  // emptied by the reader
    select.ColumnBlobAsVector(1, &data);
    EXPECT_EQ(row.data, data);
    EXPECT_EQ(row.name_type, select.ColumnString(2));
  }
  EXPECT_FALSE(select.Step());
}

TEST_F(SqlStatementTest, ColumnByNameIgnoresAsciiCase) {
  ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (42, 'n', x'0102')"));
  Statement s(db_.GetUniqueStatement(
      "SELECT 7 AS first, contact_id, name, data, 1 AS flag, 'x' AS \"\xC3\x84q\" FROM t"));
  ASSERT_TRUE(s.Step());
  for (const char* spelling : {"contact_id", "CONTACT_ID", "Contact_Id", "cONTACT_iD"}) {
    SCOPED_TRACE(spelling);
    // Columns are first=0, contact_id=1, name=2, data=3, flag=4, the quoted name=5, so every
    // spelling finds index 1.
    EXPECT_EQ(1, s.GetColumnIndexByName(spelling));
    EXPECT_EQ(42, s.ColumnIntByName(spelling));
    EXPECT_EQ(42, s.ColumnInt64ByName(spelling));
  }
  EXPECT_EQ("n", s.ColumnStringByName("NAME"));
  std::vector<uint8_t> data;
  s.ColumnBlobAsVectorByName("Data", &data);
  EXPECT_EQ((std::vector<uint8_t>{1, 2}), data);
  EXPECT_TRUE(s.ColumnBoolByName("flag"));
  // Only ASCII letters fold: "Äq" is found as "ÄQ" but not as "äq".
  EXPECT_EQ(5, s.GetColumnIndexByName("\xC3\x84Q"));
  // A name that matches no column reads column 0.
  EXPECT_EQ(0, s.GetColumnIndexByName("\xC3\xA4q"));
  // "missing" falls back to column 0, which is "first" and holds 7.
  EXPECT_EQ(7, s.ColumnIntByName("missing"));
}

TEST_F(SqlStatementTest, DuplicateColumnNameFindsTheLaterColumn) {
  Statement s(db_.GetUniqueStatement("SELECT 1 AS a, 2 AS b, 3 AS A"));
  ASSERT_TRUE(s.Step());
  // "a" and "A" upper-case to the same key, so the later column (index 2, value 3) wins.
  EXPECT_EQ(3, s.ColumnIntByName("a"));
}

// The contact store's join reads only columns that occur once, or twice with
// the same value, so the later-duplicate rule gives it the contact's values.
TEST_F(SqlStatementTest, ContactJoinReadsTheContactColumns) {
  // Contact 5's avatar 9 matches image 9. Contact 6's avatar 0 matches no image, so its image
  // columns come back NULL.
  ASSERT_TRUE(db_.Execute(
      "CREATE TABLE contact (contact_id INTEGER PRIMARY KEY, avatar INTEGER, first_name TEXT,"
      "  delete_state INTEGER);"
      "CREATE TABLE image (image_id INTEGER PRIMARY KEY, url TEXT, image BLOB,"
      "  delete_state INTEGER);"
      "INSERT INTO contact VALUES (5, 9, 'Li', 0);"
      "INSERT INTO contact VALUES (6, 0, 'Wu', 0);"
      "INSERT INTO image VALUES (9, 'http://a/9', x'07', 1);"));
  // a.*,b.* produces delete_state twice, and the image's copy wins. The test reads only columns
  // that occur once, or twice with the same value.
  Statement s(db_.GetUniqueStatement(
      "SELECT a.*,b.* FROM contact a LEFT JOIN image b ON (a.avatar = b.image_id)"
      " WHERE a.delete_state=0 ORDER BY a.contact_id"));
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(5, s.ColumnInt64ByName("contact_id"));
  EXPECT_EQ("Li", s.ColumnStringByName("first_name"));
  EXPECT_EQ("http://a/9", s.ColumnStringByName("url"));
  std::vector<uint8_t> image;
  s.ColumnBlobAsVectorByName("image", &image);
  EXPECT_EQ(std::vector<uint8_t>{7}, image);
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(6, s.ColumnInt64ByName("contact_id"));
  // Contact 6 has no image row, so its NULL url reads as "".
  EXPECT_EQ("", s.ColumnStringByName("url"));
}

TEST_F(SqlStatementTest, AssignUsesTheNewColumns) {
  Statement s(db_.GetUniqueStatement("SELECT 1 AS a, 2 AS b"));
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(2, s.ColumnIntByName("b"));
  // After Assign, names resolve against the new statement, where "b" is column 0.
  s.Assign(db_.GetUniqueStatement("SELECT 3 AS b, 4 AS a"));
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(3, s.ColumnIntByName("b"));
  EXPECT_EQ(4, s.ColumnIntByName("a"));
}

TEST_F(SqlStatementTest, DestroyedStatementLeavesItsCachedStatementAtTheStart) {
  ASSERT_TRUE(db_.Execute("INSERT INTO t (contact_id) VALUES (1), (2)"));
  const StatementID id(1, "here");
  const char* sql = "SELECT contact_id FROM t WHERE contact_id >= ? ORDER BY contact_id";
  {
    Statement s(db_.GetCachedStatement(id, sql));
    // With 2 bound, only row 2 matches. Destroying s after one step resets the cached statement.
    ASSERT_TRUE(s.BindInt(0, 2));
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(2, s.ColumnInt(0));
  }
  // The binding is gone too: NULL matches nothing.
  Statement again(db_.GetCachedStatement(id, sql));
  // The reset cleared the binding, and `contact_id >= NULL` is never true, so no row comes back.
  EXPECT_FALSE(again.Step());
  again.Reset();
  // Binding 0 matches both rows, and row 1 coming first shows that the statement was rewound.
  ASSERT_TRUE(again.BindInt(0, 0));
  ASSERT_TRUE(again.Step());
  EXPECT_EQ(1, again.ColumnInt(0));
}

}  // namespace
}  // namespace sql
