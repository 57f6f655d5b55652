// Writes zip archives for tests with minizip's own writer, the entry names
// exactly as given (so tests can also make hostile ones); archives of
// entries that declare huge sizes without holding them; zip64 archives;
// archives of names minizip's writer cannot write; and changes a field of
// an archive's directory record.
#ifndef WUZO_UTILS_ZIP_WRITER_TEST_UTIL_H_
#define WUZO_UTILS_ZIP_WRITER_TEST_UTIL_H_

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "minizip/zip.h"

namespace utils {
namespace testing_zip {

typedef std::vector<std::pair<std::string, std::string>> Entries;

// Writes a zip of `entries` (name, contents). Level 0 keeps the contents
// readable in the file. `unix_modes`, when given, holds a Unix mode for each
// entry (type and permission bits, as an archiver on Unix records them; 0
// for none).
inline bool MakeZip(const std::string& native_path, const Entries& entries,
                    int level = Z_DEFAULT_COMPRESSION,
                    const std::vector<unsigned>& unix_modes = {}) {
  zipFile zip = zipOpen(native_path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const unsigned mode = i < unix_modes.size() ? unix_modes[i] : 0;
    zip_fileinfo info = {};
    info.external_fa = static_cast<uLong>(mode) << 16;
    // Made on Unix (3), by zip 2.0.
    const uLong made_by = mode ? (3 << 8) | 20 : 0;
    ok = ok &&
         zipOpenNewFileInZip4(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, made_by, 0) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.second.data(), entry.second.size()) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Writes a zip of entries (name, MiB) that each inflate to that many MiB
// of zeros, without compressing them all: one MiB is deflated with a full
// flush (a self-contained piece) and that piece repeated, then the stream
// ended. The archive stays a few kilobytes a MiB.
inline bool MakeZerosZip(const std::string& native_path,
                         const std::vector<std::pair<std::string, int>>& entries) {
  const std::string mib(1 << 20, '\0');
  z_stream stream = {};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::string piece(deflateBound(&stream, mib.size()), '\0');
  std::string end(64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mib.data()));
  stream.avail_in = mib.size();
  stream.next_out = reinterpret_cast<Bytef*>(&piece[0]);
  stream.avail_out = piece.size();
  bool ok = deflate(&stream, Z_FULL_FLUSH) == Z_OK && stream.avail_in == 0;
  piece.resize(piece.size() - stream.avail_out);
  stream.next_out = reinterpret_cast<Bytef*>(&end[0]);
  stream.avail_out = end.size();
  ok = ok && deflate(&stream, Z_FINISH) == Z_STREAM_END;
  end.resize(end.size() - stream.avail_out);
  deflateEnd(&stream);
  zipFile zip = zipOpen(native_path.c_str(), APPEND_STATUS_CREATE);
  if (!ok || !zip) return false;
  for (const auto& entry : entries) {
    uLong crc = crc32(0, nullptr, 0);
    for (int i = 0; i < entry.second; ++i)
      crc = crc32(crc, reinterpret_cast<const Bytef*>(mib.data()), mib.size());
    zip_fileinfo info = {};
    ok = ok && zipOpenNewFileInZip2(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, Z_DEFLATED, 9, 1) == ZIP_OK;
    for (int i = 0; ok && i < entry.second; ++i)
      ok = zipWriteInFileInZip(zip, piece.data(), piece.size()) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, end.data(), end.size()) == ZIP_OK &&
         zipCloseFileInZipRaw(zip, static_cast<uLong>(entry.second) << 20, crc) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// `value` as `size` little-endian bytes.
inline std::string LittleEndian(uint64_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// The bytes of a zip64 archive of stored entries: the end record's counts,
// size and offset all say "see the zip64 end record", which follows the
// directory with its locator, as an archiver writes for archives too large
// for the plain fields.
inline std::string Zip64Archive(const Entries& entries) {
  std::string body, directory;
  for (const auto& entry : entries) {
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.second.data()),
                            static_cast<uInt>(entry.second.size()));
    const std::string common = LittleEndian(0, 2) + LittleEndian(0, 2) + LittleEndian(0, 2) +
                               LittleEndian(0x21, 2) + LittleEndian(crc, 4) +
                               LittleEndian(entry.second.size(), 4) +
                               LittleEndian(entry.second.size(), 4) +
                               LittleEndian(entry.first.size(), 2) + LittleEndian(0, 2);
    directory += LittleEndian(0x02014b50, 4) + LittleEndian(45, 2) + LittleEndian(45, 2) + common +
                 LittleEndian(0, 2) + LittleEndian(0, 2) + LittleEndian(0, 2) +
                 LittleEndian(0, 4) + LittleEndian(body.size(), 4) + entry.first;
    body += LittleEndian(0x04034b50, 4) + LittleEndian(45, 2) + common + entry.first + entry.second;
  }
  const uint64_t end64 = body.size() + directory.size();
  return body + directory + LittleEndian(0x06064b50, 4) + LittleEndian(44, 8) +
         LittleEndian(45, 2) + LittleEndian(45, 2) + LittleEndian(0, 4) + LittleEndian(0, 4) +
         LittleEndian(entries.size(), 8) + LittleEndian(entries.size(), 8) +
         LittleEndian(directory.size(), 8) + LittleEndian(body.size(), 8) +
         LittleEndian(0x07064b50, 4) + LittleEndian(0, 4) + LittleEndian(end64, 8) +
         LittleEndian(1, 4) + LittleEndian(0x06054b50, 4) + LittleEndian(0, 2) +
         LittleEndian(0, 2) + LittleEndian(0xFFFF, 2) + LittleEndian(0xFFFF, 2) +
         LittleEndian(0xFFFFFFFF, 4) + LittleEndian(0xFFFFFFFF, 4) + LittleEndian(0, 2);
}

// Where a directory record keeps the lengths of what follows its fixed
// part: the entry's name, its extra field and its comment.
enum RecordLength { kNameLength = 28, kExtraLength = 30, kCommentLength = 32 };

// Sets one length of the directory record of the entry `name` in the
// archive `bytes`; false when there is no such record.
inline bool SetRecordLength(std::string* bytes, const std::string& name, RecordLength field,
                            uint16_t value) {
  const std::string signature = LittleEndian(0x02014b50, 4);
  for (size_t at = bytes->find(signature); at != std::string::npos;
       at = bytes->find(signature, at + 1)) {
    const auto byte = [bytes](size_t i) { return static_cast<unsigned char>((*bytes)[i]); };
    if (at + 46 + name.size() <= bytes->size() &&
        byte(at + 28) + 256u * byte(at + 29) == name.size() &&
        bytes->compare(at + 46, name.size(), name) == 0) {
      bytes->replace(at + field, 2, LittleEndian(value, 2));
      return true;
    }
  }
  return false;
}

// Writes a zip of `entries` whose names may hold bytes minizip's writer
// cannot take (a NUL ends its name): each entry is written under a stand-in
// of its name's length, every control byte made '#', and the stand-in's
// bytes in the archive (its local header and its directory record) are then
// made the name. A stand-in must appear nowhere else in the archive.
inline bool MakeZipOfRawNames(const std::string& native_path, const Entries& entries) {
  Entries stand_ins = entries;
  for (auto& entry : stand_ins) {
    for (char& byte : entry.first) {
      if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) byte = '#';
    }
  }
  if (!MakeZip(native_path, stand_ins, 0)) return false;
  std::ifstream in(native_path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (stand_ins[i].first == entries[i].first) continue;
    int replaced = 0;
    for (size_t at = bytes.find(stand_ins[i].first); at != std::string::npos;
         at = bytes.find(stand_ins[i].first, at + 1), ++replaced) {
      bytes.replace(at, entries[i].first.size(), entries[i].first);
    }
    if (replaced != 2) return false;
  }
  std::ofstream out(native_path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

}  // namespace testing_zip
}  // namespace utils

#endif  // WUZO_UTILS_ZIP_WRITER_TEST_UTIL_H_
