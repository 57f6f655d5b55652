#include "utils/zip_extract.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "base/file_util.h"
#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/string_util.h"
#include "base/utf_string_conversions.h"
#include "minizip/unzip.h"
#include "platform/storage/file_io.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_system.h"
#include "utils/name_for_log.h"

namespace utils {

namespace {

const size_t kNameBufferSize = 256;
// The file-type bits of a Unix mode, and the two types an entry may have.
const uLong kUnixTypeMask = 0170000;
const uLong kUnixRegularFile = 0100000;
const uLong kUnixFolder = 0040000;
const unsigned kChunkSize = 8192;
// Temporary names tried in a directory before an entry gives up.
const int kTemporaryNameAttempts = 100;

// Bytes read ahead from an archive opened for reading. minizip reads its
// headers a byte or a field at a time; unbuffered, each of those was a
// system call, thousands for one look-up in a theme pack.
const DWORD kReadAheadSize = 64 * 1024;

// The archive's own records, as far as the directory check reads them: the
// end record (and, for a zip64 archive, its locator and its zip64 end
// record), which place the central directory, and the directory's records.
const uint32_t kEndSignature = 0x06054b50;
const uint32_t kEnd64LocatorSignature = 0x07064b50;
const uint32_t kEnd64Signature = 0x06064b50;
const uint32_t kRecordSignature = 0x02014b50;
const DWORD kEndSize = 22;
const DWORD kEnd64LocatorSize = 20;
const DWORD kEnd64Size = 56;
const DWORD kRecordSize = 46;
// How far from the file's end minizip looks for the end record and the
// zip64 locator: each must start within the last 65,535 bytes.
const DWORD kMaxEndSearch = 0xFFFF;

// What the open function found in a read-only archive's directory, for
// OpenArchive to hold minizip's reading against.
struct DirectoryCheck {
  bool refused = false;
  uint64_t records = 0;
};

// One opened archive file, as minizip's file functions see it. Reads of a
// read-only archive go through `ahead`, which holds the file's bytes from
// offset `ahead_start`; the handle's own position is then the end of them.
struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  int error = 0;
  bool read_only = false;
  std::vector<unsigned char> ahead;
  DWORD ahead_start = 0;
  size_t ahead_used = 0;
};

uint64_t LittleEndian(const unsigned char* bytes, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// An archive's bytes by position, read through a window, so that walking
// the directory costs a read per window rather than per record.
class ArchiveBytes {
 public:
  explicit ArchiveBytes(HANDLE file) : file_(file) {}

  // The `size` bytes at `offset`, valid until the next call; null when the
  // file does not hold them all.
  const unsigned char* At(DWORD offset, DWORD size) {
    if (offset >= start_ && offset - start_ <= window_.size() &&
        size <= window_.size() - (offset - start_)) {
      return window_.data() + (offset - start_);
    }
    window_.resize(std::max(size, kReadAheadSize));
    LONG high = 0;
    DWORD filled = 0;
    DWORD read = 0;
    if (SetFilePointer(file_, static_cast<LONG>(offset), &high, FILE_BEGIN) !=
        INVALID_SET_FILE_POINTER) {
      while (filled < window_.size() &&
             ::ReadFile(file_, window_.data() + filled, static_cast<DWORD>(window_.size()) - filled,
                        &read, nullptr) &&
             read > 0) {
        filled += read;
      }
    }
    window_.resize(filled);
    start_ = offset;
    return filled >= size ? window_.data() : nullptr;
  }

 private:
  HANDLE file_;
  std::vector<unsigned char> window_;
  DWORD start_ = 0;
};

// The offset in `bytes` of the last `signature`, or -1.
int64_t LastSignature(const std::vector<unsigned char>& bytes, uint32_t signature) {
  for (size_t at = bytes.size() >= 4 ? bytes.size() - 3 : 0; at-- > 0;) {
    if (LittleEndian(&bytes[at], 4) == signature) return static_cast<int64_t>(at);
  }
  return -1;
}

// Where the central directory lies: the bytes right before the end record
// (or the zip64 end record) that its size names, as minizip reads them,
// whatever offset the record gives (data may precede the archive).
struct DirectorySpan {
  DWORD start = 0;
  DWORD end = 0;
  uint64_t records = 0;
};

// Finds the directory the way minizip does: the last end record within
// the file's last kMaxEndSearch bytes, and the zip64 end record when the
// last zip64 locator there names one. False when there is none.
bool FindDirectory(ArchiveBytes* bytes, DWORD file_size, DirectorySpan* span) {
  const DWORD tail_size = std::min(file_size, kMaxEndSearch);
  const DWORD tail_start = file_size - tail_size;
  const unsigned char* at = bytes->At(tail_start, tail_size);
  if (!at) return false;
  const std::vector<unsigned char> tail(at, at + tail_size);
  const int64_t end = LastSignature(tail, kEndSignature);
  if (end < 0 || tail_size - end < kEndSize) return false;
  DWORD position = tail_start + static_cast<DWORD>(end);
  uint64_t size = LittleEndian(&tail[end + 12], 4);
  span->records = LittleEndian(&tail[end + 10], 2);
  const int64_t locator = LastSignature(tail, kEnd64LocatorSignature);
  if (locator >= 0 && tail_size - locator >= kEnd64LocatorSize) {
    const uint64_t end64 = LittleEndian(&tail[locator + 8], 8);
    const unsigned char* record =
        end64 < file_size ? bytes->At(static_cast<DWORD>(end64), kEnd64Size) : nullptr;
    if (record && LittleEndian(record, 4) == kEnd64Signature) {
      position = static_cast<DWORD>(end64);
      span->records = LittleEndian(record + 32, 8);
      size = LittleEndian(record + 40, 8);
    }
  }
  if (size > position) return false;
  span->start = position - static_cast<DWORD>(size);
  span->end = position;
  return true;
}

// True when each of the span's records lies whole inside it: a record
// whose name, extra field or comment claims bytes past the directory would
// have minizip read, and walk, whatever lies beyond (65,535 bytes of a
// claimed extra field cost seconds).
bool RecordsFit(ArchiveBytes* bytes, const DirectorySpan& span) {
  DWORD at = span.start;
  for (uint64_t i = 0; i < span.records; ++i) {
    if (span.end - at < kRecordSize) return false;
    const unsigned char* record = bytes->At(at, kRecordSize);
    if (!record || LittleEndian(record, 4) != kRecordSignature) return false;
    const uint64_t variable = LittleEndian(record + 28, 2) + LittleEndian(record + 30, 2) +
                              LittleEndian(record + 32, 2);
    if (span.end - at - kRecordSize < variable) return false;
    at += kRecordSize + static_cast<DWORD>(variable);
  }
  return true;
}

// Checks the directory of the archive open as `file` before minizip reads
// any of it; false (logged) for a directory that cannot be found or whose
// records run past it. Leaves the file's position at its start.
bool CheckDirectory(HANDLE file, const char* filename, DirectoryCheck* check) {
  DWORD high = 0;
  const DWORD file_size = GetFileSize(file, &high);
  ArchiveBytes bytes(file);
  DirectorySpan span;
  bool ok = !(file_size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) && high == 0 &&
            FindDirectory(&bytes, file_size, &span);
  if (!ok) {
    LOG(WARNING) << "couldn't open zip " << filename << ": no directory found";
  } else if (!RecordsFit(&bytes, span)) {
    LOG(WARNING) << "couldn't open zip " << filename
                 << ": a directory record runs past the directory";
    ok = false;
  }
  check->refused = !ok;
  check->records = span.records;
  return ok && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0;
}

voidpf ZCALLBACK OpenFileFunc(voidpf opaque, const char* filename, int mode) {
  if (!filename) return nullptr;
  DWORD access = 0;
  DWORD share = 0;
  DWORD disposition = 0;
  const bool read_only = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
  if (read_only) {
    access = GENERIC_READ;
    share = FILE_SHARE_READ;
    disposition = OPEN_EXISTING;
  } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = OPEN_EXISTING;
  } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  } else {
    return nullptr;
  }
  std::u16string wide = UTF8ToWide(filename);
  HANDLE handle = CreateFileW(wide.c_str(), access, share, nullptr, disposition, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (read_only && opaque &&
      !CheckDirectory(handle, filename, static_cast<DirectoryCheck*>(opaque))) {
    CloseHandle(handle);
    return nullptr;
  }
  OpenFile* file = new (std::nothrow) OpenFile;
  if (!file) {
    CloseHandle(handle);
    return nullptr;
  }
  file->handle = handle;
  file->read_only = read_only;
  return file;
}

// Drops the read-ahead bytes and puts the handle at the position minizip
// sees; false when the handle cannot be moved there.
bool DropReadAhead(OpenFile* file) {
  if (file->ahead.empty()) return true;
  const DWORD position = file->ahead_start + static_cast<DWORD>(file->ahead_used);
  file->ahead.clear();
  file->ahead_used = 0;
  file->ahead_start = position;
  return SetFilePointer(file->handle, static_cast<LONG>(position), nullptr, FILE_BEGIN) !=
         INVALID_SET_FILE_POINTER;
}

uLong ZCALLBACK ReadFileFunc(voidpf, voidpf stream, void* buf, uLong size) {
  OpenFile* file = static_cast<OpenFile*>(stream);
  auto* out = static_cast<unsigned char*>(buf);
  uLong done = 0;
  while (file->read_only && done < size) {
    if (file->ahead_used < file->ahead.size()) {
      const size_t take = std::min<size_t>(size - done, file->ahead.size() - file->ahead_used);
      std::memcpy(out + done, file->ahead.data() + file->ahead_used, take);
      file->ahead_used += take;
      done += static_cast<uLong>(take);
      continue;
    }
    // A large read (a stored entry's data) goes straight into the caller's
    // buffer.
    if (size - done >= kReadAheadSize) break;
    const DWORD start = file->ahead_start + static_cast<DWORD>(file->ahead.size());
    file->ahead.resize(kReadAheadSize);
    DWORD read = 0;
    if (!::ReadFile(file->handle, file->ahead.data(), kReadAheadSize, &read, nullptr)) {
      file->ahead.clear();
      file->ahead_used = 0;
      file->error = 1;
      return done;
    }
    file->ahead.resize(read);
    file->ahead_start = start;
    file->ahead_used = 0;
    if (read == 0) return done;
  }
  if (done == size) return done;
  if (!DropReadAhead(file)) {
    file->error = 1;
    return done;
  }
  DWORD read = 0;
  if (!::ReadFile(file->handle, out + done, static_cast<DWORD>(size - done), &read, nullptr)) {
    file->error = 1;
    return done;
  }
  if (file->read_only) file->ahead_start += read;
  return done + read;
}

uLong ZCALLBACK WriteFileFunc(voidpf, voidpf stream, const void* buf, uLong size) {
  OpenFile* file = static_cast<OpenFile*>(stream);
  DWORD written = 0;
  if (!::WriteFile(file->handle, buf, static_cast<DWORD>(size), &written, nullptr)) {
    file->error = 1;
    return 0;
  }
  return written;
}

long ZCALLBACK TellFileFunc(voidpf, voidpf stream) {
  OpenFile* file = static_cast<OpenFile*>(stream);
  if (!file->ahead.empty()) return static_cast<long>(file->ahead_start + file->ahead_used);
  DWORD position = SetFilePointer(file->handle, 0, nullptr, FILE_CURRENT);
  if (position == INVALID_SET_FILE_POINTER) {
    file->error = 1;
    return -1;
  }
  return static_cast<long>(position);
}

long ZCALLBACK SeekFileFunc(voidpf, voidpf stream, uLong offset, int origin) {
  OpenFile* file = static_cast<OpenFile*>(stream);
  DWORD method;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: method = FILE_BEGIN; break;
    case ZLIB_FILEFUNC_SEEK_CUR: method = FILE_CURRENT; break;
    case ZLIB_FILEFUNC_SEEK_END: method = FILE_END; break;
    default: return -1;
  }
  if (!file->ahead.empty() && method != FILE_END) {
    // A move inside the bytes already read costs no system call.
    const int64_t current = file->ahead_start + static_cast<int64_t>(file->ahead_used);
    const int64_t target = method == FILE_BEGIN ? static_cast<int64_t>(static_cast<DWORD>(offset))
                                                : current + static_cast<LONG>(offset);
    if (target >= file->ahead_start &&
        target <= file->ahead_start + static_cast<int64_t>(file->ahead.size())) {
      file->ahead_used = static_cast<size_t>(target - file->ahead_start);
      return 0;
    }
  }
  if (!DropReadAhead(file)) {
    file->error = 1;
    return -1;
  }
  const DWORD position =
      SetFilePointer(file->handle, static_cast<LONG>(offset), nullptr, method);
  if (position == INVALID_SET_FILE_POINTER) {
    file->error = 1;
    return -1;
  }
  file->ahead_start = position;
  return 0;
}

int ZCALLBACK CloseFileFunc(voidpf, voidpf stream) {
  OpenFile* file = static_cast<OpenFile*>(stream);
  int result = CloseHandle(file->handle) ? 0 : -1;
  delete file;
  return result;
}

int ZCALLBACK ErrorFileFunc(voidpf, voidpf stream) {
  return static_cast<OpenFile*>(stream)->error;
}

// Opens the archive, or logs why not and returns null. Its directory is
// checked first, on the handle minizip then reads, and minizip must count
// the entries the check walked: an archive whose directory minizip finds
// elsewhere than the check (its search has quirks of its own at the edges)
// is refused.
unzFile OpenArchive(const FilePath& zip_path, unz_global_info* info) {
  DirectoryCheck check;
  zlib_filefunc_def functions = {OpenFileFunc,  ReadFileFunc,  WriteFileFunc, TellFileFunc,
                                 SeekFileFunc, CloseFileFunc, ErrorFileFunc, &check};
  const std::string path = WideToUTF8(zip_path.ToWString());
  unzFile zip = unzOpen2(path.c_str(), &functions);
  if (!zip) {
    if (!check.refused) LOG(WARNING) << "couldn't create file " << path;
    return nullptr;
  }
  if (unzGetGlobalInfo(zip, info) != UNZ_OK || info->number_entry != check.records) {
    LOG(WARNING) << "couldn't open zip " << path;
    unzClose(zip);
    return nullptr;
  }
  return zip;
}

// What the current entry's header says of it.
struct EntryHeader {
  std::string name;
  uint64_t declared_size = 0;
  // A regular file or a folder, as far as its recorded mode tells: archives
  // made on Unix keep the file's type in the high half of the external
  // attributes, and a symbolic link, a device or a pipe is nothing to
  // extract (its "contents" would be the link's text).
  bool file_or_folder = true;
};

// The current entry's header; false when the name cannot be read, is empty,
// does not fit the name buffer (a cut name would land somewhere else) or
// holds a control byte.
bool ReadEntryHeader(unzFile zip, EntryHeader* header) {
  unz_file_info info;
  char buffer[kNameBufferSize];
  if (unzGetCurrentFileInfo(zip, &info, buffer, sizeof(buffer) - 1, nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    return false;
  }
  if (info.size_filename == 0 || info.size_filename >= kNameBufferSize) return false;
  buffer[info.size_filename] = '\0';
  header->name.assign(buffer, info.size_filename);
  // A NUL ends the name wherever the file system reads it ("a.txt\0X" lands
  // on "a.txt", beside the entry it aliases), and no other control byte
  // belongs in a file name either.
  for (unsigned char byte : header->name) {
    if (byte < 0x20 || byte == 0x7F) {
      LOG(WARNING) << "refusing zip entry " << NameForLog(header->name);
      return false;
    }
  }
  header->declared_size = info.uncompressed_size;
  const uLong type = (info.external_fa >> 16) & kUnixTypeMask;
  header->file_or_folder = type == 0 || type == kUnixRegularFile || type == kUnixFolder;
  return true;
}

// What one call may still expand to. The declared sizes are checked first
// so that most oversized entries fail before any work; the bytes actually
// produced are counted too, since a damaged or hostile archive may lie.
class ExpansionBudget {
 public:
  explicit ExpansionBudget(const ZipLimits& limits) : limits_(limits) {}

  // Starts an entry that declares `declared` bytes; false (logged) when
  // that alone breaks a limit.
  bool StartEntry(uint64_t declared) {
    entry_ = 0;
    return Check(declared, declared);
  }

  // Counts `bytes` more of the current entry; false (logged) once past a
  // limit.
  bool Take(uint64_t bytes) {
    entry_ += bytes;
    total_ += bytes;
    return Check(entry_, 0);
  }

 private:
  bool Check(uint64_t entry, uint64_t more) {
    if (entry <= limits_.max_entry_bytes && total_ <= limits_.max_total_bytes &&
        more <= limits_.max_total_bytes - total_) {
      return true;
    }
    LOG(WARNING) << "zip entry expands beyond " << limits_.max_entry_bytes
                 << " bytes or the archive beyond " << limits_.max_total_bytes;
    return false;
  }

  const ZipLimits limits_;
  uint64_t entry_ = 0;
  uint64_t total_ = 0;
};

// Moves to the next entry unless `index` is the last one; false (logged)
// when that fails.
bool NextEntry(unzFile zip, uLong index, uLong count) {
  if (index + 1 >= count) return true;
  int result = unzGoToNextFile(zip);
  if (result != UNZ_OK) {
    LOG(WARNING) << "error " << result << " in unzGoToNextFile";
    return false;
  }
  return true;
}

// False (logged) for an archive of more entries than `limits` allow.
bool EntryCountWithin(const unz_global_info& info, const ZipLimits& limits) {
  if (info.number_entry <= limits.max_entries) return true;
  LOG(WARNING) << "zip archive of " << info.number_entry << " entries, more than "
               << limits.max_entries;
  return false;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] - 'A' + 'a' : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] - 'A' + 'a' : b[i];
    if (x != y) return false;
  }
  return true;
}

// Copies the open current entry to `sink` chunk by chunk and closes the
// entry. True when every chunk was taken within the budget and minizip's
// CRC check passed.
template <typename Sink>
bool CopyCurrentEntry(unzFile zip, ExpansionBudget* budget, Sink sink) {
  std::vector<char> buffer(kChunkSize);
  bool ok = true;
  for (;;) {
    int read = unzReadCurrentFile(zip, buffer.data(), kChunkSize);
    if (read == 0) break;
    if (read < 0 || !budget->Take(static_cast<uint64_t>(read)) || !sink(buffer.data(), read)) {
      ok = false;
      break;
    }
  }
  int closed = unzCloseCurrentFile(zip);
  return ok && closed == UNZ_OK;
}

// The pieces of the path an entry name makes below the destination, each
// trimmed, or false for a name that could leave it. `is_directory` is set
// for names ending with "/".
bool EntryPieces(const std::u16string& name, std::vector<std::u16string>* pieces,
                 bool* is_directory) {
  if (name.find(u"..") != std::u16string::npos) return false;
  if (name.find_first_of(u"\\:") != std::u16string::npos) return false;
  if (name.empty() || name[0] == u'/') return false;
  *is_directory = name.back() == u'/';
  std::u16string rest = *is_directory ? name.substr(0, name.size() - 1) : name;
  SplitString(rest, u'/', pieces);  // trims each piece
  for (const std::u16string& piece : *pieces) {
    if (piece.empty() || piece == u".") return false;
  }
  return true;
}

// The path below `dest_dir` for an entry name, as EntryPieces judges it.
bool EntryPath(const FilePath& dest_dir, const std::u16string& name, FilePath* path,
               bool* is_directory) {
  std::vector<std::u16string> pieces;
  if (!EntryPieces(name, &pieces, is_directory)) return false;
  FilePath result = dest_dir;
  for (const std::u16string& piece : pieces) result = result.Append(piece);
  *path = result;
  return true;
}

// Creates a new, empty file in `dir` under a short name of its own (never
// an existing file's), for an entry to be written before it is checked.
HANDLE CreateTemporaryFileIn(const FilePath& dir, FilePath* temp) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    *temp = dir.Append(u".unzip-" + IntToWString(attempt) + u".tmp");
    HANDLE file = CreateFileW(temp->ToWString().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              0, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// Renames `from` over `to`, replacing a file there in one step.
bool ReplaceFile(const FilePath& from, const FilePath& to) {
  std::string native_from;
  std::string native_to;
  return platform::NativePath(from.ToWString().c_str(), &native_from) &&
         platform::NativePath(to.ToWString().c_str(), &native_to) &&
         std::rename(native_from.c_str(), native_to.c_str()) == 0;
}

// Writes the current entry beside `path`, making its parent first, and
// moves it to `path` only when it came out whole; otherwise the temporary
// file goes and `path` stays as it was.
bool WriteEntryFile(unzFile zip, const FilePath& path, ExpansionBudget* budget) {
  if (!file_util::CreateDirectory(path.DirName()) || unzOpenCurrentFile(zip) != UNZ_OK) {
    return false;
  }
  FilePath temp;
  HANDLE file = CreateTemporaryFileIn(path.DirName(), &temp);
  if (file == INVALID_HANDLE_VALUE) {
    unzCloseCurrentFile(zip);
    return false;
  }
  bool ok = CopyCurrentEntry(zip, budget, [file](const char* data, int size) {
    DWORD written = 0;
    return ::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) &&
           written == static_cast<DWORD>(size);
  });
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  ok = ok && ReplaceFile(temp, path);
  if (!ok) DeleteFileW(temp.ToWString().c_str());
  return ok;
}

bool ExtractCurrentEntry(unzFile zip, const FilePath& dest_dir, ExpansionBudget* budget) {
  EntryHeader header;
  if (!ReadEntryHeader(zip, &header)) return false;
  FilePath path;
  bool is_directory = false;
  if (!header.file_or_folder ||
      !EntryPath(dest_dir, UTF8ToWide(header.name), &path, &is_directory)) {
    LOG(WARNING) << "refusing zip entry " << header.name;
    return false;
  }
  if (is_directory) return file_util::CreateDirectory(path);
  return budget->StartEntry(header.declared_size) && WriteEntryFile(zip, path, budget);
}

// The paths an archive's entries make below the destination, to tell when
// two of them land on one: the same path (a file and a folder alike), or a
// file where another entry needs a folder.
class EntryPaths {
 public:
  // Adds the path an entry's name (`name`, for the log) makes; false,
  // logged, when an earlier entry lands on it.
  bool Add(const std::string& name, const std::vector<std::u16string>& pieces,
           bool is_directory) {
    const std::u16string path = JoinString(pieces, u'/');
    bool ok = paths_.insert(path).second && (is_directory || folders_.count(path) == 0);
    std::u16string above;
    for (size_t i = 0; ok && i + 1 < pieces.size(); ++i) {
      above += (i > 0 ? u"/" : u"") + pieces[i];
      ok = files_.count(above) == 0;
      folders_.insert(above);
    }
    if (!ok) {
      LOG(WARNING) << "zip entry " << NameForLog(name) << " lands where an earlier entry does";
      return false;
    }
    if (!is_directory) files_.insert(path);
    return true;
  }

  // Every path added, sorted.
  const std::set<std::u16string>& paths() const { return paths_; }

 private:
  std::set<std::u16string> paths_;
  std::set<std::u16string> files_;
  // The folders above the paths.
  std::set<std::u16string> folders_;
};

// True when every entry's name reads (none holds a control byte) and no two
// entries land on one path, so that an archive whose names could alias is
// refused before anything of it is written. A name that could leave the
// destination is left to fail at its turn. Leaves the first entry current.
bool NamesDistinct(unzFile zip, uLong count) {
  bool ok = true;
  EntryPaths paths;
  for (uLong i = 0; ok && i < count; ++i) {
    EntryHeader header;
    std::vector<std::u16string> pieces;
    bool is_directory = false;
    ok = ReadEntryHeader(zip, &header) && NextEntry(zip, i, count) &&
         (!EntryPieces(UTF8ToWide(header.name), &pieces, &is_directory) ||
          paths.Add(header.name, pieces, is_directory));
  }
  return unzGoToFirstFile(zip) == UNZ_OK && ok;
}

}  // namespace

bool ReadZipEntry(const FilePath& zip_path, const std::u16string& entry_name, std::string* out,
                  const ZipLimits& limits) {
  ExpansionBudget budget(limits);
  unz_global_info info;
  unzFile zip = OpenArchive(zip_path, &info);
  if (!zip) return false;
  const std::string wanted = WideToUTF8(entry_name);
  bool ok = true;
  for (uLong i = 0; i < info.number_entry; ++i) {
    EntryHeader header;
    if (!ReadEntryHeader(zip, &header)) {
      ok = false;
      break;
    }
    if (EqualsIgnoringAsciiCase(header.name, wanted)) {
      std::string data;
      ok = header.file_or_folder && budget.StartEntry(header.declared_size) &&
           unzOpenCurrentFile(zip) == UNZ_OK &&
           CopyCurrentEntry(zip, &budget, [&data](const char* bytes, int size) {
             data.append(bytes, size);
             return true;
           });
      if (ok) out->append(data);
      break;
    }
    if (!NextEntry(zip, i, info.number_entry)) {
      ok = false;
      break;
    }
  }
  unzClose(zip);
  return ok;
}

bool CheckZipDirectory(const FilePath& zip_path, const ZipLimits& limits,
                       std::vector<std::u16string>* paths_out) {
  unz_global_info info;
  unzFile zip = OpenArchive(zip_path, &info);
  if (!zip) return false;
  bool ok = EntryCountWithin(info, limits);
  uint64_t total = 0;
  // A second entry for one path would silently replace the first, or fail
  // half-way through.
  EntryPaths paths;
  for (uLong i = 0; ok && i < info.number_entry; ++i) {
    EntryHeader header;
    std::vector<std::u16string> pieces;
    bool is_directory = false;
    ok = ReadEntryHeader(zip, &header) && NextEntry(zip, i, info.number_entry);
    if (ok && (!header.file_or_folder ||
               !EntryPieces(UTF8ToWide(header.name), &pieces, &is_directory))) {
      LOG(WARNING) << "refusing zip entry " << header.name;
      ok = false;
    } else if (ok && !paths.Add(header.name, pieces, is_directory)) {
      ok = false;
    } else if (ok && (header.declared_size > limits.max_entry_bytes ||
                      header.declared_size > limits.max_total_bytes - total)) {
      LOG(WARNING) << "zip entry " << header.name << " declares more than the limits allow";
      ok = false;
    }
    if (ok) total += header.declared_size;
  }
  unzClose(zip);
  if (ok && paths_out) paths_out->assign(paths.paths().begin(), paths.paths().end());
  return ok;
}

bool UnzipToDirectory(const FilePath& zip_path, const FilePath& dest_dir,
                      const ZipLimits& limits) {
  ExpansionBudget budget(limits);
  unz_global_info info;
  unzFile zip = OpenArchive(zip_path, &info);
  if (!zip) return false;
  bool ok = EntryCountWithin(info, limits) && NamesDistinct(zip, info.number_entry);
  for (uLong i = 0; ok && i < info.number_entry; ++i) {
    ok = ExtractCurrentEntry(zip, dest_dir, &budget) && NextEntry(zip, i, info.number_entry);
  }
  unzClose(zip);
  return ok;
}

}  // namespace utils
