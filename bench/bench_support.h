// What every benchmark program shares: the console report, followed by the
// program's own summary comparing each measurement with its peer or limit.
#ifndef WUZO_BENCH_BENCH_SUPPORT_H_
#define WUZO_BENCH_BENCH_SUPPORT_H_

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Keeps each benchmark's real time per iteration and its counters, and calls
// the summary once every benchmark has run.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using Summary = std::function<void(const SummaryReporter&)>;

  explicit SummaryReporter(Summary summary) : summary_(std::move(summary)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
      const std::string name = run.benchmark_name();
      seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& counter : run.counters)
        counters_[name][counter.first] = counter.second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(*this);
  }

  // Seconds per iteration of benchmark `name`; 0 if it did not run.
  double seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

  // Counter `counter` of benchmark `name` (e.g. "bytes_per_second"); 0 if absent.
  double counter(const std::string& name, const std::string& counter) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return 0;
    auto value = it->second.find(counter);
    return value == it->second.end() ? 0 : value->second;
  }

 private:
  Summary summary_;
  std::map<std::string, double> seconds_;
  std::map<std::string, std::map<std::string, double>> counters_;
};

// The whole main of a benchmark program: runs the benchmarks chosen on the
// command line, then prints `summary`.
inline int RunBenchmarks(int argc, char** argv, SummaryReporter::Summary summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter(std::move(summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench

#endif  // WUZO_BENCH_BENCH_SUPPORT_H_
