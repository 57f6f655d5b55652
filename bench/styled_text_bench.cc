// Laying out a long styled text, as the update page lays out a release
// remark: one paragraph of generated Chinese and Latin text with punctuation,
// measured in the default font at the update page's text width on the
// 480x800 screen, at 1, 10 and 100 KB of UTF-8 text. The limit is linear
// time: the CPU time per KB at 10 and at 100 KB is to be at most 1.5 times
// that at 1 KB. The sizes run their repetitions interleaved, and the ratios
// of repetition i of each size to repetition i at 1 KB are printed as
// min/median/max.
//
// Before timing, each text is laid out once, drawing, and the lines drawn
// are checked against its measured height, so a layout that stopped early
// cannot look fast.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "app/gfx/font.h"
#include "base/scoped_refptr.h"
#include "base/utf_string_conversions.h"
#include "layout/run_layout.h"
#include "layout/styled_text.h"
#include "layout/styled_text_parser.h"
#include "views/screen_metrics.h"

namespace {

constexpr int kWidth = 440;  // the update page's text on the 480x800 screen
const int kSizesKB[] = {1, 10, 100};
constexpr double kLimit = 1.5;

const char* const kWords[] = {"本次更新", "修复了", "联系人", "同步", "时",  "偶尔",  "丢失",
                              "头像",     "的问题", "，",     "。",   "improved", "contact",
                              "sync",     "speed",  "and",    "fixed", "crash", "（测试版）",
                              "优化",     "聊天",   "气泡",   "显示",  "？",    "v2.1.3"};

// `kb` KB of UTF-8 text in one paragraph, the same for every call.
std::u16string Remark(int kb) {
  std::mt19937 random(kb);
  std::string text;
  const size_t words = sizeof(kWords) / sizeof(kWords[0]);
  while (text.size() < static_cast<size_t>(kb) * 1024) {
    const char* word = kWords[random() % words];
    text += word;
    if (word[0] > 0 && random() % 2) text += ' ';
  }
  return UTF8ToWide(text);
}

// Counts the lines a layout draws.
class LineCounter : public layout::RunDrawer {
 public:
  void DrawText(const std::u16string& /*text*/, SkColor /*color*/, int /*x*/, int y,
                int /*width*/, int /*height*/) override {
    if (y != last_y_) ++lines;
    last_y_ = y;
  }
  void DrawImage(const std::u16string& /*name*/, int /*x*/, int /*y*/, int /*size*/) override {}
  int lines = 0;

 private:
  int last_y_ = -1;
};

// Lays the text out (measure only) once per iteration.
void Layout(benchmark::State& state) {
  const int kb = static_cast<int>(state.range(0));
  gfx::Font font;
  layout::FontTextMeasure measure(font);
  scoped_refptr<layout::StyledText> text(new layout::StyledText);
  layout::StyledTextParser().Parse(Remark(kb), text.get());
  int width = kWidth, height = 0;
  text->CalculateSize(measure, &width, &height);
  LineCounter counter;
  text->Paint(measure, &counter, 0, 0, kWidth);
  if (counter.lines < 2 || counter.lines != height / measure.LineHeight()) {
    state.SkipWithError("the drawn lines differ from the measured height");
    return;
  }
  for (auto _ : state) {
    text->Paint(measure, nullptr, 0, 0, kWidth);
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = counter.lines;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kb) * 1024);
}

BENCHMARK(Layout)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void PrintRatios(const bench::SummaryReporter& report) {
  const std::vector<double> base = report.cpu_seconds_each("Layout/1");
  std::vector<std::pair<std::string, double>> ratios;
  for (int kb : kSizesKB) {
    const std::vector<double> times = report.cpu_seconds_each("Layout/" + std::to_string(kb));
    std::vector<double> per_kb, ratio;
    for (size_t i = 0; i < times.size(); ++i) {
      per_kb.push_back(times[i] / kb);
      if (i < base.size() && base[i] > 0) ratio.push_back(times[i] / kb / base[i]);
    }
    if (per_kb.empty() || ratio.empty()) continue;
    const bench::Spread time = bench::SpreadOf(per_kb), spread = bench::SpreadOf(ratio);
    printf("%3d KB: CPU time per KB %.1f/%.1f/%.1f us, per KB over 1 KB's %.2f/%.2f/%.2f "
           "(min/median/max; limit %.1f)\n",
           kb, time.min * 1e6, time.median * 1e6, time.max * 1e6, spread.min, spread.median,
           spread.max, kLimit);
    if (kb != 1) ratios.emplace_back(std::to_string(kb) + "KB", spread.median);
  }
  bench::PrintRatioLine(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  views::InitScreenMetrics();
  // Repetitions of the three sizes interleaved, each one reported.
  std::vector<char*> args(argv, argv + argc);
  static char kRepetitions[] = "--benchmark_repetitions=9";
  static char kInterleaved[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, kInterleaved);
  args.insert(args.begin() + 1, kRepetitions);
  return bench::RunBenchmarks(static_cast<int>(args.size()), args.data(), PrintRatios);
}
