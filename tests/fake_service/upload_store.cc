/*
 * Implements resumable uploads keyed by "<md5>:<size>". An announcement creates or finds an Upload
 * and reports the offset reached. Each chunk appends to that Upload, and the chunk that reaches
 * the announced size either turns it into a served File or discards it when the MD5 differs. One
 * mutex guards every map and counter, and media is handed to the service only after the lock is
 * released.
 */
#include "fake_service/upload_store.h"

#include <openssl/evp.h>

#include <cstdio>

namespace fake_service {

namespace {

const size_t kLargestChunk = 51200;
// Each variant is served as a copy of the same bytes.
const int kVariantSizes[] = {80, 160, 320, 480, 780, 1024, 1600};

// The value of `key` in a raw query, or -1 when it is missing or no number.
int64_t QueryNumber(const std::string& query, const std::string& key) {
  size_t pos = 0;
  // `<=` lets the last pair be checked; for "upload_id=3&offset=0" and the key "offset", the first
  // pair fails and the second yields 0.
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    if (amp == std::string::npos) amp = query.size();
    std::string pair = query.substr(pos, amp - pos);
    // Comparing with "key=" keeps "offsets=5" from matching "offset".
    if (pair.compare(0, key.size() + 1, key + "=") == 0) {
      std::string digits = pair.substr(key.size() + 1);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
      return std::stoll(digits);
    }
    pos = amp + 1;
  }
  return -1;
}

std::string Md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr)) return "";
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    // Writes two lower-case hex digits per byte, the form an announcement's md5 must take.
    snprintf(pair, sizeof(pair), "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

}  // namespace

// Photo uploads need "category" and are served as ".jpg"; file uploads need "type" and are served
// as ".amr".
UploadStore::UploadStore(FakeService* service) : service_(service) {
  service_->SetHandler("photo/bp_upload.json",
                       [this](const RecordedRequest& request, const Account*) {
                         return Handle(request, "category", "jpg");
                       });
  service_->SetHandler("file/bp_upload.json",
                       [this](const RecordedRequest& request, const Account*) {
                         return Handle(request, "type", "amr");
                       });
}

std::string UploadStore::FileWithMd5(const std::string& md5) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : files_) {
    // Matches the first finished file with that digest, whatever its size.
    if (entry.first.compare(0, md5.size() + 1, md5 + ":") == 0) return entry.second.data;
  }
  return std::string();
}

std::vector<std::string> UploadStore::ChunkQueries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return chunk_queries_;
}

void UploadStore::CutReplyToChunk(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  chunks_until_cut_ = n;
}

Reply UploadStore::Handle(const RecordedRequest& request, const char* kind_key,
                          const char* extension) {
  if (request.method != "POST") return Reply::Error("uploads are posted");
  if (request.token.empty()) return Reply::Json(401, {{"error", "not signed in"}});
  // A request without a numeric upload_id is an announcement; any other request is a chunk.
  return QueryNumber(request.query, "upload_id") < 0 ? Announce(request, kind_key)
                                                      : Chunk(request, extension);
}

Reply UploadStore::Announce(const RecordedRequest& request, const char* kind_key) {
  // Parses without exceptions; bad text yields a discarded value, which is not an object and is
  // refused.
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("md5") || !body["md5"].is_string() ||
      !body.contains("size") || !body["size"].is_number_integer() || !body.contains(kind_key))
    return Reply::Error("bad announcement");
  const std::string md5 = body["md5"];
  const int64_t size = body["size"];
  if (md5.size() != 32 || md5.find_first_not_of("0123456789abcdef") != std::string::npos ||
      size <= 0)
    return Reply::Error("bad md5 or size");
  const std::string key = md5 + ":" + std::to_string(size);
  std::lock_guard<std::mutex> lock(mutex_);
  auto file = files_.find(key);
  // A file already finished is answered at once, with no new upload.
  if (file != files_.end())
    return Reply::Json(200, {{"uploaded", true}, {"id", file->second.id}, {"src", file->second.src}});
  Upload& upload = uploads_[key];
  // An id of 0 marks the fresh entry operator[] just made; a repeated announcement keeps its id
  // and reports the bytes stored, which is how a client resumes.
  if (upload.id == 0) {
    upload.id = next_upload_id_++;
    upload.md5 = md5;
    upload.size = size;
  }
  return Reply::Json(200, {{"uploaded", false},
                           {"upload_id", upload.id},
                           {"offset", static_cast<int64_t>(upload.data.size())}});
}

Reply UploadStore::Chunk(const RecordedRequest& request, const char* extension) {
  const int64_t upload_id = QueryNumber(request.query, "upload_id");
  const int64_t offset = QueryNumber(request.query, "offset");
  const int64_t length = QueryNumber(request.query, "length");
  std::vector<std::pair<std::string, std::string>> served;
  Reply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunk_queries_.push_back(request.query);
    auto it = uploads_.begin();
    while (it != uploads_.end() && it->second.id != upload_id) ++it;
    if (it == uploads_.end()) return Reply::Error("no such upload");
    Upload& upload = it->second;
    // The offset must equal the bytes stored, so a repeated or skipped chunk is refused; a missing
    // offset reads as -1 and never matches.
    if (offset != static_cast<int64_t>(upload.data.size()))
      return Reply::Error("chunk at the wrong offset");
    // A file of 120000 bytes takes chunks of 51200, 51200 and 17600 bytes; a 51201-byte chunk is
    // refused.
    if (length <= 0 || static_cast<size_t>(length) > kLargestChunk ||
        static_cast<size_t>(length) != request.body.size() || offset + length > upload.size)
      return Reply::Error("chunk of the wrong length");
    upload.data += request.body;
    if (static_cast<int64_t>(upload.data.size()) < upload.size) {
      reply = Reply::Json(200, {{"uploaded", false},
                                {"offset", static_cast<int64_t>(upload.data.size())}});
    } else {
      // A mismatch drops the whole upload, so the next announcement starts again from offset 0.
      if (Md5Hex(upload.data) != upload.md5) {
        uploads_.erase(it);
        return Reply::Error("md5 does not match");
      }
      File file;
      file.id = next_file_id_++;
      const std::string base = "media/" + std::to_string(file.id);
      file.src = service_->ServerUrl() + base + "." + extension;
      file.data = upload.data;
      // File id 1001 from a photo is served as "media/1001.jpg" and seven variants, from
      // "media/1001_80.jpg" to "media/1001_1600.jpg".
      served.emplace_back(base + "." + extension, file.data);
      for (int size : kVariantSizes)
        served.emplace_back(base + "_" + std::to_string(size) + "." + extension, file.data);
      reply = Reply::Json(200, {{"uploaded", true}, {"id", file.id}, {"src", file.src}});
      files_[it->first] = file;
      uploads_.erase(it);
    }
    // Only accepted chunks count down, and the chunk is stored before its reply is cut, so a
    // retried announcement sees the new offset.
    if (chunks_until_cut_ > 0 && --chunks_until_cut_ == 0) reply.CutMidBody();
  }
  // Served outside the lock, with the bytes moved out of the local list.
  for (auto& file : served) service_->ServeMedia(file.first, std::move(file.second));
  return reply;
}

}  // namespace fake_service
