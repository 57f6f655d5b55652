// The service's resumable uploads, installed on a FakeService as the
// handlers of "photo/bp_upload.json" and "file/bp_upload.json".
//
// An announcement {"md5", "size", "category" | "type"} of a file the store
// holds is answered {"uploaded": true, "id", "src"}; otherwise with the
// upload of that digest and size and the offset received so far. A chunk
// (query "upload_id", "offset", "length"; the raw bytes as body) must start
// at that offset and carry exactly "length" bytes, at most 51200; a wrong
// one is refused with 400. The last chunk completes the file when its MD5
// matches the announcement; the file is then served at "src" and at every
// size variant of it ("<id>_<n>.<ext>"). Thread safe.
#ifndef FAKE_SERVICE_UPLOAD_STORE_H_
#define FAKE_SERVICE_UPLOAD_STORE_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fake_service/fake_service.h"

namespace fake_service {

class UploadStore {
 public:
  // Installs the handlers on `service`, which must outlive this store's use.
  explicit UploadStore(FakeService* service);
  UploadStore(const UploadStore&) = delete;
  UploadStore& operator=(const UploadStore&) = delete;

  // The bytes of the finished file with this MD5 text; empty when none.
  std::string FileWithMd5(const std::string& md5) const;
  // The raw queries of the chunks received, in order (both paths).
  std::vector<std::string> ChunkQueries() const;
  // The reply to the `n`-th chunk from now (1 = the next) is cut half-way
  // through its body after the chunk has been stored.
  void CutReplyToChunk(int n);

 private:
  struct Upload {
    int id = 0;
    std::string md5;
    int64_t size = 0;
    std::string data;
  };
  struct File {
    int64_t id = 0;
    std::string src;
    std::string data;
  };

  Reply Handle(const RecordedRequest& request, const char* kind_key, const char* extension);
  Reply Announce(const RecordedRequest& request, const char* kind_key);
  Reply Chunk(const RecordedRequest& request, const char* extension);

  FakeService* service_;
  mutable std::mutex mutex_;
  // By "<md5>:<size>".
  std::map<std::string, Upload> uploads_;
  std::map<std::string, File> files_;
  std::vector<std::string> chunk_queries_;
  int next_upload_id_ = 1;
  int64_t next_file_id_ = 1001;
  int chunks_until_cut_ = 0;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_UPLOAD_STORE_H_
