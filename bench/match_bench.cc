// Searching contacts as the user types: each name prepared once as the
// contact cache keeps it (NameMatchKeys), then matched over 10,000 generated
// Chinese names one keystroke at a time, for four kinds of query (initials,
// full pinyin, T9 digits, fuzzy pinyin). The limit is a plain substring scan
// of the same keystrokes over each name's pinyin computed in advance (its T9
// digits for the digit query). Times are CPU time per keystroke over all
// names; the ratios printed at the end are matcher time / scan time, to be
// at most 2.
//
// Before timing, the matcher's results on every keystroke over all names
// (how many matched, the sum of their scores and a hash of every score and
// highlight) are checked against the figures of the matcher that walked the
// pinyin table on every keystroke, so a faster matcher cannot differ.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "utils/name_match.h"
#include "utils/name_match_keys.h"
#include "utils/pinyin.h"

namespace {

const int kNames = 10000;

// Common surnames and given-name characters, several with more than one
// reading (单, 曾, 乐, 长, 行, 重, 朝), so the combination walk is exercised.
const char16_t kSurnames[] = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾萧田董"
                             u"潘袁蔡蒋余于杜叶程魏苏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟"
                             u"熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤单乐";
const char16_t kGiven[] = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红建文辉力"
                          u"晶燕鹏宇浩凯健俊帆帅旭宁龙林欣波斌雪琳晨婷鑫雨佳倩子涵梓轩思博"
                          u"长行乐重朝和三";

struct Contacts {
  std::vector<std::u16string> names;
  std::vector<utils::NameMatchKeys> keys;  // each name prepared
  std::vector<std::string> pinyin;     // ToPinyin of each name
  std::vector<std::string> t9_pinyin;  // the same as keypad digits
};

const Contacts& GeneratedContacts() {
  static const Contacts contacts = [] {
    Contacts c;
    std::mt19937 random(13);
    const size_t surnames = sizeof(kSurnames) / sizeof(kSurnames[0]) - 1;
    const size_t given = sizeof(kGiven) / sizeof(kGiven[0]) - 1;
    for (int i = 0; i < kNames; ++i) {
      std::u16string name(1, kSurnames[random() % surnames]);
      int length = 1 + random() % 2;
      for (int k = 0; k < length; ++k) name += kGiven[random() % given];
      std::string pinyin = utils::ToPinyin(name);
      std::string digits;
      for (char letter : pinyin) digits += utils::T9DigitOf(letter);
      c.names.push_back(name);
      c.keys.emplace_back(name);
      c.pinyin.push_back(pinyin);
      c.t9_pinyin.push_back(digits);
    }
    return c;
  }();
  return contacts;
}

// What the matcher gave on every keystroke of a query over all names.
struct Results {
  int64_t matched;
  int64_t score_sum;
  uint64_t hash;  // FNV-1a over "score:highlight;" of every name and keystroke
};

struct Query {
  const char* kind;
  const char* text;
  bool fuzzy;
  bool t9;
  Results expected;
};

const Query kQueries[] = {
    {"initials", "zs", false, false, {1910, 5888, 0x652fa28d1aa088f2ULL}},
    {"full", "zhangsan", false, false, {4539, 15065, 0xea09fba6821b2b40ULL}},
    {"t9", "94264726", false, true, {13460, 50526, 0x0493ab20406cc1b7ULL}},
    {"fuzzy", "zangsan", true, false, {3099, 9681, 0x7843aa6ff3640d64ULL}},
};

Results Tally(const Query& query) {
  const Contacts& contacts = GeneratedContacts();
  const std::string text = query.text;
  Results results{0, 0, 14695981039346656037ULL};
  std::string highlight;
  for (size_t n = 1; n <= text.size(); ++n) {
    const std::string typed = text.substr(0, n);
    const utils::NameMatchKeys::Query prepared(query.fuzzy, query.t9, typed);
    for (const utils::NameMatchKeys& keys : contacts.keys) {
      const int score = keys.Match(prepared, &highlight);
      results.matched += score > 0;
      results.score_sum += score;
      for (char c : std::to_string(score) + ":" + highlight + ";") {
        results.hash ^= static_cast<unsigned char>(c);
        results.hash *= 1099511628211ULL;
      }
    }
  }
  return results;
}

// Runs one keystroke per iteration, the query's prefixes in turn, over all
// names: `search(typed)` is done once per keystroke and gives the function
// that matches name i. Reports how many names the keystrokes matched.
template <typename Search>
void RunKeystrokes(benchmark::State& state, const Query& query, Search search) {
  const std::string text = query.text;
  std::vector<std::string> keystrokes;
  for (size_t n = 1; n <= text.size(); ++n) keystrokes.push_back(text.substr(0, n));
  size_t next = 0;
  int64_t matched = 0;
  for (auto _ : state) {
    const std::string& typed = keystrokes[next];
    next = (next + 1) % keystrokes.size();
    auto match = search(typed);
    for (int i = 0; i < kNames; ++i) matched += match(i) > 0;
  }
  state.counters["matched_per_keystroke"] =
      static_cast<double>(matched) / static_cast<double>(state.iterations());
}

void Match(benchmark::State& state) {
  const Query& query = kQueries[state.range(0)];
  const Results results = Tally(query);
  if (results.matched != query.expected.matched ||
      results.score_sum != query.expected.score_sum || results.hash != query.expected.hash) {
    state.SkipWithError("the matcher's results differ from the recorded ones");
    return;
  }
  const Contacts& contacts = GeneratedContacts();
  std::string highlight;
  RunKeystrokes(state, query, [&](const std::string& typed) {
    return [&, prepared = utils::NameMatchKeys::Query(query.fuzzy, query.t9, typed)](int i) {
      return contacts.keys[i].Match(prepared, &highlight);
    };
  });
  state.SetLabel(query.kind);
}

void Scan(benchmark::State& state) {
  const Query& query = kQueries[state.range(0)];
  const Contacts& contacts = GeneratedContacts();
  const std::vector<std::string>& texts = query.t9 ? contacts.t9_pinyin : contacts.pinyin;
  RunKeystrokes(state, query, [&](const std::string& typed) {
    return [&](int i) { return texts[i].find(typed) != std::string::npos ? 1 : 0; };
  });
  state.SetLabel(query.kind);
}

BENCHMARK(Match)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Scan)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The matcher's CPU time as a multiple of the scan's, per kind of query.
void PrintRatios(const bench::SummaryReporter& report) {
  printf("%d names, median CPU time per keystroke over all of them:\n", kNames);
  std::vector<std::pair<std::string, double>> ratios;
  for (int i = 0; i < 4; ++i) {
    const std::string arg = "/" + std::to_string(i);
    double match = report.cpu_seconds("Match" + arg);
    double scan = report.cpu_seconds("Scan" + arg);
    if (match > 0 && scan > 0) {
      printf("%-9s (%s): match %.3f ms, substring scan %.3f ms, ratio %.2f\n", kQueries[i].kind,
             kQueries[i].text, match * 1e3, scan * 1e3, match / scan);
      ratios.emplace_back(kQueries[i].kind, match / scan);
    }
  }
  bench::PrintRatioLine(ratios);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, PrintRatios); }
