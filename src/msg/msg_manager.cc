#include "msg/msg_manager.h"

#include "app/sql/connection.h"
#include "base/file_util.h"
#include "client/profile.h"

MsgManager::MsgManager() = default;

MsgManager::~MsgManager() = default;

bool MsgManager::ClearAll() {
  Profile* profile = Profile::GetInstance();
  file_util::DeleteFilePath(profile->GetDataDir().Append(u"cache"), true);
  sql::Connection* db = profile->GetMainDatabase();
  return db && db->Execute("DELETE FROM chat_message;DELETE FROM chat_conversation;");
}
