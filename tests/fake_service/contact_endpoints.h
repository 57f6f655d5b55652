// The service's address book and owner's card for tests: each signed-in
// account has a server-side contact list that the contact endpoints read and
// change as the service would ("contact.json", "contact/show_batch.json",
// "contact/create_batch.json", "contact/update/<id>.json",
// "contact/destroy_batch.json"), so a test can run several synchronisations
// in a row. "contact/create_at.json" answers from a table of users by mobile
// number; "user/update.json", "photo/update_avatar.json" and
// "user/send_card.json" keep what the owner sent, and "user/show.json" shows
// the card with those updates.
//
// Every stamp ("modified_at") comes from one counter, so a change always
// gives a new stamp. Faults a test can ask for: a per-item 500 for a create
// or a destroy, a create reply shorter than its batch, a contact left out
// of a download reply, a form of its own for what creates and updates
// store.
//
// Thread safe: the handlers run on the service's threads.
#ifndef FAKE_SERVICE_CONTACT_ENDPOINTS_H_
#define FAKE_SERVICE_CONTACT_ENDPOINTS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_service/reply.h"

namespace fake_service {

class FakeService;
struct Account;
struct RecordedRequest;

struct SentCard {
  int64_t from_uid = 0;
  std::string to;
};

class ContactEndpoints {
 public:
  // The largest batches the service takes.
  static constexpr size_t kMaxCreateBatch = 32;
  static constexpr size_t kMaxDestroyBatch = 100;
  static constexpr size_t kMaxShowBatch = 16;

  ContactEndpoints() = default;
  ContactEndpoints(const ContactEndpoints&) = delete;
  ContactEndpoints& operator=(const ContactEndpoints&) = delete;

  // Installs the paths on `service`. This object must outlive the service's
  // serving.
  void Install(FakeService* service);

  // The server-side list of account `uid`, as if changed from elsewhere.
  // AddContact returns the new id.
  int64_t AddContact(int64_t uid, const nlohmann::json& contact);
  bool ChangeContact(int64_t uid, int64_t id, const nlohmann::json& contact);
  bool RemoveContact(int64_t uid, int64_t id);
  // Every contact of `uid` by id, each with its "id" and "modified_at".
  std::map<int64_t, nlohmann::json> Contacts(int64_t uid) const;
  // A contact as comparable text by key: scalar fields as they are, each
  // array as its sorted elements without "pref", without "id" and
  // "modified_at".
  static std::map<std::string, std::string> Comparable(const nlohmann::json& contact);

  // A created contact whose "given_name" is `name` is answered with status
  // 500 and not created.
  void RefuseCreateNamed(const std::string& name);
  // The next create batch creates and answers only its first `count`
  // contacts.
  void ShortenNextCreateReply(size_t count);
  // Destroying `id` is answered with status 500.
  void RefuseDestroyOf(int64_t id);
  // Download replies leave `id` out.
  void HideFromDownload(int64_t id);
  // Every contact a create or an update stores is first changed by
  // `normalise`, as a service that stores its own form of what it takes
  // (numbers without blanks, say); its answer says nothing of it.
  void NormaliseStored(std::function<void(nlohmann::json*)> normalise);

  // Forgets every fault asked for above.
  void ClearFaults();

  // What the endpoints keep of every account (the lists with their ids and
  // stamps, the id and stamp counters, the owners' card updates) as JSON,
  // and that state put back, so that a restarted service answers as before.
  // No fault asked for below is part of it. RestoreState takes nothing and
  // returns false when `state` is not of the shape State() writes.
  nlohmann::json State() const;
  bool RestoreState(const nlohmann::json& state);

  // "contact/create_at.json" answers `uid` for a person with this number.
  void AddUser(const std::string& mobile, int64_t uid);

  // The fields the owner sent with "user/update.json", the last avatar
  // (decoded bytes) and the cards sent.
  nlohmann::json CardUpdate(int64_t uid) const;
  std::string Avatar(int64_t uid) const;
  std::vector<SentCard> SentCards() const;

 private:
  Reply List(const Account* account);
  Reply Show(const RecordedRequest& request, const Account* account);
  Reply CreateBatch(const RecordedRequest& request, const Account* account);
  Reply Update(const RecordedRequest& request, const Account* account);
  Reply DestroyBatch(const RecordedRequest& request, const Account* account);
  Reply CreateAt(const RecordedRequest& request, const Account* account);
  Reply ShowCard(const Account* account);
  Reply UpdateCard(const RecordedRequest& request, const Account* account);
  Reply UpdateAvatar(const RecordedRequest& request, const Account* account);
  Reply SendCard(const RecordedRequest& request, const Account* account);
  // Stores `contact` under `id` with a new stamp; returns the stamp.
  // REQUIRES: mutex_ held.
  int64_t Put(int64_t uid, int64_t id, nlohmann::json contact);

  mutable std::mutex mutex_;
  std::map<int64_t, std::map<int64_t, nlohmann::json>> contacts_;
  int64_t next_id_ = 100;
  int64_t clock_ = 1000000;
  std::set<std::string> refused_names_;
  size_t short_create_reply_ = SIZE_MAX;
  std::set<int64_t> refused_destroys_;
  std::set<int64_t> hidden_;
  std::function<void(nlohmann::json*)> normalise_;
  std::map<std::string, int64_t> users_;
  std::map<int64_t, nlohmann::json> card_updates_;
  std::map<int64_t, std::string> avatars_;
  std::vector<SentCard> sent_cards_;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_CONTACT_ENDPOINTS_H_
