// The binary patcher of the update: turns an installed file into its new
// version with a patch in the "BSDIFF40" format (a 32-byte header, then a
// control, a difference and an extra block, each one bzip2 stream).
//
// Every length and position read from a patch is checked against the real
// sizes before it is used, so a damaged or hostile patch fails cleanly and
// nothing is read or written outside the buffers. The new file's memory is
// taken only as the patch's blocks produce its bytes, never for the size a
// header merely declares, and memory that cannot be had fails the patch
// instead of ending the process. Integers are 8-byte sign-magnitude values;
// only those that fit a signed 32-bit value are accepted, larger ones are
// refused rather than truncated. Safe on any thread.
#ifndef WUZO_SHELL_BINARY_PATCHER_H_
#define WUZO_SHELL_BINARY_PATCHER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_path.h"

namespace shell {

// The text a damaged patch reports, as the patcher has always printed it.
extern const char kCorruptPatch[];

// The largest new file a patch may declare: no update of this program comes
// near it, and it stops a header that asks for gigabytes of memory.
inline constexpr uint64_t kMaxPatchedFileBytes = 256ull << 20;

// The bytes a patch rebuilds, in memory taken from the C heap as they grow.
class PatchOutput {
 public:
  PatchOutput() = default;
  ~PatchOutput();
  PatchOutput(const PatchOutput&) = delete;
  PatchOutput& operator=(const PatchOutput&) = delete;

  std::string_view bytes() const { return std::string_view(data_, size_); }
  size_t size() const { return size_; }

  // Adds `count` bytes at the end and returns where they start, or null
  // (nothing changed) when the memory cannot be had.
  char* Append(size_t count);
  void Swap(PatchOutput* other);

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Rebuilds the new file from `old_data` and `patch` into `new_data`. Returns
// false with the reason in `error` (kCorruptPatch for any malformed patch,
// and for memory that ran out) and `new_data` untouched. A new size above
// `max_new_size` is refused.
bool PatchBytes(const std::string& old_data, const std::string& patch, PatchOutput* new_data,
                std::string* error, uint64_t max_new_size = kMaxPatchedFileBytes);

// The SHA-256 digests (lower-case hex) of the file a patch was made for and
// of the file it makes; an empty one is not checked.
struct PatchDigests {
  std::string old_sha256;
  std::string new_sha256;
};

// Reads the old file and the patch whole, rebuilds the new file and writes
// it to `new_path` with the old file's permission bits. An old file or a
// rebuilt one that does not match `expected` fails the call. Returns false
// with the reason in `error`; then nothing has been written to `new_path`.
bool ApplyBinaryPatch(const FilePath& old_path, const FilePath& new_path,
                      const FilePath& patch_path, const PatchDigests& expected,
                      std::string* error);

}  // namespace shell

#endif  // WUZO_SHELL_BINARY_PATCHER_H_
