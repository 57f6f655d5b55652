/*
 * Serves the contact, card and avatar endpoints of the fake service from in-memory state. Install
 * registers one handler per path with a FakeService. Each handler gets the recorded request and
 * the signed-in account, answers 401 when there is none, and otherwise reads or changes per-user
 * maps under mutex_. Contacts are kept per uid and id, and Put stamps each stored contact with its
 * id and the next value of a shared clock, which Update uses to detect stale writes. Tests can add
 * state directly, arm faults that shape later replies until ClearFaults, and save and merge state
 * through State and RestoreState.
 */
#include "fake_service/contact_endpoints.h"

#include <algorithm>
#include <cstdlib>

#include <openssl/evp.h>

#include "fake_service/fake_service.h"

namespace fake_service {

namespace {

// Update is installed as a prefix handler because the contact id follows this text in the path.
const char kUpdatePrefix[] = "contact/update/";

// Used by every handler when no account came with the request.
Reply NotSignedIn() { return Reply::Json(401, {{"error", "not signed in"}}); }

// A body that does not parse comes back as a discarded value instead of throwing.
nlohmann::json ParseBody(const RecordedRequest& request) {
  return nlohmann::json::parse(request.body, nullptr, false);
}

// A decimal id of at most 18 digits, nothing else.
bool ParseId(const std::string& text, int64_t* id) {
  // The 18-digit limit keeps stoll within int64_t: the largest such number, 999999999999999999, is
  // below 2^63.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *id = std::stoll(text);
  return true;
}

// `object[key]` into *value when it is an integer; true as well when there
// is no such key (*value stays).
bool TakeInteger(const nlohmann::json& object, const char* key, int64_t* value) {
  const auto it = object.find(key);
  if (it == object.end()) return true;
  // A present but non-integer value fails, which makes RestoreState refuse the whole state.
  if (!it->is_number_integer()) return false;
  *value = it->get<int64_t>();
  return true;
}

// "5,9,12": decimal ids separated by single commas, nothing else.
bool ParseIds(const nlohmann::json& body, std::vector<int64_t>* ids) {
  if (!body.is_object() || !body.contains("ids") || !body["ids"].is_string()) return false;
  const std::string text = body["ids"].get<std::string>();
  size_t start = 0;
  // Looping while start <= size means a trailing or doubled comma yields an empty piece, which
  // ParseId refuses; "5,", "5,,9" and "" all fail. "5,9,12" gives 5, 9 and 12, and duplicates are
  // kept.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    int64_t id = 0;
    if (!ParseId(text.substr(start, comma - start), &id)) return false;
    ids->push_back(id);
    start = comma + 1;
  }
  return !ids->empty();
}

bool DecodeBase64(const std::string& text, std::string* bytes) {
  // Base64 text comes in groups of four characters, each decoding to three bytes.
  if (text.empty() || text.size() % 4) return false;
  std::string out(text.size() / 4 * 3, '\0');
  // EVP_DecodeBlock returns -1 on invalid input, and its count includes bytes decoded from
  // padding.
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                               reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
  if (length < 0) return false;
  // Counts the trailing '=' characters and drops one byte for each. "QQ==" decodes to 3 bytes with
  // padding 2, leaving 1 byte.
  size_t padding = text.size() - text.find_last_not_of('=') - 1;
  out.resize(length - padding);
  *bytes = out;
  return true;
}

}  // namespace

// The handlers capture this, so these endpoints must outlive the service's calls to them.
void ContactEndpoints::Install(FakeService* service) {
  using Request = const RecordedRequest&;
  service->SetHandler("contact.json",
                      [this](Request, const Account* account) { return List(account); });
  service->SetHandler("contact/show_batch.json", [this](Request request, const Account* account) {
    return Show(request, account);
  });
  service->SetHandler("contact/create_batch.json",
                      [this](Request request, const Account* account) {
                        return CreateBatch(request, account);
                      });
  service->SetHandler("contact/destroy_batch.json",
                      [this](Request request, const Account* account) {
                        return DestroyBatch(request, account);
                      });
  // Every path beginning with kUpdatePrefix reaches Update, which answers 404 to anything but
  // "<digits>.json".
  service->SetPrefixHandler(kUpdatePrefix, [this](Request request, const Account* account) {
    return Update(request, account);
  });
  service->SetHandler("contact/create_at.json", [this](Request request, const Account* account) {
    return CreateAt(request, account);
  });
  service->SetHandler("user/show.json",
                      [this](Request, const Account* account) { return ShowCard(account); });
  service->SetHandler("user/update.json", [this](Request request, const Account* account) {
    return UpdateCard(request, account);
  });
  service->SetHandler("photo/update_avatar.json",
                      [this](Request request, const Account* account) {
                        return UpdateAvatar(request, account);
                      });
  service->SetHandler("user/send_card.json", [this](Request request, const Account* account) {
    return SendCard(request, account);
  });
}

// Callers must hold mutex_. Each store, new or changed, advances clock_ by one, so stamps strictly
// increase across all users. The id and stamp are written into the contact, overwriting any values
// the caller passed.
int64_t ContactEndpoints::Put(int64_t uid, int64_t id, nlohmann::json contact) {
  const int64_t stamp = ++clock_;
  contact["id"] = id;
  contact["modified_at"] = stamp;
  contacts_[uid][id] = std::move(contact);
  return stamp;
}

int64_t ContactEndpoints::AddContact(int64_t uid, const nlohmann::json& contact) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Ids come from one counter shared by all users.
  const int64_t id = next_id_++;
  Put(uid, id, contact);
  return id;
}

bool ContactEndpoints::ChangeContact(int64_t uid, int64_t id, const nlohmann::json& contact) {
  std::lock_guard<std::mutex> hold(mutex_);
  // operator[] creates an empty list for an unknown uid. An unknown id returns false and stores
  // nothing.
  if (!contacts_[uid].count(id)) return false;
  Put(uid, id, contact);
  return true;
}

bool ContactEndpoints::RemoveContact(int64_t uid, int64_t id) {
  std::lock_guard<std::mutex> hold(mutex_);
  // True only if the id existed for that uid.
  return contacts_[uid].erase(id) == 1;
}

std::map<int64_t, nlohmann::json> ContactEndpoints::Contacts(int64_t uid) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = contacts_.find(uid);
  // Returns a copy, so the caller can read it after the lock is released.
  return it == contacts_.end() ? std::map<int64_t, nlohmann::json>() : it->second;
}

// Writes contacts as arrays keyed by decimal uid, together with both counters and the card
// updates. This is the shape RestoreState reads.
nlohmann::json ContactEndpoints::State() const {
  std::lock_guard<std::mutex> hold(mutex_);
  nlohmann::json lists = nlohmann::json::object();
  for (const auto& list : contacts_) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& contact : list.second) items.push_back(contact.second);
    lists[std::to_string(list.first)] = std::move(items);
  }
  nlohmann::json cards = nlohmann::json::object();
  for (const auto& card : card_updates_) cards[std::to_string(card.first)] = card.second;
  return {{"contacts", std::move(lists)},
          {"next_id", next_id_},
          {"clock", clock_},
          {"card_updates", std::move(cards)}};
}

bool ContactEndpoints::RestoreState(const nlohmann::json& state) {
  // The whole state is read before any of it is taken, so a state of the
  // wrong shape leaves the endpoints as they were.
  if (!state.is_object()) return false;
  std::map<int64_t, std::map<int64_t, nlohmann::json>> contacts;
  int64_t next_id = 0;
  int64_t clock = 0;
  const auto lists = state.find("contacts");
  if (lists != state.end()) {
    if (!lists->is_object()) return false;
    for (auto list = lists->begin(); list != lists->end(); ++list) {
      int64_t uid = 0;
      if (!ParseId(list.key(), &uid) || !list.value().is_array()) return false;
      for (const nlohmann::json& contact : list.value()) {
        int64_t id = 0;
        int64_t stamp = 0;
        // Each contact needs an integer id. modified_at may be absent, in which case stamp stays
        // 0.
        if (!contact.is_object() || !contact.contains("id") || !TakeInteger(contact, "id", &id) ||
            !TakeInteger(contact, "modified_at", &stamp))
          return false;
        contacts[uid][id] = contact;
        // The counters are derived from the contacts as well as read from the stored values. This
        // keeps later ids and stamps above all restored ones even when next_id or clock is
        // missing.
        next_id = std::max(next_id, id + 1);
        clock = std::max(clock, stamp);
      }
    }
  }
  int64_t kept_next_id = 0;
  int64_t kept_clock = 0;
  // next_id and clock are optional, but must be integers when present.
  if (!TakeInteger(state, "next_id", &kept_next_id) || !TakeInteger(state, "clock", &kept_clock))
    return false;
  std::map<int64_t, nlohmann::json> cards;
  const auto card_list = state.find("card_updates");
  if (card_list != state.end()) {
    if (!card_list->is_object()) return false;
    for (auto card = card_list->begin(); card != card_list->end(); ++card) {
      int64_t uid = 0;
      if (!ParseId(card.key(), &uid)) return false;
      cards[uid] = card.value();
    }
  }
  std::lock_guard<std::mutex> hold(mutex_);
  // Restoring merges: restored contacts and card updates overwrite entries with the same keys, and
  // the others stay. For example, a current next_id_ of 4, restored ids up to 7 and a stored
  // next_id of 6 give next_id_ 8.
  for (auto& list : contacts)
    for (auto& contact : list.second) contacts_[list.first][contact.first] = std::move(contact.second);
  next_id_ = std::max({next_id_, next_id, kept_next_id});
  clock_ = std::max({clock_, clock, kept_clock});
  for (auto& card : cards) card_updates_[card.first] = std::move(card.second);
  return true;
}

// Gives a form for comparing contacts that ignores server-set fields and element order. id and
// modified_at are dropped, and other non-array values become their JSON text. Each array becomes
// its elements' text without "pref", sorted and joined with newlines, so two tels in either order
// give the same string.
std::map<std::string, std::string> ContactEndpoints::Comparable(const nlohmann::json& contact) {
  std::map<std::string, std::string> out;
  for (auto it = contact.begin(); it != contact.end(); ++it) {
    if (it.key() == "id" || it.key() == "modified_at") continue;
    if (!it.value().is_array()) {
      out[it.key()] = it.value().dump();
      continue;
    }
    std::vector<std::string> elements;
    for (nlohmann::json element : it.value()) {
      element.erase("pref");
      elements.push_back(element.dump());
    }
    std::sort(elements.begin(), elements.end());
    // An empty array adds no key at all, so it compares equal to an absent field.
    for (const std::string& element : elements) out[it.key()] += element + "\n";
  }
  return out;
}

void ContactEndpoints::RefuseCreateNamed(const std::string& name) {
  std::lock_guard<std::mutex> hold(mutex_);
  refused_names_.insert(name);
}

// The count covers the next create_batch call only; CreateBatch then resets it.
void ContactEndpoints::ShortenNextCreateReply(size_t count) {
  std::lock_guard<std::mutex> hold(mutex_);
  short_create_reply_ = count;
}

void ContactEndpoints::RefuseDestroyOf(int64_t id) {
  std::lock_guard<std::mutex> hold(mutex_);
  refused_destroys_.insert(id);
}

void ContactEndpoints::HideFromDownload(int64_t id) {
  std::lock_guard<std::mutex> hold(mutex_);
  hidden_.insert(id);
}

void ContactEndpoints::NormaliseStored(std::function<void(nlohmann::json*)> normalise) {
  std::lock_guard<std::mutex> hold(mutex_);
  normalise_ = std::move(normalise);
}

// Disarms all faults at once: refused names and destroys, hidden ids, shortening and normalising.
void ContactEndpoints::ClearFaults() {
  std::lock_guard<std::mutex> hold(mutex_);
  refused_names_.clear();
  // SIZE_MAX means no shortening, since the minimum with any batch size leaves the batch whole.
  short_create_reply_ = SIZE_MAX;
  refused_destroys_.clear();
  hidden_.clear();
  normalise_ = nullptr;
}

// Maps a mobile number to a uid for create_at lookups; a later call for the same number replaces
// the uid.
void ContactEndpoints::AddUser(const std::string& mobile, int64_t uid) {
  std::lock_guard<std::mutex> hold(mutex_);
  users_[mobile] = uid;
}

nlohmann::json ContactEndpoints::CardUpdate(int64_t uid) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = card_updates_.find(uid);
  // Returns null JSON when the user has sent no card update.
  return it == card_updates_.end() ? nlohmann::json() : it->second;
}

std::string ContactEndpoints::Avatar(int64_t uid) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = avatars_.find(uid);
  return it == avatars_.end() ? std::string() : it->second;
}

std::vector<SentCard> ContactEndpoints::SentCards() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return sent_cards_;
}

// Lists only id and modified_at for each contact, in id order because the map is ordered. Hidden
// ids are still listed here.
Reply ContactEndpoints::List(const Account* account) {
  if (!account) return NotSignedIn();
  std::lock_guard<std::mutex> hold(mutex_);
  nlohmann::json list = nlohmann::json::array();
  // operator[] creates an empty list for a first-time user, so the reply is [].
  for (const auto& entry : contacts_[account->uid])
    list.push_back({{"id", entry.first}, {"modified_at", entry.second["modified_at"]}});
  return Reply::Json(200, list);
}

Reply ContactEndpoints::Show(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  std::vector<int64_t> ids;
  // Bad ids are refused before the size check, so the limit counts parsed ids.
  if (!ParseIds(ParseBody(request), &ids)) return Reply::Error("ids is not a list of ids");
  if (ids.size() > kMaxShowBatch) return Reply::Error("too many ids");
  std::lock_guard<std::mutex> hold(mutex_);
  nlohmann::json reply = nlohmann::json::array();
  const auto& contacts = contacts_[account->uid];
  for (int64_t id : ids) {
    auto it = contacts.find(id);
    // Unknown and hidden ids are left out without notice, so the reply can be shorter than the
    // list of ids and has no slot per id.
    if (it != contacts.end() && !hidden_.count(id)) reply.push_back(it->second);
  }
  return Reply::Json(200, reply);
}

Reply ContactEndpoints::CreateBatch(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  nlohmann::json body = ParseBody(request);
  const nlohmann::json& data = body["data"];
  if (data.size() > kMaxCreateBatch) return Reply::Error("too many contacts");
  std::lock_guard<std::mutex> hold(mutex_);
  // When shortening is armed, only the first count contacts are answered and stored. The rest are
  // dropped without a reply entry, and the fault is cleared: a count of 2 with 5 contacts gives a
  // 2-element reply.
  const size_t answered = std::min(data.size(), short_create_reply_);
  short_create_reply_ = SIZE_MAX;
  nlohmann::json reply = nlohmann::json::array();
  for (size_t i = 0; i < answered; ++i) {
    const nlohmann::json& contact = data[i];
    // Each answered element gets one reply entry: 400 without both name keys, 500 for a refused
    // given name, and otherwise 201 with its new id and stamp.
    if (!contact.is_object() || !contact.contains("family_name") ||
        !contact.contains("given_name")) {
      reply.push_back({{"status", 400}});
      continue;
    }
    if (refused_names_.count(contact["given_name"].get<std::string>())) {
      reply.push_back({{"status", 500}});
      continue;
    }
    const int64_t id = next_id_++;
    nlohmann::json stored = contact;
    // normalise_ changes only the stored copy; the reply carries no contact fields.
    if (normalise_) normalise_(&stored);
    const int64_t stamp = Put(account->uid, id, stored);
    reply.push_back({{"status", 201}, {"id", id}, {"modified_at", stamp}});
  }
  return Reply::Json(200, reply);
}

Reply ContactEndpoints::Update(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  // sizeof counts the terminating null, hence the minus one.
  std::string id_text = request.path.substr(sizeof(kUpdatePrefix) - 1);
  const size_t dot = id_text.find(".json");
  // Requires digits only before ".json", at least one digit, and ".json" at the very end.
  // "42.json" gives dot 2 and size 7, so the id is 42; "42.json.x" and "a2.json" fail.
  if (dot == std::string::npos || dot == 0 || dot + 5 != id_text.size() ||
      id_text.find_first_not_of("0123456789") != dot)
    return Reply::Json(404, {{"error", "no such path"}});
  const int64_t id = std::stoll(id_text.substr(0, dot));
  nlohmann::json body = ParseBody(request);
  if (!body.is_object() || !body.contains("modified_at") ||
      !body["modified_at"].is_number_integer())
    return Reply::Error("modified_at is missing");
  std::lock_guard<std::mutex> hold(mutex_);
  auto& contacts = contacts_[account->uid];
  auto it = contacts.find(id);
  // An unknown id answers 409, while 404 is kept for bad paths.
  if (it == contacts.end()) return Reply::Json(409, {{"error", "no such contact"}});
  // A stale stamp still takes the phone's copy (the last writer wins), but
  // says so with 303.
  const bool stale = body["modified_at"] != it->second["modified_at"];
  // The client's stamp is never stored; Put writes a fresh one.
  body.erase("modified_at");
  if (normalise_) normalise_(&body);
  const int64_t stamp = Put(account->uid, id, body);
  // The new stamp is returned in both cases, so the client always learns the stored version.
  return Reply::Json(stale ? 303 : 200, {{"modified_at", stamp}});
}

Reply ContactEndpoints::DestroyBatch(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  std::vector<int64_t> ids;
  if (!ParseIds(ParseBody(request), &ids)) return Reply::Error("ids is not a list of ids");
  if (ids.size() > kMaxDestroyBatch) return Reply::Error("too many ids");
  std::lock_guard<std::mutex> hold(mutex_);
  auto& contacts = contacts_[account->uid];
  nlohmann::json reply = nlohmann::json::array();
  for (int64_t id : ids) {
    // A refused id answers 500 and is kept. Other ids answer 200 when erased and 404 when absent,
    // so a repeated id gets 404 the second time.
    if (refused_destroys_.count(id)) {
      reply.push_back({{"status", 500}});
    } else {
      reply.push_back({{"status", contacts.erase(id) ? 200 : 404}});
    }
  }
  return Reply::Json(200, reply);
}

Reply ContactEndpoints::CreateAt(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  nlohmann::json body = ParseBody(request);
  std::lock_guard<std::mutex> hold(mutex_);
  nlohmann::json reply = nlohmann::json::array();
  // Gives one reply entry per person in request order. The first number that belongs to a
  // registered user gives the uid, and 0 means none did.
  for (const nlohmann::json& person : body) {
    int64_t uid = 0;
    for (const nlohmann::json& number : person["mobile"]) {
      auto it = users_.find(number.get<std::string>());
      if (it != users_.end()) {
        uid = it->second;
        break;
      }
    }
    reply.push_back({{"user_id", uid}});
  }
  return Reply::Json(200, reply);
}

Reply ContactEndpoints::ShowCard(const Account* account) {
  if (!account) return NotSignedIn();
  // An account without a stored card gets a minimal card built from its uid and name.
  nlohmann::json card = account->card.is_null()
                            ? nlohmann::json{{"user_id", account->uid}, {"name", account->name}}
                            : account->card;
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = card_updates_.find(account->uid);
  // update overwrites the base card's keys with the sent ones and keeps the rest.
  if (it != card_updates_.end()) card.update(it->second);
  return Reply::Json(200, card);
}

Reply ContactEndpoints::UpdateCard(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  std::lock_guard<std::mutex> hold(mutex_);
  // Each update replaces the previous one whole, so ShowCard merges only the latest body.
  card_updates_[account->uid] = ParseBody(request);
  return Reply::Json(200, true);
}

Reply ContactEndpoints::UpdateAvatar(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  nlohmann::json body = ParseBody(request);
  std::string middle, original;
  if (!DecodeBase64(body["middle_content"].get<std::string>(), &middle) ||
      !DecodeBase64(body["original_content"].get<std::string>(), &original))
    return Reply::Error("the avatar is not Base64 text");
  // Both images must decode, begin with the two bytes that open a JPEG file, and be identical. The
  // middle one is stored.
  if (middle.compare(0, 2, "\xFF\xD8") != 0 || middle != original)
    return Reply::Error("the avatar is not one JPEG image");
  std::lock_guard<std::mutex> hold(mutex_);
  avatars_[account->uid] = middle;
  return Reply::Json(200, nlohmann::json::object());
}

Reply ContactEndpoints::SendCard(const RecordedRequest& request, const Account* account) {
  if (!account) return NotSignedIn();
  nlohmann::json body = ParseBody(request);
  std::lock_guard<std::mutex> hold(mutex_);
  // Records the sender's uid and the "to" text in arrival order; SentCards returns a copy.
  sent_cards_.push_back({account->uid, body["to"].get<std::string>()});
  return Reply::Json(200, nlohmann::json::object());
}

}  // namespace fake_service
