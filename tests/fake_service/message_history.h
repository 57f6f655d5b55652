// The service's message history: the chat messages ("sms", "group_sms") and
// read receipts it saw go through the broker, served to each account as
// "im/all.json" (its newest messages, each with the number of messages of
// that conversation the account has not read) and "im/more/<peer>.json"
// (its newest messages with one peer). Both take "pagesize" (default 10)
// and "page" (from 1) and list the newest first, with "status" telling
// whether the receiver has read it.
//
// Thread safe: Record may be called from any thread while the service
// answers.
#ifndef FAKE_SERVICE_MESSAGE_HISTORY_H_
#define FAKE_SERVICE_MESSAGE_HISTORY_H_

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "fake_service/fake_service.h"

namespace fake_service {

class MessageHistory {
 public:
  // Installs the handler of "im/all.json" on `service`, which must outlive
  // this history's use; "im/more/<uid>.json" follow as users appear.
  explicit MessageHistory(FakeService* service);
  MessageHistory(const MessageHistory&) = delete;
  MessageHistory& operator=(const MessageHistory&) = delete;

  // Takes one broker delivery; what is not a chat message or a read
  // receipt, or whose sender is not the publisher (the routing key's first
  // word), is ignored. A message seen again (same sender and id) is kept
  // once.
  void Record(const std::string& routing_key, const std::string& body);
  size_t size() const;

  // What "im/all.json" and "im/more/<peer>.json" answer `viewer` for the
  // query ("pagesize=10&page=1").
  nlohmann::json AllPage(int64_t viewer, const std::string& query) const;
  nlohmann::json MorePage(int64_t viewer, int64_t peer, const std::string& query) const;

 private:
  struct Entry {
    int64_t sender = 0;
    std::vector<int64_t> receivers;
    nlohmann::json data;
    // Receivers that have read it.
    std::set<int64_t> read_by;
  };

  // Makes sure "im/more/<uid>.json" is answered.
  void AddUser(int64_t uid);
  // The page of `entries` (newest last) that the query asks for, newest
  // first, as seen by `viewer`.
  static nlohmann::json Page(const std::vector<const Entry*>& entries, const std::string& query,
                             int64_t viewer, bool with_unread,
                             const std::vector<const Entry*>& all);

  FakeService* const service_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::set<int64_t> users_;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_MESSAGE_HISTORY_H_
