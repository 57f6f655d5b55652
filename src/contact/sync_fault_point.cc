/*
 * Ends the process with kSyncFaultExitCode at one chosen point. ChosenTarget reads
 * WUZO_SYNC_EXIT_AT once into a point name and a pass number, which is the text after a colon or
 * else 1. SyncFaultPoint counts passes through that point alone in one process-wide atomic and
 * calls _exit on the pass that matches.
 */
#include "contact/sync_fault_point.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

namespace contact {

const char kPointUpdateAnswered[] = "update_answered";
const char kPointCreatesMarked[] = "creates_marked";
const char kPointCreatesAnswered[] = "creates_answered";
const char kPointDeletesAnswered[] = "deletes_answered";
const char kPointDownloadStoring[] = "download_storing";
const char kPointDownloadPhoneDone[] = "download_phone_done";
const char kPointDownloadBatchDone[] = "download_batch_done";
const char kPointLocalRecord[] = "local_record";
const char kPointRewriteWritten[] = "rewrite_written";

namespace {

// pass counts from 1; text after the colon that strtol cannot read gives 0, a count the passes
// never equal.
struct Target {
  std::string point;
  long pass = 1;
};

// The point WUZO_SYNC_EXIT_AT names, read once; an empty point for none.
const Target& ChosenTarget() {
  // The lambda runs once, since a function-local static is initialised thread safely; the Target
  // is made on the heap and never freed, so it outlives every static destructor.
  static const Target* target = [] {
    Target* chosen = new Target;
    const char* text = getenv("WUZO_SYNC_EXIT_AT");
    if (!text) return chosen;
    chosen->point = text;
    const size_t colon = chosen->point.find(':');
    if (colon != std::string::npos) {
      // For "creates_marked:3" the point becomes "creates_marked" and pass 3.
      chosen->pass = strtol(chosen->point.c_str() + colon + 1, nullptr, 10);
      chosen->point.resize(colon);
    }
    return chosen;
  }();
  return *target;
}

}  // namespace

void SyncFaultPoint(const char* point) {
  static std::atomic<long> passes{0};
  const Target& target = ChosenTarget();
  if (target.point.empty() || target.point != point) return;
  // fetch_add returns the count before this pass, so the first matching pass gives 1; _exit skips
  // atexit handlers and destructors.
  if (passes.fetch_add(1) + 1 == target.pass) _exit(kSyncFaultExitCode);
}

}  // namespace contact
