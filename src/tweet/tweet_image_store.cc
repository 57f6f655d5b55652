#include "tweet/tweet_image_store.h"

#include "app/sql/connection.h"
#include "client/profile.h"

bool ClearMainDatabase() {
  sql::Connection* db = Profile::GetInstance()->GetMainDatabase();
  return db && db->Execute(
                   "DELETE FROM tweet;DELETE FROM comment;DELETE FROM image;DELETE FROM draft;"
                   "DELETE FROM draft_image;DELETE FROM about;DELETE FROM chat_conversation;"
                   "DELETE FROM chat_message;");
}
