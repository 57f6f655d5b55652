// Searching contacts as the user types: each name prepared once as the
// contact cache keeps it (NameMatchKeys), then matched over 10,000 generated
// Chinese names one keystroke at a time, in every kind of match: letters
// (initials, full pinyin), fuzzy letters, keypad digits (T9) and keypad
// digits with the fuzzy pairs. The limit is a plain substring scan of the
// same keystrokes over each name's pinyin computed in advance (its T9 digits
// for the digit queries).
//
// Two matchers are timed: the search a search box runs (NameSearch, which
// tries only the names the previous keystroke matched when the query only
// grew), held to kLimit times the scan, and every name tried on every
// keystroke with its highlight, for reference. All of them run interleaved
// at random, repetition by repetition; the summary gives, per kind, the
// ratio of each repetition's CPU time to the scan's repetition of the same
// turn (min / median / max), with CPU and wall-clock times beside.
//
// Before timing, the results on every keystroke over all names (how many
// matched, the sum of their scores and a hash of every score and highlight)
// of both matchers are checked against the figures of the matcher that
// walked the pinyin table on every keystroke, so a faster matcher cannot
// differ.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "utils/name_match.h"
#include "utils/name_match_keys.h"
#include "utils/name_match_search.h"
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

// What a matcher gave on every keystroke of a query over all names.
struct Results {
  int64_t matched;
  int64_t score_sum;
  uint64_t hash;  // FNV-1a over "score:highlight;" of every name and keystroke

  void Add(int score, const std::string& highlight) {
    matched += score > 0;
    score_sum += score;
    for (char c : std::to_string(score) + ":" + highlight + ";") {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ULL;
    }
  }
  // As the figures are written in kQueries.
  std::string ToString() const {
    char text[96];
    snprintf(text, sizeof(text), "{%lld, %lld, 0x%016llxULL}", static_cast<long long>(matched),
             static_cast<long long>(score_sum), static_cast<unsigned long long>(hash));
    return text;
  }
  bool operator==(const Results& other) const {
    return matched == other.matched && score_sum == other.score_sum && hash == other.hash;
  }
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
    {"fuzzy", "zangsan", true, false, {3099, 9681, 0x7843aa6ff3640d64ULL}},
    {"t9", "94264726", false, true, {13460, 50526, 0x0493ab20406cc1b7ULL}},
    {"t9 fuzzy", "9264726", true, true, {11983, 46756, 0xd915abaee3fd2bd1ULL}},
};
const int kKinds = sizeof(kQueries) / sizeof(kQueries[0]);

// The search may cost this many times the substring scan per keystroke.
const double kLimit = 1.5;

std::vector<std::string> KeystrokesOf(const Query& query) {
  const std::string text = query.text;
  std::vector<std::string> keystrokes;
  for (size_t n = 1; n <= text.size(); ++n) keystrokes.push_back(text.substr(0, n));
  return keystrokes;
}

// Every name tried on every keystroke.
Results TallyEachName(const Query& query) {
  const Contacts& contacts = GeneratedContacts();
  Results results{0, 0, 14695981039346656037ULL};
  std::string highlight;
  for (const std::string& typed : KeystrokesOf(query)) {
    const utils::NameMatchKeys::Query prepared(query.fuzzy, query.t9, typed);
    for (const utils::NameMatchKeys& keys : contacts.keys)
      results.Add(keys.Match(prepared, &highlight), highlight);
  }
  return results;
}

// The search, keystroke after keystroke; the highlights of its hits are the
// names' own.
Results TallySearch(const Query& query) {
  const Contacts& contacts = GeneratedContacts();
  Results results{0, 0, 14695981039346656037ULL};
  utils::NameSearch search(query.fuzzy, query.t9, contacts.keys.data(), contacts.keys.size());
  std::string highlight;
  const std::string none;
  for (const std::string& typed : KeystrokesOf(query)) {
    const std::vector<utils::NameSearch::Hit>& hits = search.Match(typed);
    const utils::NameMatchKeys::Query prepared(query.fuzzy, query.t9, typed);
    size_t next = 0;
    for (size_t i = 0; i < contacts.keys.size(); ++i) {
      if (next < hits.size() && hits[next].index == i) {
        contacts.keys[i].Match(prepared, &highlight);
        results.Add(hits[next++].score, highlight);
      } else {
        results.Add(0, none);
      }
    }
  }
  return results;
}

// Whether both matchers give the recorded results for query `kind`; checked
// once, printing what differs.
bool ResultsHold(int kind) {
  static int checked[kKinds] = {};  // 0 not yet, 1 hold, -1 differ
  if (checked[kind] == 0) {
    const Query& query = kQueries[kind];
    const Results each = TallyEachName(query), search = TallySearch(query);
    checked[kind] = each == query.expected && search == query.expected ? 1 : -1;
    if (checked[kind] < 0) {
      fprintf(stderr, "%s: recorded %s, each name tried %s, search %s\n", query.kind,
              query.expected.ToString().c_str(), each.ToString().c_str(),
              search.ToString().c_str());
    }
  }
  return checked[kind] > 0;
}

// Runs one keystroke per iteration, the query's prefixes in turn: `search`
// matches all names with one keystroke and says how many matched.
template <typename Search>
void RunKeystrokes(benchmark::State& state, const Query& query, Search search) {
  const std::vector<std::string> keystrokes = KeystrokesOf(query);
  size_t next = 0;
  int64_t matched = 0;
  for (auto _ : state) {
    matched += search(keystrokes[next]);
    next = (next + 1) % keystrokes.size();
  }
  state.counters["matched_per_keystroke"] =
      static_cast<double>(matched) / static_cast<double>(state.iterations());
  state.SetLabel(query.kind);
}

void Search(benchmark::State& state) {
  const Query& query = kQueries[state.range(0)];
  if (!ResultsHold(state.range(0))) {
    state.SkipWithError("the search's results differ from the recorded ones");
    return;
  }
  const Contacts& contacts = GeneratedContacts();
  utils::NameSearch search(query.fuzzy, query.t9, contacts.keys.data(), contacts.keys.size());
  RunKeystrokes(state, query, [&](const std::string& typed) {
    return static_cast<int64_t>(search.Match(typed).size());
  });
}

void MatchEachName(benchmark::State& state) {
  const Query& query = kQueries[state.range(0)];
  if (!ResultsHold(state.range(0))) {
    state.SkipWithError("the matcher's results differ from the recorded ones");
    return;
  }
  const Contacts& contacts = GeneratedContacts();
  std::string highlight;
  RunKeystrokes(state, query, [&](const std::string& typed) {
    const utils::NameMatchKeys::Query prepared(query.fuzzy, query.t9, typed);
    int64_t matched = 0;
    for (const utils::NameMatchKeys& keys : contacts.keys)
      matched += keys.Match(prepared, &highlight) > 0;
    return matched;
  });
}

void Scan(benchmark::State& state) {
  const Query& query = kQueries[state.range(0)];
  const Contacts& contacts = GeneratedContacts();
  const std::vector<std::string>& texts = query.t9 ? contacts.t9_pinyin : contacts.pinyin;
  RunKeystrokes(state, query, [&](const std::string& typed) {
    int64_t matched = 0;
    for (const std::string& text : texts) matched += text.find(typed) != std::string::npos;
    return matched;
  });
}

BENCHMARK(Search)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatchEachName)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Scan)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMicrosecond);

void PrintRatios(const bench::SummaryReporter& report) {
  printf("%d names, per keystroke over all of them: median CPU (wall) time, and the ratio of "
         "CPU times to the substring scan's over interleaved pairs, min/median/max:\n",
         kNames);
  std::vector<std::pair<std::string, double>> ratios;
  for (int i = 0; i < kKinds; ++i) {
    const std::string arg = "/" + std::to_string(i);
    const double scan = report.cpu_seconds("Scan" + arg);
    if (scan <= 0) continue;
    printf("%-8s (%s): substring scan %.3f ms (%.3f ms)\n", kQueries[i].kind, kQueries[i].text,
           scan * 1e3, report.seconds("Scan" + arg) * 1e3);
    const bench::Spread search =
        bench::SpreadOf(bench::PairedCpuRatios(report, "Search" + arg, "Scan" + arg));
    if (search.median > 0) {
      printf("  search          %.3f ms (%.3f ms), ratio %.2f/%.2f/%.2f (limit %.1f)%s\n",
             report.cpu_seconds("Search" + arg) * 1e3, report.seconds("Search" + arg) * 1e3,
             search.min, search.median, search.max, kLimit,
             search.median <= kLimit ? "" : " OVER THE LIMIT");
      std::string name = kQueries[i].kind;
      for (char& c : name) c = c == ' ' ? '_' : c;
      ratios.emplace_back(name, search.median);
    }
    const bench::Spread each = bench::SpreadOf(
        bench::PairedCpuRatios(report, "MatchEachName" + arg, "Scan" + arg));
    if (each.median > 0) {
      printf("  each name tried %.3f ms (%.3f ms), ratio %.2f/%.2f/%.2f\n",
             report.cpu_seconds("MatchEachName" + arg) * 1e3,
             report.seconds("MatchEachName" + arg) * 1e3, each.min, each.median, each.max);
    }
  }
  bench::PrintRatioLine(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunInterleavedBenchmarks(argc, argv, 7, PrintRatios);
}
