// Reading and writing a contact-list reply of about 1 MB: JSONReader and
// JSONWriter against nlohmann::json on equal work. Both readers build a full
// tree from the same UTF-8 text; both writers produce the same escaped ASCII
// text (nlohmann with ensure_ascii, which escapes every non-ASCII unit as we
// do), and that text is checked to be the same before the writers are timed.
// The ratios printed at the end are nlohmann's CPU time / ours, so above 1.0
// means faster than the peer.
#include <benchmark/benchmark.h>

#include <cctype>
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

const std::string& ContactList() {
  static const std::string text = MakeContactList();
  return text;
}

void JsonRead_wuzo(benchmark::State& state) {
  const std::string& text = ContactList();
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
  const std::string& text = ContactList();
  for (auto _ : state) {
    nlohmann::json root = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// nlohmann's escaped form of the tree: the same text as ours, except for the
// case of the hexadecimal digits in escapes.
std::string NlohmannEscaped(const nlohmann::json& root) { return root.dump(-1, ' ', true); }

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether both readers read the same tree and both writers write it as the
// same text: our tree written by us against nlohmann's written by nlohmann.
bool WritersAgree() {
  const std::string& text = ContactList();
  std::unique_ptr<Value> root(JSONReader::Read(text, false));
  if (!root) return false;
  std::string ours;
  JSONWriter::Write(root.get(), false, &ours);
  return Lowercase(ours) == Lowercase(NlohmannEscaped(nlohmann::json::parse(text)));
}

void JsonWrite_wuzo(benchmark::State& state) {
  if (!WritersAgree()) {
    state.SkipWithError("the writers' texts differ");
    return;
  }
  const std::string& text = ContactList();
  std::unique_ptr<Value> root(JSONReader::Read(text, false));
  std::string out;
  for (auto _ : state) {
    JSONWriter::Write(root.get(), false, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void JsonWrite_nlohmann(benchmark::State& state) {
  const std::string& text = ContactList();
  nlohmann::json root = nlohmann::json::parse(text);
  size_t size = 0;
  for (auto _ : state) {
    std::string out = NlohmannEscaped(root);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

BENCHMARK(JsonRead_wuzo)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonRead_nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonWrite_wuzo)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonWrite_nlohmann)->Unit(benchmark::kMillisecond);

// Our speed as a multiple of the peer's, from the median CPU times.
void PrintRatios(const bench::SummaryReporter& report) {
  printf("document: %zu bytes; median CPU time per document:\n", ContactList().size());
  std::vector<std::pair<std::string, double>> ratios;
  for (const char* operation : {"JsonRead", "JsonWrite"}) {
    double ours = report.cpu_seconds(std::string(operation) + "_wuzo");
    double peer = report.cpu_seconds(std::string(operation) + "_nlohmann");
    if (ours > 0 && peer > 0) {
      printf("%s: wuzo %.2f ms, nlohmann %.2f ms, ratio %.2f\n", operation, ours * 1e3,
             peer * 1e3, peer / ours);
      ratios.emplace_back(operation, peer / ours);
    }
  }
  bench::PrintRatioLine(ratios);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, PrintRatios); }
