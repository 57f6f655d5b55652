// The phone's contacts as the platform's database API shows them: the
// volume "\pim.vol" holding the database "Contacts DataBase", one record per
// contact item of the phone's contact store (contact_store.h), each an array
// of property values. Records are read in object-id order; each read hands
// out all of a record's properties, the record id first, in a buffer the
// caller frees with LocalFree. Reading past the last record fails with
// ERROR_NO_MORE_ITEMS; any other failure has another last error.
//
// Database handles are kernel handles (CloseHandle); a handle is used by one
// thread at a time.
#ifndef WUZO_PLATFORM_PHONE_CONTACT_DATABASE_H_
#define WUZO_PLATFORM_PHONE_CONTACT_DATABASE_H_

#include "platform/phone/contact_store.h"
#include "platform/win_types.h"

#define ERROR_NO_MORE_ITEMS 259L

// CeOpenDatabaseInDB: the current record moves on after each read.
#define CEDB_AUTOINCREMENT 0x00000001u
// CeSeekDatabaseEx: to the record whose object id is the value, or to the
// first record.
#define CEDB_SEEK_CEOID 0x00000001u
#define CEDB_SEEK_BEGINNING 0x00000008u
// CeReadRecordPropsEx: the function allocates the buffer.
#define CEDB_ALLOWREALLOC 0x00000001u

struct CEGUID {
  DWORD Data1;
  DWORD Data2;
  DWORD Data3;
  DWORD Data4;
};
typedef CEGUID* PCEGUID;

// Mounts `volume` (only "\pim.vol" exists) and fills `guid`. `flags` must be
// OPEN_EXISTING. FALSE with ERROR_FILE_NOT_FOUND for another volume.
BOOL CeMountDBVolEx(PCEGUID guid, LPCWSTR volume, void* options, DWORD flags);
BOOL CeUnmountDBVol(PCEGUID guid);

// Opens the database `name` ("Contacts DataBase") of a mounted volume;
// INVALID_HANDLE_VALUE when it cannot. `session`, `oid`, `sort` and
// `request` are not used.
HANDLE CeOpenDatabaseInDB(PCEGUID guid, HANDLE session, CEOID* oid, LPCWSTR name, void* sort,
                          DWORD flags, void* request);

// With CEDB_SEEK_BEGINNING: makes the first record current and returns its
// object id; 0 for an empty database. With CEDB_SEEK_CEOID: makes the
// record with object id `value` current; 0 when there is none.
CEOID CeSeekDatabaseEx(HANDLE database, DWORD seek_type, DWORD value, WORD value_count,
                       LPDWORD index);

// Reads every property of the current record (`propids` must be null) into
// a buffer allocated with LocalAlloc (`flags` CEDB_ALLOWREALLOC, `heap`
// null) and moves on. Returns the record's object id and sets `count` and
// `size`; 0 on failure (last error ERROR_NO_MORE_ITEMS past the end).
CEOID CeReadRecordPropsEx(HANDLE database, DWORD flags, LPWORD count, CEPROPID* propids,
                          LPBYTE* buffer, LPDWORD size, HANDLE heap);

#endif  // WUZO_PLATFORM_PHONE_CONTACT_DATABASE_H_
