// The registry of the process's histograms, by name.
//
// The registry exists only while a StatisticsRecorder object lives (at most
// one at a time); otherwise registration does nothing and look-ups find
// nothing. The registry holds one reference to each histogram. Thread-safe.
#ifndef WUZO_BASE_STATISTICS_RECORDER_H_
#define WUZO_BASE_STATISTICS_RECORDER_H_

#include <string>

#include "base/scoped_refptr.h"

class Histogram;

class StatisticsRecorder {
 public:
  // Starts the registry.
  StatisticsRecorder();
  // Drops the registry and its references.
  ~StatisticsRecorder();

  StatisticsRecorder(const StatisticsRecorder&) = delete;
  StatisticsRecorder& operator=(const StatisticsRecorder&) = delete;

  // True while the registry exists.
  static bool IsActive();

  // Enters `histogram` under its name; a name already taken keeps its first
  // histogram (a debug check). Nothing happens when no recorder runs.
  static void Register(Histogram* histogram);

  // Sets `histogram` to the histogram registered under `name` and returns
  // true; false, leaving `histogram` alone, when there is none.
  static bool FindHistogram(const std::string& name, scoped_refptr<Histogram>* histogram);

  // When on, every histogram writes its text form to the log as it is
  // destroyed. Off by default.
  static bool dump_on_exit();
  static void set_dump_on_exit(bool enable);
};

#endif  // WUZO_BASE_STATISTICS_RECORDER_H_
