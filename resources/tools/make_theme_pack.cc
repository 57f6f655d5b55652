// Writes a theme pack zip: for each resolution folder ("res-small",
// "res-big") its images and a "manifest.json" that maps every image name
// (the file name without ".png") to its file in that folder.
//   make_theme_pack OUT.zip NAME VERSION FOLDER/FILE.png=SOURCE.png...
// Entries carry a fixed date so that the same sources give the same zip.
#include <minizip/zip.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Reads the whole file as bytes into `*out`. Returns false only when the file cannot be opened,
// leaving `*out` untouched.
bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Adds one deflated entry whose date fields are zero except year 1980 and day 1, so the same
// inputs give identical bytes. The entry is closed even after a failed write, and the result is
// true only if open, write and close all succeeded.
bool AddEntry(zipFile zip, const std::string& name, const std::string& data) {
  zip_fileinfo info = {};
  info.tmz_date.tm_year = 1980;
  info.tmz_date.tm_mday = 1;
  if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_BEST_COMPRESSION) != ZIP_OK)
    return false;
  bool written = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_theme_pack OUT.zip NAME VERSION FOLDER/FILE.png=SOURCE.png...\n");
    return 2;
  }
  // folder -> (entry file name -> source path), sorted for a stable zip.
  std::map<std::string, std::map<std::string, std::string>> folders;
  // Each argument must have its first slash before its first '=' and ".png" right before that '='.
  // So res-small/back.png=out/back.png stores out/back.png as back.png under res-small. A repeated
  // FOLDER/FILE keeps the last source.
  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    size_t equals = arg.find('=');
    size_t slash = arg.find('/');
    if (equals == std::string::npos || slash == std::string::npos || slash > equals ||
        arg.compare(equals - 4, 4, ".png") != 0) {
      std::fprintf(stderr, "make_theme_pack: bad entry \"%s\"\n", arg.c_str());
      return 2;
    }
    folders[arg.substr(0, slash)][arg.substr(slash + 1, equals - slash - 1)] = arg.substr(equals + 1);
  }
  std::string out_path = argv[1];
  zipFile zip = zipOpen(out_path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) {
    std::fprintf(stderr, "make_theme_pack: cannot create %s\n", out_path.c_str());
    return 1;
  }
  bool ok = true;
  // Folders come out in sorted order, each writing its manifest first and then its images sorted
  // by file name. The manifest is built from the arguments alone, so it lists every image even if
  // a source later fails to read.
  for (const auto& [folder, files] : folders) {
    std::string manifest = "{\n  \"version\": " + JsonString(argv[3]) +
                           ",\n  \"name\": " + JsonString(argv[2]) +
                           ",\n  \"theme\": {\n    \"images\": {";
    // Starts as a bare newline so the first pair carries no leading comma; later pairs are
    // preceded by ",\n".
    const char* separator = "\n";
    for (const auto& [file, source] : files) {
      manifest += separator;
      // The image name drops the four characters of ".png", so "back.png" becomes the key "back".
      manifest += "      " + JsonString(file.substr(0, file.size() - 4)) + ": " + JsonString(file);
      separator = ",\n";
    }
    manifest += "\n    }\n  }\n}\n";
    ok = ok && AddEntry(zip, folder + "/manifest.json", manifest);
    for (const auto& [file, source] : files) {
      std::string data;
      if (!ReadFile(source, &data)) {
        std::fprintf(stderr, "make_theme_pack: cannot read %s\n", source.c_str());
        ok = false;
        // Stops only this folder. Later folders still run, but with `ok` false the && skips every
        // further `AddEntry`.
        break;
      }
      ok = ok && AddEntry(zip, folder + "/" + file, data);
    }
  }
  // The zip is closed even after failures so the handle is released. Any failure then deletes the
  // partial file and exits 1, while bad arguments exit 2 before anything is created.
  if (zipClose(zip, nullptr) != ZIP_OK)
    ok = false;
  if (!ok) {
    std::fprintf(stderr, "make_theme_pack: writing %s failed\n", out_path.c_str());
    std::remove(out_path.c_str());
    return 1;
  }
  return 0;
}
