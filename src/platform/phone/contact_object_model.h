// The phone's contact object model, as the contacts bridge writes through
// it: the application object (log on and off, the default contacts folder's
// item count, new items, items by object id), contact items (the item's
// own setters, birthday, the generic set-properties call, the picture
// stream, save, delete) and the picture stream. Items are kept in the
// phone's contact store (contact_store.h); an item's changes reach it only
// when the item is saved.
//
// Objects are owned by their caller and used by one thread at a time;
// different objects may be used on different threads.
#ifndef WUZO_PLATFORM_PHONE_CONTACT_OBJECT_MODEL_H_
#define WUZO_PLATFORM_PHONE_CONTACT_OBJECT_MODEL_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/phone/contact_store.h"
#include "platform/win_types.h"

namespace platform {

class PoomContact;

// The picture property of one item, opened for reading and writing. What is
// written replaces the picture when the stream is committed.
class PoomStream {
 public:
  explicit PoomStream(PoomContact* item) : item_(item) {}
  PoomStream(const PoomStream&) = delete;
  PoomStream& operator=(const PoomStream&) = delete;

  HRESULT SetSize(ULONGLONG size);
  // Writes at the current position; `written` may be null.
  HRESULT Write(const void* data, ULONG length, ULONG* written);
  HRESULT Commit(DWORD flags);

 private:
  PoomContact* item_;
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

class PoomContact {
 public:
  PoomContact(const PoomContact&) = delete;
  PoomContact& operator=(const PoomContact&) = delete;

  // The item's object id; E_FAIL for an item that was never saved.
  HRESULT get_Oid(CEOID* oid);
  // The item's own text setters (first name, mobile telephone number, ...),
  // each named by the property it sets; the empty text clears it.
  HRESULT PutText(CEPROPID propid, const std::u16string& text);
  // The birthday as a local date (the time of day is dropped).
  HRESULT PutBirthday(const SYSTEMTIME& local_date);
  // The generic call: sets every text property of the array at once.
  HRESULT SetProps(const CEPROPVAL* values, WORD count);
  // Opens the picture property (read and write).
  HRESULT OpenPicture(std::unique_ptr<PoomStream>* stream);
  HRESULT Save();
  HRESULT Delete();

 private:
  friend class PoomApplication;
  friend class PoomStream;
  PoomContact() = default;

  int64_t record_ = 0;  // 0 until saved
  std::map<CEPROPID, PhoneContactProperty> properties_;
};

class PoomApplication {
 public:
  // Stands in for creating the in-process application object.
  static HRESULT Create(std::unique_ptr<PoomApplication>* app);

  PoomApplication(const PoomApplication&) = delete;
  PoomApplication& operator=(const PoomApplication&) = delete;

  HRESULT Logon(HWND window);
  HRESULT Logoff();
  // The number of items in the default contacts folder.
  HRESULT GetContactCount(int* count);
  // A new, unsaved contact item.
  HRESULT CreateContact(std::unique_ptr<PoomContact>* contact);
  // The item with object id `oid`; E_FAIL when there is none.
  HRESULT GetItemFromOid(CEOID oid, std::unique_ptr<PoomContact>* contact);

 private:
  PoomApplication() = default;

  bool logged_on_ = false;
};

}  // namespace platform

#endif  // WUZO_PLATFORM_PHONE_CONTACT_OBJECT_MODEL_H_
