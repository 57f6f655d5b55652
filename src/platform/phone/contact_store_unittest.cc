/*
 * Tests the phone's contact store end to end: items are written through the contact object model
 * (PoomApplication, PoomContact) and read back through the "\pim.vol" database calls, while a
 * second SQLite connection checks what has reached the file. Every test starts from a removed
 * store file and a freshly logged-on application, so the store's reopen-on-replace rule gives each
 * test an empty store. Faults are cleared before and after each test because their armed state is
 * shared by the whole process.
 */
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/format_message.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/phone/contact_database.h"
#include "platform/phone/contact_object_model.h"
#include "platform/phone/contact_store.h"
#include "platform/storage/file_io.h"
#include "platform/storage/file_test_support.h"

namespace platform {
namespace {

// Each id's low word is 0x1F, which is 31 or CEVT_LPWSTR, so the store keeps these properties as
// text and drops them when they are empty.
const CEPROPID kFirstName = 0x0082001F;
const CEPROPID kMobile = 0x0096001F;
const CEPROPID kNickname = 0x0086001F;
const CEPROPID kEmail1 = 0x0090001F;

// One record as the database view hands it out.
struct ReadRecord {
  CEOID oid = 0;
  // Property ids in the order the read returned them, so a test can check that the record-id
  // property comes first; the values are split by type into the maps below.
  std::vector<CEPROPID> ids;
  std::map<CEPROPID, std::u16string> texts;
  std::map<CEPROPID, std::string> bytes;
  std::map<CEPROPID, ULONGLONG> times;
};

class PhoneContactStoreTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScopedTestFolder;
    // Set before any test opens the store; the folder is deleted only after the last test of the
    // suite.
    setenv("WUZO_PROGRAM_DIR", folder_->Native().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    ClearPhoneContactFaults();
    // With the file gone, the store's next open finds no file with the kept device and inode and
    // creates an empty one, so no test sees an earlier test's records.
    std::filesystem::remove(PhoneContactStorePath());
    ASSERT_EQ(S_OK, PoomApplication::Create(&app_));
    ASSERT_EQ(S_OK, app_->Logon(nullptr));
  }
  void TearDown() override { ClearPhoneContactFaults(); }

  // Saves a new item with a first name and a mobile number and returns its object id.
  CEOID AddItem(const std::u16string& first_name, const std::u16string& mobile) {
    std::unique_ptr<PoomContact> item;
    EXPECT_EQ(S_OK, app_->CreateContact(&item));
    EXPECT_EQ(S_OK, item->PutText(kFirstName, first_name));
    EXPECT_EQ(S_OK, item->PutText(kMobile, mobile));
    EXPECT_EQ(S_OK, item->Save());
    CEOID oid = 0;
    EXPECT_EQ(S_OK, item->get_Oid(&oid));
    return oid;
  }

  // Reads every record; `last_error` is the error that ended the walk.
  static std::vector<ReadRecord> ReadAll(DWORD* last_error) {
    CEGUID volume;
    std::vector<ReadRecord> records;
    EXPECT_TRUE(CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING));
    HANDLE database = CeOpenDatabaseInDB(&volume, nullptr, nullptr, u"Contacts DataBase",
                                         nullptr, CEDB_AUTOINCREMENT, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, database);
    DWORD index = 0;
    CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, 0, &index);
    // The walk ends when a read returns object id 0; the last error then tells a clean end
    // (ERROR_NO_MORE_ITEMS) from a failed read (ERROR_INVALID_DATA when the kRead fault fires).
    for (;;) {
      WORD count = 0;
      LPBYTE buffer = nullptr;
      DWORD size = 0;
      // CEDB_ALLOWREALLOC lets the read allocate `buffer`; every value is copied into `record`
      // before the buffer is freed with LocalFree.
      CEOID oid =
          CeReadRecordPropsEx(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size, nullptr);
      if (!oid) {
        *last_error = GetLastError();
        break;
      }
      ReadRecord record;
      record.oid = oid;
      const CEPROPVAL* values = reinterpret_cast<const CEPROPVAL*>(buffer);
      for (WORD i = 0; i < count; ++i) {
        record.ids.push_back(values[i].propid);
        switch (values[i].propid & 0xFFFF) {
          case CEVT_LPWSTR:
            record.texts[values[i].propid] = values[i].val.lpwstr;
            break;
          case CEVT_FILETIME:
            record.times[values[i].propid] = FileTimeToUInt64(values[i].val.filetime);
            break;
          case CEVT_STREAM:
            record.bytes[values[i].propid] =
                std::string(reinterpret_cast<const char*>(values[i].val.blob.lpb),
                            values[i].val.blob.dwCount);
            break;
          // PIM_PROPID_RECORD_ID has low word 0x66, which is 102 or CEVT_RECID; its value must
          // repeat the record's object id.
          case CEVT_RECID:
            EXPECT_EQ(oid, values[i].val.ulVal);
            break;
        }
      }
      LocalFree(buffer);
      records.push_back(record);
    }
    CloseHandle(database);
    EXPECT_TRUE(CeUnmountDBVol(&volume));
    return records;
  }

  static ScopedTestFolder* folder_;
  std::unique_ptr<PoomApplication> app_;
};

ScopedTestFolder* PhoneContactStoreTest::folder_ = nullptr;

TEST_F(PhoneContactStoreTest, AnItemWrittenThroughTheObjectModelReadsBackAsARecord) {
  std::unique_ptr<PoomContact> item;
  ASSERT_EQ(S_OK, app_->CreateContact(&item));
  CEOID unsaved = 0;
  // An item has no object id until it is saved.
  EXPECT_EQ(E_FAIL, item->get_Oid(&unsaved));
  ASSERT_EQ(S_OK, item->PutText(kFirstName, u"三"));
  ASSERT_EQ(S_OK, item->PutText(kMobile, u"13800000000"));
  SYSTEMTIME date = {};
  date.wYear = 1980;
  date.wMonth = 3;
  date.wDay = 5;
  date.wHour = 17;
  ASSERT_EQ(S_OK, item->PutBirthday(date));
  CEPROPVAL by_id[2] = {};
  by_id[0].propid = kNickname;
  by_id[0].val.lpwstr = const_cast<LPWSTR>(u"小三");
  by_id[1].propid = kEmail1;
  // An empty text is no property, so kEmail1 must be absent on read-back.
  by_id[1].val.lpwstr = const_cast<LPWSTR>(u"");
  ASSERT_EQ(S_OK, item->SetProps(by_id, 2));
  std::unique_ptr<PoomStream> picture;
  ASSERT_EQ(S_OK, item->OpenPicture(&picture));
  ASSERT_EQ(S_OK, picture->SetSize(4));
  ULONG written = 0;
  ASSERT_EQ(S_OK, picture->Write("JPEG", 4, &written));
  EXPECT_EQ(4u, written);
  ASSERT_EQ(S_OK, picture->Commit(0));
  ASSERT_EQ(S_OK, item->Save());
  CEOID oid = 0;
  ASSERT_EQ(S_OK, item->get_Oid(&oid));
  // Every record's object id has bit 31 set.
  EXPECT_NE(0u, oid & 0x80000000u);

  DWORD error = 0;
  std::vector<ReadRecord> records = ReadAll(&error);
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_ITEMS), error);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(oid, records[0].oid);
  ASSERT_FALSE(records[0].ids.empty());
  EXPECT_EQ(PIM_PROPID_RECORD_ID, records[0].ids[0]);
  EXPECT_EQ(u"三", records[0].texts[kFirstName]);
  EXPECT_EQ(u"13800000000", records[0].texts[kMobile]);
  EXPECT_EQ(u"小三", records[0].texts[kNickname]);
  EXPECT_EQ(0u, records[0].texts.count(kEmail1));
  EXPECT_EQ("JPEG", records[0].bytes[PIM_PROPID_PICTURE]);
  // The birthday was set at 17:00 but is compared with midnight of the same date, so only the date
  // is stored.
  FILETIME midnight;
  date.wHour = 0;
  ASSERT_TRUE(SystemTimeToFileTime(&date, &midnight));
  EXPECT_EQ(FileTimeToUInt64(midnight), records[0].times[PIM_PROPID_BIRTHDAY]);
}

TEST_F(PhoneContactStoreTest, ItemsAreCountedFetchedUpdatedAndDeletedByObjectId) {
  CEOID first = AddItem(u"a", u"1");
  CEOID second = AddItem(u"b", u"2");
  {
    CEGUID volume;
    ASSERT_TRUE(CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING));
    HANDLE database = CeOpenDatabaseInDB(&volume, nullptr, nullptr, u"Contacts DataBase",
                                         nullptr, CEDB_AUTOINCREMENT, nullptr);
    DWORD index = 0;
    EXPECT_EQ(second, CeSeekDatabaseEx(database, CEDB_SEEK_CEOID, second, 0, &index));
    // The index is zero-based: one record, `first`, has a lower id than `second`, so it is 1.
    EXPECT_EQ(1u, index);
    WORD count = 0;
    LPBYTE buffer = nullptr;
    EXPECT_EQ(second, CeReadRecordPropsEx(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer,
                                          nullptr, nullptr));
    LocalFree(buffer);
    CloseHandle(database);
    CeUnmountDBVol(&volume);
  }
  int count = 0;
  ASSERT_EQ(S_OK, app_->GetContactCount(&count));
  EXPECT_EQ(2, count);

  std::unique_ptr<PoomContact> item;
  ASSERT_EQ(S_OK, app_->GetItemFromOid(second, &item));
  // Saving an empty text removes the property, as the read-back below shows.
  ASSERT_EQ(S_OK, item->PutText(kMobile, u""));
  ASSERT_EQ(S_OK, item->Save());
  ASSERT_EQ(S_OK, app_->GetItemFromOid(first, &item));
  ASSERT_EQ(S_OK, item->Delete());
  EXPECT_EQ(E_FAIL, app_->GetItemFromOid(first, &item));
  // This object id names record 0x999, which this test never made.
  EXPECT_EQ(E_FAIL, app_->GetItemFromOid(0x80000999u, &item));

  DWORD error = 0;
  std::vector<ReadRecord> records = ReadAll(&error);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(second, records[0].oid);
  EXPECT_EQ(u"b", records[0].texts[kFirstName]);
  EXPECT_EQ(0u, records[0].texts.count(kMobile));
  ASSERT_EQ(S_OK, app_->GetContactCount(&count));
  EXPECT_EQ(1, count);
}

TEST_F(PhoneContactStoreTest, AnEmptyDatabaseSeeksToNothing) {
  CEGUID volume;
  ASSERT_TRUE(CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING));
  HANDLE database = CeOpenDatabaseInDB(&volume, nullptr, nullptr, u"Contacts DataBase", nullptr,
                                       CEDB_AUTOINCREMENT, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, database);
  DWORD index = 0;
  EXPECT_EQ(0u, CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, 0, &index));
  EXPECT_EQ(0u, CeSeekDatabaseEx(database, CEDB_SEEK_CEOID, 0x80000001u, 0, &index));
  CloseHandle(database);
  CeUnmountDBVol(&volume);
  // Only the "\pim.vol" name mounts.
  EXPECT_FALSE(CeMountDBVolEx(&volume, u"\\other.vol", nullptr, OPEN_EXISTING));
}

TEST_F(PhoneContactStoreTest, InjectedFaultsFailTheirOperation) {
  AddItem(u"a", u"1");
  AddItem(u"b", u"2");
  // A read error after one good record is told apart from the end.
  InjectPhoneContactFault(PhoneContactFault::kRead, 1);
  DWORD error = 0;
  EXPECT_EQ(1u, ReadAll(&error).size());
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), error);
  ClearPhoneContactFaults();

  CEGUID volume;
  // An `after` of 0 makes the fault fire on the very first use.
  InjectPhoneContactFault(PhoneContactFault::kMount, 0);
  EXPECT_FALSE(CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING));
  ClearPhoneContactFaults();
  // kMount was cleared first, so the volume still mounts and only the database open fails.
  InjectPhoneContactFault(PhoneContactFault::kOpen, 0);
  ASSERT_TRUE(CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING));
  EXPECT_EQ(INVALID_HANDLE_VALUE, CeOpenDatabaseInDB(&volume, nullptr, nullptr,
                                                     u"Contacts DataBase", nullptr, 0, nullptr));
  CeUnmountDBVol(&volume);

  std::unique_ptr<PoomApplication> app;
  ASSERT_EQ(S_OK, PoomApplication::Create(&app));
  // The fault hits this second application's logon; an application whose logon failed then creates
  // no contact.
  InjectPhoneContactFault(PhoneContactFault::kLogon, 0);
  EXPECT_EQ(E_FAIL, app->Logon(nullptr));
  std::unique_ptr<PoomContact> item;
  EXPECT_EQ(E_FAIL, app->CreateContact(&item));

  InjectPhoneContactFault(PhoneContactFault::kSave, 0);
  ASSERT_EQ(S_OK, app_->CreateContact(&item));
  EXPECT_EQ(E_FAIL, item->Save());
  InjectPhoneContactFault(PhoneContactFault::kCreate, 0);
  EXPECT_EQ(E_FAIL, app_->CreateContact(&item));
  // Neither the failed save nor the failed create added a record: the count is still the two items
  // from the start.
  int count = 0;
  ASSERT_EQ(S_OK, app_->GetContactCount(&count));
  EXPECT_EQ(2, count);
}

// The records another connection to the store file sees.
int RecordsInFile() {
  // A separate read-only connection sees only what has been committed to the file, not an open
  // batch's transaction; -1 means the file could not be opened or read.
  sqlite3* db = nullptr;
  sqlite3_stmt* count = nullptr;
  int records = -1;
  if (sqlite3_open_v2(PhoneContactStorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
          SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM record", -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW)
    records = sqlite3_column_int(count, 0);
  sqlite3_finalize(count);
  sqlite3_close(db);
  return records;
}

TEST_F(PhoneContactStoreTest, ABatchsItemsReachTheFileTogetherWhenItEnds) {
  AddItem(u"a", u"1");
  EXPECT_EQ(1, RecordsInFile());
  {
    // The outer batch begins one transaction on its first write; b, c and b's deletion all stay
    // inside it.
    PhoneContactBatch batch;
    CEOID b = AddItem(u"b", u"2");
    {
      // The inner batch only lowers the batch depth: its Commit returns true without committing,
      // so c is not in the file yet.
      PhoneContactBatch inner;
      AddItem(u"c", u"3");
      EXPECT_TRUE(inner.Commit());
    }
    std::unique_ptr<PoomContact> item;
    ASSERT_EQ(S_OK, app_->GetItemFromOid(b, &item));
    ASSERT_EQ(S_OK, item->Delete());
    // Another connection still sees only a, since nothing of the batch is committed.
    EXPECT_EQ(1, RecordsInFile());
    // This thread sees its batch at once.
    int count = 0;
    ASSERT_EQ(S_OK, app_->GetContactCount(&count));
    EXPECT_EQ(2, count);
    // Ending the outermost batch commits its transaction, so the file holds a and c.
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(2, RecordsInFile());
  }
  // A batch that ends without Commit commits too.
  {
    PhoneContactBatch batch;
    AddItem(u"d", u"4");
  }
  // The destructor's commit added d: a, c and d.
  EXPECT_EQ(3, RecordsInFile());
}

TEST_F(PhoneContactStoreTest, ARemovedStoreFileIsMadeAnew) {
  AddItem(u"a", u"1");
  // The store compares the file's device and inode on each open, finds the file gone and creates a
  // new one, so a's record does not come back.
  ASSERT_TRUE(std::filesystem::remove(PhoneContactStorePath()));
  AddItem(u"b", u"2");
  DWORD error = 0;
  std::vector<ReadRecord> records = ReadAll(&error);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(u"b", records[0].texts[kFirstName]);
  EXPECT_EQ(1, RecordsInFile());
}

TEST_F(PhoneContactStoreTest, TestsSeedTheStoreFileDirectly) {
  // Writes through the store directly: record 7 is created by the write, and its object id is 7
  // with bit 31 set, 0x80000007.
  ASSERT_TRUE(PhoneContactStoreRecord(7, {{0x0084001F, u"王", 0, {}}, {kMobile, u"139", 0, {}}}));
  DWORD error = 0;
  std::vector<ReadRecord> records = ReadAll(&error);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(0x80000007u, records[0].oid);
  EXPECT_EQ(u"王", records[0].texts[0x0084001F]);
}

}  // namespace
}  // namespace platform
