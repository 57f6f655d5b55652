// Build-time generator of the pinyin reading table.
//
//   pinyin_table_gen <Unihan_Readings.txt.bz2> <output.cc>
//
// Reads the Unihan reading fields of U+4E00..U+9FA5 and writes a C++ source
// defining utils::internal::PinyinTableLookup. Readings are lowercase ASCII
// without tones (ü as "v"), at most kMaxReadings per character, the most
// common first: kMandarin, then kHanyuPinlu by frequency, then the modern
// dictionaries kXHC1983 and kTGHZ2013; the historic kHanyuPinyin only for
// characters none of those modern sources lists. Identical reading lists
// are stored once.
#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const unsigned kFirst = 0x4E00;
const unsigned kLast = 0x9FA5;
const size_t kMaxReadings = 6;

bool ReadBz2File(const char* path, std::string* out) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  int bz_error = BZ_OK;
  BZFILE* bz = BZ2_bzReadOpen(&bz_error, file, 0, 0, nullptr, 0);
  bool ok = bz_error == BZ_OK;
  char buffer[65536];
  while (ok) {
    int n = BZ2_bzRead(&bz_error, bz, buffer, sizeof(buffer));
    if (bz_error != BZ_OK && bz_error != BZ_STREAM_END) {
      ok = false;
      break;
    }
    out->append(buffer, n);
    if (bz_error == BZ_STREAM_END) break;
  }
  BZ2_bzReadClose(&bz_error, bz);
  std::fclose(file);
  return ok;
}

// Decodes one UTF-8 sequence at `*pos`; 0xFFFD for a malformed one.
unsigned NextCodePoint(const std::string& s, size_t* pos) {
  unsigned char lead = s[(*pos)++];
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  unsigned cp = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (*pos >= s.size() || (static_cast<unsigned char>(s[*pos]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[(*pos)++]) & 0x3F);
  }
  return cp;
}

// The toneless ASCII letter of a pinyin letter; 0 to drop it (combining
// tone marks); -1 when it is not a pinyin letter at all.
int PlainLetter(unsigned cp) {
  if (cp >= 'a' && cp <= 'z') return static_cast<int>(cp);
  if (cp >= 'A' && cp <= 'Z') return static_cast<int>(cp - 'A' + 'a');
  if (cp >= 0x0300 && cp <= 0x036F) return 0;
  struct Fold {
    const char* letters;
    char plain;
  };
  static const Fold kFolds[] = {
      {"āáǎàa", 'a'}, {"ēéěèêếềê̄ê̌", 'e'}, {"īíǐì", 'i'}, {"ōóǒò", 'o'},
      {"ūúǔù", 'u'},  {"ǖǘǚǜü", 'v'},        {"ńňǹ", 'n'},  {"ḿ", 'm'},
  };
  for (const Fold& fold : kFolds) {
    std::string letters = fold.letters;
    size_t pos = 0;
    while (pos < letters.size()) {
      if (NextCodePoint(letters, &pos) == cp) return fold.plain;
    }
  }
  return -1;
}

// The toneless form of one reading; empty when it holds anything else.
std::string Toneless(const std::string& reading) {
  std::string plain;
  size_t pos = 0;
  while (pos < reading.size()) {
    int letter = PlainLetter(NextCodePoint(reading, &pos));
    if (letter < 0) return std::string();
    if (letter > 0) plain.push_back(static_cast<char>(letter));
  }
  return plain;
}

std::vector<std::string> SplitAny(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

struct Fields {
  std::string mandarin, pinlu, xhc, tghz, hanyu;
};

// Readings of a "location:reading" dictionary field; `many` when one
// location may list several comma-separated readings.
std::vector<std::string> DictionaryReadings(const std::string& field, bool many) {
  std::vector<std::string> readings;
  for (const std::string& entry : SplitAny(field, " ")) {
    size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    std::string values = entry.substr(colon + 1);
    if (many) {
      for (const std::string& value : SplitAny(values, ",")) readings.push_back(value);
    } else {
      readings.push_back(values);
    }
  }
  return readings;
}

std::vector<std::string> PinluReadings(const std::string& field) {
  std::vector<std::pair<long, std::string>> counted;
  for (const std::string& entry : SplitAny(field, " ")) {
    size_t open = entry.find('(');
    if (open == std::string::npos) continue;
    counted.emplace_back(std::strtol(entry.c_str() + open + 1, nullptr, 10), entry.substr(0, open));
  }
  std::stable_sort(counted.begin(), counted.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> readings;
  for (const auto& item : counted) readings.push_back(item.second);
  return readings;
}

std::vector<std::string> ReadingList(const Fields& fields, bool* bad) {
  std::vector<std::string> ordered = SplitAny(fields.mandarin, " ");
  for (const std::string& r : PinluReadings(fields.pinlu)) ordered.push_back(r);
  for (const std::string& r : DictionaryReadings(fields.xhc, false)) ordered.push_back(r);
  for (const std::string& r : DictionaryReadings(fields.tghz, false)) ordered.push_back(r);
  if (fields.pinlu.empty() && fields.xhc.empty() && fields.tghz.empty()) {
    for (const std::string& r : DictionaryReadings(fields.hanyu, true)) ordered.push_back(r);
  }
  std::vector<std::string> list;
  for (const std::string& reading : ordered) {
    std::string plain = Toneless(reading);
    if (plain.empty()) {
      std::fprintf(stderr, "unreadable reading \"%s\"\n", reading.c_str());
      *bad = true;
      continue;
    }
    if (std::find(list.begin(), list.end(), plain) == list.end()) list.push_back(plain);
    if (list.size() == kMaxReadings) break;
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <Unihan_Readings.txt.bz2> <output.cc>\n", argv[0]);
    return 2;
  }
  std::string data;
  if (!ReadBz2File(argv[1], &data)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }

  std::vector<Fields> fields(kLast - kFirst + 1);
  std::istringstream lines(data);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 2, "U+") != 0) continue;
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    unsigned long cp = std::strtoul(line.c_str() + 2, nullptr, 16);
    if (cp < kFirst || cp > kLast) continue;
    std::string key = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::string value = line.substr(tab2 + 1);
    Fields& f = fields[cp - kFirst];
    if (key == "kMandarin") f.mandarin = value;
    else if (key == "kHanyuPinlu") f.pinlu = value;
    else if (key == "kXHC1983") f.xhc = value;
    else if (key == "kTGHZ2013") f.tghz = value;
    else if (key == "kHanyuPinyin") f.hanyu = value;
  }

  bool bad = false;
  std::map<std::string, size_t> list_offsets;
  std::string pool;
  std::vector<long> offsets;
  size_t without = 0;
  for (const Fields& f : fields) {
    std::vector<std::string> list = ReadingList(f, &bad);
    if (list.empty()) {
      offsets.push_back(-1);
      ++without;
      continue;
    }
    std::string encoded;
    for (const std::string& reading : list) encoded += reading + '\0';
    encoded += '\0';
    auto found = list_offsets.find(encoded);
    if (found == list_offsets.end()) {
      found = list_offsets.emplace(encoded, pool.size()).first;
      pool += encoded;
    }
    offsets.push_back(static_cast<long>(found->second));
  }
  if (bad || without > 32 || pool.size() >= 0xFFFF) {
    std::fprintf(stderr, "unexpected table: %zu characters without readings, %zu bytes\n", without,
                 pool.size());
    return 1;
  }

  std::string out;
  out += "// Generated by pinyin_table_gen from the Unihan readings. Do not edit.\n";
  out += "#include <cstdint>\n\nnamespace utils {\nnamespace internal {\nnamespace {\n\n";
  out += "const char kReadingLists[] =\n";
  // Lists in pool order, one literal each, so the offsets stay valid.
  size_t pos = 0;
  while (pos < pool.size()) {
    size_t end = pool.find(std::string("\0\0", 2), pos);
    out += "    \"";
    for (size_t i = pos; i < end; ++i) out += pool[i] ? std::string(1, pool[i]) : std::string("\\0");
    out += "\\0\\0\"\n";
    pos = end + 2;
  }
  out += "    ;\n\n";
  out += "const uint16_t kNone = 0xFFFF;\n";
  out += "const uint16_t kListOffsets[" + std::to_string(offsets.size()) + "] = {\n";
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (i % 12 == 0) out += "   ";
    out += " " + (offsets[i] < 0 ? std::string("kNone") : std::to_string(offsets[i])) + ",";
    if (i % 12 == 11 || i + 1 == offsets.size()) out += "\n";
  }
  out += "};\n\n}  // namespace\n\n";
  out += "const char* PinyinTableLookup(char16_t c) {\n";
  out += "  if (c < 0x4E00 || c > 0x9FA5) return nullptr;\n";
  out += "  uint16_t offset = kListOffsets[c - 0x4E00];\n";
  out += "  return offset == kNone ? nullptr : kReadingLists + offset;\n}\n\n";
  out += "}  // namespace internal\n}  // namespace utils\n";

  FILE* file = std::fopen(argv[2], "wb");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(stderr, "pinyin table: %zu lists, %zu bytes, %zu characters without readings\n",
               list_offsets.size(), pool.size(), without);
  return 0;
}
