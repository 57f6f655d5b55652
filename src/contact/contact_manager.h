// The contact cache: every live contact kept in memory, process-wide, in
// name order (ComparePinyin), so that lists, look-ups and searches do not
// touch the database after the first load. ContactManager is the store as
// the screens use it: writes and the remaining queries go to a SQLite store
// of its own (with the phone store and the lock probe), look-ups and lists
// come from the cache. Construct one on the stack for each use; once the
// cache is loaded, construction reads nothing.
//
// Search sessions (ids 1 to 31) hold the hits of one typed pattern, ordered
// by score and then by name, and follow the cache as contacts change.
//
// Threads: the cache changes only on the thread that started observing the
// store (the UI thread); a store notice that arrives on another thread is
// posted to that thread's loop and applied there. Before observing starts,
// or without a loop, notices are applied where they arrive. Every read and
// change holds the cache's lock, so reads from other threads see a whole
// contact. Session listeners are called on the changing thread, outside
// the lock.
#ifndef WUZO_CONTACT_CONTACT_MANAGER_H_
#define WUZO_CONTACT_CONTACT_MANAGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contact/contact_manager_sqlite.h"
#include "contact/contact_store.h"
#include "contact/search_listener.h"

namespace contact {

// One hit of a search, as a page read hands it out.
struct SearchResultItem {
  ContactWithData contact;
  // What the list shows under the name: the matched reading in title case
  // or the matched number, and its mask ('?' where nothing matched).
  std::u16string match_text;
  std::u16string highlight;
};

class ContactManager : public ContactStore {
 public:
  // The number of search sessions that can be open at once.
  static const int kMaxSearches = 31;

  // Loads the cache's contacts when they are not loaded yet.
  ContactManager();
  ~ContactManager() override;

  // Forwarded to the SQLite store; the cache follows its notices.
  int64_t AddContact(ContactWithData* contact) override;
  bool UpdateContact(ContactWithData* contact) override;
  bool DeleteContact(int64_t contact_id) override;
  bool StarContact(int64_t contact_id) override;
  bool UnstarContact(int64_t contact_id) override;
  bool IncreaseVisitCount(int64_t contact_id, int32_t step) override;
  bool BeginEnumeration(ContactWithData* contact) override;
  bool EnumerateNext(ContactWithData* contact) override;
  bool GetStarredContacts(std::vector<Contact>* list) override;
  bool GetFrequentContacts(std::vector<Contact>* list, int32_t limit) override;
  bool AddCustomizedLabel(const std::u16string& label) override;
  bool GetCustomizedLabels(std::vector<std::u16string>* labels) override;
  bool RemoveCustomizedLabel(const std::u16string& label) override;

  // From the cache. The first cached contact with a TEL item equal to
  // `number`.
  bool FindContactByPhone(const std::u16string& number, ContactWithData* contact) override;
  // The first cached contact whose display name is `name` or, failing
  // that for the same contact, that has a TEL item equal to `number`.
  bool FindContactByNameAndPhone(const std::u16string& name, const std::u16string& number,
                                 ContactWithData* contact) override;
  bool GetContactById(int64_t contact_id, ContactWithData* contact) override;
  int64_t GetContactCount() override;
  // Contacts [start, end) without items; false (and an empty list) when
  // `end` is not above `start` or `start` lies past the last contact.
  bool GetContactRange(uint32_t start, uint32_t end, std::vector<Contact>* list) override;

  // The cached contact with that uid, else what the user cache knows of
  // the user (name as first name, avatar, contact_id 0). False for uid 0.
  bool GetContactByUid(int64_t uid, ContactWithData* contact);
  // Name, avatar and contact_id of the cached contact with that uid.
  bool GetWuzoUserByUid(int64_t uid, WuzoUser* user);
  // Replaces `contacts` by a copy of every cached contact, items included.
  bool GetAllContacts(std::vector<ContactWithData>* contacts);

  // Opens a session for `pattern` (UTF-16; empty selects every contact
  // with its first number). With `match_numbers` a pattern of two or more
  // characters also matches telephone numbers. `listener` (may be null,
  // not owned) is told of every later change of the results. Returns the
  // lowest free id, or 0 when all are in use.
  int CreateSearch(const std::u16string& pattern, int match_numbers, SearchListener* listener);
  void FreeSearch(int id);
  // 0 for a session that does not exist.
  int GetSearchResultCount(int id);
  // Appends hits [from, to) (to the end when `to` lies beyond it); false
  // when `from` is negative, `to` is not above `from`, the session does
  // not exist or nothing was appended.
  bool GetSearchResults(int id, int from, int to, std::vector<SearchResultItem>* results);

  // Registers the cache with the store's notices and makes the calling
  // thread's loop the one the cache changes on. Once per process until
  // StopObservingStore.
  static void StartObservingStore();
  static void StopObservingStore();

  // `listener` (not owned) is told of each contact the cache takes in
  // (OnContactAdded) and drops (OnContactDeleted; an update is both), after
  // the sessions, on the thread the cache changes on. Add and remove on
  // that thread.
  static void AddCacheListener(ContactStoreObserver* listener);
  static void RemoveCacheListener(ContactStoreObserver* listener);

  // Asks the service which of `contacts` are its users (by their numbers)
  // and records each answer's uid on the contact's row; the cache follows.
  // False for an empty list or a failed transfer; any other reply is true.
  bool GetContactUIDFromWEB(const std::vector<ContactWithData>& contacts);

  // Empties the cache and closes every session, for a test that starts
  // over with fresh databases. Not while observing.
  static void ResetCacheForTesting();

  // Marks every contact as never uploaded, for the account that takes over.
  bool ResetSyncState();

 private:
  std::unique_ptr<ContactManagerSqlite> store_;
};

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_MANAGER_H_
