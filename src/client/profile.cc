/*
 * Keeps the program's settings as key/value text rows of table profile in profile.db, and builds
 * typed getters and setters on GetString and SetString, each of which opens a fresh connection for
 * its one statement. contact.db and wuzo.db are opened lazily, once each under its own mutex, and
 * the server URL, broker host and port are cached under cache_lock_ after their first read. The
 * singleton traits install the process-wide instance as the source of themed images and of the
 * network choice, and remove both hooks before deleting it. Secrets go through protected_setting
 * with a key file in the data directory.
 */
#include "client/profile.h"

#include <netdb.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <new>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "app/themed_images.h"
#include "base/base_paths.h"
#include "base/file_version_info.h"
#include "base/logging.h"
#include "base/path_service.h"
#include "base/singleton.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "client/protected_setting.h"
#include "client/zip_theme_provider.h"
#include "http/connection_manager.h"
#include "platform/storage/file_name_mapping.h"
#include "utils/device_services.h"

// Deployment values, supplied at build time (see client_services.cmake).
namespace client_config {
// Fallbacks used when the profile table has no row for the server URL or broker host;
// kMqFallbackAddress also replaces a broker host that does not resolve.
extern const char kServerUrl[];
extern const char kMqHost[];
extern const char kMqFallbackAddress[];
}  // namespace client_config

namespace {

// Fixed for the per-statement profile.db connections; unlike the shared databases it is not taken
// from BUSY_TIMEOUT.
const int kProfileBusyTimeoutMs = 25000;
// Used for contact.db and wuzo.db when BUSY_TIMEOUT is missing or not
// positive: without it every write made while a synchronisation holds the
// database would fail at once.
const int64_t kDefaultBusyTimeoutMs = 25000;
// Used when WUZO_MQ_PORT is missing, not a number or 0, since GetInt64 reads all three as 0.
const int kDefaultMqPort = 5672;
// What the version texts are when the program file has no version block.
const char16_t kNoVersionBlock[] = u"0.1";

// The program file's version block, null when it has none.
std::unique_ptr<FileVersionInfo> ProgramVersionInfo() {
  FilePath file_path;
  // CHECK aborts the process when the executable's path is unavailable, so the version lookup
  // never runs on an empty path.
  CHECK(PathService::Get(base::FILE_EXE, &file_path));
  return std::unique_ptr<FileVersionInfo>(FileVersionInfo::CreateFileVersionInfo(file_path));
}

// Atomic so SetPhoneIdentitySource can swap the hook while other threads call GetDeviceId; the
// release store pairs with the acquire load there.
std::atomic<Profile::PhoneIdentityFunc> g_phone_identity{utils::GetPhoneDeviceIdentity};

FilePath ExecutableDir() {
  FilePath dir;
  // LOG(FATAL) ends the process, so the singleton is never built over an empty directory.
  if (!PathService::Get(base::DIR_EXE, &dir)) LOG(FATAL) << "error to get exe path";
  return dir;
}

// What the layers below ask of the settings, answered by the process-wide
// store: the theme pack's images, and the network a request brings up.
SkBitmap* ThemedImage(const std::u16string& name) {
  // Goes through GetThemeProvider, so the first image request creates and initialises the theme
  // provider.
  return Profile::GetInstance()->GetThemeProvider()->GetBitmapNamed(name);
}

void ChosenNetwork(GUID* network, std::u16string* server_url) {
  Profile* profile = Profile::GetInstance();
  *network = profile->GetCurrentNetGuid();
  // A null GUID means automatic, and only then is the server URL handed down so the lower layer
  // can pick the network that reaches it; otherwise server_url is left untouched.
  if (Profile::IsAutomaticNetwork(*network)) *server_url = profile->GetServerUrl();
}

struct ProfileTraits {
  static Profile* New() {
    // With nothrow an allocation failure yields null and the hooks stay uninstalled, instead of an
    // exception leaving the singleton.
    Profile* profile = new (std::nothrow) Profile(ExecutableDir());
    if (profile) {
      app::SetThemedImageSource(&ThemedImage);
      SetNetworkChoice(&ChosenNetwork);
    }
    return profile;
  }
  static void Delete(Profile* profile) {
    // Hooks are cleared before the delete, in the reverse order of New, so no image lookup or
    // request reaches a destroyed Profile through them.
    SetNetworkChoice(nullptr);
    app::SetThemedImageSource(nullptr);
    delete profile;
  }
};

// True when the database file exists; Connection::Open would create it.
bool DatabaseFileExists(const FilePath& path) {
  std::string native;
  struct stat info;
  // A failed path conversion counts as missing; S_ISREG also rejects a directory or device of that
  // name.
  return platform::NativePath(path.ToWString().c_str(), &native) && stat(native.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

// SQL function default_label(x): integer 1 gives "cell", 2 gives "internet"; any other integer, or
// a value whose type is not INTEGER such as NULL or the real 1.0, gives the empty string.
void DefaultLabel(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  const char* label = "";
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    sqlite3_int64 property = sqlite3_value_int64(argv[0]);
    if (property == 1)
      label = "cell";
    else if (property == 2)
      label = "internet";
  }
  // SQLITE_STATIC holds because every label is a string literal; -1 makes SQLite measure the text
  // up to its terminator.
  sqlite3_result_text(context, label, -1, SQLITE_STATIC);
}

std::u16string Utf8(const char* text) {
  return UTF8ToWide(text);
}

}  // namespace

Profile* Profile::GetInstance() {
  // Creation and deletion go through ProfileTraits::New and ProfileTraits::Delete.
  return base::Singleton<Profile, ProfileTraits>::get();
}

Profile::Profile(const FilePath& data_dir) : data_dir_(data_dir) {}

Profile::~Profile() {
  theme_provider_.reset();
  // default_label is unregistered from contact.db, by passing null function pointers, before that
  // connection is closed.
  if (contact_db_ && contact_db_->db())
    sqlite3_create_function(contact_db_->db(), "default_label", 1, SQLITE_ANY, nullptr, nullptr,
                            nullptr, nullptr);
  main_db_.reset();
  contact_db_.reset();
}

FilePath Profile::GetDataDir() const {
  return data_dir_;
}

void Profile::InitThemeProvider() {
  if (theme_provider_ready_) return;
  theme_provider_ = std::make_unique<ZipThemeProvider>();
  theme_provider_->Init(this);
  theme_provider_ready_ = true;
}

std::string Profile::GetMessageSoundPath() {
  return WideToUTF8(data_dir_.Append(u"breeding").ToWString());
}

FilePath Profile::GetThemePackPath() {
  return data_dir_.Append(u"theme.zip");
}

FilePath Profile::GetPhoneDbPath() {
  return data_dir_.Append(u"phone.db");
}

ZipThemeProvider* Profile::GetThemeProvider() {
  InitThemeProvider();
  return theme_provider_.get();
}

SkBitmap* Profile::GetDefaultAvatar() {
  return GetThemeProvider()->GetBitmapNamed(u"head_avatar");
}

std::unique_ptr<sql::Connection> Profile::OpenProfileDatabase() {
  FilePath path = data_dir_.Append(u"profile.db");
  auto db = std::make_unique<sql::Connection>();
  // A missing file and an Open failure are both reported with the SQLITE_CANTOPEN text, not the
  // connection's own error message.
  if (!DatabaseFileExists(path) || !db->Open(path)) {
    LOG(FATAL) << "error to open profile database: " << sqlite3_errstr(SQLITE_CANTOPEN);
    return nullptr;
  }
  // Set before the first statement so the table check and the caller's statement wait up to 25 s
  // on another connection's lock instead of failing with SQLITE_BUSY.
  sqlite3_busy_timeout(db->db(), kProfileBusyTimeoutMs);
  // A file without table profile is rejected, so GetString and SetString never run against some
  // other database.
  if (!db->DoesTableExist("profile")) {
    LOG(FATAL) << "invalid profile database.";
    return nullptr;
  }
  return db;
}

std::unique_ptr<sql::Connection> Profile::OpenSharedDatabase(const char* file_name, const char* table,
                                                             const char* invalid_message,
                                                             bool with_default_label) {
  FilePath path = data_dir_.AppendASCII(file_name);
  auto db = std::make_unique<sql::Connection>();
  if (!DatabaseFileExists(path) || !db->Open(path)) {
    LOG(FATAL) << "error to open database: " << sqlite3_errstr(SQLITE_CANTOPEN);
    return nullptr;
  }
  // Read through GetString, which itself opens profile.db, so opening a shared database also
  // depends on profile.db.
  int64_t timeout = GetInt64(profile_key::BUSY_TIMEOUT);
  if (timeout <= 0) timeout = kDefaultBusyTimeoutMs;
  // Clamped because sqlite3_busy_timeout takes an int: a stored 5000000000 becomes 2147483647 ms,
  // while 0 or -5 became 25000 just above.
  sqlite3_busy_timeout(db->db(), static_cast<int>(timeout > INT32_MAX ? INT32_MAX : timeout));
  // Only contact.db gets the function, which is why the destructor unregisters it on that
  // connection alone.
  if (with_default_label &&
      sqlite3_create_function(db->db(), "default_label", 1, SQLITE_ANY, nullptr, DefaultLabel, nullptr,
                              nullptr) != SQLITE_OK) {
    LOG(FATAL) << "create default_label fail: " << sqlite3_errmsg(db->db());
    return nullptr;
  }
  if (!db->DoesTableExist(table)) {
    LOG(FATAL) << invalid_message;
    return nullptr;
  }
  return db;
}

sql::Connection* Profile::GetContactDatabase() {
  // The lock makes concurrent first callers share a single open; a failed open leaves contact_db_
  // null, so the next call tries again.
  std::lock_guard<std::mutex> hold(contact_db_lock_);
  if (!contact_db_)
    contact_db_ = OpenSharedDatabase("contact.db", "contact", "invalid contact database.", true);
  return contact_db_.get();
}

sql::Connection* Profile::GetMainDatabase() {
  std::lock_guard<std::mutex> hold(main_db_lock_);
  if (!main_db_) main_db_ = OpenMainDatabase();
  return main_db_.get();
}

std::unique_ptr<sql::Connection> Profile::OpenMainDatabase() {
  // Neither locked nor cached: every call returns a separate connection with the same busy
  // time-out and table check.
  return OpenSharedDatabase("wuzo.db", "tweet", "invalid wuzo database.", false);
}

std::u16string Profile::GetString(const char16_t* key) {
  // The connection is closed when db leaves scope at each return.
  std::unique_ptr<sql::Connection> db = OpenProfileDatabase();
  if (!db) return std::u16string();
  sql::Statement statement(db->GetUniqueStatement("SELECT value FROM profile WHERE key = ?"));
  statement.BindString(0, WideToUTF8(key));
  // No matching row reads as empty, so a missing key and a stored empty value look the same.
  if (!statement.Step()) return std::u16string();
  return UTF8ToWide(statement.ColumnString(0));
}

void Profile::SetString(const char16_t* key, const std::u16string& value) {
  std::unique_ptr<sql::Connection> db = OpenProfileDatabase();
  if (!db) return;
  sql::Statement statement(
      db->GetUniqueStatement("INSERT OR REPLACE INTO profile (key, value) VALUES (?, ?)"));
  statement.BindString(0, WideToUTF8(key));
  statement.BindString(1, WideToUTF8(value));
  statement.Run();
}

void Profile::SetInt(const char16_t* key, int value) {
  SetString(key, IntToWString(value));
}

void Profile::SetInt64(const char16_t* key, int64_t value) {
  SetString(key, Int64ToWString(value));
}

bool Profile::GetBool(const char16_t* key) {
  // For example "2" and "-1" are true, while "", "0" and "abc" are false.
  return GetInt64(key) != 0;
}

int64_t Profile::GetInt64(const char16_t* key) {
  return WideStringToInt64Value(GetString(key));
}

double Profile::GetDouble(const char16_t* key) {
  return WideStringToDoubleValue(GetString(key));
}

FilePath Profile::KeyFilePath() const {
  return data_dir_.Append(u"profile.key");
}

bool Profile::SetProtectedString(const char16_t* key, const std::u16string& value) {
  std::string key_file;
  std::string stored;
  // If either step fails nothing is written, so an existing row keeps its previous content.
  if (!platform::NativePath(KeyFilePath().ToWString().c_str(), &key_file) ||
      !protected_setting::Protect(key_file, WideToUTF8(key), WideToUTF8(value), &stored)) {
    LOG(ERROR) << "cannot protect setting " << WideToUTF8(key) << "; it is not stored";
    return false;
  }
  // The encrypted form is stored as an ordinary profile row under the same key.
  SetString(key, UTF8ToWide(stored));
  return true;
}

std::u16string Profile::GetProtectedString(const char16_t* key) {
  std::string stored = WideToUTF8(GetString(key));
  std::string key_file;
  std::string plain;
  if (!platform::NativePath(KeyFilePath().ToWString().c_str(), &key_file) ||
      !protected_setting::Unprotect(key_file, WideToUTF8(key), stored, &plain)) {
    LOG(ERROR) << "setting " << WideToUTF8(key) << " does not decrypt";
    return std::u16string();
  }
  std::u16string value = UTF8ToWide(plain);
  // A non-empty row not in protected form holds plain text from an earlier installation and is
  // rewritten encrypted; a failure there only logs, and the value is still returned.
  if (!stored.empty() && !protected_setting::IsProtected(stored)) SetProtectedString(key, value);
  return value;
}

std::u16string Profile::GetServerUrl() {
  std::lock_guard<std::mutex> hold(cache_lock_);
  // The row is read only while the cache is empty, so a later change to WUZO_SERVER_URL is not
  // seen by this process.
  if (server_url_.empty()) server_url_ = GetString(profile_key::WUZO_SERVER_URL);
  if (server_url_.empty()) server_url_ = Utf8(client_config::kServerUrl);
  return server_url_;
}

std::u16string Profile::GetMqHost() {
  std::u16string host;
  {
    std::lock_guard<std::mutex> hold(cache_lock_);
    if (mq_host_.empty()) mq_host_ = GetString(profile_key::WUZO_MQ_HOST);
    if (mq_host_.empty()) mq_host_ = Utf8(client_config::kMqHost);
    host = mq_host_;
  }
  // The look-up may take long: other threads keep reading the cache meanwhile.
  struct addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  // The lookup only tests that the name resolves; the result is freed at once and the host text
  // itself is returned.
  if (getaddrinfo(WideToUTF8(host).c_str(), nullptr, &hints, &found) == 0) {
    freeaddrinfo(found);
    return host;
  }
  std::lock_guard<std::mutex> hold(cache_lock_);
  // From here mq_host_ is no longer empty, so later calls resolve the fallback instead of
  // rereading WUZO_MQ_HOST.
  mq_host_ = Utf8(client_config::kMqFallbackAddress);
  return mq_host_;
}

int Profile::GetMqPort() {
  std::lock_guard<std::mutex> hold(cache_lock_);
  // 0 doubles as "not yet read", so a stored 0 or a non-number falls back to 5672 and that is
  // cached.
  if (mq_port_ == 0) {
    mq_port_ = static_cast<int>(GetInt64(profile_key::WUZO_MQ_PORT));
    if (mq_port_ == 0) mq_port_ = kDefaultMqPort;
  }
  return mq_port_;
}

int Profile::GetFavoriteViewId() {
  int id = static_cast<int>(GetInt64(profile_key::WUZO_FAVORITEVIEW_ID));
  // Read from the row on every call; 0 from a missing or non-numeric row becomes 1.
  if (id == 0) id = 1;
  std::lock_guard<std::mutex> hold(cache_lock_);
  favorite_view_id_ = id;
  return id;
}

void Profile::SetFavoriteViewId(int id) {
  SetInt64(profile_key::WUZO_FAVORITEVIEW_ID, id);
}

int Profile::GetSoundClose() {
  // Any non-zero stored integer reads as 1, so the result is 0 or 1.
  return GetBool(profile_key::WUZO_SOUND_CLOSE) ? 1 : 0;
}

void Profile::SetSoundClose(int close) {
  SetInt(profile_key::WUZO_SOUND_CLOSE, close);
}

int Profile::GetShockClose() {
  return GetBool(profile_key::WUZO_SHOCK_CLOSE) ? 1 : 0;
}

void Profile::SetShockClose(int close) {
  SetInt(profile_key::WUZO_SHOCK_CLOSE, close);
}

void Profile::SetCountry(const std::u16string& name, const std::u16string& number) {
  SetString(profile_key::WUZO_COUNTRY_NAME, name);
  SetString(profile_key::WUZO_COUNTRY_NUM, number);
}

std::u16string Profile::GetCountryName() {
  return GetString(profile_key::WUZO_COUNTRY_NAME);
}

std::u16string Profile::GetCountryNum() {
  return GetString(profile_key::WUZO_COUNTRY_NUM);
}

std::u16string Profile::GetUnreadId() {
  return GetString(profile_key::WUZO_UNREAD_ID);
}

void Profile::SetUnreadId(const std::u16string& id) {
  SetString(profile_key::WUZO_UNREAD_ID, id);
}

std::u16string Profile::GetIssuer() {
  return GetString(profile_key::WUZO_ISSUER);
}

GUID Profile::GetCurrentNetGuid() {
  std::u16string text = GetString(profile_key::CURRENT_NET_GUID);
  GUID guid = GUID_NULL;
  // An empty row gives GUID_NULL, which IsAutomaticNetwork treats as the automatic network.
  if (!text.empty()) CLSIDFromString(text.c_str(), &guid);
  return guid;
}

void Profile::SetCurrentNetGuid(const GUID& guid) {
  // A braced GUID string is 38 characters, plus one for the terminator.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  SetString(profile_key::CURRENT_NET_GUID, text);
}

std::u16string Profile::GetDeviceId() {
  std::u16string id = GetString(profile_key::WUZO_DEVICEID);
  if (!id.empty()) return id;
  // The phone identity is used only when the hook returns true with non-empty text; otherwise a
  // random GUID string is made. Either way it is stored, so later calls return the same id.
  if (!g_phone_identity.load(std::memory_order_acquire)(&id) || id.empty()) {
    GUID guid = GUID_NULL;
    CoCreateGuid(&guid);
    OLECHAR text[39];
    StringFromGUID2(guid, text, 39);
    id = text;
  }
  SetString(profile_key::WUZO_DEVICEID, id);
  return id;
}

bool Profile::IsFullScreen() {
  // These static helpers go through the singleton, so they always use the program folder's
  // profile.db.
  return GetInstance()->GetBool(profile_key::FULLSCREEN);
}

void Profile::SetFullScreen(int on) {
  GetInstance()->SetInt(profile_key::FULLSCREEN, on);
}

bool Profile::IsFuzzySearch() {
  return GetInstance()->GetBool(profile_key::FUZZY_SEARCH);
}

void Profile::SetFuzzySearch(int on) {
  GetInstance()->SetInt(profile_key::FUZZY_SEARCH, on);
}

bool Profile::IsAutomaticNetwork(const GUID& guid) {
  return IsEqualGUID(guid, GUID_NULL);
}

std::u16string Profile::BuildRestUrl(const std::u16string& path) {
  return GetServerUrl() + path;
}

std::u16string Profile::BuildRestUrl(const std::u16string& path,
                                     const std::map<std::u16string, std::u16string>& query) {
  std::u16string url = BuildRestUrl(path);
  char16_t separator = u'?';
  // std::map iterates in key order: path "/x" with {b:2, a:1} gives the server URL followed by
  // "/x?a=1&b=2".
  for (const auto& pair : query) {
    url += separator;
    url += pair.first + u"=" + pair.second;
    separator = u'&';
  }
  return url;
}

std::u16string Profile::GetProductVersion() {
  // The executable's version block is read again on every call.
  std::unique_ptr<FileVersionInfo> info = ProgramVersionInfo();
  return info ? info->product_version() : kNoVersionBlock;
}

std::u16string Profile::GetFileVersion() {
  std::unique_ptr<FileVersionInfo> info = ProgramVersionInfo();
  return info ? info->file_version() : kNoVersionBlock;
}

void Profile::SetPhoneIdentitySource(PhoneIdentityFunc source) {
  // Null restores the default hook, so a test can undo its override.
  g_phone_identity.store(source ? source : utils::GetPhoneDeviceIdentity, std::memory_order_release);
}
