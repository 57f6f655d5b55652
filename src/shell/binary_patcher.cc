#include "shell/binary_patcher.h"

#include <bzlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "shell/file_bytes.h"
#include "shell/sha256_hex.h"

namespace shell {

const char kCorruptPatch[] = "Corrupt patch\n";

namespace {

constexpr size_t kHeaderSize = 32;
// How much of a run is taken from its block at once.
constexpr int64_t kChunkSize = 1 << 20;
constexpr int64_t kMaxValue = std::numeric_limits<int32_t>::max();
// Old positions move by at most 2^32 per control triple; anything this far
// out can only come from a patch built to overflow the arithmetic.
constexpr int64_t kMaxOldPosition = int64_t{1} << 62;

// Decodes one 8-byte sign-magnitude integer. False when its magnitude does
// not fit a signed 32-bit value.
bool ReadValue(const unsigned char* bytes, int64_t* value) {
  uint64_t magnitude = bytes[7] & 0x7F;
  for (int i = 6; i >= 0; --i)
    magnitude = (magnitude << 8) | bytes[i];
  if (magnitude > static_cast<uint64_t>(kMaxValue))
    return false;
  *value = (bytes[7] & 0x80) ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// One bzip2 stream over a slice of the patch, read in exact amounts.
class BlockReader {
 public:
  BlockReader() = default;
  ~BlockReader() {
    if (open_)
      BZ2_bzDecompressEnd(&stream_);
  }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  bool Open(const char* data, size_t size) {
    std::memset(&stream_, 0, sizeof(stream_));
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK)
      return false;
    open_ = true;
    stream_.next_in = const_cast<char*>(data);
    stream_.avail_in = static_cast<unsigned>(size);
    return true;
  }

  // Fills `out` with exactly `size` bytes; false when the stream ends early
  // or is damaged.
  bool Read(char* out, size_t size) {
    while (size > 0) {
      if (ended_)
        return false;
      unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
      stream_.next_out = out;
      stream_.avail_out = chunk;
      int result = BZ2_bzDecompress(&stream_);
      size_t produced = chunk - stream_.avail_out;
      if (result == BZ_STREAM_END)
        ended_ = true;
      else if (result != BZ_OK)
        return false;
      else if (produced == 0 && stream_.avail_in == 0)
        return false;  // the slice ran out before the stream's end
      out += produced;
      size -= produced;
    }
    return true;
  }

 private:
  bz_stream stream_;
  bool open_ = false;
  bool ended_ = false;
};

}  // namespace

PatchOutput::~PatchOutput() {
  std::free(data_);
}

char* PatchOutput::Append(size_t count) {
  if (count > std::numeric_limits<size_t>::max() - size_)
    return nullptr;
  const size_t needed = size_ + count;
  if (needed > capacity_) {
    // Doubling keeps the copies few; when that much is not to be had, the
    // exact amount may still be.
    size_t wanted = capacity_ > needed / 2 ? capacity_ * 2 : needed;
    char* grown = static_cast<char*>(std::realloc(data_, wanted));
    if (!grown && wanted != needed) {
      wanted = needed;
      grown = static_cast<char*>(std::realloc(data_, wanted));
    }
    if (!grown)
      return nullptr;
    data_ = grown;
    capacity_ = wanted;
  }
  char* start = data_ + size_;
  size_ = needed;
  return start;
}

void PatchOutput::Swap(PatchOutput* other) {
  std::swap(data_, other->data_);
  std::swap(size_, other->size_);
  std::swap(capacity_, other->capacity_);
}

bool PatchBytes(const std::string& old_data, const std::string& patch, PatchOutput* new_data,
                std::string* error, uint64_t max_new_size) {
  *error = kCorruptPatch;
  if (patch.size() < kHeaderSize || std::memcmp(patch.data(), "BSDIFF40", 8) != 0)
    return false;
  const unsigned char* header = reinterpret_cast<const unsigned char*>(patch.data());
  int64_t ctrl_length, diff_length, new_size;
  if (!ReadValue(header + 8, &ctrl_length) || !ReadValue(header + 16, &diff_length) ||
      !ReadValue(header + 24, &new_size) || ctrl_length < 0 || diff_length < 0 || new_size < 0)
    return false;
  // Both lengths are below 2^31, so their sum cannot overflow.
  const uint64_t body = patch.size() - kHeaderSize;
  if (static_cast<uint64_t>(ctrl_length) + static_cast<uint64_t>(diff_length) > body)
    return false;
  if (static_cast<uint64_t>(new_size) > max_new_size) {
    *error = "Patched file too large\n";
    return false;
  }

  const char* blocks = patch.data() + kHeaderSize;
  BlockReader ctrl, diff, extra;
  if (!ctrl.Open(blocks, ctrl_length) || !diff.Open(blocks + ctrl_length, diff_length) ||
      !extra.Open(blocks + ctrl_length + diff_length, body - ctrl_length - diff_length)) {
    *error = "Cannot open the patch's compressed blocks\n";
    return false;
  }

  // The output grows only by what the blocks really hold, a chunk at a time:
  // the declared size and the counts of a triple are promises, not bytes.
  PatchOutput out;
  const int64_t old_size = static_cast<int64_t>(old_data.size());
  int64_t old_pos = 0;
  while (static_cast<int64_t>(out.size()) < new_size) {
    const int64_t new_pos = static_cast<int64_t>(out.size());
    unsigned char triple[24];
    int64_t take_diff, take_extra, seek;
    if (!ctrl.Read(reinterpret_cast<char*>(triple), sizeof(triple)) ||
        !ReadValue(triple, &take_diff) || !ReadValue(triple + 8, &take_extra) ||
        !ReadValue(triple + 16, &seek))
      return false;
    // Counts are never negative: a negative one would move the write
    // position backwards, before the buffer.
    if (take_diff < 0 || take_extra < 0 || take_diff > new_size - new_pos ||
        take_extra > new_size - new_pos - take_diff)
      return false;
    for (int64_t done = 0; done < take_diff;) {
      const int64_t chunk = std::min(take_diff - done, kChunkSize);
      char* bytes = out.Append(static_cast<size_t>(chunk));
      if (!bytes || !diff.Read(bytes, static_cast<size_t>(chunk)))
        return false;
      // Add the old bytes only where the paired old index lies in the file.
      const int64_t at = old_pos + done;
      const int64_t from = at < 0 ? std::min(-at, chunk) : 0;
      const int64_t to = std::max(from, std::min(chunk, old_size - at));
      for (int64_t i = from; i < to; ++i)
        bytes[i] = static_cast<char>(bytes[i] + old_data[at + i]);
      done += chunk;
    }
    old_pos += take_diff;
    for (int64_t done = 0; done < take_extra;) {
      const int64_t chunk = std::min(take_extra - done, kChunkSize);
      char* bytes = out.Append(static_cast<size_t>(chunk));
      if (!bytes || !extra.Read(bytes, static_cast<size_t>(chunk)))
        return false;
      done += chunk;
    }
    old_pos += seek;
    if (old_pos > kMaxOldPosition || old_pos < -kMaxOldPosition)
      return false;
  }
  error->clear();
  new_data->Swap(&out);
  return true;
}

bool ApplyBinaryPatch(const FilePath& old_path, const FilePath& new_path,
                      const FilePath& patch_path, const PatchDigests& expected,
                      std::string* error) {
  std::string old_data, patch;
  PatchOutput new_data;
  unsigned mode = 0644;
  if (!ReadFileBytes(old_path, &old_data, std::numeric_limits<int32_t>::max(), &mode)) {
    *error = "Cannot read the old file\n";
    return false;
  }
  if (!ReadFileBytes(patch_path, &patch, std::numeric_limits<int32_t>::max())) {
    *error = "Cannot read the patch\n";
    return false;
  }
  if (!expected.old_sha256.empty() && !Sha256Matches(old_data, expected.old_sha256)) {
    *error = "The old file is not the one the patch was made for\n";
    return false;
  }
  if (!PatchBytes(old_data, patch, &new_data, error))
    return false;
  if (!expected.new_sha256.empty() && !Sha256Matches(new_data.bytes(), expected.new_sha256)) {
    *error = "The patched file is not the one the patch promises\n";
    return false;
  }
  if (!WriteFileBytes(new_path, new_data.bytes(), mode)) {
    *error = "Cannot write the new file\n";
    return false;
  }
  return true;
}

}  // namespace shell
