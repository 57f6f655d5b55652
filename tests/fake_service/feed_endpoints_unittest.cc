/*
 * Table tests of CheckRecordBody and CheckCommentBody: each case pairs a body with whether it
 * should come back with no complaints, and a failing case prints the body it was given.
 */
#include "fake_service/feed_endpoints.h"

#include "gtest/gtest.h"

namespace fake_service {
namespace {

using nlohmann::json;

TEST(FeedEndpointsTest, RecordBodies) {
  // Two images whose ids are integers, zero included; a record may carry them but a repost may
  // not.
  const json images = {{"image", json::array({{{"id", 5}}, {{"id", 0}}})}};
  // An empty image list, which a repost needs and a plain record may also have.
  const json none = {{"image", json::array()}};
  const struct {
    json body;
    bool sound;
  } cases[] = {
      {{{"text", "hi"}, {"source", 3}, {"sync", 1}, {"accessery", images}}, true},
      {{{"text", "hi"}, {"source", 3}, {"sync", 0}, {"retweet_id", "9"}, {"accessery", none}},
       true},
      {{{"text", "hi"}, {"source", 3}, {"sync", 0}, {"retweet_id", "9"}, {"accessery", images}},
       false},
      {{{"text", "hi"}, {"source", 3}, {"sync", true}, {"accessery", none}}, false},
      {{{"text", "hi"}, {"source", "3"}, {"sync", 0}, {"accessery", none}}, false},
      {{{"text", "hi"}, {"source", 3}, {"sync", 0}}, false},
      {{{"text", "hi"}, {"source", 3}, {"sync", 0}, {"accessery", {{"image", {{{"id", "5"}}}}}}},
       false},
      {{{"text", "hi"}, {"source", 3}, {"sync", 0}, {"accessery", none}, {"extra", 1}}, false},
      {json::array(), false},
  };
  // Sound means an empty list of complaints; each rejected record breaks one rule: a boolean sync,
  // a string source, no accessery, a string image id, an unknown member, or a body that is no
  // object.
  for (const auto& c : cases)
    EXPECT_EQ(c.sound, CheckRecordBody(c.body).empty()) << c.body.dump();
}

TEST(FeedEndpointsTest, CommentBodies) {
  const struct {
    json body;
    bool sound;
  } cases[] = {
      {{{"statuses_id", "1"}, {"text", "t"}, {"source", 3}}, true},
      {{{"statuses_id", "1"}, {"text", "t"}, {"source", 3}, {"comment_id", "2"}}, true},
      {{{"statuses_id", "1"}, {"text", "t"}, {"source", 3}, {"comment_id", ""}}, false},
      {{{"statuses_id", 1}, {"text", "t"}, {"source", 3}}, false},
      {{{"text", "t"}, {"source", 3}}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.sound, CheckCommentBody(c.body).empty()) << c.body.dump();
}

}  // namespace
}  // namespace fake_service
