// The feed's image store in wuzo.db, and the clearing of the main
// database when another account takes over.
#ifndef WUZO_TWEET_TWEET_IMAGE_STORE_H_
#define WUZO_TWEET_TWEET_IMAGE_STORE_H_

// Empties every feed and chat table of the main database in one script.
// A missing table stops the script there (later tables stay) and gives false.
bool ClearMainDatabase();

#endif  // WUZO_TWEET_TWEET_IMAGE_STORE_H_
