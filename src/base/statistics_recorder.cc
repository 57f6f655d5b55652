#include "base/statistics_recorder.h"

#include <atomic>
#include <map>

#include "base/histogram.h"
#include "base/lock.h"
#include "base/logging.h"

namespace {

typedef std::map<std::string, scoped_refptr<Histogram>> HistogramMap;

struct Registry {
  base::Lock lock;
  HistogramMap* histograms = nullptr;  // null while no recorder runs
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

std::atomic<bool> g_dump_on_exit{false};

}  // namespace

StatisticsRecorder::StatisticsRecorder() {
  Registry& registry = TheRegistry();
  base::AutoLock hold(registry.lock);
  DCHECK(!registry.histograms);
  if (!registry.histograms) registry.histograms = new HistogramMap;
}

StatisticsRecorder::~StatisticsRecorder() {
  Registry& registry = TheRegistry();
  HistogramMap* histograms;
  {
    base::AutoLock hold(registry.lock);
    histograms = registry.histograms;
    registry.histograms = nullptr;
  }
  // Released outside the lock: a histogram's destructor may log.
  delete histograms;
}

// static
bool StatisticsRecorder::IsActive() {
  Registry& registry = TheRegistry();
  base::AutoLock hold(registry.lock);
  return registry.histograms != nullptr;
}

// static
void StatisticsRecorder::Register(Histogram* histogram) {
  Registry& registry = TheRegistry();
  base::AutoLock hold(registry.lock);
  if (!registry.histograms) return;
  const std::string& name = histogram->histogram_name();
  const bool taken = registry.histograms->find(name) != registry.histograms->end();
  DCHECK(!taken);
  // Checked before a reference is made: a histogram registers from its
  // constructor, while its count is still 0, and a dropped temporary
  // reference would delete it.
  if (!taken) (*registry.histograms)[name] = histogram;
}

// static
bool StatisticsRecorder::FindHistogram(const std::string& name,
                                       scoped_refptr<Histogram>* histogram) {
  Registry& registry = TheRegistry();
  base::AutoLock hold(registry.lock);
  if (!registry.histograms) return false;
  auto it = registry.histograms->find(name);
  if (it == registry.histograms->end()) return false;
  *histogram = it->second;
  return true;
}

// static
bool StatisticsRecorder::dump_on_exit() { return g_dump_on_exit.load(); }

// static
void StatisticsRecorder::set_dump_on_exit(bool enable) { g_dump_on_exit.store(enable); }
