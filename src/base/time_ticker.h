// TimeTicker: a nesting tick-count profiler. Start opens a level, Stop logs
// "<label> used time: N ms" (INFO, at the caller's file and line) and closes
// it. 16 levels; starts beyond them reuse the top one. State is per thread.
#ifndef WUZO_BASE_TIME_TICKER_H_
#define WUZO_BASE_TIME_TICKER_H_

class TimeTicker {
 public:
  static const int STACK_DEPTH = 16;

  static void Start();
  // Does nothing (with a WARNING) when no level is open.
  static void Stop(const char* file, int line, const char* label);

  // The open level, -1 when none (tests).
  static int CurrentDepth();
};

#endif  // WUZO_BASE_TIME_TICKER_H_
