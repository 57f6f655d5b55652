/*
 * Checks the JSON bodies posted to record/create.json and comment/create.json and keeps the
 * accepted ones for tests to read back. Install registers one handler per path on a FakeService,
 * and both call Take. Take refuses unsigned requests, runs the path's check, answers the first
 * problem as an error, and otherwise appends the post to that path's list under the shared mutex.
 * Each accepted post is answered with its 1-based position in its own list. Records and Comments
 * return copies under the same mutex. The handlers capture this, so the object must outlive the
 * service's use of them.
 */
#include "fake_service/feed_endpoints.h"

#include <set>

#include "fake_service/fake_service.h"

namespace fake_service {

namespace {

// Adds a problem unless `body` has `name` passing `test`; `what` says what
// the member must be.
template <typename Test>
void Expect(const nlohmann::json& body, const char* name, const char* what, Test test,
            std::vector<std::string>* problems) {
  // A missing member and a wrong one give different messages; for example, {"text":1} yields:
  // "text" is not a string.
  auto it = body.find(name);
  if (it == body.end())
    problems->push_back(std::string("\"") + name + "\" is missing");
  else if (!test(*it))
    problems->push_back(std::string("\"") + name + "\" is not " + what);
}

// Adds a problem for every member of `body` outside `known`.
void ExpectOnly(const nlohmann::json& body, const std::set<std::string>& known,
                std::vector<std::string>* problems) {
  // Called only after the body is known to be an object.
  for (auto it = body.begin(); it != body.end(); ++it)
    if (!known.count(it.key())) problems->push_back("unexpected \"" + it.key() + "\"");
}

// Only the integer 3 passes; 3.0 and "3" fail.
bool IsSource(const nlohmann::json& v) { return v.is_number_integer() && v == 3; }
bool IsString(const nlohmann::json& v) { return v.is_string(); }

// Each image must be an object with exactly one member, an integer "id"; an empty array passes.
bool IsImageList(const nlohmann::json& v) {
  if (!v.is_array()) return false;
  for (const nlohmann::json& image : v)
    if (!image.is_object() || image.size() != 1 || !image.contains("id") ||
        !image["id"].is_number_integer())
      return false;
  return true;
}

Reply Take(const RecordedRequest& request, const Account* account,
           std::vector<std::string> (*check)(const nlohmann::json&), std::mutex* mutex,
           std::vector<FeedPost>* posts) {
  // A request that matched no account gets 401 before its body is looked at.
  if (!account) return Reply::Json(401, {{"error", "not signed in"}});
  // Parsing without exceptions turns a malformed body into a discarded value, which the check
  // reports as not a JSON object.
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  std::vector<std::string> problems = check(body);
  // Only the first problem goes back to the client.
  if (!problems.empty()) return Reply::Error(problems.front());
  std::lock_guard<std::mutex> hold(*mutex);
  posts->push_back({account->uid, body});
  // The id is the list size right after the push, taken under the lock, so ids in each list run 1,
  // 2, 3 with no gaps or repeats.
  return Reply::Json(200, {{"id", static_cast<int64_t>(posts->size())}});
}

}  // namespace

std::vector<std::string> CheckRecordBody(const nlohmann::json& body) {
  std::vector<std::string> problems;
  if (!body.is_object()) return {"the body is not a JSON object"};
  // A body with retweet_id is a repost: retweet_id must then be a string, and the image list must
  // be empty.
  const bool repost = body.contains("retweet_id");
  Expect(body, "text", "a string", IsString, &problems);
  Expect(body, "source", "3", IsSource, &problems);
  Expect(body, "sync", "0 or 1",
         [](const nlohmann::json& v) { return v.is_number_integer() && (v == 0 || v == 1); },
         &problems);
  if (repost) Expect(body, "retweet_id", "a string", IsString, &problems);
  Expect(body, "accessery", "an object holding the image list",
         [repost](const nlohmann::json& v) {
           return v.is_object() && v.size() == 1 && v.contains("image") &&
                  IsImageList(v["image"]) && (!repost || v["image"].empty());
         },
         &problems);
  ExpectOnly(body, {"text", "source", "sync", "retweet_id", "accessery"}, &problems);
  return problems;
}

std::vector<std::string> CheckCommentBody(const nlohmann::json& body) {
  std::vector<std::string> problems;
  if (!body.is_object()) return {"the body is not a JSON object"};
  Expect(body, "statuses_id", "a string", IsString, &problems);
  Expect(body, "text", "a string", IsString, &problems);
  Expect(body, "source", "3", IsSource, &problems);
  // comment_id is optional, but when present it must be a non-empty string.
  if (body.contains("comment_id")) {
    Expect(body, "comment_id", "a non-empty string",
           [](const nlohmann::json& v) { return v.is_string() && !v.get<std::string>().empty(); },
           &problems);
  }
  ExpectOnly(body, {"statuses_id", "text", "source", "comment_id"}, &problems);
  return problems;
}

void FeedEndpoints::Install(FakeService* service) {
  service->SetHandler("record/create.json",
                      [this](const RecordedRequest& request, const Account* account) {
                        return Take(request, account, CheckRecordBody, &mutex_, &records_);
                      });
  service->SetHandler("comment/create.json",
                      [this](const RecordedRequest& request, const Account* account) {
                        return Take(request, account, CheckCommentBody, &mutex_, &comments_);
                      });
}

std::vector<FeedPost> FeedEndpoints::Records() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return records_;
}

std::vector<FeedPost> FeedEndpoints::Comments() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return comments_;
}

}  // namespace fake_service
