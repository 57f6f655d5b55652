/*
 * Implements the contact object model on top of the phone contact store. A PoomContact holds its
 * properties in a map keyed by propid, plus a record id that stays 0 until the first Save creates
 * a store record. Setters and the picture stream change only that map; Save hands the whole map to
 * the store. PoomApplication gates counting, creating and loading on its logged-on flag, and
 * GetItemFromOid fills a new item from a stored record. A PoomStream buffers its bytes and copies
 * them into its item's picture on Commit, so the item must outlive the stream and Save must follow
 * Commit.
 */
#include "platform/phone/contact_object_model.h"

#include <cstring>

#include "platform/kernel/clock.h"

namespace platform {

HRESULT PoomStream::SetSize(ULONGLONG size) {
  // Shrinking pulls the position back to the new end; growing zero-fills and leaves the position
  // alone.
  bytes_.resize(static_cast<size_t>(size));
  if (position_ > bytes_.size()) position_ = bytes_.size();
  return S_OK;
}

HRESULT PoomStream::Write(const void* data, ULONG length, ULONG* written) {
  if (!data && length) return E_INVALIDARG;
  // Writing past the end grows the buffer. Example: 10 bytes, position 8, length 5 gives 13 bytes
  // and position 13.
  if (position_ + length > bytes_.size()) bytes_.resize(position_ + length);
  if (length) memcpy(bytes_.data() + position_, data, length);
  position_ += length;
  if (written) *written = length;
  return S_OK;
}

HRESULT PoomStream::Commit(DWORD /*flags*/) {
  // operator[] creates the picture entry when it is absent; the whole buffer replaces its data,
  // including bytes beyond the last write.
  PhoneContactProperty& picture = item_->properties_[PIM_PROPID_PICTURE];
  picture.propid = PIM_PROPID_PICTURE;
  picture.data = bytes_;
  return S_OK;
}

HRESULT PoomContact::get_Oid(CEOID* oid) {
  if (!oid) return E_INVALIDARG;
  // record_ stays 0 until a Save succeeds, so an unsaved item has no object id.
  if (record_ == 0) return E_FAIL;
  *oid = RecordOid(record_);
  return S_OK;
}

HRESULT PoomContact::PutText(CEPROPID propid, const std::u16string& text) {
  // Only text-typed propids are accepted, judged by the low 16 bits.
  if ((propid & 0xFFFF) != CEVT_LPWSTR) return E_INVALIDARG;
  // Empty text erases the entry, so Save stores no property for it.
  if (text.empty()) {
    properties_.erase(propid);
    return S_OK;
  }
  PhoneContactProperty& property = properties_[propid];
  property.propid = propid;
  property.text = text;
  return S_OK;
}

HRESULT PoomContact::PutBirthday(const SYSTEMTIME& local_date) {
  // Zero-initialised, with only the date fields copied, so the stored value is midnight of that
  // date; a date the conversion rejects gives E_INVALIDARG.
  SYSTEMTIME date = {};
  date.wYear = local_date.wYear;
  date.wMonth = local_date.wMonth;
  date.wDay = local_date.wDay;
  FILETIME file_time;
  if (!SystemTimeToFileTime(&date, &file_time)) return E_INVALIDARG;
  PhoneContactProperty& property = properties_[PIM_PROPID_BIRTHDAY];
  property.propid = PIM_PROPID_BIRTHDAY;
  property.file_time = FileTimeToUInt64(file_time);
  return S_OK;
}

HRESULT PoomContact::SetProps(const CEPROPVAL* values, WORD count) {
  if (!values && count) return E_INVALIDARG;
  if (PhoneContactFaultFires(PhoneContactFault::kSetProps)) return E_FAIL;
  // Every type is checked before any value is applied, so an array with one non-text entry changes
  // nothing.
  for (WORD i = 0; i < count; ++i) {
    if ((values[i].propid & 0xFFFF) != CEVT_LPWSTR) return E_INVALIDARG;
  }
  for (WORD i = 0; i < count; ++i)
    PutText(values[i].propid, values[i].val.lpwstr ? values[i].val.lpwstr : u"");
  return S_OK;
}

HRESULT PoomContact::OpenPicture(std::unique_ptr<PoomStream>* stream) {
  if (PhoneContactFaultFires(PhoneContactFault::kPicture)) return E_FAIL;
  // The stream starts empty rather than with the item's current picture, and keeps a raw pointer
  // to this item.
  stream->reset(new PoomStream(this));
  return S_OK;
}

HRESULT PoomContact::Save() {
  if (PhoneContactFaultFires(PhoneContactFault::kSave)) return E_FAIL;
  // The first Save creates the record; later saves reuse record_ and hand the full map over again.
  if (record_ == 0 && !PhoneContactCreate(&record_)) return E_FAIL;
  std::vector<PhoneContactProperty> properties;
  // Properties come out of the map in ascending propid order.
  for (const auto& entry : properties_) properties.push_back(entry.second);
  return PhoneContactStoreRecord(record_, properties) ? S_OK : E_FAIL;
}

HRESULT PoomContact::Delete() {
  // Deleting an item that was never saved succeeds without touching the store.
  if (record_ == 0) return S_OK;
  return PhoneContactDelete(record_) ? S_OK : E_FAIL;
}

HRESULT PoomApplication::Create(std::unique_ptr<PoomApplication>* app) {
  app->reset(new PoomApplication);
  return S_OK;
}

HRESULT PoomApplication::Logon(HWND /*window*/) {
  if (PhoneContactFaultFires(PhoneContactFault::kLogon)) return E_FAIL;
  logged_on_ = true;
  return S_OK;
}

HRESULT PoomApplication::Logoff() {
  logged_on_ = false;
  return S_OK;
}

HRESULT PoomApplication::GetContactCount(int* count) {
  // Fails when not logged on, or when the store cannot give a count.
  if (!logged_on_ || !PhoneContactCount(count)) return E_FAIL;
  return S_OK;
}

HRESULT PoomApplication::CreateContact(std::unique_ptr<PoomContact>* contact) {
  if (!logged_on_ || PhoneContactFaultFires(PhoneContactFault::kCreate)) return E_FAIL;
  contact->reset(new PoomContact);
  return S_OK;
}

HRESULT PoomApplication::GetItemFromOid(CEOID oid, std::unique_ptr<PoomContact>* contact) {
  if (!logged_on_) return E_FAIL;
  std::vector<PhoneContactProperty> properties;
  const int64_t record = OidRecord(oid);
  // An oid that maps to record 0, or to a record the store cannot load, gives E_FAIL.
  if (record == 0 || !PhoneContactLoad(record, &properties)) return E_FAIL;
  std::unique_ptr<PoomContact> item(new PoomContact);
  item->record_ = record;
  for (PhoneContactProperty& property : properties)
    item->properties_[property.propid] = std::move(property);
  *contact = std::move(item);
  return S_OK;
}

}  // namespace platform
