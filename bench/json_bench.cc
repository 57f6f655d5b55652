// Reading and writing nine documents: JSONReader and JSONWriter against
// nlohmann::json on equal work. The documents are a contact-list reply of
// about 1 MB (keys in order, Chinese text), wide objects of 300 distinct keys
// in no order, a list of 100,000 integers and reals, objects of 100 and of
// 1,000 numbered keys (names that differ only in their last digits), one
// object of 3,000 and one of 10,000 such keys, each the whole document, and
// the smallest documents, where what every read costs whatever its size
// counts most: one object of 1 numbered key, of 10 numbered keys, and of 10
// random keys of 12 letters in no order. Both
// readers build a full tree from the same UTF-8 text; both writers produce
// escaped ASCII text (nlohmann with ensure_ascii, which escapes every
// non-ASCII unit as we do). Before anything is timed, each tree read is
// checked against nlohmann's value by value, and each text written against
// nlohmann's.
//
// The repetitions of all thirty-six run interleaved at random, and each of ours
// is paired with nlohmann's of the same round: the ratios printed at the end
// are nlohmann's CPU time / ours per pair (min / median / max), so above 1.0
// means faster than the peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"

namespace {

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char* const kGivenNames[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军",
                                   "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞"};
const char* const kWords[] = {"北京", "上海", "深圳", "公司", "市场部", "经理", "朋友", "同学",
                              "生日", "聚会", "下周", "联系", "项目", "合作", "客户", "老家"};

// 2000 contacts with Chinese names, phones, e-mail addresses and notes, as a
// service reply would carry them (UTF-8, not escaped).
std::string MakeContactList() {
  std::mt19937 random(5);
  auto pick = [&random](const auto& table) {
    return table[random() % (sizeof(table) / sizeof(table[0]))];
  };
  nlohmann::json contacts = nlohmann::json::array();
  for (int i = 0; i < 2000; ++i) {
    nlohmann::json contact;
    contact["server_cid"] = 100000000 + i;
    contact["uid"] = (i % 3 == 0) ? 0 : 5000000 + i * 7;
    contact["last_name"] = pick(kSurnames);
    contact["first_name"] = std::string(pick(kGivenNames)) + pick(kGivenNames);
    contact["organization"] = std::string(pick(kWords)) + pick(kWords) + "有限公司";
    contact["job_title"] = pick(kWords);
    contact["birthday"] = 315532800000000LL + static_cast<long long>(random() % 1000000) * 1000000;
    contact["starred"] = (i % 7 == 0);
    contact["modify_date"] = 13300000000000000LL + i;
    std::string note;
    for (int w = 0; w < 12; ++w)
      note += pick(kWords);
    contact["note"] = note;
    nlohmann::json data = nlohmann::json::array();
    for (int p = 0; p < 2; ++p) {
      char phone[16];
      snprintf(phone, sizeof(phone), "13%09u", static_cast<unsigned>(random() % 1000000000));
      data.push_back({{"property", 1}, {"label", p == 0 ? "cell" : "work"}, {"value", phone}});
    }
    data.push_back({{"property", 2},
                    {"label", "internet"},
                    {"value", "user" + std::to_string(random() % 100000) + "@example.com"}});
    contact["data"] = data;
    contacts.push_back(contact);
  }
  nlohmann::json reply = {{"total", 2000}, {"contacts", contacts}};
  return reply.dump();
}

// 200 objects of 300 distinct keys each, the keys of every object in an
// order of their own: nothing in the document comes sorted.
std::string MakeWideObjects() {
  std::mt19937 random(7);
  std::vector<std::string> keys;
  for (int k = 0; k < 300; ++k) {
    std::string key;
    const int length = 3 + static_cast<int>(random() % 14);
    for (int c = 0; c < length; ++c)
      key.push_back(static_cast<char>('a' + random() % 26));
    key += "_" + std::to_string(k);
    keys.push_back(key);
  }
  std::string text = "[";
  for (int o = 0; o < 200; ++o) {
    std::shuffle(keys.begin(), keys.end(), random);
    text += o ? ",{" : "{";
    for (size_t k = 0; k < keys.size(); ++k) {
      if (k) text += ",";
      text += "\"" + keys[k] + "\":";
      switch (random() % 3) {
        case 0:
          text += std::to_string(random() % 100000);
          break;
        case 1:
          text += "\"v" + std::to_string(random() % 1000) + "\"";
          break;
        default:
          text += (random() % 2) ? "true" : "null";
          break;
      }
    }
    text += "}";
  }
  return text + "]";
}

// 100,000 numbers in one list: integers of every size and sign, and reals
// of every magnitude, as the shortest text that reads back to them.
std::string MakeNumbers() {
  std::mt19937_64 random(11);
  nlohmann::json numbers = nlohmann::json::array();
  for (int i = 0; i < 100000; ++i) {
    switch (i % 4) {
      case 0:
        numbers.push_back(static_cast<int64_t>(random() % 1000000));
        break;
      case 1:
        numbers.push_back(static_cast<int64_t>(random()) >> (random() % 60));
        break;
      case 2:
        numbers.push_back(static_cast<double>(random() % 100000000) / 100);
        break;
      default: {
        std::uniform_real_distribution<double> mantissa(-10, 10);
        numbers.push_back(std::ldexp(mantissa(random), static_cast<int>(random() % 200) - 100));
        break;
      }
    }
  }
  return numbers.dump();
}

// A member's value in the documents of numbered keys: an integer or a short
// string.
std::string NumberedKeyValue(std::mt19937& random) {
  if (random() % 2) return std::to_string(random() % 100000);
  return "\"v" + std::to_string(random() % 1000) + "\"";
}

// Objects whose keys are numbered, as generated forms and tables name their
// fields: ten objects of 100 keys "key0000001" on, then two of 1,000 keys
// "field_<object>_<n>"; every object has keys of its own.
std::string MakeNumberedKeys() {
  std::mt19937 random(13);
  auto value = [&random]() { return NumberedKeyValue(random); };
  std::string text = "[";
  int number = 0;
  for (int o = 0; o < 10; ++o) {
    text += o ? ",{" : "{";
    for (int k = 0; k < 100; ++k) {
      char key[16];
      snprintf(key, sizeof(key), "key%07d", ++number);
      text += std::string(k ? "," : "") + "\"" + key + "\":" + value();
    }
    text += "}";
  }
  for (int o = 1; o <= 2; ++o) {
    text += ",{";
    for (int k = 1; k <= 1000; ++k) {
      text += std::string(k > 1 ? "," : "") + "\"field_" + std::to_string(o) + "_" +
              std::to_string(k) + "\":" + value();
    }
    text += "}";
  }
  return text + "]";
}

// One object of `keys` keys "key0000001" on, as the whole document: all its
// members go into one large array, read after read.
std::string MakeNumberedObject(int keys) {
  std::mt19937 random(17);
  std::string text = "{";
  for (int k = 1; k <= keys; ++k) {
    char key[16];
    snprintf(key, sizeof(key), "key%07d", k);
    text += std::string(k > 1 ? "," : "") + "\"" + key + "\":" + NumberedKeyValue(random);
  }
  return text + "}";
}

// One object of `keys` keys of 12 random letters each, in no order, as the
// whole document.
std::string MakeRandomKeyObject(int keys) {
  std::mt19937 random(19);
  std::string text = "{";
  for (int k = 0; k < keys; ++k) {
    std::string key;
    for (int c = 0; c < 12; ++c)
      key.push_back(static_cast<char>('a' + random() % 26));
    text += std::string(k ? "," : "") + "\"" + key + "\":" + NumberedKeyValue(random);
  }
  return text + "}";
}

// The documents measured, by the benchmarks' argument.
enum Document {
  kContactList,
  kWideObjects,
  kNumbers,
  kNumberedKeys,
  kNumberedObject3000,
  kNumberedObject10000,
  kNumberedObject1,
  kNumberedObject10,
  kRandomKeyObject10,
  kDocumentCount
};
const char* const kDocumentNames[] = {"contact list",
                                      "wide objects",
                                      "numbers",
                                      "numbered keys",
                                      "one object of 3,000 numbered keys",
                                      "one object of 10,000 numbered keys",
                                      "one object of 1 numbered key",
                                      "one object of 10 numbered keys",
                                      "one object of 10 random keys"};

const std::string& DocumentText(int document) {
  static const std::string texts[] = {
      MakeContactList(),        MakeWideObjects(),        MakeNumbers(),
      MakeNumberedKeys(),       MakeNumberedObject(3000), MakeNumberedObject(10000),
      MakeNumberedObject(1),    MakeNumberedObject(10),   MakeRandomKeyObject(10)};
  return texts[document];
}

// Whether our tree holds what nlohmann's does, value by value: the same
// keys and members, elements in the same order, equal numbers of the same
// kind, strings with the same bytes.
bool SameTree(const Value* ours, const nlohmann::json& peer) {
  switch (peer.type()) {
    case nlohmann::json::value_t::null:
      return ours->IsType(Value::TYPE_NULL);
    case nlohmann::json::value_t::boolean: {
      bool value = false;
      return ours->GetAsBoolean(&value) && value == peer.get<bool>();
    }
    case nlohmann::json::value_t::number_integer: {
      int64_t value = 0;
      return ours->GetAsInteger64(&value) && value == peer.get<int64_t>();
    }
    case nlohmann::json::value_t::number_unsigned: {
      // Past the 64-bit signed range ours is a real.
      const uint64_t expected = peer.get<uint64_t>();
      int64_t value = 0;
      double real = 0;
      if (expected > static_cast<uint64_t>(INT64_MAX))
        return ours->GetAsReal(&real) && real == static_cast<double>(expected);
      return ours->GetAsInteger64(&value) && static_cast<uint64_t>(value) == expected;
    }
    case nlohmann::json::value_t::number_float: {
      double value = 0;
      return ours->GetAsReal(&value) && value == peer.get<double>();
    }
    case nlohmann::json::value_t::string: {
      std::string value;
      return ours->GetAsString(&value) && value == peer.get_ref<const std::string&>();
    }
    case nlohmann::json::value_t::array: {
      if (!ours->IsType(Value::TYPE_LIST)) return false;
      const ListValue* list = static_cast<const ListValue*>(ours);
      if (list->GetSize() != peer.size()) return false;
      for (size_t i = 0; i < peer.size(); ++i) {
        Value* element = nullptr;
        if (!list->Get(i, &element) || !SameTree(element, peer[i])) return false;
      }
      return true;
    }
    case nlohmann::json::value_t::object: {
      if (!ours->IsType(Value::TYPE_DICTIONARY)) return false;
      const DictionaryValue* dictionary = static_cast<const DictionaryValue*>(ours);
      if (dictionary->size() != peer.size()) return false;
      for (const auto& member : peer.items()) {
        Value* value = nullptr;
        if (!dictionary->GetByKey(UTF8ToUTF16(member.key()), &value) ||
            !SameTree(value, member.value())) {
          return false;
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// Whether our reader's tree of each document holds what nlohmann's does.
// Checked once, before the first timing.
bool ReadersAgree(int document) {
  static const std::vector<bool> agree = [] {
    std::vector<bool> each;
    for (int d = 0; d < kDocumentCount; ++d) {
      const std::string& text = DocumentText(d);
      std::unique_ptr<Value> root(JSONReader::Read(text, false));
      each.push_back(root && SameTree(root.get(), nlohmann::json::parse(text)));
    }
    return each;
  }();
  return agree[document];
}

void JsonRead_wuzo(benchmark::State& state) {
  const int document = static_cast<int>(state.range(0));
  if (!ReadersAgree(document)) {
    state.SkipWithError("the readers' trees differ");
    return;
  }
  const std::string& text = DocumentText(document);
  for (auto _ : state) {
    std::unique_ptr<Value> root(JSONReader::Read(text, false));
    if (!root) {
      state.SkipWithError("the reader refused the document");
      break;
    }
    benchmark::DoNotOptimize(root.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void JsonRead_nlohmann(benchmark::State& state) {
  const std::string& text = DocumentText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json root = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// nlohmann's escaped form of the tree: every non-ASCII unit escaped, as
// ours does, with lower-case hexadecimal digits.
std::string NlohmannEscaped(const nlohmann::json& root) { return root.dump(-1, ' ', true); }

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether both writers write the same document: our tree written by us
// against nlohmann's written by nlohmann. Where the texts differ only in how
// a real is spelled (1e+06 against 1000000.0), both texts read back hold the
// same values of the same kinds. Checked once, before the first timing.
bool WritersAgree(int document) {
  static const std::vector<bool> agree = [] {
    std::vector<bool> each;
    for (int d = 0; d < kDocumentCount; ++d) {
      const std::string& text = DocumentText(d);
      std::unique_ptr<Value> root(JSONReader::Read(text, false));
      if (!root) {
        each.push_back(false);
        continue;
      }
      std::string ours;
      JSONWriter::Write(root.get(), false, &ours);
      const std::string peer = NlohmannEscaped(nlohmann::json::parse(text));
      if (Lowercase(ours) == Lowercase(peer)) {
        each.push_back(true);
        continue;
      }
      std::unique_ptr<Value> ours_again(JSONReader::Read(ours, false));
      each.push_back(ours_again && ours_again->Equals(root.get()) &&
                     SameTree(ours_again.get(), nlohmann::json::parse(peer)));
    }
    return each;
  }();
  return agree[document];
}

void JsonWrite_wuzo(benchmark::State& state) {
  const int document = static_cast<int>(state.range(0));
  if (!WritersAgree(document)) {
    state.SkipWithError("the writers' texts differ");
    return;
  }
  std::unique_ptr<Value> root(JSONReader::Read(DocumentText(document), false));
  std::string out;
  for (auto _ : state) {
    JSONWriter::Write(root.get(), false, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void JsonWrite_nlohmann(benchmark::State& state) {
  nlohmann::json root = nlohmann::json::parse(DocumentText(static_cast<int>(state.range(0))));
  size_t size = 0;
  for (auto _ : state) {
    std::string out = NlohmannEscaped(root);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

BENCHMARK(JsonRead_wuzo)->DenseRange(0, kDocumentCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonRead_nlohmann)->DenseRange(0, kDocumentCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonWrite_wuzo)->DenseRange(0, kDocumentCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonWrite_nlohmann)->DenseRange(0, kDocumentCount - 1)->Unit(benchmark::kMillisecond);

// What each operation is held to, as nlohmann's CPU time / ours.
struct Goal {
  const char* operation;
  double at_least;
};
const Goal kGoals[] = {{"JsonRead", 2.0}, {"JsonWrite", 1.0}};

// Each repetition of ours against nlohmann's of the same round, per
// document: the ratio of CPU times per pair, its min / median / max, beside
// both sides' CPU times and wall-clock medians.
void PrintRatios(const bench::SummaryReporter& report) {
  std::vector<std::pair<std::string, double>> ratios;
  for (int document = 0; document < kDocumentCount; ++document) {
    const std::string arg = "/" + std::to_string(document);
    // The smallest documents read in well under a millisecond.
    const bool in_us = report.cpu_seconds("JsonRead_nlohmann" + arg) < 1e-4;
    const double unit = in_us ? 1e6 : 1e3;
    printf("%s: %zu bytes; times per document in %s (min/median/max):\n",
           kDocumentNames[document], DocumentText(document).size(), in_us ? "us" : "ms");
    for (const Goal& goal : kGoals) {
      const std::string ours_name = std::string(goal.operation) + "_wuzo" + arg;
      const std::string peer_name = std::string(goal.operation) + "_nlohmann" + arg;
      const std::vector<double> ours_each = report.cpu_seconds_each(ours_name);
      const std::vector<double> peer_each = report.cpu_seconds_each(peer_name);
      const std::vector<double> pairs = bench::PairRatios(peer_each, ours_each);
      if (pairs.empty()) continue;
      const bench::Spread ours = bench::SpreadOf(ours_each);
      const bench::Spread peer = bench::SpreadOf(peer_each);
      const bench::Spread ratio = bench::SpreadOf(pairs);
      printf("  %s: CPU wuzo %.2f/%.2f/%.2f, nlohmann %.2f/%.2f/%.2f; wall medians wuzo %.2f, "
             "nlohmann %.2f\n"
             "    nlohmann CPU / ours over %zu interleaved pairs %.2f/%.2f/%.2f "
             "(min/median/max; goal at least %.1f)\n",
             goal.operation, ours.min * unit, ours.median * unit, ours.max * unit,
             peer.min * unit, peer.median * unit, peer.max * unit,
             report.seconds(ours_name) * unit, report.seconds(peer_name) * unit, pairs.size(),
             ratio.min, ratio.median, ratio.max, goal.at_least);
      ratios.emplace_back(std::string(goal.operation) + arg, ratio.median);
    }
  }
  bench::PrintRatioLine(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunInterleavedBenchmarks(argc, argv, 9, PrintRatios);
}
