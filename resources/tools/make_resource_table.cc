// Writes the C++ table of the program's built-in resources (see
// src/platform/kernel/builtin_resource_table.h) from its sources:
//   make_resource_table OUT.cc STRINGS.tsv DIALOGS.txt VERSION.txt IMAGE.png...
// Each image file is named "<id>_<name>.png" and becomes "BINDATA" <id>.
// The strings become string-table blocks, the dialog descriptions classic
// dialog templates and the version description the version block (id 1).
// Any malformed input stops the build with a message naming the line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/kernel/builtin_resource_bytes.h"
#include "platform/kernel/version_info_block.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::PutDword;
using platform::PutText;
using platform::PutWord;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "make_resource_table: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    Fail(path, "cannot read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::u16string Utf8ToUtf16(const std::string& text, const std::string& where) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = text[i];
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size())
      Fail(where, "invalid UTF-8");
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = text[i + k];
      if ((next & 0xC0) != 0x80)
        Fail(where, "invalid UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

uint32_t ParseNumber(const std::string& text, uint32_t max, const std::string& where) {
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 0);
  if (text.empty() || *end || value > max)
    Fail(where, "bad number \"" + text + "\"");
  return static_cast<uint32_t>(value);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word)
    words.push_back(word);
  return words;
}

// The text after the first `count` words of `line`.
std::string Rest(const std::string& line, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos)
      return "";
  }
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? "" : line.substr(at);
}

// A line of a description file that is neither blank nor a comment.
struct Line {
  std::string where;  // "file:number", for messages
  std::string text;
  std::vector<std::string> words;
};

std::vector<Line> ContentLines(const std::string& path) {
  std::vector<Line> lines;
  std::istringstream in(ReadFile(path));
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#')
      continue;
    lines.push_back({path + ":" + std::to_string(number), text, Words(text)});
  }
  return lines;
}

struct Resource {
  std::string type;  // "BINDATA" or the number of a numbered type
  uint32_t id;
  Bytes data;
};

// "id<TAB>text" lines; the text is taken exactly, up to the end of the line.
void AddStrings(const std::string& path, std::vector<Resource>* out) {
  std::map<uint32_t, std::u16string> strings;
  for (const Line& line : ContentLines(path)) {
    size_t tab = line.text.find('\t');
    if (tab == std::string::npos)
      Fail(line.where, "expected id<TAB>text");
    uint32_t id = ParseNumber(line.text.substr(0, tab), 0xFFFF, line.where);
    if (!strings.emplace(id, Utf8ToUtf16(line.text.substr(tab + 1), line.where)).second)
      Fail(line.where, "duplicate id");
  }
  std::map<uint32_t, std::vector<std::u16string>> blocks;
  for (const auto& [id, text] : strings) {
    std::vector<std::u16string>& block = blocks[id / 16 + 1];
    block.resize(16);
    block[id % 16] = text;
  }
  for (const auto& [block_id, entries] : blocks) {
    Resource resource{"6", block_id, {}};
    for (const std::u16string& text : entries) {
      PutWord(&resource.data, text.size());
      PutText(&resource.data, text, false);
    }
    out->push_back(std::move(resource));
  }
}

// A classic dialog template per "dialog <id>" section. Keys: style, ex_style,
// position x y, size cx cy (dialog units), title [text], font points face.
// Templates carry no controls: the program's dialogs fill themselves.
void AddDialogs(const std::string& path, std::vector<Resource>* out) {
  struct Dialog {
    uint32_t id = 0;
    uint32_t style = 0, ex_style = 0, x = 0, y = 0, cx = 0, cy = 0, points = 0;
    std::u16string title, face;
    bool has_font = false;
  };
  std::vector<Dialog> dialogs;
  for (const Line& line : ContentLines(path)) {
    const std::string& where = line.where;
    const std::vector<std::string>& words = line.words;
    const std::string& key = words[0];
    if (key == "dialog" && words.size() == 2) {
      dialogs.emplace_back();
      dialogs.back().id = ParseNumber(words[1], 0xFFFF, where);
      continue;
    }
    if (dialogs.empty())
      Fail(where, "expected \"dialog <id>\" first");
    Dialog& d = dialogs.back();
    if (key == "style" && words.size() == 2) {
      d.style = ParseNumber(words[1], 0xFFFFFFFF, where);
    } else if (key == "ex_style" && words.size() == 2) {
      d.ex_style = ParseNumber(words[1], 0xFFFFFFFF, where);
    } else if (key == "position" && words.size() == 3) {
      d.x = ParseNumber(words[1], 0x7FFF, where);
      d.y = ParseNumber(words[2], 0x7FFF, where);
    } else if (key == "size" && words.size() == 3) {
      d.cx = ParseNumber(words[1], 0x7FFF, where);
      d.cy = ParseNumber(words[2], 0x7FFF, where);
    } else if (key == "title") {
      d.title = Utf8ToUtf16(Rest(line.text, 1), where);
    } else if (key == "font" && words.size() >= 3) {
      d.points = ParseNumber(words[1], 0xFFFF, where);
      d.face = Utf8ToUtf16(Rest(line.text, 2), where);
      d.has_font = true;
    } else {
      Fail(where, "unknown or malformed line");
    }
  }
  const uint32_t kDsSetFont = 0x40;
  for (const Dialog& d : dialogs) {
    if (((d.style & kDsSetFont) != 0) != d.has_font)
      Fail(path, "dialog " + std::to_string(d.id) + ": DS_SETFONT and the font line go together");
    Resource resource{"5", d.id, {}};
    Bytes& b = resource.data;
    PutDword(&b, d.style);
    PutDword(&b, d.ex_style);
    PutWord(&b, 0);  // no controls
    PutWord(&b, d.x);
    PutWord(&b, d.y);
    PutWord(&b, d.cx);
    PutWord(&b, d.cy);
    PutWord(&b, 0);  // no menu
    PutWord(&b, 0);  // the default dialog class
    PutText(&b, d.title, true);
    if (d.has_font) {
      PutWord(&b, d.points);
      PutText(&b, d.face, true);
    }
    out->push_back(std::move(resource));
  }
}

// Version numbers "a.b.c.d" as the two 32-bit halves of the fixed part.
std::pair<uint32_t, uint32_t> FourPartVersion(const std::string& text, const std::string& where) {
  uint32_t parts[4] = {0, 0, 0, 0};
  std::istringstream in(text);
  std::string part;
  int count = 0;
  while (std::getline(in, part, '.')) {
    if (count == 4)
      Fail(where, "more than four version parts");
    parts[count++] = ParseNumber(part, 0xFFFF, where);
  }
  return {(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

// Keys: file_version a.b.c.d, product_version a.b.c.d, language, code_page,
// and "string <Name> <text>" for each entry of the one string table.
void AddVersion(const std::string& path, std::vector<Resource>* out) {
  platform::VersionBlockContents contents;
  platform::VersionStringTable table{0, 0, {}};
  for (const Line& line : ContentLines(path)) {
    const std::string& where = line.where;
    const std::vector<std::string>& words = line.words;
    if (words[0] == "file_version" && words.size() == 2) {
      std::tie(contents.file_version_ms, contents.file_version_ls) = FourPartVersion(words[1], where);
    } else if (words[0] == "product_version" && words.size() == 2) {
      std::tie(contents.product_version_ms, contents.product_version_ls) =
          FourPartVersion(words[1], where);
    } else if (words[0] == "language" && words.size() == 2) {
      contents.language = table.language = ParseNumber(words[1], 0xFFFF, where);
    } else if (words[0] == "code_page" && words.size() == 2) {
      contents.code_page = table.code_page = ParseNumber(words[1], 0xFFFF, where);
    } else if (words[0] == "string" && words.size() >= 3) {
      table.strings.emplace_back(Utf8ToUtf16(words[1], where), Utf8ToUtf16(Rest(line.text, 2), where));
    } else {
      Fail(where, "unknown or malformed line");
    }
  }
  contents.tables.push_back(table);
  Resource resource{"16", 1, {}};
  if (!platform::BuildVersionBlock(contents, &resource.data))
    Fail(path, "version block too large");
  out->push_back(std::move(resource));
}

void AddImage(const std::string& path, std::vector<Resource>* out) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t underscore = name.find('_');
  if (underscore == std::string::npos)
    Fail(path, "image files are named <id>_<name>.png");
  std::string text = ReadFile(path);
  out->push_back({"BINDATA", ParseNumber(name.substr(0, underscore), 0xFFFF, path),
                  Bytes(text.begin(), text.end())});
}

void Write(const std::string& path, const std::vector<Resource>& resources) {
  std::ostringstream out;
  out << "// Generated by make_resource_table from resources/; do not edit.\n"
         "#include \"platform/kernel/builtin_resource_table.h\"\n\nnamespace {\n\n"
         "const char16_t kBinData[] = u\"BINDATA\";\n\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    out << "alignas(4) const BYTE kData" << i << "[] = {";
    const Bytes& data = resources[i].data;
    for (size_t k = 0; k < data.size(); ++k)
      out << (k % 20 ? "" : "\n   ") << ' ' << static_cast<int>(data[k]) << ',';
    if (data.empty())
      out << "0";
    out << "\n};\n";
  }
  out << "\n}  // namespace\n\nnamespace platform {\n\nconst BuiltinResource kBuiltinResources[] = {\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    bool named = r.type == "BINDATA";
    out << "    {" << (named ? "kBinData" : "nullptr") << ", " << (named ? "0" : r.type) << ", "
        << r.id << ", kData" << i << ", " << r.data.size() << "},\n";
  }
  out << "};\n\nconst size_t kBuiltinResourceCount = " << resources.size()
      << ";\n\n}  // namespace platform\n";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file)
    Fail(path, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: make_resource_table OUT.cc STRINGS.tsv DIALOGS.txt VERSION.txt IMAGE.png...\n");
    return 2;
  }
  std::vector<Resource> resources;
  for (int i = 5; i < argc; ++i)
    AddImage(argv[i], &resources);
  AddStrings(argv[2], &resources);
  AddDialogs(argv[3], &resources);
  AddVersion(argv[4], &resources);
  std::map<std::pair<std::string, uint32_t>, int> seen;
  for (const Resource& r : resources) {
    if (seen[{r.type, r.id}]++)
      Fail(r.type, "duplicate id " + std::to_string(r.id));
  }
  Write(argv[1], resources);
  return 0;
}
