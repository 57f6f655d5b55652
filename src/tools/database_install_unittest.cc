/*
 * Tests InstallDatabases and the install tool, each test in a fresh folder from
 * platform::ScopedTestFolder. The tests cover which files are created and in what order, and the
 * tables and constraints the program's own statements need. They also check that existing files
 * keep their bytes, that a missing folder fails, and the tool's output and exit codes. The
 * fixture's helpers read files and list the folder by name.
 */
#include "tools/database_install.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"

namespace tools {
namespace {

class DatabaseInstallTest : public testing::Test {
 protected:
  // A folder that could not be made ends the test here, before any helper uses dir_.
  void SetUp() override { ASSERT_TRUE(folder_.valid()); }

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string ReadFile(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Sorted so the comparison does not depend on directory order; a leftover entry such as a
  // temporary file would show up as an extra name.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::ScopedTestFolder folder_;
  // Initialised after folder_ only because it is declared after it, so it must stay below folder_.
  const std::string dir_ = folder_.Native();
};

TEST_F(DatabaseInstallTest, CreatesTheThreeDatabasesInAnEmptyFolder) {
  std::vector<std::string> created;
  ASSERT_TRUE(InstallDatabases(dir_, &created));
  // `created` follows ProgramDatabases' order while FolderEntries is sorted, hence two orders of
  // the same three names.
  EXPECT_EQ((std::vector<std::string>{"profile.db", "contact.db", "wuzo.db"}), created);
  EXPECT_EQ((std::vector<std::string>{"contact.db", "profile.db", "wuzo.db"}), FolderEntries());
  for (const DatabaseSchema& schema : ProgramDatabases()) {
    SCOPED_TRACE(schema.file_name);
    sql::Connection db;
    ASSERT_TRUE(db.Open(FilePath(platform::PlatformPath(Path(schema.file_name)))));
    EXPECT_TRUE(db.DoesTableExist(schema.expected_table));
  }
}

// The statements the program runs on these files, and the constraints they
// rely on, work on what the install step creates.
TEST_F(DatabaseInstallTest, SchemasCarryWhatTheProgramReliesOn) {
  ASSERT_TRUE(InstallDatabases(dir_, nullptr));
  struct Case {
    const char* file;
    const char* script;
    const char* query;  // yields one integer
    int expected;
  };
  // The cases run in order on the same files, so each sees what the ones before it left: the third
  // expects contact_id 2 because the second inserted the row with id 1.
  const Case cases[] = {
      {"profile.db",
       "INSERT OR REPLACE INTO profile (key, value) VALUES ('FULLSCREEN', '0');"
       "INSERT OR REPLACE INTO profile (key, value) VALUES ('FULLSCREEN', '1');",
       "SELECT count(*) * 10 + value FROM profile WHERE key = 'FULLSCREEN'", 11},
      // An insert sets no visit count, and counting up must still work.
      {"contact.db",
       "INSERT INTO contact (first_name, delete_state) VALUES ('Li', 0);"
       "UPDATE contact SET visit_count = visit_count + 1;"
       "UPDATE contact SET server_cid=0, server_mdate=0, create_state=1, update_state=0,"
       " delete_state=0;",
       "SELECT visit_count FROM contact", 1},
      // Ids of deleted contacts are not handed out again.
      {"contact.db",
       "DELETE FROM contact; INSERT INTO contact (first_name) VALUES ('Wu');",
       "SELECT contact_id FROM contact", 2},
      // A message is known by its sender and id: a repeat keeps the first
      // copy, another sender's message with the same id is its own row.
      {"wuzo.db",
       "INSERT OR IGNORE INTO chat_message (sender_id, id, content) VALUES (12, 'm1', 'first');"
       "INSERT OR IGNORE INTO chat_message (sender_id, id, content) VALUES (12, 'm1', 'second');"
       "INSERT OR IGNORE INTO chat_message (sender_id, id, content) VALUES (13, 'm1', 'other');",
       "SELECT count(*) * 10 + sum(content = 'first') FROM chat_message", 21},
      {"wuzo.db",
       "REPLACE INTO mynamecard_contact (uid, first_name) VALUES (7, 'a');"
       "REPLACE INTO mynamecard_contact (uid, first_name) VALUES (7, 'b');",
       "SELECT count(*) FROM mynamecard_contact", 1},
      // The account switch's clearing script needs every one of its tables.
      {"wuzo.db",
       "DELETE FROM tweet;DELETE FROM comment;DELETE FROM image;DELETE FROM draft;"
       "DELETE FROM draft_image;DELETE FROM about;DELETE FROM chat_conversation;"
       "DELETE FROM chat_message;",
       "SELECT count(*) FROM chat_message", 0},
      {"wuzo.db", "DELETE FROM mynamecard_contact; DELETE FROM mynamecard_data;",
       "SELECT count(*) FROM user_info", 0},
  };
  // Each query packs two facts into one integer. For profile.db, one row with value 1 gives 1*10+1
  // = 11, while a key that is not unique would give 21. For chat_message, two rows with one
  // 'first' give 2*10+1 = 21; replacing the repeat would give 20, and keeping all three rows 31.
  // The last case passes only if user_info exists, since its query is prepared on it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    sql::Connection db;
    ASSERT_TRUE(db.Open(FilePath(platform::PlatformPath(Path(c.file)))));
    EXPECT_TRUE(db.Execute(c.script));
    sql::Statement query(db.GetUniqueStatement(c.query));
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(c.expected, query.ColumnInt(0));
  }
}

TEST_F(DatabaseInstallTest, ExistingFilesAreNeverTouched) {
  {
    sql::Connection db;
    ASSERT_TRUE(db.Open(FilePath(platform::PlatformPath(Path("profile.db")))));
    ASSERT_TRUE(db.Execute("CREATE TABLE mine (x); INSERT INTO mine VALUES (1);"));
  }
  // An empty file still counts as present: only existence is checked, never content.
  std::ofstream(Path("wuzo.db")).close();  // empty, yet the user's
  const std::string profile_bytes = ReadFile("profile.db");

  std::vector<std::string> created;
  ASSERT_TRUE(InstallDatabases(dir_, &created));
  EXPECT_EQ(std::vector<std::string>{"contact.db"}, created);
  EXPECT_EQ(profile_bytes, ReadFile("profile.db"));
  EXPECT_EQ("", ReadFile("wuzo.db"));

  // A second run finds all three names and creates nothing, leaving the file it made before
  // unchanged byte for byte.
  created.clear();
  const std::string contact_bytes = ReadFile("contact.db");
  ASSERT_TRUE(InstallDatabases(dir_, &created));
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(contact_bytes, ReadFile("contact.db"));
  EXPECT_EQ((std::vector<std::string>{"contact.db", "profile.db", "wuzo.db"}), FolderEntries());
}

TEST_F(DatabaseInstallTest, MissingFolderFails) {
  // The call must neither succeed nor create the folder it was pointed at.
  EXPECT_FALSE(InstallDatabases(dir_ + "/missing", nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

TEST_F(DatabaseInstallTest, InstallProgram) {
  // The tool's path comes from the build as WUZO_INSTALL_DB_PATH. Its standard output goes to
  // out.txt in the test folder, which is not a database name and so does not disturb the install.
  const std::string tool = WUZO_INSTALL_DB_PATH;
  int status = system((tool + " '" + dir_ + "' > '" + dir_ + "/out.txt'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ("created profile.db\ncreated contact.db\ncreated wuzo.db\n", ReadFile("out.txt"));
  sql::Connection db;
  ASSERT_TRUE(db.Open(FilePath(platform::PlatformPath(Path("wuzo.db")))));
  EXPECT_TRUE(db.DoesTableExist("tweet"));

  // No argument gives status 2 and a missing folder gives status 1; the error text is discarded.
  status = system((tool + " 2> /dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(2, WEXITSTATUS(status));
  status = system((tool + " '" + dir_ + "/missing' 2> /dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
}

}  // namespace
}  // namespace tools
