// The phone's contact store, kept for the stand-ins of its two views: the
// contact object model (contact_object_model.h) writes it, the "\pim.vol"
// database (contact_database.h) reads it. One store per program folder, an
// SQLite file at device/contacts/pim.db that tests may seed:
//
//   record (id INTEGER PRIMARY KEY AUTOINCREMENT)
//   property (record INTEGER, propid INTEGER, text TEXT, number INTEGER,
//             data BLOB, PRIMARY KEY (record, propid))
//
// A record's object id is its id with bit 31 set. A property holds text
// (type CEVT_LPWSTR), a FILETIME as a 64-bit number (CEVT_FILETIME) or bytes
// (CEVT_STREAM, CEVT_BLOB) by the type in the low word of its id; an empty
// text is no property. Tests inject faults to see the callers' failure
// paths. Thread safe; other processes may use the file at the same time.
//
// The file stays open for the process (it is opened again when it was
// removed or replaced, as tests do), and each write is committed at once
// unless a PhoneContactBatch of the writing thread is open.
#ifndef WUZO_PLATFORM_PHONE_CONTACT_STORE_H_
#define WUZO_PLATFORM_PHONE_CONTACT_STORE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win_types.h"

typedef DWORD CEOID;
typedef DWORD CEPROPID;

// Property value types (low word of a property id).
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64
#define CEVT_BLOB 65
#define CEVT_STREAM 100
#define CEVT_RECID 102

// The property every record reports first: its object id.
#define PIM_PROPID_RECORD_ID static_cast<CEPROPID>(0x10000066)
// The birthday (a local FILETIME) and the picture (JPEG bytes).
#define PIM_PROPID_BIRTHDAY static_cast<CEPROPID>(0x00F00040)
#define PIM_PROPID_PICTURE static_cast<CEPROPID>(0x00FF0064)

typedef WORD* LPWORD;

struct CEBLOB {
  DWORD dwCount;
  LPBYTE lpb;
};

union CEVALUNION {
  short iVal;
  USHORT uiVal;
  LONG lVal;
  ULONG ulVal;
  FILETIME filetime;
  LPWSTR lpwstr;
  CEBLOB blob;
  BOOL boolVal;
  double dblVal;
};

// One property of a record: its id, and the value of the id's type.
struct CEPROPVAL {
  CEPROPID propid;
  WORD wLenData;
  WORD wFlags;
  CEVALUNION val;
};

namespace platform {

// One stored property value.
struct PhoneContactProperty {
  CEPROPID propid = 0;
  std::u16string text;            // CEVT_LPWSTR
  ULONGLONG file_time = 0;        // CEVT_FILETIME
  std::vector<uint8_t> data;      // CEVT_STREAM, CEVT_BLOB
};

// The failures a test can make the phone's store report.
enum class PhoneContactFault {
  kLogon,        // the object model refuses to log on
  kCreate,       // no new contact item
  kSetProps,     // the generic set-properties call fails
  kPicture,      // the picture property cannot be opened
  kSave,         // saving an item fails
  kMount,        // the database volume does not mount
  kOpen,         // the contacts database does not open
  kRead,         // reading a record fails (not "no more items")
};

// Makes `fault` happen after `after` further uses of the operation succeed
// (0: at once), and on every use from then on until cleared.
void InjectPhoneContactFault(PhoneContactFault fault, int after);
void ClearPhoneContactFaults();
// True when the operation of `fault` must fail now; counts one use.
bool PhoneContactFaultFires(PhoneContactFault fault);

// The store file of this program folder, in UTF-8.
std::string PhoneContactStorePath();

// The object id of record `id`, and back.
CEOID RecordOid(int64_t id);
int64_t OidRecord(CEOID oid);

// Groups the store writes this thread makes while the batch lives into one
// transaction: they reach the file together when the outermost batch ends,
// and a process that dies before that leaves none of them. Reads of this
// thread see them at once; other threads' calls wait for the end of the
// batch. Batches nest; an inner one only counts.
class PhoneContactBatch {
 public:
  PhoneContactBatch();
  // Commits, when Commit was not called.
  ~PhoneContactBatch();
  PhoneContactBatch(const PhoneContactBatch&) = delete;
  PhoneContactBatch& operator=(const PhoneContactBatch&) = delete;

  // Ends the batch now. False when its writes could not be committed; they
  // are then lost, and the caller must not record them as done. True for an
  // inner batch and for a batch that wrote nothing.
  bool Commit();

 private:
  bool open_ = true;
};

// The store's operations. False when the file cannot be opened or written.
bool PhoneContactStoreOpens();
bool PhoneContactIds(std::vector<int64_t>* ids);
// The number of records, and of records whose id is below `id`.
bool PhoneContactCount(int* count);
bool PhoneContactPosition(int64_t id, int* position);
// The first record id above `after`; false when there is none or the file
// cannot be read.
bool PhoneContactNextId(int64_t after, int64_t* id);
bool PhoneContactExists(int64_t id);
// Appends a new empty record; its id.
bool PhoneContactCreate(int64_t* id);
// The properties of record `id` in property-id order; false when there is
// no such record.
bool PhoneContactLoad(int64_t id, std::vector<PhoneContactProperty>* properties);
// Replaces record `id`'s properties by `properties` (creating the record
// when it is gone). Empty texts are dropped.
bool PhoneContactStoreRecord(int64_t id, const std::vector<PhoneContactProperty>& properties);
bool PhoneContactDelete(int64_t id);

}  // namespace platform

#endif  // WUZO_PLATFORM_PHONE_CONTACT_STORE_H_
