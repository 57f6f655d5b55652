/*
 * Implements the database API over the phone contact store. Mounting accepts only the one volume
 * name and stamps the guid with a mark. Opening needs a mounted guid and the one database name,
 * and registers a kernel handle for a per-open cursor holding a record id. Seeking sets that
 * cursor. Each read loads the current record, advances the cursor and returns all its properties
 * in one LocalAlloc block. Contact-store fault hooks can force mount, open and read to fail. A
 * read before any seek finds the cursor at 0 and reports no more items.
 */
#include "platform/phone/contact_database.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/format_message.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/storage/file_io.h"

namespace {

const char16_t kVolume[] = u"\\pim.vol";
const char16_t kDatabase[] = u"Contacts DataBase";
// Marks a guid filled by CeMountDBVolEx.
const DWORD kVolumeMark = 0x70696D76;

// The current record is named by its id, so a walk costs one look-up per
// record whatever the store holds.
class ContactDatabase : public platform::KernelObject {
 public:
  // Set from CEDB_AUTOINCREMENT at open; it only matters when the current record no longer loads:
  // when set, the read skips ahead, and when clear, the read fails and the cursor stays put.
  bool auto_increment = false;
  int64_t current = 0;  // 0: past the end, or not sought yet
};

// A guid counts as mounted only while Data1 holds the mark; the other fields are not checked, and
// unmounting zeroes the guid so it stops passing.
bool IsMounted(const CEGUID* guid) {
  return guid && guid->Data1 == kVolumeMark;
}

}  // namespace

BOOL CeMountDBVolEx(PCEGUID guid, LPCWSTR volume, void* /*options*/, DWORD flags) {
  // Any flag other than OPEN_EXISTING is refused, so no volume is created here.
  if (!guid || !volume || flags != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Names are compared as whole strings, so any other spelling of the volume fails with
  // file-not-found.
  if (std::u16string(volume) != kVolume ||
      platform::PhoneContactFaultFires(platform::PhoneContactFault::kMount)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  *guid = CEGUID{kVolumeMark, 0, 0, 1};
  return TRUE;
}

BOOL CeUnmountDBVol(PCEGUID guid) {
  if (!IsMounted(guid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *guid = CEGUID{};
  return TRUE;
}

HANDLE CeOpenDatabaseInDB(PCEGUID guid, HANDLE /*session*/, CEOID* /*oid*/, LPCWSTR name,
                          void* /*sort*/, DWORD flags, void* /*request*/) {
  if (!IsMounted(guid) || !name || std::u16string(name) != kDatabase ||
      platform::PhoneContactFaultFires(platform::PhoneContactFault::kOpen)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Built before the store check; if the store fails to open, the shared pointer drops it on
  // return.
  auto database = std::make_shared<ContactDatabase>();
  database->auto_increment = (flags & CEDB_AUTOINCREMENT) != 0;
  if (!platform::PhoneContactStoreOpens()) {
    SetLastError(ERROR_GEN_FAILURE);
    return INVALID_HANDLE_VALUE;
  }
  return platform::RegisterHandle(database);
}

CEOID CeSeekDatabaseEx(HANDLE handle, DWORD seek_type, DWORD value, WORD /*value_count*/,
                       LPDWORD index) {
  auto database = platform::LookupHandleAs<ContactDatabase>(handle);
  // An unknown handle, or one of another kind, returns 0.
  if (!database) return 0;
  if (seek_type != CEDB_SEEK_BEGINNING && seek_type != CEDB_SEEK_CEOID) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Reset first, so a failed seek leaves the cursor at 0 rather than at the old record, and the
  // next read reports no more items.
  database->current = 0;
  if (seek_type == CEDB_SEEK_BEGINNING) {
    // The return value is ignored; only current is tested below.
    platform::PhoneContactNextId(0, &database->current);
  } else {
    const int64_t record = platform::OidRecord(value);
    // Only values with the top bit set are taken as object ids; a value without it, a record id of
    // 0, or a record that no longer exists leaves current at 0.
    if ((value & 0x80000000u) && record != 0 && platform::PhoneContactExists(record))
      database->current = record;
  }
  if (database->current == 0) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return 0;
  }
  int position = 0;
  // index is written only when the store gives a position; otherwise it is left untouched.
  if (index && platform::PhoneContactPosition(database->current, &position))
    *index = static_cast<DWORD>(position);
  return platform::RecordOid(database->current);
}

CEOID CeReadRecordPropsEx(HANDLE handle, DWORD flags, LPWORD count, CEPROPID* propids,
                          LPBYTE* buffer, LPDWORD size, HANDLE heap) {
  auto database = platform::LookupHandleAs<ContactDatabase>(handle);
  if (!database) return 0;
  // Only the allocate-for-me mode is supported: count and buffer given, no propid filter, no heap,
  // and CEDB_ALLOWREALLOC set.
  if (!count || !buffer || propids || heap || !(flags & CEDB_ALLOWREALLOC)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::PhoneContactFaultFires(platform::PhoneContactFault::kRead)) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  std::vector<platform::PhoneContactProperty> properties;
  int64_t record = 0;
  // A record deleted since the seek is skipped.
  for (;;) {
    record = database->current;
    if (record == 0) {
      SetLastError(ERROR_NO_MORE_ITEMS);
      return 0;
    }
    const bool found = platform::PhoneContactLoad(record, &properties);
    // A found record always advances the cursor; a missing one advances only with auto-increment,
    // and the loop then tries the next. Example: records 5 and 7, with 5 deleted after the seek:
    // with auto-increment the read returns 7 and moves on from 7; without it the read fails and
    // current stays 5.
    if (found || database->auto_increment) {
      int64_t next = 0;
      // With no next id the cursor becomes 0, so the following read reports no more items.
      database->current = platform::PhoneContactNextId(record, &next) ? next : 0;
    }
    if (found) break;
    if (!database->auto_increment) {
      SetLastError(ERROR_NO_MORE_ITEMS);
      return 0;
    }
  }
  const CEOID oid = platform::RecordOid(record);

  // One block: the value array, then the texts and bytes it points at.
  const size_t values = properties.size() + 1;
  // One extra slot holds the record id ahead of the properties. Example, with N the size of
  // CEPROPVAL: a 3-character text and a 4-byte blob give 3N, plus 8 text bytes with the
  // terminator, plus 4 blob bytes.
  size_t total = values * sizeof(CEPROPVAL);
  for (const auto& property : properties)
    total += (property.text.size() + 1) * sizeof(char16_t) + property.data.size();
  LPBYTE block = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, total));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Zeroing gives union bytes that are never written a defined value.
  memset(block, 0, total);
  CEPROPVAL* out = reinterpret_cast<CEPROPVAL*>(block);
  // tail walks the area after the array, where text and blob bytes are packed in property order
  // with no padding.
  LPBYTE tail = block + values * sizeof(CEPROPVAL);
  out[0].propid = PIM_PROPID_RECORD_ID;
  out[0].val.ulVal = oid;
  for (size_t i = 0; i < properties.size(); ++i) {
    const auto& property = properties[i];
    CEPROPVAL& value = out[i + 1];
    value.propid = property.propid;
    // The low 16 bits of a propid carry its value type.
    switch (property.propid & 0xFFFF) {
      case CEVT_LPWSTR: {
        size_t bytes = (property.text.size() + 1) * sizeof(char16_t);
        memcpy(tail, property.text.c_str(), bytes);
        value.val.lpwstr = reinterpret_cast<LPWSTR>(tail);
        tail += bytes;
        break;
      }
      case CEVT_FILETIME:
        // The 64-bit time is split into the low and high 32-bit halves.
        value.val.filetime.dwLowDateTime = static_cast<DWORD>(property.file_time);
        value.val.filetime.dwHighDateTime = static_cast<DWORD>(property.file_time >> 32);
        break;
      // Every other type is stored as a blob; an empty one still points at the current tail, with
      // a count of 0.
      default:
        if (!property.data.empty()) memcpy(tail, property.data.data(), property.data.size());
        value.val.blob.dwCount = static_cast<DWORD>(property.data.size());
        value.val.blob.lpb = tail;
        tail += property.data.size();
        break;
    }
  }
  // The caller's previous block is freed only once the new one is built, so every earlier failure
  // leaves the old buffer untouched.
  if (*buffer) LocalFree(*buffer);
  *buffer = block;
  *count = static_cast<WORD>(values);
  if (size) *size = static_cast<DWORD>(total);
  return oid;
}
