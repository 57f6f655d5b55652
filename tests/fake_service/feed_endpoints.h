// The service's feed for tests: "record/create.json" and
// "comment/create.json" take the posts of signed-in accounts, check every
// body's members and JSON types (answering 400 with "error" when one is
// wrong), and keep what they took for the test to read.
//
// Thread safe: the handlers run on the service's threads.
#ifndef FAKE_SERVICE_FEED_ENDPOINTS_H_
#define FAKE_SERVICE_FEED_ENDPOINTS_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fake_service {

class FakeService;

struct FeedPost {
  int64_t uid = 0;
  nlohmann::json body;
};

// What is wrong with the body of a new record or repost; empty when sound.
// Members: "text" string, "source" 3, "sync" 0 or 1, "accessery" an object
// whose "image" is an array of {"id": integer}, and "retweet_id" (a string)
// only on a repost, which carries no images.
std::vector<std::string> CheckRecordBody(const nlohmann::json& body);

// The same for a comment: "statuses_id" string, "text" string, "source" 3,
// and "comment_id" (a non-empty string) only when answering a comment.
std::vector<std::string> CheckCommentBody(const nlohmann::json& body);

class FeedEndpoints {
 public:
  FeedEndpoints() = default;
  FeedEndpoints(const FeedEndpoints&) = delete;
  FeedEndpoints& operator=(const FeedEndpoints&) = delete;

  // Installs the two paths on `service`. This object must outlive the
  // service's serving.
  void Install(FakeService* service);

  std::vector<FeedPost> Records() const;
  std::vector<FeedPost> Comments() const;

 private:
  mutable std::mutex mutex_;
  std::vector<FeedPost> records_;
  std::vector<FeedPost> comments_;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_FEED_ENDPOINTS_H_
