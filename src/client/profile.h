// Profile: the process-wide settings store and the owner of the program's
// data locations.
//
// The data directory is the program folder. Settings are text rows of table
// profile in profile.db; every read or write opens its own connection for
// that one statement (25000 ms busy time-out), so the table is safe across
// threads and processes. contact.db and wuzo.db are opened once, on first
// request, and the one connection each is handed to every caller. The
// server URL and the broker host and port are read once and cached.
//
// Thread safety: the shared connections and the caches are made once under
// their own locks, so threads asking first at the same time all get the
// same connection and the same value. Using a shared connection is left to
// its callers (one thread at a time). The theme provider is the UI
// thread's.
#ifndef WUZO_PROFILE_H_
#define WUZO_PROFILE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/file_path.h"
#include "platform/kernel/guid.h"

class SkBitmap;
class ZipThemeProvider;

namespace sql {
class Connection;
}

// The keys of table profile.
namespace profile_key {
inline constexpr char16_t WUZO_SERVER_URL[] = u"WUZO_SERVER_URL";
inline constexpr char16_t WUZO_MQ_HOST[] = u"WUZO_MQ_HOST";
inline constexpr char16_t WUZO_MQ_PORT[] = u"WUZO_MQ_PORT";
inline constexpr char16_t WUZO_FAVORITEVIEW_ID[] = u"WUZO_FAVORITEVIEW_ID";
inline constexpr char16_t WUZO_SOUND_CLOSE[] = u"WUZO_SOUND_CLOSE";
inline constexpr char16_t WUZO_SHOCK_CLOSE[] = u"WUZO_SHOCK_CLOSE";
inline constexpr char16_t WUZO_COUNTRY_NAME[] = u"WUZO_COUNTRY_NAME";
inline constexpr char16_t WUZO_COUNTRY_NUM[] = u"WUZO_COUNTRY_NUM";
inline constexpr char16_t WUZO_UNREAD_ID[] = u"WUZO_UNREAD_ID";
inline constexpr char16_t WUZO_ISSUER[] = u"WUZO_ISSUER";
inline constexpr char16_t CURRENT_NET_GUID[] = u"CURRENT_NET_GUID";
inline constexpr char16_t WUZO_DEVICEID[] = u"WUZO_DEVICEID";
inline constexpr char16_t FULLSCREEN[] = u"FULLSCREEN";
inline constexpr char16_t FUZZY_SEARCH[] = u"FUZZY_SEARCH";
inline constexpr char16_t WUZO_RUNNED[] = u"WUZO_RUNNED";
inline constexpr char16_t LAST_UNZIPPED[] = u"LAST_UNZIPPED";
inline constexpr char16_t CUSTOMIZED_LABEL[] = u"CUSTOMIZED_LABEL";
inline constexpr char16_t BUSY_TIMEOUT[] = u"BUSY_TIMEOUT";
inline constexpr char16_t TRAFFIC_TODAY_SENT[] = u"TRAFFIC_TODAY_SENT";
inline constexpr char16_t TRAFFIC_TODAY_RECEIVED[] = u"TRAFFIC_TODAY_RECEIVED";
inline constexpr char16_t TRAFFIC_TOTAL_SENT[] = u"TRAFFIC_TOTAL_SENT";
inline constexpr char16_t TRAFFIC_TOTAL_RECEIVED[] = u"TRAFFIC_TOTAL_RECEIVED";
// The local date (YYYYMMDD) the today counters belong to.
inline constexpr char16_t TRAFFIC_TODAY_DATE[] = u"TRAFFIC_TODAY_DATE";
inline constexpr char16_t WUZO_USERID[] = u"WUZO_USERID";
inline constexpr char16_t WUZO_USERNAME[] = u"WUZO_USERNAME";
inline constexpr char16_t WUZO_REALNAME[] = u"WUZO_REALNAME";
inline constexpr char16_t WUZO_AVATAR_URL[] = u"WUZO_AVATAR_URL";
inline constexpr char16_t WUZO_AUTOLOGIN[] = u"WUZO_AUTOLOGIN";
inline constexpr char16_t WUZO_TOKEN[] = u"WUZO_TOKEN";
inline constexpr char16_t WUZO_TOKEN_SECRET[] = u"WUZO_TOKEN_SECRET";
inline constexpr char16_t WUZO_QUEUE_NAME[] = u"WUZO_QUEUE_NAME";
inline constexpr char16_t WUZO_USER_STATUS[] = u"WUZO_USER_STATUS";
inline constexpr char16_t PHONE_NUMBER[] = u"PHONE_NUMBER";
inline constexpr char16_t IS_WAITING_VERIFY_CODE[] = u"IS_WAITING_VERIFY_CODE";
}  // namespace profile_key

class Profile {
 public:
  // Answers the phone line's identity (true and the text) or false when the
  // phone has no cellular line.
  typedef bool (*PhoneIdentityFunc)(std::u16string* identity);

  // The process-wide instance over the program folder, created on first use
  // and deleted by the exit manager. While it lives it is the source of the
  // themed images (its theme provider's, app/themed_images.h) and of the
  // network choice of HTTP requests (CURRENT_NET_GUID, else the server URL's
  // network).
  static Profile* GetInstance();

  // A store over `data_dir` (the singleton uses the executable's directory).
  explicit Profile(const FilePath& data_dir);
  virtual ~Profile();

  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  virtual FilePath GetDataDir() const;
  // Creates and initialises the theme provider on the first call only.
  virtual void InitThemeProvider();
  // The message sound's path without ".wav", in UTF-8.
  virtual std::string GetMessageSoundPath();
  virtual FilePath GetThemePackPath();
  // The shared connections; null (after a FATAL log) when the file cannot be
  // opened or lacks its table. Owned by the Profile.
  virtual sql::Connection* GetContactDatabase();
  virtual sql::Connection* GetMainDatabase();
  // A connection of the caller's own to wuzo.db, set up as the shared one:
  // what it commits in a transaction is its own. Null (after a FATAL log)
  // as for GetMainDatabase.
  std::unique_ptr<sql::Connection> OpenMainDatabase();
  // A new connection for one statement, or null (after a FATAL log).
  virtual std::unique_ptr<sql::Connection> OpenProfileDatabase();
  virtual FilePath GetPhoneDbPath();
  virtual ZipThemeProvider* GetThemeProvider();
  // The themed "head_avatar" image, or null.
  virtual SkBitmap* GetDefaultAvatar();

  // One row of table profile; a missing row reads as "".
  std::u16string GetString(const char16_t* key);
  void SetString(const char16_t* key, const std::u16string& value);
  void SetInt(const char16_t* key, int value);
  void SetInt64(const char16_t* key, int64_t value);
  // Non-zero integer text.
  bool GetBool(const char16_t* key);
  // 0 for "" or text that is not a number.
  int64_t GetInt64(const char16_t* key);
  double GetDouble(const char16_t* key);

  // Secrets (the token and its secret): stored encrypted under a key kept in
  // "profile.key" beside the databases, readable by the owner only. The
  // reader also accepts a plain value written by an earlier installation and
  // stores it back encrypted. Returns false, storing nothing, when the key
  // cannot be made or read. Values never reach the log.
  bool SetProtectedString(const char16_t* key, const std::u16string& value);
  // "" when the row is missing or does not decrypt.
  std::u16string GetProtectedString(const char16_t* key);

  std::u16string GetServerUrl();
  // The broker host, resolved on every call; a host that does not resolve
  // is replaced by the fallback address for the rest of the process.
  std::u16string GetMqHost();
  int GetMqPort();
  int GetFavoriteViewId();
  void SetFavoriteViewId(int id);
  int GetSoundClose();
  void SetSoundClose(int close);
  int GetShockClose();
  void SetShockClose(int close);
  void SetCountry(const std::u16string& name, const std::u16string& number);
  std::u16string GetCountryName();
  std::u16string GetCountryNum();
  std::u16string GetUnreadId();
  void SetUnreadId(const std::u16string& id);
  std::u16string GetIssuer();
  GUID GetCurrentNetGuid();
  void SetCurrentNetGuid(const GUID& guid);
  // The stored device id, generated and stored when missing.
  std::u16string GetDeviceId();

  static bool IsFullScreen();
  static void SetFullScreen(int on);
  static bool IsFuzzySearch();
  static void SetFuzzySearch(int on);
  // True when all 16 bytes are zero.
  static bool IsAutomaticNetwork(const GUID& guid);

  static int64_t GetAssistantUid() { return 353; }
  static std::u16string GetMqVirtualHost() { return u"/"; }

  // The server URL followed directly by `path`; `query` pairs follow as
  // "?k=v&k=v", nothing escaped.
  std::u16string BuildRestUrl(const std::u16string& path);
  std::u16string BuildRestUrl(const std::u16string& path,
                              const std::map<std::u16string, std::u16string>& query);

  // The "ProductVersion" and "FileVersion" texts of the program file's
  // version block (the executable's), "0.1" when it has none.
  static std::u16string GetProductVersion();
  static std::u16string GetFileVersion();

  // Replaces the phone line that GetDeviceId asks (the device services'
  // GetPhoneDeviceIdentity); null restores it. For tests.
  static void SetPhoneIdentitySource(PhoneIdentityFunc source);

 private:
  // Opens a shared connection to `file_name`, checking `table`.
  std::unique_ptr<sql::Connection> OpenSharedDatabase(const char* file_name, const char* table,
                                                      const char* invalid_message,
                                                      bool with_default_label);
  FilePath KeyFilePath() const;

  bool theme_provider_ready_ = false;
  std::mutex contact_db_lock_;
  std::unique_ptr<sql::Connection> contact_db_;
  std::mutex main_db_lock_;
  std::unique_ptr<sql::Connection> main_db_;
  // Guards the server URL, broker host and port caches and the favourite
  // view id.
  std::mutex cache_lock_;
  std::u16string server_url_;
  std::u16string mq_host_;
  int mq_port_ = 0;
  int favorite_view_id_ = 0;
  FilePath data_dir_;
  std::unique_ptr<ZipThemeProvider> theme_provider_;
};

#endif  // WUZO_PROFILE_H_
