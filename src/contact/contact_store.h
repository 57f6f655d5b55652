// The contact store as the screens, the cache and the synchronisations see
// it: writes, look-ups, lists, an enumeration and the user's own labels.
// Implemented over contact.db (ContactManagerSqlite) and by the contact
// cache. Lists hold contacts without their items. Objects are used by one
// thread at a time.
//
// The store's observers form one process-wide list, added to and removed
// from on the UI thread at start-up and shut-down and by a synchronisation
// thread at its start and end. Its lock is held while it changes and while
// a notification walks it, so the two threads never meet inside it.
#ifndef WUZO_CONTACT_CONTACT_STORE_H_
#define WUZO_CONTACT_CONTACT_STORE_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/observer_list.h"
#include "contact/contact.h"
#include "contact/contact_store_observer.h"

namespace contact {

class ContactStore {
 public:
  ContactStore() = default;
  virtual ~ContactStore() = default;

  ContactStore(const ContactStore&) = delete;
  ContactStore& operator=(const ContactStore&) = delete;

  // The process-wide observer list; walk or change it holding
  // observer_lock() (recursive: an observer may write to the store).
  static ObserverList<ContactStoreObserver>& observers();
  static std::recursive_mutex& observer_lock();
  // Change the list under its lock.
  static void AddObserver(ContactStoreObserver* observer);
  static void RemoveObserver(ContactStoreObserver* observer);

  // The new contact_id, 0 on failure.
  virtual int64_t AddContact(ContactWithData* contact) = 0;
  virtual bool UpdateContact(ContactWithData* contact) = 0;
  virtual bool DeleteContact(int64_t contact_id) = 0;
  virtual bool StarContact(int64_t contact_id) = 0;
  virtual bool UnstarContact(int64_t contact_id) = 0;
  virtual bool IncreaseVisitCount(int64_t contact_id, int32_t step) = 0;
  // The look-ups fill a contact passed without items.
  virtual bool FindContactByPhone(const std::u16string& number, ContactWithData* contact) = 0;
  virtual bool FindContactByNameAndPhone(const std::u16string& name,
                                         const std::u16string& number,
                                         ContactWithData* contact) = 0;
  virtual bool GetContactById(int64_t contact_id, ContactWithData* contact) = 0;
  virtual int64_t GetContactCount() = 0;
  // Contacts [start, end) in name order.
  virtual bool GetContactRange(uint32_t start, uint32_t end, std::vector<Contact>* list) = 0;
  // The first contact of an enumeration in name order, then each next one;
  // false at the end.
  virtual bool BeginEnumeration(ContactWithData* contact) = 0;
  virtual bool EnumerateNext(ContactWithData* contact) = 0;
  virtual bool GetStarredContacts(std::vector<Contact>* list) = 0;
  virtual bool GetFrequentContacts(std::vector<Contact>* list, int32_t limit) = 0;
  virtual bool AddCustomizedLabel(const std::u16string& label) = 0;
  // Appends the labels to `labels`.
  virtual bool GetCustomizedLabels(std::vector<std::u16string>* labels) = 0;
  virtual bool RemoveCustomizedLabel(const std::u16string& label) = 0;

  // Every contact: GetContactRange(0, 4294967295).
  bool GetContactList(std::vector<Contact>* list);
};

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_STORE_H_
