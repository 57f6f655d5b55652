/*
 * Tests Profile, the settings store over profile.db, against a fresh program folder with the
 * databases installed, checking both what its getters return and the raw text left in the table.
 * The fixture builds the folder, installs the databases and only then opens a Profile; RawValue
 * reads the table on its own connection, so tests see the stored form rather than any cached
 * value. Behaviour tied to the process-wide instance runs in child programs defined with
 * WUZO_CHILD_MAIN and started with RunChild or SpawnChild, with WUZO_PROGRAM_DIR naming the
 * folder. Their exit codes name the failed step, and the parent then checks the table.
 */
#include "client/profile.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "http/connection_manager.h"
#include "http/connection_manager_test_util.h"
#include "platform/kernel/clock.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "testing/child_process.h"
#include "tools/database_install.h"
#include "client/traffic_statistics.h"
#include "client/zip_theme_provider.h"

namespace {

// The child stores this protected, the fixture's Profile must read it back, and the raw database
// bytes must not contain it.
const char kToken[] = "tok3n-written-by-a-child";

// A program folder with the three databases, and a Profile over it.
class ProfileTest : public testing::Test {
 protected:
  // Order matters: the databases must exist before the Profile is built, since a later test shows
  // that reading a setting with no profile.db ends the process.
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    ASSERT_TRUE(tools::InstallDatabases(dir_, nullptr));
    profile_ = std::make_unique<Profile>(DataDir());
  }
  // The phone identity source is static state that the device-id test replaces; clearing it here
  // keeps a stub from reaching later tests.
  void TearDown() override {
    profile_.reset();
    Profile::SetPhoneIdentitySource(nullptr);
  }

  FilePath DataDir() const { return FilePath(platform::PlatformPath(dir_)); }

  // The stored text of `key`, read past the Profile.
  std::string RawValue(const char* key) {
    // Opens a fresh connection on every call, so it sees only what the Profile has written. It
    // returns "<missing>" when there is no row, which keeps an absent key apart from an empty
    // stored value.
    sql::Connection db;
    EXPECT_TRUE(db.Open(DataDir().AppendASCII("profile.db")));
    sql::Statement statement(db.GetUniqueStatement("SELECT value FROM profile WHERE key = ?"));
    statement.BindString(0, key);
    return statement.Step() ? statement.ColumnString(0) : "<missing>";
  }

  // Reads the whole file as raw bytes so a test can search the database file itself for plain
  // text.
  std::string FileBytes(const char* name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Keeps only the permission bits, so 0600 means owner read and write and nothing for others; -1
  // when stat fails.
  int FileMode(const char* name) const {
    struct stat info;
    return stat((dir_ + "/" + name).c_str(), &info) == 0 ? (info.st_mode & 0777) : -1;
  }

  // folder_ is declared before dir_ on purpose: members are built in declaration order, and dir_'s
  // initializer calls folder_.Native().
  platform::ScopedTestFolder folder_;
  const std::string dir_ = folder_.Native();
  // Other Profiles built over the same DataDir share the table but start with empty caches, which
  // several tests rely on.
  std::unique_ptr<Profile> profile_;
};

// Strings default to empty, numbers to zero and bools to false, but the favorite view id and the
// broker port have non-zero defaults of their own. Reading a key never writes a row, as the last
// check shows.
TEST_F(ProfileTest, MissingKeysReadAsTheirDefaults) {
  EXPECT_EQ(u"", profile_->GetString(profile_key::WUZO_COUNTRY_NAME));
  EXPECT_EQ(0, profile_->GetInt64(profile_key::LAST_UNZIPPED));
  EXPECT_EQ(0.0, profile_->GetDouble(profile_key::TRAFFIC_TOTAL_SENT));
  EXPECT_FALSE(profile_->GetBool(profile_key::FULLSCREEN));
  EXPECT_EQ(0, profile_->GetSoundClose());
  EXPECT_EQ(1, profile_->GetFavoriteViewId());
  EXPECT_EQ(5672, profile_->GetMqPort());
  EXPECT_EQ("<missing>", RawValue("WUZO_COUNTRY_NAME"));
}

// Each case writes through a setter and compares the table's text. The 64-bit value shows there is
// no truncation to 32 bits, and the country name is stored as the same bytes as the narrow
// literal, without escaping.
TEST_F(ProfileTest, ValuesAreStoredAsText) {
  struct Case {
    void (*write)(Profile*);
    const char* key;
    const char* stored;
  } cases[] = {
      {[](Profile* p) { p->SetInt(profile_key::WUZO_RUNNED, 1); }, "WUZO_RUNNED", "1"},
      {[](Profile* p) { p->SetInt64(profile_key::LAST_UNZIPPED, 13300000000000000); }, "LAST_UNZIPPED",
       "13300000000000000"},
      {[](Profile* p) { p->SetFavoriteViewId(3); }, "WUZO_FAVORITEVIEW_ID", "3"},
      {[](Profile* p) { p->SetShockClose(1); }, "WUZO_SHOCK_CLOSE", "1"},
      {[](Profile* p) { p->SetCountry(u"中国", u"86"); }, "WUZO_COUNTRY_NAME", "中国"},
      {[](Profile* p) { p->SetUnreadId(u"42"); }, "WUZO_UNREAD_ID", "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    c.write(profile_.get());
    EXPECT_EQ(c.stored, RawValue(c.key));
  }
  // The reads come only after every case has written, so they also show that later writes left
  // earlier keys alone, and that SetCountry stores both name and number.
  EXPECT_EQ(13300000000000000, profile_->GetInt64(profile_key::LAST_UNZIPPED));
  EXPECT_EQ(3, profile_->GetFavoriteViewId());
  EXPECT_EQ(1, profile_->GetShockClose());
  EXPECT_EQ(u"中国", profile_->GetCountryName());
  EXPECT_EQ(u"86", profile_->GetCountryNum());
  EXPECT_EQ(u"42", profile_->GetUnreadId());
}

// A stored 0 counts as unset: the favorite view reads 1 and the port reads 5672, as if no row were
// there.
TEST_F(ProfileTest, ZeroFavoriteViewAndPortReadAsDefaults) {
  profile_->SetFavoriteViewId(0);
  EXPECT_EQ(1, profile_->GetFavoriteViewId());
  profile_->SetInt(profile_key::WUZO_MQ_PORT, 0);
  EXPECT_EQ(5672, profile_->GetMqPort());
}

// The first BuildRestUrl reads and caches the server URL, so the second SetString has no effect on
// this Profile. The path is appended directly, so the stored URL must end in '/'. Query pairs come
// out as page=1&pagesize=20 here, although they were passed the other way round.
TEST_F(ProfileTest, ServerUrlIsReadOnceAndRestUrlsJoinWithoutSeparator) {
  profile_->SetString(profile_key::WUZO_SERVER_URL, u"http://127.0.0.1:8080/api/");
  EXPECT_EQ(u"http://127.0.0.1:8080/api/user/login.json", profile_->BuildRestUrl(u"user/login.json"));
  profile_->SetString(profile_key::WUZO_SERVER_URL, u"http://elsewhere/");
  EXPECT_EQ(u"http://127.0.0.1:8080/api/", profile_->GetServerUrl());
  EXPECT_EQ(u"http://127.0.0.1:8080/api/im/all.json?page=1&pagesize=20",
            profile_->BuildRestUrl(u"im/all.json", {{u"pagesize", u"20"}, {u"page", u"1"}}));
}

// With nothing stored, a built-in URL is used; its trailing '/' is what lets BuildRestUrl append
// paths directly.
TEST_F(ProfileTest, BuiltInServerUrlWhenNoneIsStored) {
  std::u16string url = profile_->GetServerUrl();
  ASSERT_FALSE(url.empty());
  EXPECT_EQ(u'/', url.back());
}

// A host that resolves is returned unchanged.
TEST_F(ProfileTest, BrokerHostThatDoesNotResolveIsReplacedForGood) {
  profile_->SetString(profile_key::WUZO_MQ_HOST, u"localhost");
  EXPECT_EQ(u"localhost", profile_->GetMqHost());

  // A second Profile starts with no cached host, so the next lookup really happens.
  Profile other(DataDir());
  // An empty label fails the lookup before any name server is asked.
  other.SetString(profile_key::WUZO_MQ_HOST, u"broker..invalid");
  // The fallback is cached: storing a resolvable host afterwards still returns the fallback on
  // this Profile.
  std::u16string fallback = other.GetMqHost();
  EXPECT_NE(u"broker..invalid", fallback);
  other.SetString(profile_key::WUZO_MQ_HOST, u"localhost");
  EXPECT_EQ(fallback, other.GetMqHost());
}

// Many threads asking first at the same moment, as the contact sync, the
// messaging thread and the UI thread do, all get the one connection and the
// one cached value (run under the sanitizers this also shows no connection is
// freed under another thread).
TEST_F(ProfileTest, FirstUseFromManyThreadsAtOnceSharesOneOfEach) {
  profile_->SetString(profile_key::WUZO_SERVER_URL, u"http://127.0.0.1:8080/api/");
  profile_->SetString(profile_key::WUZO_MQ_HOST, u"broker..invalid");
  profile_->SetInt(profile_key::WUZO_MQ_PORT, 5673);
  // A fresh Profile, so every getter below races on its first use; the settings written through
  // profile_ are already in the table.
  Profile shared(DataDir());
  const int kThreads = 12;
  struct Seen {
    sql::Connection* contact = nullptr;
    sql::Connection* main = nullptr;
    std::u16string url;
    std::u16string host;
    int port = 0;
  };
  std::vector<Seen> seen(kThreads);
  // A spin barrier: each thread counts down, then yields until the count reaches zero, so the
  // first calls start together.
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (Seen& mine : seen) {
    threads.emplace_back([&shared, &waiting, &mine] {
      // Released together once every thread is ready.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      mine.contact = shared.GetContactDatabase();
      mine.main = shared.GetMainDatabase();
      mine.url = shared.GetServerUrl();
      mine.host = shared.GetMqHost();
      mine.port = shared.GetMqPort();
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Thread 0 serves as the reference. The host must be the fallback, since "broker..invalid" never
  // resolves.
  ASSERT_NE(nullptr, seen[0].contact);
  ASSERT_NE(nullptr, seen[0].main);
  EXPECT_NE(u"broker..invalid", seen[0].host);
  for (const Seen& mine : seen) {
    EXPECT_EQ(seen[0].contact, mine.contact);
    EXPECT_EQ(seen[0].main, mine.main);
    EXPECT_EQ(u"http://127.0.0.1:8080/api/", mine.url);
    EXPECT_EQ(seen[0].host, mine.host);
    EXPECT_EQ(5673, mine.port);
  }
  // After the race the same cached connection is still handed out, and it is the contact database,
  // as its table shows.
  EXPECT_EQ(seen[0].contact, shared.GetContactDatabase());
  EXPECT_TRUE(seen[0].contact->DoesTableExist("contact"));
}

// A freshly installed table holds the automatic choice.
TEST_F(ProfileTest, NetworkChoiceIsABracedGuidAndEmptyMeansAutomatic) {
  GUID guid = profile_->GetCurrentNetGuid();
  EXPECT_TRUE(Profile::IsAutomaticNetwork(guid));
  // The fields map to the text in order: Data1 as 8 hex digits, Data2, Data3, the first two bytes
  // of Data4, then its last six, giving {436EF144-B4FB-4863-A041-8F905A62C572} in upper case.
  const GUID chosen = {0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};
  profile_->SetCurrentNetGuid(chosen);
  EXPECT_EQ("{436EF144-B4FB-4863-A041-8F905A62C572}", RawValue("CURRENT_NET_GUID"));
  EXPECT_TRUE(IsEqualGUID(chosen, profile_->GetCurrentNetGuid()));
  EXPECT_FALSE(Profile::IsAutomaticNetwork(profile_->GetCurrentNetGuid()));
}

TEST_F(ProfileTest, DeviceIdComesFromTheLineElseANewGuidAndIsKept) {
  struct Case {
    // The line's answer is used whenever the source returns true, even text such as "Unavailable";
    // false means a new GUID.
    Profile::PhoneIdentityFunc line;
    const char* expected;  // null: a braced GUID
  } cases[] = {
      {[](std::u16string*) { return false; }, nullptr},
      {[](std::u16string* id) { *id = u"Unavailable"; return true; }, "Unavailable"},
      {[](std::u16string* id) { *id = u"356938035643809"; return true; }, "356938035643809"},
  };
  for (const Case& c : cases) {
    Profile::SetPhoneIdentitySource(c.line);
    // An empty stored id counts as none, so each case makes GetDeviceId ask the source again.
    profile_->SetString(profile_key::WUZO_DEVICEID, u"");
    std::u16string id = profile_->GetDeviceId();
    if (c.expected) {
      EXPECT_EQ(c.expected, WideToUTF8(id));
    } else {
      // 38 characters: 32 hex digits, 4 dashes and the two braces.
      ASSERT_EQ(38u, id.size());
      EXPECT_EQ(u'{', id.front());
      EXPECT_EQ(u'}', id.back());
    }
    EXPECT_EQ(WideToUTF8(id), RawValue("WUZO_DEVICEID"));
    // A source giving different text no longer matters once an id is stored: the kept id is
    // returned.
    Profile::SetPhoneIdentitySource([](std::u16string* id) { *id = u"changed"; return true; });
    EXPECT_EQ(id, profile_->GetDeviceId());
  }
}

// The connection is created once and cached. The default_label function registered on it maps 1 to
// "cell", 2 to "internet" and any other integer to "". The text '1' also gives "", so it is not
// converted to a number.
TEST_F(ProfileTest, ContactDatabaseHasDefaultLabel) {
  sql::Connection* db = profile_->GetContactDatabase();
  ASSERT_NE(nullptr, db);
  EXPECT_EQ(db, profile_->GetContactDatabase());
  sql::Statement statement(db->GetUniqueStatement(
      "SELECT default_label(1), default_label(2), default_label(3), default_label('1')"));
  ASSERT_TRUE(statement.Step());
  EXPECT_EQ("cell", statement.ColumnString(0));
  EXPECT_EQ("internet", statement.ColumnString(1));
  EXPECT_EQ("", statement.ColumnString(2));
  EXPECT_EQ("", statement.ColumnString(3));
}

int BusyTimeout(sql::Connection* db) {
  sql::Statement statement(db->GetUniqueStatement("PRAGMA busy_timeout"));
  return statement.Step() ? statement.ColumnInt(0) : -1;
}

// Each setting is written to a new Profile before its first database call, so its connections open
// with the value. Unset and 0 both give 25000, and 1500 applies to both databases.
TEST_F(ProfileTest, BusyTimeoutComesFromTheSettingAndIsNeverZero) {
  EXPECT_EQ(25000, BusyTimeout(profile_->GetMainDatabase()));
  Profile zero(DataDir());
  zero.SetInt(profile_key::BUSY_TIMEOUT, 0);
  EXPECT_EQ(25000, BusyTimeout(zero.GetContactDatabase()));
  Profile set(DataDir());
  set.SetInt(profile_key::BUSY_TIMEOUT, 1500);
  EXPECT_EQ(1500, BusyTimeout(set.GetContactDatabase()));
  EXPECT_EQ(1500, BusyTimeout(set.GetMainDatabase()));
}

// The message sound path is returned as UTF-8 in a std::string, unlike the other paths, which are
// FilePaths.
TEST_F(ProfileTest, PathsLieInTheDataDirectory) {
  EXPECT_EQ(DataDir().Append(u"theme.zip"), profile_->GetThemePackPath());
  EXPECT_EQ(DataDir().Append(u"phone.db"), profile_->GetPhoneDbPath());
  EXPECT_EQ(WideToUTF8(DataDir().Append(u"breeding").ToWString()), profile_->GetMessageSoundPath());
  EXPECT_EQ(u"1.0.1", Profile::GetProductVersion());
  EXPECT_EQ(u"1.01", Profile::GetFileVersion());
}

// The provider is made once and reports itself available before any image is loaded; named bitmaps
// and the default avatar are still null.
TEST_F(ProfileTest, ThemeProviderIsMadeOnceAndHasNoImagesYet) {
  ZipThemeProvider* provider = profile_->GetThemeProvider();
  ASSERT_NE(nullptr, provider);
  EXPECT_EQ(provider, profile_->GetThemeProvider());
  EXPECT_TRUE(provider->IsAvailable());
  EXPECT_EQ(nullptr, provider->GetBitmapNamed(u"item_bg_click"));
  EXPECT_EQ(nullptr, profile_->GetDefaultAvatar());
}

// The stored text must not contain the plain value. The key file and the database are both limited
// to their owner.
TEST_F(ProfileTest, ProtectedValuesAreEncryptedAndBoundToTheirKey) {
  ASSERT_TRUE(profile_->SetProtectedString(profile_key::WUZO_TOKEN, u"secret-token-1"));
  EXPECT_EQ(u"secret-token-1", profile_->GetProtectedString(profile_key::WUZO_TOKEN));
  std::string stored = RawValue("WUZO_TOKEN");
  EXPECT_EQ(std::string::npos, stored.find("secret-token-1"));
  EXPECT_EQ(0600, FileMode("profile.key"));
  EXPECT_EQ(0600, FileMode("profile.db"));

  // A value moved to another key does not decrypt.
  profile_->SetString(profile_key::WUZO_TOKEN_SECRET, UTF8ToWide(stored));
  EXPECT_EQ(u"", profile_->GetProtectedString(profile_key::WUZO_TOKEN_SECRET));
}

// A protected value that was cut short or damaged reads as nothing.
TEST_F(ProfileTest, DamagedProtectedValuesReadAsNothing) {
  ASSERT_TRUE(profile_->SetProtectedString(profile_key::WUZO_TOKEN, u"secret-token-1"));
  const std::string stored = RawValue("WUZO_TOKEN");
  const std::string prefix = "wuzo-protected-v1:";
  // Sealed values are the prefix followed by hex text.
  ASSERT_EQ(0u, stored.find(prefix));
  std::string flipped = stored;
  // Flips one hex digit after the prefix: '0' becomes '1' and anything else becomes '0', so the
  // digit always changes and stays valid hex.
  flipped[prefix.size() + 30] = flipped[prefix.size() + 30] == '0' ? '1' : '0';
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"nonce only", stored.substr(0, prefix.size() + 24)},
      {"nonce and part of the tag", stored.substr(0, prefix.size() + 24 + 30)},
      {"odd length", stored.substr(0, stored.size() - 1)},
      {"not hex", stored.substr(0, stored.size() - 2) + "zz"},
      {"a byte changed", flipped},
      {"prefix only", prefix},
  };
  // Each damaged form is written raw under the same key and must read as empty, never as partial
  // text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profile_->SetString(profile_key::WUZO_TOKEN, UTF8ToWide(c.value));
    EXPECT_EQ(u"", profile_->GetProtectedString(profile_key::WUZO_TOKEN));
  }
}

// A value without the prefix is read as plain text and stored sealed straight away. The second
// read shows the new sealed form opens, and a key that is absent reads as empty.
TEST_F(ProfileTest, LegacyPlainValueLoadsAndIsStoredProtected) {
  profile_->SetString(profile_key::WUZO_TOKEN_SECRET, u"plain-old-secret");
  EXPECT_EQ(u"plain-old-secret", profile_->GetProtectedString(profile_key::WUZO_TOKEN_SECRET));
  EXPECT_EQ(std::string::npos, RawValue("WUZO_TOKEN_SECRET").find("plain-old-secret"));
  EXPECT_EQ(u"plain-old-secret", profile_->GetProtectedString(profile_key::WUZO_TOKEN_SECRET));
  EXPECT_EQ(u"", profile_->GetProtectedString(profile_key::WUZO_QUEUE_NAME));
}

// Once the key file is readable by others, sealing fails and the value that was sealed earlier no
// longer opens.
TEST_F(ProfileTest, KeyFileOthersCanReadIsRefused) {
  ASSERT_TRUE(profile_->SetProtectedString(profile_key::WUZO_TOKEN, u"t"));
  ASSERT_EQ(0, chmod((dir_ + "/profile.key").c_str(), 0644));
  EXPECT_FALSE(profile_->SetProtectedString(profile_key::WUZO_TOKEN, u"other"));
  EXPECT_EQ(u"", profile_->GetProtectedString(profile_key::WUZO_TOKEN));
}

// A key file that belongs to another user may have been put there by that
// user: nothing is sealed with it or opened with it. (Giving the file away
// needs root, which the tests run as.)
TEST_F(ProfileTest, KeyFileOfAnotherUserIsRefused) {
  ASSERT_TRUE(profile_->SetProtectedString(profile_key::WUZO_TOKEN, u"t"));
  // Chooses a uid that always differs from the current one.
  const uid_t nobody = geteuid() == 65534 ? 65533 : 65534;
  if (chown((dir_ + "/profile.key").c_str(), nobody, getegid()) != 0) {
    // Only root may give a file away; a run as another user cannot make the case.
    ASSERT_EQ(EPERM, errno);
    GTEST_SKIP() << "handing a file to another user needs root";
  }
  EXPECT_FALSE(profile_->SetProtectedString(profile_key::WUZO_TOKEN, u"other"));
  EXPECT_EQ(u"", profile_->GetProtectedString(profile_key::WUZO_TOKEN));
}

// Exits 0 only when sealing succeeds. The exit manager scopes the process-wide Profile, so its
// exit callbacks run at return.
WUZO_CHILD_MAIN(profile_write_token) {
  base::AtExitManager exit_manager;
  return Profile::GetInstance()->SetProtectedString(profile_key::WUZO_TOKEN, UTF8ToWide(argv[1])) ? 0 : 1;
}

// Sets today's sent and received counters and the total received, but not the total sent.
WUZO_CHILD_MAIN(profile_read_traffic) {
  base::AtExitManager exit_manager;
  Profile::GetInstance()->SetString(profile_key::TRAFFIC_TODAY_SENT, u"10.5");
  Profile::GetInstance()->SetString(profile_key::TRAFFIC_TODAY_RECEIVED, u"20");
  Profile::GetInstance()->SetString(profile_key::TRAFFIC_TOTAL_RECEIVED, u"300");
  TrafficStatistics traffic;
  double received = -1;
  // A null out-pointer is skipped, so only received is read.
  traffic.GetToday(nullptr, &received);
  if (received != 20) return 1;
  double sent = -1;
  traffic.GetTotal(&sent, &received);
  // The total sent was never stored and reads as 0. Exit codes 1 to 3 name the failed step.
  if (sent != 0 || received != 300) return 2;
  // The parent then finds the total received at "0", so Reset clears the totals as well as today's
  // counters.
  traffic.Reset();
  traffic.GetToday(&sent, &received);
  return sent == 0 && received == 0 ? 0 : 3;
}

// Adds traffic on two days of a virtual clock and checks the four counters
// after each step; the exit code names the failed step.
WUZO_CHILD_MAIN(profile_add_traffic) {
  base::AtExitManager exit_manager;
  // 2026-03-01 23:59:00; the test runs the child with local time UTC.
  const uint64_t kDay1 = 134168831400000000ull;
  // The FILETIME is passed as its low and high 32-bit halves.
  platform::UseVirtualClock(1000, FILETIME{static_cast<DWORD>(kDay1), static_cast<DWORD>(kDay1 >> 32)});
  TrafficStatistics traffic;
  struct Step {
    int64_t advance_ms, sent, received;
    double today_sent, today_received, total_sent, total_received;
  } steps[] = {
      {0, 100, 2000, 100, 2000, 100, 2000},
      {0, 50, 7, 150, 2007, 150, 2007},
      // A minute later it is the next day: today starts again.
      {60000, 10, 20, 10, 20, 160, 2027},
  };
  int step = 0;
  // Steps one and two add up on the same day: 100+50 sent and 2000+7 received. In step three the
  // clock crosses midnight, so today restarts at 10/20 while the totals grow to 160/2027.
  for (const Step& s : steps) {
    ++step;
    platform::AdvanceVirtualClock(s.advance_ms);
    traffic.Add(s.sent, s.received);
    double today_sent = -1, today_received = -1, total_sent = -1, total_received = -1;
    traffic.GetToday(&today_sent, &today_received);
    traffic.GetTotal(&total_sent, &total_received);
    if (today_sent != s.today_sent || today_received != s.today_received ||
        total_sent != s.total_sent || total_received != s.total_received)
      return step;
  }
  // A day with no traffic yet reads 0 today, the totals stay.
  platform::AdvanceVirtualClock(24 * 3600 * 1000);
  double today_sent = -1, total_sent = -1;
  traffic.GetToday(&today_sent, nullptr);
  traffic.GetTotal(&total_sent, nullptr);
  return today_sent == 0 && total_sent == 160 ? 0 : 10;
}

// 2026-03-01 12:00:00 and 23:59:00 as FILETIMEs; the tests run the
// children with local time UTC.
const uint64_t kNoon = 134168400000000000ull;
const uint64_t kMidnightLess1Min = 134168831400000000ull;

void StartVirtualClockAt(uint64_t time) {
  // Splits the 64-bit FILETIME into its low and high DWORDs.
  platform::UseVirtualClock(1000, FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)});
}

// Adds 1 byte sent and 10 received argv[1] times, a second apart on a
// virtual clock, so that the additions reach the table while another
// process adds as well.
WUZO_CHILD_MAIN(profile_add_traffic_often) {
  base::AtExitManager exit_manager;
  StartVirtualClockAt(kNoon);
  TrafficStatistics traffic;
  // Two children with "100" should leave 200 sent and 2000 received between them.
  for (int i = std::atoi(argv[1]); i > 0; --i) {
    platform::AdvanceVirtualClock(1000);
    traffic.Add(1, 10);
  }
  return 0;
}

// Starts at argv[1] (a FILETIME) on a virtual clock and runs the steps
// argv[2..]: "t<ms>" moves the clock, "a<bytes>" adds bytes sent,
// "d<yyyymmdd>:<bytes>" stands for another process that started that day's
// counters with those bytes sent, and "k" ends the process at once, as a
// kill would, without its exit callbacks. Reads nothing: what was counted
// reaches the table when the process ends normally.
WUZO_CHILD_MAIN(profile_traffic_steps) {
  base::AtExitManager exit_manager;
  StartVirtualClockAt(std::stoull(argv[1]));
  TrafficStatistics traffic;
  Profile* profile = Profile::GetInstance();
  for (int i = 2; i < argc; ++i) {
    // The first character picks the step and the rest is its value; a step starting with any other
    // letter does nothing.
    const std::string step = argv[i];
    const std::string value = step.substr(1);
    if (step[0] == 't') platform::AdvanceVirtualClock(std::stoul(value));
    if (step[0] == 'a') traffic.Add(std::stoll(value), 0);
    // _exit skips atexit handlers and destructors, so the exit manager never runs and uncounted
    // bytes are lost.
    if (step[0] == 'k') _exit(0);
    if (step[0] == 'd') {
      // Splits the value at the colon into the date and the bytes sent, written as another process
      // would.
      const size_t colon = value.find(':');
      profile->SetString(profile_key::TRAFFIC_TODAY_DATE, UTF8ToWide(value.substr(0, colon)));
      profile->SetString(profile_key::TRAFFIC_TODAY_SENT, UTF8ToWide(value.substr(colon + 1)));
    }
  }
  return 0;
}

WUZO_CHILD_MAIN(profile_read_setting) {
  base::AtExitManager exit_manager;
  // Reads one setting, only to see whether the Profile ends the process on a damaged or missing
  // profile.db.
  Profile::GetInstance()->GetString(profile_key::WUZO_RUNNED);
  return 0;
}

// Brings a data connection up as a request does, with the process-wide
// store as the network choice. argv[1]: the case. Exit code: bit 0 the
// result, bits 1-2 map calls, bits 3-4 connect calls, 64 when a call had
// the wrong arguments, 128 when the choice outlived the store.
WUZO_CHILD_MAIN(profile_network_choice) {
  // The backend is declared outside the inner block, so it outlives the exit manager and can be
  // checked after the store is gone.
  http_testing::FakeConnectionBackend backend;
  platform::SetConnectionManagerBackend(&backend);
  std::string name = argv[1];
  GUID expected = http_testing::kMappedNetwork;
  bool result = false;
  {
    base::AtExitManager exit_manager;
    if (name == "connected") {
      backend.connected = true;  // the folder has no profile.db: reading a setting would fail hard
    } else {
      Profile::GetInstance()->SetString(profile_key::WUZO_SERVER_URL, u"http://127.0.0.1:9/api/");
      Profile::GetInstance()->SetString(profile_key::CURRENT_NET_GUID, u"");
      if (name == "chosen") {
        Profile::GetInstance()->SetCurrentNetGuid(http_testing::kChosenNetwork);
        expected = http_testing::kChosenNetwork;
      }
      // Mapping the server URL fails only in the "unmapped" case.
      backend.map_succeeds = name != "unmapped";
    }
    result = EnsureDataConnection();
  }
  // The mapped URL must be the stored server URL, and a connect must target the expected network
  // with the cached connection released.
  bool wrong = (backend.map_calls && backend.mapped_url != u"http://127.0.0.1:9/api/") ||
               (backend.connect_calls && (!IsEqualGUID(expected, backend.connected_to) ||
                                          !backend.released_cached));
  // The store is gone: nothing is left to choose from.
  const int calls = backend.map_calls + backend.connect_calls;
  backend.connected = false;
  // With the store gone, EnsureDataConnection must return false and make no further backend call.
  bool outlived = EnsureDataConnection() || backend.map_calls + backend.connect_calls != calls;
  return (result ? 1 : 0) | (backend.map_calls << 1) | (backend.connect_calls << 3) |
         (wrong ? 64 : 0) | (outlived ? 128 : 0);
}

TEST_F(ProfileTest, ConnectionUpMeansNoConnectAndNoSettings) {
  platform::ScopedTestFolder empty;
  ASSERT_TRUE(empty.valid());
  // Exit 1: true, with no map or connect call. The empty folder shows no setting was read, since a
  // read would have ended the child.
  EXPECT_EQ(1, wuzo_testing::RunChild("profile_network_choice", {"connected"},
                                      {{"WUZO_PROGRAM_DIR", empty.Native()}}));
}

TEST_F(ProfileTest, RequestsBringUpTheChosenNetworkOrTheServerUrls) {
  struct Case {
    const char* name;
    int exit_code;
  } cases[] = {
      {"automatic", 1 | (1 << 1) | (1 << 3)},  // mapped, connected, true
      {"chosen", 1 | (1 << 3)},                // the stored GUID as it is
      {"unmapped", 1 << 1},                    // false without a connect call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.exit_code,
              wuzo_testing::RunChild("profile_network_choice", {c.name}, {{"WUZO_PROGRAM_DIR", dir_}}));
  }
}

TEST_F(ProfileTest, ProfileDatabaseWithoutItsTableOrFileEndsTheProcess) {
  platform::ScopedTestFolder bad_folder;
  ASSERT_TRUE(bad_folder.valid());
  const std::string bad = bad_folder.Native();
  // No profile.db at all: nothing may create one.
  EXPECT_NE(0, wuzo_testing::RunChild("profile_read_setting", {}, {{"WUZO_PROGRAM_DIR", bad}}));
  EXPECT_FALSE(std::filesystem::exists(bad + "/profile.db"));
  {
    sql::Connection db;
    ASSERT_TRUE(db.Open(FilePath(platform::PlatformPath(bad + "/profile.db"))));
    ASSERT_TRUE(db.Execute("CREATE TABLE other (key TEXT)"));
  }
  // A profile.db without the profile table also ends the child.
  EXPECT_NE(0, wuzo_testing::RunChild("profile_read_setting", {}, {{"WUZO_PROGRAM_DIR", bad}}));
  // The installed folder exits 0, so the failures above come from the database and not from the
  // child.
  EXPECT_EQ(0, wuzo_testing::RunChild("profile_read_setting", {}, {{"WUZO_PROGRAM_DIR", dir_}}));
}

TEST_F(ProfileTest, TokenWrittenByOneProcessIsReadByAnother) {
  ASSERT_EQ(0, wuzo_testing::RunChild("profile_write_token", {kToken}, {{"WUZO_PROGRAM_DIR", dir_}}));
  EXPECT_EQ(UTF8ToWide(kToken), profile_->GetProtectedString(profile_key::WUZO_TOKEN));
  EXPECT_EQ(std::string::npos, FileBytes("profile.db").find(kToken));
}

// The child also checks its own reads, and exits 0 only if every one matched.
TEST_F(ProfileTest, TrafficCountersAreReadAndReset) {
  ASSERT_EQ(0, wuzo_testing::RunChild("profile_read_traffic", {}, {{"WUZO_PROGRAM_DIR", dir_}}));
  EXPECT_EQ("0", RawValue("TRAFFIC_TOTAL_RECEIVED"));
}

TEST_F(ProfileTest, TrafficAddsUpAndTodayStartsAgainOnANewDay) {
  EXPECT_EQ(0, wuzo_testing::RunChild("profile_add_traffic", {},
                                      {{"WUZO_PROGRAM_DIR", dir_}, {"TZ", "UTC"}}));
  // The total is stored as the text of a whole number.
  EXPECT_EQ("160", RawValue("TRAFFIC_TOTAL_SENT"));
}

// Both children start on the same virtual day, so today's counters equal the totals. The sums show
// that no addition from either process was lost.
TEST_F(ProfileTest, TrafficOfTwoProcessesAddingAtOnceIsAllCounted) {
  const std::vector<std::pair<std::string, std::string>> env = {{"WUZO_PROGRAM_DIR", dir_},
                                                                {"TZ", "UTC"}};
  const int first = wuzo_testing::SpawnChild("profile_add_traffic_often", {"100"}, env);
  const int second = wuzo_testing::SpawnChild("profile_add_traffic_often", {"100"}, env);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(0, wuzo_testing::WaitChild(first));
  EXPECT_EQ(0, wuzo_testing::WaitChild(second));
  EXPECT_EQ("200", RawValue("TRAFFIC_TOTAL_SENT"));
  EXPECT_EQ("2000", RawValue("TRAFFIC_TOTAL_RECEIVED"));
  EXPECT_EQ("200", RawValue("TRAFFIC_TODAY_SENT"));
  EXPECT_EQ("2000", RawValue("TRAFFIC_TODAY_RECEIVED"));
}

TEST_F(ProfileTest, TrafficCountsTowardsTheDayItWasMovedOn) {
  struct Case {
    const char* name;
    const char* stored_date;  // nullptr: no day stored yet
    const char* stored_sent;  // today's and in total
    uint64_t start;
    std::vector<std::string> steps;
    const char* today_sent;
    const char* total_sent;
    const char* date;
  } cases[] = {
      {"the same day adds up", "20260301", "7", kNoon, {"a100"}, "107", "107", "20260301"},
      {"a later day starts again", "20260228", "7", kNoon, {"a100"}, "100", "107", "20260301"},
      {"no day stored yet", nullptr, "7", kNoon, {"a100"}, "100", "107", "20260301"},
      {"a clock set back starts again", "20260305", "7", kNoon, {"a100"}, "100", "107", "20260301"},
      {"bytes before midnight stay yesterday's", "20260301", "0", kMidnightLess1Min,
       {"a100", "t60000", "a10"}, "10", "110", "20260302"},
      {"yesterday's bytes after another process began today", "20260301", "0", kMidnightLess1Min,
       {"a100", "d20260302:5", "t60000"}, "5", "100", "20260302"},
      // Counted bytes reach the table a second after the first of them, with
      // the next request: a process killed later loses only what came since.
      {"a count a second old, then killed", "20260301", "7", kNoon,
       {"a100", "t1500", "a10", "t1500", "a1", "k"}, "117", "117", "20260301"},
      {"a count younger than a second, then killed", "20260301", "7", kNoon,
       {"a100", "t500", "a10", "k"}, "7", "7", "20260301"},
  };
  // Each case first deletes every TRAFFIC_ row so earlier cases leave nothing behind, then stores
  // the starting bytes as both today's and the total.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      sql::Connection db;
      ASSERT_TRUE(db.Open(DataDir().AppendASCII("profile.db")));
      ASSERT_TRUE(db.Execute("DELETE FROM profile WHERE key LIKE 'TRAFFIC_%'"));
    }
    for (const char16_t* key : {profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TOTAL_SENT})
      profile_->SetString(key, UTF8ToWide(c.stored_sent));
    if (c.stored_date)
      profile_->SetString(profile_key::TRAFFIC_TODAY_DATE, UTF8ToWide(c.stored_date));
    // The child's arguments are the start FILETIME in decimal, followed by the steps.
    std::vector<std::string> args = {std::to_string(c.start)};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    // In the first killed case, a100 is written 1.5 s later together with a10, giving 7+110=117,
    // while the a1 that came after it dies with the kill. In the second, a10 came only 0.5 s after
    // a100, so nothing was written and 7 remains.
    ASSERT_EQ(0, wuzo_testing::RunChild("profile_traffic_steps", args,
                                        {{"WUZO_PROGRAM_DIR", dir_}, {"TZ", "UTC"}}));
    EXPECT_EQ(c.today_sent, RawValue("TRAFFIC_TODAY_SENT"));
    EXPECT_EQ(c.total_sent, RawValue("TRAFFIC_TOTAL_SENT"));
    EXPECT_EQ(c.date, RawValue("TRAFFIC_TODAY_DATE"));
  }
}

}  // namespace
