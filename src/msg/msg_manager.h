// The chat store over table chat_message of wuzo.db, reached through the
// main-database connection of Profile. Carries no cache: any number of
// objects may exist at once.
#ifndef WUZO_MSG_MSG_MANAGER_H_
#define WUZO_MSG_MSG_MANAGER_H_

class MsgManager {
 public:
  MsgManager();
  ~MsgManager();

  MsgManager(const MsgManager&) = delete;
  MsgManager& operator=(const MsgManager&) = delete;

  // Deletes the "cache" folder of the data directory with everything in it,
  // then every chat message and conversation row. True when the rows went.
  bool ClearAll();
};

#endif  // WUZO_MSG_MSG_MANAGER_H_
