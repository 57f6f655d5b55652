/*
 * Keeps chat messages and read receipts taken from broker deliveries and answers the paged im
 * endpoints from them. Record parses a delivery, appends a new Entry or marks entries read under
 * the mutex, then, with the lock released, has AddUser install an "im/more/<uid>.json" handler for
 * each user it saw. AllPage and MorePage pick the viewer's entries in arrival order and hand them
 * to Page, which walks them newest first and adds read status and, for the recent page, unread
 * counts.
 */
#include "fake_service/message_history.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace fake_service {

namespace {

// An integer, or a text of digits; 0 otherwise.
int64_t Uid(const nlohmann::json& value) {
  // Fewer than 19 digits always fits in int64_t, so stoll cannot overflow; a longer text, a sign,
  // a fraction or any other type gives 0, which Record rejects as a sender and AddUser skips.
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (!text.empty() && text.size() < 19 &&
        text.find_first_not_of("0123456789") == std::string::npos) {
      return std::stoll(text);
    }
  }
  return 0;
}

// Takes the first "name=" pair of an &-separated query; "page" does not match "pagesize=3" because
// "=" must follow the name at once. A missing pair, or a value atoi reads as zero or less, gives
// `fallback`.
int QueryNumber(const std::string& query, const std::string& name, int fallback) {
  size_t at = 0;
  while (at <= query.size()) {
    size_t amp = query.find('&', at);
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(at, amp - at);
    if (pair.compare(0, name.size() + 1, name + "=") == 0) {
      int value = atoi(pair.c_str() + name.size() + 1);
      return value > 0 ? value : fallback;
    }
    at = amp + 1;
  }
  return fallback;
}

bool Has(const std::vector<int64_t>& uids, int64_t uid) {
  return std::find(uids.begin(), uids.end(), uid) != uids.end();
}

}  // namespace

MessageHistory::MessageHistory(FakeService* service) : service_(service) {
  // An unsigned request gets an error reply; a signed one gets the page seen by its own uid.
  service_->SetHandler("im/all.json",
                       [this](const RecordedRequest& request, const Account* account) {
                         return account ? Reply::Json(200, AllPage(account->uid, request.query))
                                        : Reply::Error("not signed");
                       });
}

void MessageHistory::Record(const std::string& routing_key, const std::string& body) {
  // Parsing without exceptions gives a discarded value for bad text, which is no object and so is
  // dropped here.
  nlohmann::json envelope = nlohmann::json::parse(body, nullptr, false);
  if (!envelope.is_object() || !envelope.contains("kind") || !envelope.contains("data") ||
      !envelope["data"].is_object()) {
    return;
  }
  const std::string kind = envelope["kind"].is_string() ? envelope["kind"].get<std::string>() : "";
  const nlohmann::json& data = envelope["data"];
  // The publisher is the routing key up to its first dot: "1.2,3" gives "1"; a key without a dot
  // is taken whole.
  const std::string publisher = routing_key.substr(0, routing_key.find('.'));
  std::vector<int64_t> new_users;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind == "sms" || kind == "group_sms") {
      if (!data.contains("id") || !data["id"].is_string() || !data.contains("sender") ||
          !data["sender"].is_object() || !data.contains("receiver") ||
          !data["receiver"].is_array()) {
        return;
      }
      Entry entry;
      entry.sender = Uid(data["sender"].value("id", nlohmann::json()));
      // The sender must equal the publisher written in decimal, so a message published under
      // another account's key is dropped.
      if (entry.sender == 0 || std::to_string(entry.sender) != publisher) return;
      for (const nlohmann::json& receiver : data["receiver"]) {
        if (receiver.is_object())
          entry.receivers.push_back(Uid(receiver.value("id", nlohmann::json())));
      }
      // Duplicates are matched by sender and id over every stored entry, so a redelivery changes
      // nothing and adds no user.
      for (const Entry& old : entries_) {
        if (old.sender == entry.sender && old.data["id"] == data["id"]) return;
      }
      entry.data = data;
      new_users.push_back(entry.sender);
      new_users.insert(new_users.end(), entry.receivers.begin(), entry.receivers.end());
      entries_.push_back(std::move(entry));
    } else if (kind == "roger" && data.contains("status") && data["status"].is_object() &&
               data["status"].contains("msg_read")) {
      // In a receipt "sender" is the reader and "receiver" the peer; every entry the peer sent to
      // the reader is marked read by the reader, whatever its id.
      const int64_t reader = Uid(data.value("sender", nlohmann::json()));
      const int64_t peer = Uid(data.value("receiver", nlohmann::json()));
      if (reader == 0 || std::to_string(reader) != publisher) return;
      for (Entry& entry : entries_) {
        if (entry.sender == peer && Has(entry.receivers, reader)) entry.read_by.insert(reader);
      }
    }
  }
  // AddUser takes mutex_ itself, and std::mutex is not recursive, so it must run only after the
  // lock above is released.
  for (int64_t uid : new_users) AddUser(uid);
}

size_t MessageHistory::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

void MessageHistory::AddUser(int64_t uid) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero and users already seen install nothing, so each peer's handler is set once.
    if (uid == 0 || !users_.insert(uid).second) return;
  }
  service_->SetHandler("im/more/" + std::to_string(uid) + ".json",
                       [this, uid](const RecordedRequest& request, const Account* account) {
                         return account
                                    ? Reply::Json(200, MorePage(account->uid, uid, request.query))
                                    : Reply::Error("not signed");
                       });
}

nlohmann::json MessageHistory::AllPage(int64_t viewer, const std::string& query) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<const Entry*> all, mine;
  for (const Entry& entry : entries_) {
    all.push_back(&entry);
    // entries_ is in arrival order, so `mine` keeps the newest last, as Page expects; `all` feeds
    // the unread counts.
    if (entry.sender == viewer || Has(entry.receivers, viewer)) mine.push_back(&entry);
  }
  return Page(mine, query, viewer, true, all);
}

nlohmann::json MessageHistory::MorePage(int64_t viewer, int64_t peer,
                                        const std::string& query) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<const Entry*> all, between;
  for (const Entry& entry : entries_) {
    all.push_back(&entry);
    // Messages in either direction count, including group messages where the other is one receiver
    // of several.
    if ((entry.sender == viewer && Has(entry.receivers, peer)) ||
        (entry.sender == peer && Has(entry.receivers, viewer))) {
      between.push_back(&entry);
    }
  }
  return Page(between, query, viewer, false, all);
}

// static
nlohmann::json MessageHistory::Page(const std::vector<const Entry*>& entries,
                                    const std::string& query, int64_t viewer, bool with_unread,
                                    const std::vector<const Entry*>& all) {
  const int size = QueryNumber(query, "pagesize", 10);
  const int page = QueryNumber(query, "page", 1);
  nlohmann::json list = nlohmann::json::array();
  // Both numbers are at least 1 here; with 4 entries, pagesize 3 and page 2 give skip 3, so i is 3
  // and reads entries[0], the oldest, alone.
  const size_t skip = static_cast<size_t>(page - 1) * size;
  for (size_t i = skip; i < entries.size() && list.size() < static_cast<size_t>(size); ++i) {
    const Entry& entry = *entries[entries.size() - 1 - i];
    nlohmann::json element = entry.data;
    // The sender sees its message read once any receiver has read it; a receiver only once it has
    // read it itself.
    const bool read =
        entry.sender == viewer ? !entry.read_by.empty() : entry.read_by.count(viewer) > 0;
    element["status"] = {{"sms_send", 1}, {"msg_read", read ? 1 : 0}};
    if (with_unread) {
      int unread = 0;
      // Counts, across all entries and not just this page, the viewer's unread messages from this
      // entry's sender; the viewer's own messages count 0.
      if (entry.sender != viewer) {
        for (const Entry* other : all) {
          if (other->sender == entry.sender && Has(other->receivers, viewer) &&
              !other->read_by.count(viewer)) {
            ++unread;
          }
        }
      }
      element["unread_num"] = unread;
    }
    list.push_back(element);
  }
  return list;
}

}  // namespace fake_service
