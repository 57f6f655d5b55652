// What every benchmark program shares: the console report, followed by the
// program's own summary comparing each measurement with its peer or limit.
//
// Measurements are CPU time, so other work on the machine does not count,
// and each benchmark is repeated (5 times unless the command line says
// otherwise): the summary reads the median of the repetitions.
#ifndef WUZO_BENCH_BENCH_SUPPORT_H_
#define WUZO_BENCH_BENCH_SUPPORT_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Keeps each benchmark's times per iteration and its counters, and calls the
// summary once every benchmark has run.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using Summary = std::function<void(const SummaryReporter&)>;

  explicit SummaryReporter(Summary summary) : summary_(std::move(summary)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && (run.run_type != Run::RT_Iteration || run.iterations <= 0)) continue;
      Sample sample;
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      sample.real_seconds = run.GetAdjustedRealTime() / unit;
      sample.cpu_seconds = run.GetAdjustedCPUTime() / unit;
      for (const auto& counter : run.counters)
        sample.counters[counter.first] = counter.second.value;
      Samples& samples = samples_[NameOf(run)];
      if (median) {
        samples.median = sample;
        samples.has_median = true;
      } else {
        samples.runs.push_back(sample);
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(*this);
  }

  // Median CPU seconds per iteration of benchmark `name` ("Match/2" for an
  // argument); 0 if it did not run.
  double cpu_seconds(const std::string& name) const {
    return Median(name, [](const Sample& s) { return s.cpu_seconds; });
  }

  // Median wall-clock seconds per iteration; 0 if it did not run.
  double seconds(const std::string& name) const {
    return Median(name, [](const Sample& s) { return s.real_seconds; });
  }

  // CPU seconds per iteration of each repetition of `name`, in the order
  // they ran; empty when only aggregates were reported.
  std::vector<double> cpu_seconds_each(const std::string& name) const {
    std::vector<double> values;
    auto it = samples_.find(name);
    if (it == samples_.end()) return values;
    for (const Sample& sample : it->second.runs) values.push_back(sample.cpu_seconds);
    return values;
  }

  // Counter `counter` of each repetition of `name`, in the order they ran
  // (0 where a repetition lacks it); empty when only aggregates were reported.
  std::vector<double> counter_each(const std::string& name, const std::string& counter) const {
    std::vector<double> values;
    auto it = samples_.find(name);
    if (it == samples_.end()) return values;
    for (const Sample& sample : it->second.runs) {
      auto value = sample.counters.find(counter);
      values.push_back(value == sample.counters.end() ? 0.0 : value->second);
    }
    return values;
  }

  // Median of counter `counter` of benchmark `name`; 0 if absent.
  double counter(const std::string& name, const std::string& counter) const {
    return Median(name, [&counter](const Sample& s) {
      auto value = s.counters.find(counter);
      return value == s.counters.end() ? 0.0 : value->second;
    });
  }

 private:
  struct Sample {
    double real_seconds = 0;
    double cpu_seconds = 0;
    std::map<std::string, double> counters;
  };
  struct Samples {
    std::vector<Sample> runs;
    Sample median;
    bool has_median = false;
  };

  // The benchmark's name and arguments, without the repetition suffix.
  static std::string NameOf(const Run& run) {
    const std::string& args = run.run_name.args;
    return args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + args;
  }

  template <typename Field>
  double Median(const std::string& name, Field field) const {
    auto it = samples_.find(name);
    if (it == samples_.end()) return 0;
    if (it->second.has_median) return field(it->second.median);
    std::vector<double> values;
    for (const Sample& sample : it->second.runs) values.push_back(field(sample));
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  Summary summary_;
  std::map<std::string, Samples> samples_;
};

struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};

// The smallest, middle and largest of `values` (zeros when empty).
inline Spread SpreadOf(std::vector<double> values) {
  Spread spread;
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  spread.min = values.front();
  spread.max = values.back();
  spread.median =
      values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return spread;
}

// The ratio of each of `sides` to the `peers` of the same index: of each pair
// of two benchmarks' repetitions, the i-th of one with the i-th of the other
// (run in the same turn when the repetitions are interleaved).
inline std::vector<double> PairRatios(const std::vector<double>& sides,
                                      const std::vector<double>& peers) {
  std::vector<double> ratios;
  for (size_t i = 0; i < sides.size() && i < peers.size(); ++i) {
    if (peers[i] > 0) ratios.push_back(sides[i] / peers[i]);
  }
  return ratios;
}

// PairRatios of the CPU times of benchmarks `side` and `peer`.
inline std::vector<double> PairedCpuRatios(const SummaryReporter& report, const std::string& side,
                                           const std::string& peer) {
  return PairRatios(report.cpu_seconds_each(side), report.cpu_seconds_each(peer));
}

// The limit a frame's painting is measured against: copying the frame's
// `bytes` once per iteration with memcpy.
inline void CopyFrame(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> src(bytes, 0x5A), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// Prints the summary's last line: `name ratio` pairs separated by spaces, for
// scripts to read.
inline void PrintRatioLine(const std::vector<std::pair<std::string, double>>& ratios) {
  std::string line;
  for (const auto& ratio : ratios) {
    char value[32];
    snprintf(value, sizeof(value), "%.2f", ratio.second);
    if (!line.empty()) line += ' ';
    line += ratio.first + ' ' + value;
  }
  printf("%s\n", line.c_str());
}

// The whole main of a benchmark program: runs the benchmarks chosen on the
// command line, then prints `summary`. Repetitions default to 5, reported as
// their aggregates; the command line may ask for others.
inline int RunBenchmarks(int argc, char** argv, SummaryReporter::Summary summary) {
  std::vector<char*> args(argv, argv + argc);
  bool repetitions_given = false;
  for (int i = 1; i < argc; ++i)
    repetitions_given |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  static char kRepetitions[] = "--benchmark_repetitions=5";
  static char kAggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  if (!repetitions_given) {
    args.insert(args.begin() + 1, kAggregatesOnly);
    args.insert(args.begin() + 1, kRepetitions);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  SummaryReporter reporter(std::move(summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// RunBenchmarks with the repetitions of all the benchmarks interleaved at
// random and each one reported (`repetitions` of them unless the command
// line asks for others), so that the benchmarks compared share the
// machine's moments.
inline int RunInterleavedBenchmarks(int argc, char** argv, int repetitions,
                                    SummaryReporter::Summary summary) {
  std::vector<char*> args(argv, argv + argc);
  static char kInterleave[] = "--benchmark_enable_random_interleaving=true";
  static std::string repetitions_flag;
  repetitions_flag = "--benchmark_repetitions=" + std::to_string(repetitions);
  bool repetitions_given = false;
  for (int i = 1; i < argc; ++i)
    repetitions_given |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  args.insert(args.begin() + 1, kInterleave);
  if (!repetitions_given) args.insert(args.begin() + 1, &repetitions_flag[0]);
  return RunBenchmarks(static_cast<int>(args.size()), args.data(), std::move(summary));
}

}  // namespace bench

#endif  // WUZO_BENCH_BENCH_SUPPORT_H_
