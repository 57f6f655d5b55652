// The bridge between the contact model and the phone's own contact store:
// writes go through the phone's contact object model (create, rewrite and
// delete items by object id, count them); reads map a record of the phone's
// contacts database to a contact. Write and read share one table of phone
// properties, so a contact written to the phone reads back the same way as
// far as the phone can hold it.
//
// Used by one thread at a time, the thread of the store that owns it.
#ifndef WUZO_CONTACT_POOM_MANAGER_H_
#define WUZO_CONTACT_POOM_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contact/contact.h"
#include "platform/phone/contact_object_model.h"

// Turns the letters a-z of `text` into A-Z in place.
void ToUpperAscii(std::u16string* text);

class PoomManager {
 public:
  PoomManager();
  // Logs off when logged on.
  virtual ~PoomManager();

  PoomManager(const PoomManager&) = delete;
  PoomManager& operator=(const PoomManager&) = delete;

  // The application object, created and logged on at first use. Failure
  // to do either is fatal.
  platform::PoomApplication* GetApp();

  // Creates a phone item for `contact`, writes it and stores the item's
  // object id as its phone_cid. False when no item could be made or saved.
  bool AddContact(ContactWithData* contact);
  // Rewrites the item of the contact's phone_cid (its numbers, e-mail
  // addresses, addresses and relations cleared first). False when there is
  // no such item or the write fails.
  bool UpdateContact(ContactWithData* contact);
  // True when the phone holds an item with object id `oid`.
  bool HasContact(int64_t oid);
  // Deletes the item with object id `oid`; true also when there is none.
  bool DeleteContact(int64_t oid);
  // Items in the phone's contacts folder; 0 when it cannot be read.
  int CountContacts();

  // Maps a record of the phone's contacts database to `contact`, every item
  // marked poom_related 1. When `slots` is given it receives, for each item
  // of data_, the phone property it was read from (an address: its
  // street's). Always true.
  bool ReadContactFromRecord(const CEPROPVAL* values, int count, ContactWithData* contact,
                             std::vector<CEPROPID>* slots = nullptr);
  // The checksum of what the phone holds for item `oid`: the record read
  // back and mapped as the local synchronisation maps it. False when the
  // record cannot be read.
  bool ComputeStoredCrc(int64_t oid, int64_t* crc);

  // The checksum the local synchronisation would compute for the item
  // WriteContact makes of `contact` (ComputeStoredCrc once it is written),
  // without writing anything: it tells whether a phone record holds what
  // `contact` would put there.
  static int64_t PhoneCrcOf(const ContactWithData& contact);
  // Upper-cases the item labels and sorts the items: the order the contact
  // store writes a contact's items to the phone in, so that the slot each
  // one lands on can be told again from the stored contact alone.
  static void OrderItems(ContactWithData* contact);
  // For each item of `contact`, in data_ order, the phone property
  // WriteContact puts it on once OrderItems has ordered the items (an
  // address: its street's), or 0 for an item the phone has no slot left
  // for: an item read back from that slot is the item written there.
  static void PhoneSlotsOf(const ContactWithData& contact, std::vector<CEPROPID>* slots);
  // Every record of the phone's contacts database whose object id is not
  // in `skip` (phone_cid values), by the checksum of what it holds, into
  // `oids_by_crc` (phone_cid values). False when the database cannot be
  // read to its end.
  bool ChecksumsOfItems(const std::set<int64_t>& skip,
                        std::multimap<int64_t, int64_t>* oids_by_crc);

  // Writes the contact into `item` and saves it. Upper-cases the item
  // labels in place and marks every item written with poom_related 1.
  bool WriteContact(platform::PoomContact* item, ContactWithData* contact);
  // Empties the numbers, e-mail addresses, the three addresses, the web
  // page, spouse and children of `item`.
  void ClearContactProperties(platform::PoomContact* item);
  // Writes `bitmap` as JPEG into the picture stream and commits it. S_OK or
  // the failing step's result.
  HRESULT SetContactPicture(const SkBitmap& bitmap, platform::PoomStream* stream);

 private:
  class ContactsDatabase;
  struct ItemFields;
  // What WriteContact puts on an item for `contact`; upper-cases the item
  // labels and marks the items it places, as WriteContact does.
  static void PlanItem(ContactWithData* contact, ItemFields* fields);

  std::unique_ptr<platform::PoomApplication> app_;
};

#endif  // WUZO_CONTACT_POOM_MANAGER_H_
