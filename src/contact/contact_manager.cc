/*
 * Keeps a process-wide copy of the contact store in memory, sorted in pinyin name order with each
 * name prepared for matching, and answers lookups and numbered search sessions from that copy.
 * Writes go straight to a store object; the copy follows them only through the store's add, update
 * and delete notices. Each notice removes and re-inserts the contact, patches every open session's
 * sorted results, and tells session and cache listeners once the lock is released. One recursive
 * mutex guards the copy, and notices that arrive off the thread that started observing are posted
 * to that thread's loop. Contact rows load lazily first, and their items load later, only when
 * asked for.
 */
#include "contact/contact_manager.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "app/sql/transaction.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "base/observer_list.h"
#include "base/time_ticker.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/profile.h"
#include "contact/rest_json.h"
#include "contact/wuzo_user_manager.h"
#include "platform/kernel/last_error.h"
#include "utils/name_match.h"
#include "utils/name_match_keys.h"
#include "utils/name_match_search.h"
#include "utils/pinyin.h"

namespace contact {

namespace {

// A cached contact; its name prepared for matching is kept beside it, in
// the cache's `keys`.
struct CachedContact {
  // The display name is computed once, here. It orders the cache and is what name matching and
  // GetWuzoUserByUid see, so a changed contact is handled by replacing its entry, as Apply does.
  explicit CachedContact(ContactWithData from)
      : contact(std::move(from)), name(contact.GetDisplayName()) {}

  ContactWithData contact;
  std::u16string name;
};

// One contact's place in a session. It points into the cache, and Remove erases it from every
// session before the contact it points at is destroyed.
struct SearchHit {
  CachedContact* contact = nullptr;
  int score = 0;
  std::u16string match_text;
  std::u16string highlight;
};

// The results are kept in HitBefore order by CreateSearch and Insert. For an empty pattern every
// score is 0, so that order is simply the cache's name order.
struct SearchSession {
  std::u16string pattern;
  int match_numbers = 0;
  std::vector<SearchHit> results;
  SearchListener* listener = nullptr;
};

bool NameBefore(const CachedContact& a, const CachedContact& b) {
  return utils::ComparePinyin(a.name.c_str(), b.name.c_str()) < 0;
}

bool HitBefore(const SearchHit& a, const SearchHit& b) {
  // Higher scores come first. Ties are ordered by NameBefore alone, so stable_sort and upper_bound
  // keep cache order among hits that compare neither way.
  if (a.score != b.score) return a.score > b.score;
  return NameBefore(*a.contact, *b.contact);
}

// The first telephone in item order, used as the detail of each hit for an empty pattern. It is
// empty when the contact has no telephone or its items were never loaded.
std::u16string FirstNumber(const ContactWithData& contact) {
  for (const ContactData& item : contact.data_)
    if (item.property == ContactData::TEL) return item.value;
  return std::u16string();
}

bool HasNumber(const ContactWithData& contact, const std::u16string& number) {
  for (const ContactData& item : contact.data_)
    if (item.property == ContactData::TEL && item.value == number) return true;
  return false;
}

// Only ASCII letters change case; every other character passes through unchanged.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

// What one pattern is matched with: its two forms and the prepared query.
struct Pattern {
  Pattern(const std::u16string& text, int numbers, bool fuzzy)
      : wide(text), utf8(WideToUTF8(text)), match_numbers(numbers), query(fuzzy, false, utf8) {}

  const std::u16string wide;
  const std::string utf8;
  const int match_numbers;
  const utils::NameMatchKeys::Query query;
};

// The two texts the list shows for a name matched with `reading`.
void ShowReading(const std::string& reading, std::u16string* match_text,
                 std::u16string* highlight) {
  std::u16string text = UTF8ToWide(reading);
  match_text->resize(text.size());
  highlight->resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts_word = i == 0 || text[i - 1] == u' ';
    (*match_text)[i] = starts_word ? AsciiUpper(text[i]) : AsciiLower(text[i]);
    (*highlight)[i] = text[i] >= u'A' && text[i] <= u'Z' ? text[i] : u'?';
  }
}

bool MatchesNumbers(const Pattern& pattern) {
  // Numbers are tried only when asked for and the pattern has at least two characters. So "1"
  // never matches a number, while "13" may.
  return pattern.match_numbers && pattern.wide.size() >= 2;
}

// The score of `contact` for `pattern` by its numbers alone, with the
// texts the list shows; 0 when none matches.
int MatchNumbers(const CachedContact& contact, const Pattern& pattern, std::u16string* match_text,
                 std::u16string* highlight) {
  if (!MatchesNumbers(pattern)) return 0;
  // The first telephone that scores above 0 wins, and its whole number becomes the detail; the
  // numbers after it are not tried.
  for (const ContactData& item : contact.contact.data_) {
    if (item.property != ContactData::TEL) continue;
    const int score = utils::MatchSubstringWide(item.value, pattern.wide, highlight);
    if (score > 0) {
      *match_text = item.value;
      return score;
    }
  }
  return 0;
}

// The score of `contact` (its name prepared as `keys`) for `pattern`, with
// the two texts the list shows; 0 when it does not match. Keypad digits are
// not read as letters here, so digits match numbers only.
int MatchContact(const CachedContact& contact, const utils::NameMatchKeys& keys,
                 const Pattern& pattern, std::u16string* match_text, std::u16string* highlight) {
  std::string reading;
  const int score = keys.Match(pattern.query, &reading);
  // A name hit wins. The numbers are tried only when the name scores 0.
  if (score != 0) {
    ShowReading(reading, match_text, highlight);
    return score;
  }
  return MatchNumbers(contact, pattern, match_text, highlight);
}

// The hit `contact` gives in a session of `pattern`; false for none.
bool MakeHit(CachedContact* contact, const utils::NameMatchKeys& keys, const Pattern& pattern,
             SearchHit* hit) {
  hit->contact = contact;
  // An empty pattern takes every contact with score 0 and its first number as the detail, so such
  // a session lists the whole cache.
  if (pattern.wide.empty()) {
    hit->score = 0;
    hit->match_text = FirstNumber(contact->contact);
    hit->highlight.clear();
    return true;
  }
  hit->score = MatchContact(*contact, keys, pattern, &hit->match_text, &hit->highlight);
  // Any score below 1 is not a hit.
  return hit->score >= 1;
}

// The kinds of store notice. Apply handles an update as a removal followed by an add.
enum Notice { kAdded, kUpdated, kDeleted };

// The process-wide cache. Everything below `lock` is guarded by it.
class Cache : public ContactStoreObserver {
 public:
  // Loads what is asked for and not loaded yet; false when a query does
  // not prepare (the flag stays clear, so the next use tries again).
  bool Load(bool items);

  void OnContactAdded(int64_t id) override { Receive(kAdded, id); }
  void OnContactUpdated(int64_t id) override { Receive(kUpdated, id); }
  void OnContactDeleted(int64_t id) override { Receive(kDeleted, id); }
  void OnContactVisited(int64_t) override {}

  // Applies a notice on the cache's own thread.
  void Apply(Notice notice, int64_t id);

  // The hits of `pattern` over every contact, in cache order (not sorted).
  // Follows on from the last pattern searched: when it only grew at its
  // end, only the contacts the last one hit are tried again.
  void Search(const Pattern& pattern, bool fuzzy, std::vector<SearchHit>* hits);
  // Forgets the last pattern searched; after every change of the contacts.
  void ForgetSearch();

  // Recursive because FindCached and the ContactManager readers hold it and then call Load, which
  // takes it again.
  std::recursive_mutex lock;
  // Kept sorted by NameBefore. The entries are owning pointers, so hits keep pointing at the same
  // contact while the vector shifts.
  std::vector<std::unique_ptr<CachedContact>> contacts;
  // The names of `contacts` prepared for matching, index for index.
  std::vector<utils::NameMatchKeys> keys;
  // Each flag is set only when its load finishes. A failed load leaves it clear, so the next call
  // tries again.
  bool contacts_loaded = false;
  bool items_loaded = false;
  // Keyed by session id, from 1 to kMaxSearches; CreateSearch probes ids in ascending order.
  std::map<int, SearchSession> sessions;
  // Told of each contact the cache takes in or drops; changed and walked
  // on the cache's thread only.
  ObserverList<ContactStoreObserver> listeners;
  // Stops a second StartObservingStore from registering the cache again.
  bool observing = false;
  // The loop of the thread the cache changes on; null applies notices
  // where they arrive.
  base::MessageLoop* home = nullptr;

 private:
  class NoticeTask : public base::Task {
   public:
    // Carries one notice to the home loop, where Run applies it.
    NoticeTask(Cache* cache, Notice notice, int64_t id) : cache_(cache), notice_(notice), id_(id) {}
    void Run() override { cache_->Apply(notice_, id_); }

   private:
    Cache* cache_;
    Notice notice_;
    int64_t id_;
  };

  void Receive(Notice notice, int64_t id);
  bool LoadContacts();
  bool LoadItems();
  // Each appends the listeners of the sessions it changed.
  void Remove(int64_t id, std::vector<SearchListener*>* told);
  void Insert(std::unique_ptr<CachedContact> contact, utils::NameMatchKeys name_keys,
              std::vector<SearchListener*>* told);

  // The last pattern searched and how; `last_search` narrows names from
  // keystroke to keystroke, `last_hits` the contacts whose numbers may
  // still match. Null search: nothing to follow on from.
  std::unique_ptr<utils::NameSearch> last_search;
  // The fuzziness the name search was built with; when it changes, the search is rebuilt.
  bool last_fuzzy = false;
  std::u16string last_pattern;
  int last_numbers = 0;
  // Cache indices, in ascending order, of every contact the last search hit by name or by number.
  std::vector<uint32_t> last_hits;
};

Cache& TheCache() {
  // Built on first use and never deleted. The store's observer list and any posted task can
  // therefore point at it for the whole process.
  static Cache* cache = new Cache;
  return *cache;
}

bool Cache::Load(bool items) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // Contacts always load before items, because LoadItems files each row under a contact that is
  // already cached.
  if (!LoadContacts()) return false;
  return !items || LoadItems();
}

bool Cache::LoadContacts() {
  if (contacts_loaded) return true;
  TimeTicker::Start();
  std::vector<Contact> rows;
  // The read runs with the lock held, so other callers wait for it. The ticker is stopped on both
  // the failure path and the success path.
  if (!ContactManagerSqlite(false, true).GetContactRange(0, 0, &rows)) {
    TimeTicker::Stop(__FILE__, __LINE__, "load contact table");
    return false;
  }
  contacts.clear();
  contacts.reserve(rows.size());
  for (Contact& row : rows) {
    ContactWithData contact;
    // Only the Contact part is taken here; the items stay empty until LoadItems.
    static_cast<Contact&>(contact) = std::move(row);
    contacts.push_back(std::make_unique<CachedContact>(std::move(contact)));
  }
  // The sort is stable, so contacts whose names compare equal keep the order the store gave them.
  std::stable_sort(contacts.begin(), contacts.end(),
                   [](const std::unique_ptr<CachedContact>& a,
                      const std::unique_ptr<CachedContact>& b) { return NameBefore(*a, *b); });
  // The old search's indices no longer name the same contacts, so that search is dropped. `keys`
  // is then rebuilt index for index with `contacts`.
  ForgetSearch();
  keys.clear();
  keys.reserve(contacts.size());
  for (const auto& cached : contacts) keys.emplace_back(cached->name);
  contacts_loaded = true;
  TimeTicker::Stop(__FILE__, __LINE__, "load contact table");
  return true;
}

bool Cache::LoadItems() {
  if (items_loaded) return true;
  sql::Connection* db = Profile::GetInstance()->GetContactDatabase();
  // With no database this returns false with the flag still clear, so the next Load tries again.
  if (!db) return false;
  TimeTicker::Start();
  sql::Statement rows(db->GetUniqueStatement("SELECT * FROM data ORDER BY identifier"));
  if (!rows.is_valid()) {
    TimeTicker::Stop(__FILE__, __LINE__, "load data table");
    return false;
  }
  std::unordered_map<int64_t, CachedContact*> by_id;
  // Each contact's items are cleared first, so a reload does not double them.
  for (auto& cached : contacts) {
    cached->contact.data_.clear();
    by_id[cached->contact.contact_id_] = cached.get();
  }
  // Rows arrive in identifier order, so each contact's items keep that order. Rows for contacts
  // that are not cached are skipped.
  while (rows.Step()) {
    auto it = by_id.find(rows.ColumnInt64ByName("contact_id"));
    if (it == by_id.end()) continue;
    ContactData item;
    item.property = rows.ColumnInt64ByName("property");
    item.identifier = rows.ColumnInt64ByName("identifier");
    item.label = UTF8ToWide(rows.ColumnStringByName("label"));
    item.value = UTF8ToWide(rows.ColumnStringByName("value"));
    it->second->contact.data_.push_back(std::move(item));
  }
  // Number matching reads the items, so hits remembered from before the load no longer hold.
  ForgetSearch();
  items_loaded = true;
  TimeTicker::Stop(__FILE__, __LINE__, "load data table");
  return true;
}

void Cache::Receive(Notice notice, int64_t id) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Off the home loop the notice is posted and this returns at once. Otherwise the lock is
    // released before Apply runs here, because Apply reads the store unlocked.
    if (home && base::MessageLoop::current() != home) {
      home->PostTask(FROM_HERE, new NoticeTask(this, notice, id));
      return;
    }
  }
  Apply(notice, id);
}

void Cache::Apply(Notice notice, int64_t id) {
  // The contact is read before the lock is taken, so readers on other
  // threads never wait for the database.
  std::unique_ptr<CachedContact> fresh;
  std::unique_ptr<utils::NameMatchKeys> fresh_keys;
  if (notice != kDeleted) {
    ContactWithData contact;
    // A failed read leaves `fresh` null, so an add or update then only removes the contact.
    if (ContactManagerSqlite(false, true).GetContactById(id, &contact)) {
      fresh = std::make_unique<CachedContact>(std::move(contact));
      fresh_keys = std::make_unique<utils::NameMatchKeys>(fresh->name);
    }
  }
  std::vector<SearchListener*> told;
  const bool added = fresh != nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // If the cache cannot load, the notice is dropped and nobody is told.
    if (!LoadContacts() || !LoadItems()) return;
    // An update is a removal and an add; an add also removes first, so a
    // contact the load already brought in is not cached twice.
    Remove(id, &told);
    if (fresh) Insert(std::move(fresh), std::move(*fresh_keys), &told);
  }
  // Listeners run after the lock is released. A session hit by both the removal and the insert
  // appears twice in `told` and is told twice.
  for (SearchListener* listener : told) listener->OnSearchChanged();
  // Worked cases: an update sends deleted and then added, and a delete sends deleted. An add sends
  // added. An update whose read failed sends deleted only, and an add whose read failed sends
  // nothing.
  if (notice != kAdded) FOR_EACH_OBSERVER(ContactStoreObserver, listeners, OnContactDeleted(id));
  if (added) FOR_EACH_OBSERVER(ContactStoreObserver, listeners, OnContactAdded(id));
}

void Cache::Remove(int64_t id, std::vector<SearchListener*>* told) {
  auto cached = std::find_if(contacts.begin(), contacts.end(),
                             [id](const std::unique_ptr<CachedContact>& c) {
                               return c->contact.contact_id_ == id;
                             });
  // A contact that is not cached changes no session, and the last search is kept.
  if (cached == contacts.end()) return;
  for (auto& entry : sessions) {
    std::vector<SearchHit>& hits = entry.second.results;
    auto hit = std::find_if(hits.begin(), hits.end(), [&cached](const SearchHit& h) {
      return h.contact == cached->get();
    });
    if (hit == hits.end()) continue;
    // Only the first hit that points at the contact is erased from each session.
    hits.erase(hit);
    if (entry.second.listener) told->push_back(entry.second.listener);
  }
  ForgetSearch();
  // The index is taken while `cached` still points into `contacts`, and `keys` is erased at that
  // index so the two vectors stay aligned.
  keys.erase(keys.begin() + (cached - contacts.begin()));
  contacts.erase(cached);
}

void Cache::Insert(std::unique_ptr<CachedContact> contact, utils::NameMatchKeys name_keys,
                   std::vector<SearchListener*>* told) {
  CachedContact* added = contact.get();
  // upper_bound places the contact after any equal names, where the stable load sort would put a
  // later row.
  auto place = std::upper_bound(contacts.begin(), contacts.end(), contact,
                                [](const std::unique_ptr<CachedContact>& a,
                                   const std::unique_ptr<CachedContact>& b) {
                                  return NameBefore(*a, *b);
                                });
  ForgetSearch();
  // `keys` is inserted at the same index first. `place` points into `contacts`, which that insert
  // does not move, and `key` stays valid for the loop below because `keys` is not touched again.
  const auto key = keys.insert(keys.begin() + (place - contacts.begin()), std::move(name_keys));
  contacts.insert(place, std::move(contact));
  // The fuzzy setting is read now rather than stored with each session, so a setting changed since
  // a session was created applies to this insert.
  const bool fuzzy = Profile::IsFuzzySearch();
  for (auto& entry : sessions) {
    SearchSession& session = entry.second;
    SearchHit hit;
    // A Pattern is prepared per session for this one contact. A session with an empty pattern
    // takes it with score 0.
    if (!MakeHit(added, *key, Pattern(session.pattern, session.match_numbers, fuzzy), &hit))
      continue;
    // upper_bound with HitBefore keeps the results sorted, placing the new hit after equal ones.
    // In an empty-pattern session that spot is the contact's name position.
    auto at = std::upper_bound(session.results.begin(), session.results.end(), hit, HitBefore);
    session.results.insert(at, std::move(hit));
    if (session.listener) told->push_back(session.listener);
  }
}

void Cache::Search(const Pattern& pattern, bool fuzzy, std::vector<SearchHit>* hits) {
  // The name search is rebuilt over the current keys when there is none (after every change of the
  // cache) or when fuzziness switched. Starting over also drops last_pattern and last_hits.
  if (!last_search || last_fuzzy != fuzzy) {
    last_search = std::make_unique<utils::NameSearch>(fuzzy, false, keys.data(), keys.size());
    last_fuzzy = fuzzy;
    last_pattern.clear();
    last_hits.clear();
  }
  // A number that takes the longer pattern takes the shorter one too, so
  // only the contacts the last pattern hit (by name or number) can match
  // by number now, when that pattern tried numbers already.
  const bool grew = !last_pattern.empty() && last_numbers == pattern.match_numbers &&
                    pattern.wide.size() >= last_pattern.size() &&
                    pattern.wide.compare(0, last_pattern.size(), last_pattern) == 0;
  // Worked example: going from "1" to "13" grew the pattern, but "1" tried no numbers, so every
  // contact is checked. Going from "13" to "138", only the contacts "13" hit are checked by
  // number. From "13" to "14" the pattern did not grow, so all contacts are checked.
  const bool narrow_numbers = grew && last_pattern.size() >= 2;
  std::vector<uint32_t> candidates;
  // The previous hits are swapped out as candidates, because last_hits is refilled with this
  // search's hits below.
  if (narrow_numbers) candidates.swap(last_hits);
  const std::vector<utils::NameSearch::Hit>& named = last_search->Match(pattern.utf8);
  last_pattern = pattern.wide;
  last_numbers = pattern.match_numbers;
  last_hits.clear();

  // Name hits and number hits merged back into cache order.
  size_t next_name = 0;
  size_t next_candidate = 0;
  const size_t count = narrow_numbers ? candidates.size() : contacts.size();
  // Relies on `named` being in ascending index order. It emits the name hits whose index is below
  // `end`, rescoring each with the query to get its reading.
  auto add_name_hits_before = [&](uint32_t end) {
    for (; next_name < named.size() && named[next_name].index < end; ++next_name) {
      const uint32_t index = named[next_name].index;
      std::string reading;
      SearchHit hit;
      hit.contact = contacts[index].get();
      hit.score = keys[index].Match(pattern.query, &reading);
      ShowReading(reading, &hit.match_text, &hit.highlight);
      hits->push_back(std::move(hit));
      last_hits.push_back(index);
    }
  };
  if (MatchesNumbers(pattern)) {
    for (; next_candidate < count; ++next_candidate) {
      const uint32_t index =
          narrow_numbers ? candidates[next_candidate] : static_cast<uint32_t>(next_candidate);
      add_name_hits_before(index);
      // A contact that is also a name hit is skipped here. The next call of add_name_hits_before
      // emits it, so each contact appears once, with its name result.
      if (next_name < named.size() && named[next_name].index == index) continue;
      SearchHit hit;
      hit.contact = contacts[index].get();
      hit.score = MatchNumbers(*hit.contact, pattern, &hit.match_text, &hit.highlight);
      if (hit.score < 1) continue;
      hits->push_back(std::move(hit));
      last_hits.push_back(index);
    }
  }
  // Emits the name hits that remain after the last candidate; when numbers are not tried, this
  // emits every name hit.
  add_name_hits_before(static_cast<uint32_t>(contacts.size()));
}

void Cache::ForgetSearch() {
  // Called after every change of contacts or items, so the next Search starts afresh.
  last_search.reset();
  last_pattern.clear();
  last_hits.clear();
}

// The first cached contact `accept` takes, copied out.
template <typename Accept>
bool FindCached(bool items, ContactWithData* out, Accept accept) {
  // A null output returns false before any lock or load.
  if (!out) return false;
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  // Load's result is not checked; on failure the scan sees whatever is cached, which may be
  // nothing.
  cache.Load(items);
  // The scan follows cache (name) order, so among several matches the first in name order is
  // copied.
  for (const auto& cached : cache.contacts) {
    if (accept(*cached)) {
      *out = cached->contact;
      return true;
    }
  }
  return false;
}

}  // namespace

// Loads contact rows only; items come with the first call that asks for them.
ContactManager::ContactManager() : store_(std::make_unique<ContactManagerSqlite>(true, false)) {
  TheCache().Load(false);
}

ContactManager::~ContactManager() = default;

// Writes go only to the store. The cache follows each one when its notice is applied, and not at
// all while nothing observes the store.
int64_t ContactManager::AddContact(ContactWithData* contact) { return store_->AddContact(contact); }
bool ContactManager::UpdateContact(ContactWithData* contact) {
  return store_->UpdateContact(contact);
}
bool ContactManager::DeleteContact(int64_t contact_id) { return store_->DeleteContact(contact_id); }
bool ContactManager::StarContact(int64_t contact_id) { return store_->StarContact(contact_id); }
bool ContactManager::UnstarContact(int64_t contact_id) {
  return store_->UnstarContact(contact_id);
}
bool ContactManager::IncreaseVisitCount(int64_t contact_id, int32_t step) {
  return store_->IncreaseVisitCount(contact_id, step);
}
bool ContactManager::BeginEnumeration(ContactWithData* contact) {
  return store_->BeginEnumeration(contact);
}
bool ContactManager::EnumerateNext(ContactWithData* contact) {
  return store_->EnumerateNext(contact);
}
bool ContactManager::GetStarredContacts(std::vector<Contact>* list) {
  return store_->GetStarredContacts(list);
}
bool ContactManager::GetFrequentContacts(std::vector<Contact>* list, int32_t limit) {
  return store_->GetFrequentContacts(list, limit);
}
bool ContactManager::AddCustomizedLabel(const std::u16string& label) {
  return store_->AddCustomizedLabel(label);
}
bool ContactManager::GetCustomizedLabels(std::vector<std::u16string>* labels) {
  return store_->GetCustomizedLabels(labels);
}
bool ContactManager::RemoveCustomizedLabel(const std::u16string& label) {
  return store_->RemoveCustomizedLabel(label);
}
bool ContactManager::ResetSyncState() { return store_->ResetSyncState(); }

bool ContactManager::FindContactByPhone(const std::u16string& number, ContactWithData* contact) {
  // The number must equal a telephone value exactly, as text.
  return FindCached(true, contact,
                    [&number](const CachedContact& c) { return HasNumber(c.contact, number); });
}

bool ContactManager::FindContactByNameAndPhone(const std::u16string& name,
                                               const std::u16string& number,
                                               ContactWithData* contact) {
  return FindCached(true, contact, [&](const CachedContact& c) {
    // A contact matches if either its display name or one of its numbers is equal; the first such
    // contact in name order wins.
    return c.name == name || HasNumber(c.contact, number);
  });
}

bool ContactManager::GetContactById(int64_t contact_id, ContactWithData* contact) {
  // Items are not requested, so the copy has items only if an earlier call loaded them.
  return FindCached(false, contact, [contact_id](const CachedContact& c) {
    return c.contact.contact_id_ == contact_id;
  });
}

int64_t ContactManager::GetContactCount() {
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  // Nothing is loaded here, so the count is 0 until something has loaded the cache.
  return static_cast<int64_t>(cache.contacts.size());
}

bool ContactManager::GetContactRange(uint32_t start, uint32_t end, std::vector<Contact>* list) {
  list->clear();
  // Worked example: [5, 10) over 7 contacts gives indices 5 and 6. A start past the end leaves the
  // list empty and returns false.
  if (end <= start) return false;
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  cache.Load(true);
  const size_t stop = std::min<size_t>(end, cache.contacts.size());
  for (size_t i = start; i < stop; ++i) list->push_back(cache.contacts[i]->contact);
  return !list->empty();
}

bool ContactManager::GetContactByUid(int64_t uid, ContactWithData* contact) {
  if (uid == 0 || !contact) return false;
  // The uid is set first so that the fallback result carries it. A cache hit overwrites the whole
  // contact with the cached copy.
  contact->uid_ = uid;
  if (FindCached(false, contact, [uid](const CachedContact& c) { return c.contact.uid_ == uid; }))
    return true;
  WuzoUser user;
  if (!WuzoUserManager().GetUser(uid, &user)) return false;
  // For a contact that is not cached, the fields come from the user record. The real name goes
  // into the first name, the last name is cleared and the avatar is marked changed; the URL flag
  // is set only when the URL differs.
  contact->first_name_ = user.realname;
  contact->last_name_.clear();
  contact->avatar_ = user.avatar;
  contact->avatar_changed_ = true;
  if (contact->avatar_url_ != user.avatar_url) {
    contact->avatar_url_ = user.avatar_url;
    contact->avatar_url_changed_ = true;
  }
  return true;
}

bool ContactManager::GetWuzoUserByUid(int64_t uid, WuzoUser* user) {
  if (!user) return false;
  // The uid is written even when no contact is found. Nothing is loaded here, so only contacts
  // already cached are searched.
  user->uid = uid;
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  for (const auto& cached : cache.contacts) {
    if (cached->contact.uid_ != uid) continue;
    // The real name is the display name kept beside the contact.
    user->realname = cached->name;
    user->avatar = cached->contact.avatar_;
    user->avatar_url = cached->contact.avatar_url_;
    user->contact_id = cached->contact.contact_id_;
    return true;
  }
  return false;
}

bool ContactManager::GetAllContacts(std::vector<ContactWithData>* contacts) {
  if (!contacts) return false;
  contacts->clear();
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  // Returns true even when the load failed, with whatever is cached.
  cache.Load(true);
  contacts->reserve(cache.contacts.size());
  for (const auto& cached : cache.contacts) contacts->push_back(cached->contact);
  return true;
}

int ContactManager::CreateSearch(const std::u16string& pattern, int match_numbers,
                                 SearchListener* listener) {
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  cache.Load(true);
  // Takes the lowest free id from 1 up. When all kMaxSearches ids are in use it returns 0, an id
  // no session ever has.
  int id = 1;
  while (id <= kMaxSearches && cache.sessions.count(id)) ++id;
  if (id > kMaxSearches) return 0;
  SearchSession& session = cache.sessions[id];
  session.pattern = pattern;
  session.match_numbers = match_numbers;
  session.listener = listener;
  // An empty pattern is never searched fuzzily.
  const bool fuzzy = !pattern.empty() && Profile::IsFuzzySearch();
  const Pattern prepared(pattern, match_numbers, fuzzy);
  // An empty pattern lists every contact in cache order. All scores are 0, so that is already
  // HitBefore order and no sort is needed. This path skips Search, so the follow-on state is left
  // as it was.
  if (pattern.empty()) {
    for (size_t i = 0; i < cache.contacts.size(); ++i) {
      SearchHit hit;
      if (MakeHit(cache.contacts[i].get(), cache.keys[i], prepared, &hit))
        session.results.push_back(std::move(hit));
    }
    return id;
  }
  cache.Search(prepared, fuzzy, &session.results);
  // The sort is stable, so hits with equal scores and names keep cache order, just as Insert's
  // upper_bound does.
  std::stable_sort(session.results.begin(), session.results.end(), HitBefore);
  return id;
}

void ContactManager::FreeSearch(int id) {
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  // Freeing an unknown id does nothing.
  cache.sessions.erase(id);
}

int ContactManager::GetSearchResultCount(int id) {
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  auto it = cache.sessions.find(id);
  // An unknown session counts 0.
  return it == cache.sessions.end() ? 0 : static_cast<int>(it->second.results.size());
}

bool ContactManager::GetSearchResults(int id, int from, int to,
                                      std::vector<SearchResultItem>* results) {
  // A negative start, an empty range or a null output returns false before the lock is taken.
  if (from < 0 || to <= from || !results) return false;
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  auto it = cache.sessions.find(id);
  if (it == cache.sessions.end()) return false;
  const std::vector<SearchHit>& hits = it->second.results;
  const size_t before = results->size();
  // Reads the half-open range [from, to), clamped to the results, and appends after anything
  // already in `results`. It returns true only when at least one row was added; for example, [1,
  // 5) over one result adds nothing and returns false.
  for (size_t i = from; i < hits.size() && i < static_cast<size_t>(to); ++i) {
    // Each row gets its own copy of the contact, so it outlives later changes to the cache.
    results->push_back({hits[i].contact->contact, hits[i].match_text, hits[i].highlight});
  }
  return results->size() > before;
}

void ContactManager::StartObservingStore() {
  Cache& cache = TheCache();
  {
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    DCHECK(!cache.observing) << "Observers can only be added once!";
    if (cache.observing) return;
    cache.observing = true;
    // The loop that is current now becomes home. On a thread without a loop it is null, and each
    // notice is then applied on the thread that sent it.
    cache.home = base::MessageLoop::current();
  }
  // The cache is registered with the store after the lock is released.
  ContactStore::AddObserver(&cache);
}

void ContactManager::StopObservingStore() {
  Cache& cache = TheCache();
  ContactStore::RemoveObserver(&cache);
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  cache.observing = false;
  cache.home = nullptr;
}

void ContactManager::AddCacheListener(ContactStoreObserver* listener) {
  TheCache().listeners.AddObserver(listener);
}

void ContactManager::RemoveCacheListener(ContactStoreObserver* listener) {
  TheCache().listeners.RemoveObserver(listener);
}

void ContactManager::ResetCacheForTesting() {
  Cache& cache = TheCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  // The cache must not be observing. Clearing the sessions leaves any model that holds an id with
  // no rows.
  DCHECK(!cache.observing);
  cache.sessions.clear();
  cache.ForgetSearch();
  cache.keys.clear();
  cache.contacts.clear();
  cache.contacts_loaded = false;
  // Both flags are cleared, so the next use reloads from the store.
  cache.items_loaded = false;
}

bool ContactManager::GetContactUIDFromWEB(const std::vector<ContactWithData>& contacts) {
  if (contacts.empty()) return false;
  ListValue body;
  for (const ContactWithData& contact : contacts) {
    // One object per contact, holding its display name under "name" and its telephones, in item
    // order, under "mobile". A contact with no telephone gets an empty array.
    DictionaryValue* person = new DictionaryValue;
    person->SetWideString(u"name", contact.GetDisplayName());
    ListValue* numbers = new ListValue;
    for (const ContactData& item : contact.data_) {
      if (item.property == ContactData::TEL)
        numbers->Append(Value::CreateStringValueFromWide(item.value));
    }
    person->Set(u"mobile", numbers);
    body.Append(person);
  }
  std::string response;
  int status = 0;
  // A failed post is logged and returns false.
  if (!PostSignedJson(u"contact/create_at.json", body, &response, &status)) {
    LOG_WIN32_ERROR(INFO, GetLastError())
        << "contact::ContactManager::GetContactUIDFromWEB" << "failed with status_code " << status;
    return false;
  }
  std::unique_ptr<ListValue> reply = status == 200 ? ReadJsonList(response) : nullptr;
  // A status other than 200, or a reply that is not a list, still returns true, and no uid is
  // written.
  if (!reply) return true;
  ContactManagerSqlite store(false, true);
  // All the uids are written in one transaction.
  sql::Transaction transaction(Profile::GetInstance()->GetContactDatabase());
  transaction.Begin();
  // Replies pair with contacts by position, and extras on either side are ignored. An element that
  // is not an object, or that lacks user_id, writes uid 0 for its contact.
  for (size_t i = 0; i < reply->GetSize() && i < contacts.size(); ++i) {
    DictionaryValue* answer = nullptr;
    int64_t uid = 0;
    if (reply->GetDictionary(i, &answer)) answer->GetInteger64(u"user_id", &uid);
    store.SetUid(contacts[i].contact_id_, uid);
  }
  transaction.Commit();
  return true;
}

}  // namespace contact
