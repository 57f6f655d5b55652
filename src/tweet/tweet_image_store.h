// TweetImageStore: the pictures of feed items in the image table of the main
// database. It loads a record by id and downloads whichever image the row
// lacks, writing it back, so the picture pager never downloads a picture
// twice. No state of its own; any thread may use it (the calls share the
// main-database connection, as every store of the main database does).
//
// ClearMainDatabase lives here too: it empties the feed and chat tables when
// another account takes over.
#ifndef WUZO_TWEET_TWEET_IMAGE_STORE_H_
#define WUZO_TWEET_TWEET_IMAGE_STORE_H_

#include <cstdint>

#include "tweet/tweet_image.h"

class TweetImageStore {
 public:
  // Reads the row of `image_id` into `out`: id and server id, then only the
  // asked variant (thumbnail, or with `original` the original) with its URL.
  // A blob that does not decode leaves that bitmap as it was. False when
  // there is no such row.
  static bool LoadRecord(int32_t image_id, bool original, TweetImage* out);

  // Writes the record's thumbnail (or original) as a JPEG at quality 90 into
  // its row. False when the image does not encode or the update fails.
  static bool StoreBitmap(bool original, const TweetImage& record);

  // LoadRecord, then, when the asked image is empty, downloads it from its
  // URL and stores it. False when there is no row, no URL, the download
  // fails or the store fails; true at once when the row had the image.
  static bool LoadBitmap(int32_t image_id, TweetImage* out, bool original);

  // Fills the asked image from its URL when it is empty and the URL is not;
  // the database is not touched and the outcome is not reported.
  static void DownloadBitmap(TweetImage* record, bool original);
};

// Empties every feed and chat table of the main database in one script.
// A missing table stops the script there (later tables stay) and gives false.
bool ClearMainDatabase();

#endif  // WUZO_TWEET_TWEET_IMAGE_STORE_H_
