#include "base/time_ticker.h"

#include <cstdint>

#include "base/logging.h"
#include "platform/kernel/clock.h"

namespace {

// Per thread: levels opened on one thread close on it, and a shared table
// would mix the threads' levels.
struct TickerState {
  int8_t current_depth = -1;
  uint32_t start_ticks[TimeTicker::STACK_DEPTH] = {};
};

thread_local TickerState g_state;

}  // namespace

void TimeTicker::Start() {
  if (g_state.current_depth < STACK_DEPTH - 1) {
    ++g_state.current_depth;
  } else {
    DCHECK(0);
  }
  g_state.start_ticks[g_state.current_depth] = GetTickCount();
}

void TimeTicker::Stop(const char* file, int line, const char* label) {
  uint32_t now = GetTickCount();
  if (g_state.current_depth < 0) {
    LOG(WARNING) << "TimeTicker::Stop without a matching Start: " << label;
    return;
  }
  uint32_t elapsed = now - g_state.start_ticks[g_state.current_depth];
  logging::LogMessage(file, line, logging::LOG_INFO).stream()
      << label << " used time: " << elapsed << " ms";
  --g_state.current_depth;
}

int TimeTicker::CurrentDepth() { return g_state.current_depth; }
