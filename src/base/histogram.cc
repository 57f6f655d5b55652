/*
 * Counts samples in buckets whose boundaries live in ranges_: entry 0 is 0, the last is
 * kSampleType_MAX, and the inner ones are spaced exponentially from the declared minimum to the
 * declared maximum, or linearly in LinearHistogram. Add clamps a value, finds its bucket with the
 * binary search in BucketIndex and updates the SampleSet's counts, sum and square sum. RenderText
 * snapshots the set and writes a header with mean and standard deviation, then one line per bucket
 * with an optional bar. LinearHistogram supplies its own ranges, bar widths, labels and choice of
 * printed empty buckets, and GetOrCreate reuses a histogram StatisticsRecorder already holds under
 * the name.
 */
#include "base/histogram.h"

#include <cmath>

#include "base/logging.h"
#include "base/statistics_recorder.h"
#include "base/string_printf.h"

namespace {

// Buckets wider than this count as this wide in the graph of exponential
// histograms, so the wide buckets at the top do not flatten their bars.
const double kTransitionWidth = 5;

// Width in characters of a graph line: the dashes of the bar plus the trailing spaces always add
// up to this, with the "O" between them.
const int kLineLength = 72;

}  // namespace

// Counts change by exactly one sample up or down. Sum and square sum are built in 64 bits, since a
// single value above 46340 already squares past 32 bits.
void Histogram::SampleSet::Accumulate(Sample value, Count count, size_t index) {
  DCHECK(count == 1 || count == -1);
  counts_[index] += count;
  sum_ += static_cast<int64_t>(count) * value;
  square_sum_ += static_cast<int64_t>(count) * value * value;
  DCHECK(counts_[index] >= 0);
  DCHECK(sum_ >= 0);
  DCHECK(square_sum_ >= 0);
}

Histogram::Count Histogram::SampleSet::TotalCount() const {
  Count total = 0;
  for (Count count : counts_) total += count;
  return total;
}

Histogram::Histogram(const std::string& name, Sample minimum, Sample maximum, size_t bucket_count)
    : name_(name), declared_min_(minimum), declared_max_(maximum), bucket_count_(bucket_count) {
  // The minimum is raised to 1 so ranges_[1] stays above ranges_[0] = 0 and its logarithm is
  // defined.
  if (declared_min_ < 1) declared_min_ = 1;
  if (declared_max_ >= kSampleType_MAX) declared_max_ = kSampleType_MAX - 1;
  DCHECK(declared_min_ <= declared_max_);
  DCHECK(1u < bucket_count_);
  // Fewer than two buckets would leave no room for the ranges below.
  if (bucket_count_ < 2) bucket_count_ = 2;
  // Each value from minimum to maximum can have a bucket of its own, plus bucket 0 below the
  // minimum: minimum 1 and maximum 5 allow at most 6 buckets.
  const size_t maximal_bucket_count = static_cast<size_t>(declared_max_) - declared_min_ + 2;
  DCHECK(bucket_count_ <= maximal_bucket_count);
  // bucket_count_ + 1 boundaries, all 0 until set; bucket i holds values in [ranges_[i], ranges_[i
  // + 1]).
  ranges_.assign(bucket_count_ + 1, 0);
  sample_.Resize(bucket_count_);
  DCHECK(0 == ranges_[0]);
  // The top boundary is one past any value Add can store, so the last bucket takes everything from
  // its lower edge up.
  ranges_[bucket_count_] = kSampleType_MAX;
  InitializeBucketRanges();
  DCHECK(ValidateBucketRanges());
  // Registration happens only after the ranges are complete.
  StatisticsRecorder::Register(this);
}

Histogram::~Histogram() {
  if (StatisticsRecorder::dump_on_exit()) {
    std::string output;
    RenderText(true, "\n", &output);
    LOG(INFO) << output;
  }
  DCHECK(ValidateBucketRanges());
}

void Histogram::Add(int value) {
  // Values are clamped so bucket 0 takes anything negative and the last bucket anything too large.
  if (value >= kSampleType_MAX) value = kSampleType_MAX - 1;
  if (value < 0) value = 0;
  const size_t index = BucketIndex(value);
  DCHECK(value >= ranges(index));
  DCHECK(value < ranges(index + 1));
  Accumulate(value, 1, index);
}

// Base histograms reject these calls with a debug check and otherwise ignore them.
void Histogram::AddBoolean(bool) { DCHECK(false); }

void Histogram::SetBucketDescriptions(const DescriptionPair[]) { DCHECK(false); }

void Histogram::SnapshotSample(SampleSet* sample) const { *sample = sample_; }

// Compares against the declared values as clamped by the constructor, so GetOrCreate must clamp
// its arguments the same way.
bool Histogram::HasConstructorArguments(Sample minimum, Sample maximum, size_t bucket_count) const {
  return minimum == declared_min_ && maximum == declared_max_ && bucket_count == bucket_count_;
}

bool Histogram::HasConstructorTimeDeltaArguments(base::TimeDelta minimum, base::TimeDelta maximum,
                                                 size_t bucket_count) const {
  // Time arguments are compared in whole milliseconds.
  return minimum.InMilliseconds() == declared_min_ && maximum.InMilliseconds() == declared_max_ &&
         bucket_count == bucket_count_;
}

// At each step the ratio is recomputed from the current boundary to the maximum over the buckets
// still left, so the last inner boundary lands on the maximum. When rounding gives no growth,
// current + 1 keeps the boundaries strictly increasing. Example: minimum 1, maximum 100, 4 buckets
// gives 0, 1, 10, 100, kSampleType_MAX.
void Histogram::InitializeBucketRanges() {
  const double log_max = std::log(static_cast<double>(declared_max_));
  Sample current = declared_min_;
  SetBucketRange(1, current);
  size_t index = 2;
  for (; index < bucket_count_; ++index) {
    const double log_current = std::log(static_cast<double>(current));
    const double log_ratio = (log_max - log_current) / static_cast<double>(bucket_count_ - index);
    const Sample next = static_cast<Sample>(std::floor(std::exp(log_current + log_ratio) + 0.5));
    current = next > current ? next : current + 1;
    SetBucketRange(index, current);
  }
  DCHECK(bucket_count_ == index);
}

// Keeps ranges(under) <= value < ranges(over), which holds at the start because values are clamped
// into [0, kSampleType_MAX). Example with boundaries 0, 1, 10, 100, MAX and value 50: mid 2 moves
// under to 2, mid 3 moves over to 3, then mid 2 equals under and bucket 2 is returned.
size_t Histogram::BucketIndex(Sample value) const {
  size_t under = 0;
  size_t over = bucket_count_;
  size_t mid;
  for (;;) {
    mid = (under + over) / 2;
    if (mid == under) break;
    if (ranges(mid) <= value) {
      under = mid;
    } else {
      over = mid;
    }
  }
  return mid;
}

// The bar shows a count per unit of width; widths above kTransitionWidth count as 5, so a bucket
// 90 wide is divided by 5.
double Histogram::GetBucketSize(Count current, size_t i) const {
  double width = static_cast<double>(ranges(i + 1)) - ranges(i);
  if (width > kTransitionWidth) width = kTransitionWidth;
  return current / width;
}

std::string Histogram::GetAsciiBucketRange(size_t i) const {
  // "%#x" adds the 0x prefix.
  if (flags_ & kHexRangeFlag) return StringPrintf("%#x", ranges(i));
  return StringPrintf("%d", ranges(i));
}

void Histogram::Accumulate(Sample value, Count count, size_t index) {
  sample_.Accumulate(value, count, index);
}

bool Histogram::ValidateBucketRanges() const {
  if (ranges_.size() != bucket_count_ + 1 || ranges_[0] != 0 ||
      ranges_[bucket_count_] != kSampleType_MAX) {
    return false;
  }
  for (size_t i = 1; i < ranges_.size(); ++i) {
    if (ranges_[i] <= ranges_[i - 1]) return false;
  }
  return true;
}

void Histogram::RenderText(bool graph_it, const std::string& newline, std::string* output) const {
  SampleSet snapshot;
  SnapshotSample(&snapshot);
  const Count sample_count = snapshot.TotalCount();

  StringAppendF(output, "Histogram: %s recorded %d samples", name_, sample_count);
  if (sample_count != 0) {
    // Single precision, as the text has always been computed.
    const float average = static_cast<float>(snapshot.sum()) / sample_count;
    float variance = static_cast<float>(snapshot.square_sum()) / sample_count - average * average;
    if (variance < 0) variance = 0;
    StringAppendF(output, ", average = %.1f, standard deviation = %.1f", average,
                  std::sqrt(variance));
  }
  // Only flags other than the hex-label flag are shown.
  if (flags_ & ~kHexRangeFlag) StringAppendF(output, " (flags = 0x%x)", flags_ & ~kHexRangeFlag);
  output->append(newline);

  // The largest density over all buckets sets the scale, so that bucket's bar is the full
  // kLineLength.
  double max_size = 0;
  if (graph_it) {
    for (size_t i = 0; i < bucket_count_; ++i) {
      const double size = GetBucketSize(snapshot.counts(i), i);
      if (size > max_size) max_size = size;
    }
  }

  // The label column is as wide as the longest label of a non-empty bucket plus one.
  size_t print_width = 1;
  for (size_t i = 0; i < bucket_count_; ++i) {
    if (snapshot.counts(i)) {
      const size_t width = GetAsciiBucketRange(i).size() + 1;
      if (width > print_width) print_width = width;
    }
  }

  int64_t remaining = sample_count;
  int64_t past = 0;
  for (size_t i = 0; i < bucket_count_; ++i) {
    const Count current = snapshot.counts(i);
    // An empty bucket prints only when PrintEmptyBucket asks for it.
    if (!current && !PrintEmptyBucket(i)) continue;
    remaining -= current;
    const std::string label = GetAsciiBucketRange(i);
    output->append(label);
    if (label.size() < print_width + 1) output->append(print_width + 1 - label.size(), ' ');
    // A run of empty buckets prints as one line: the first one's label, then "...", with i left on
    // the run's last bucket. Their counts are 0, so past and remaining stay right.
    if (current == 0 && i + 1 < bucket_count_ && snapshot.counts(i + 1) == 0) {
      while (i + 1 < bucket_count_ && snapshot.counts(i + 1) == 0) ++i;
      output->append("... ");
      output->append(newline);
      continue;
    }
    if (graph_it) {
      const double size = GetBucketSize(current, i);
      // Bar length rounds to the nearest character; with no graph or all counts zero, max_size is
      // 0 and no bar is drawn.
      const int bar = max_size > 0 ? static_cast<int>(kLineLength * (size / max_size) + 0.5) : 0;
      output->append(bar, '-');
      output->append("O");
      output->append(kLineLength - bar, ' ');
    }
    // past + current + remaining always equals the total sample count, so the first figure is this
    // bucket's share and the braced one the share of all earlier buckets. Example: 200 samples, 50
    // here after 100 before gives "(50 = 25.0%) {50.0%}".
    const double hundredth = static_cast<double>(past + current + remaining) / 100;
    StringAppendF(output, " (%d = %3.1f%%)", current, hundredth > 0 ? current / hundredth : 0.0);
    if (i != 0) StringAppendF(output, " {%3.1f%%}", hundredth > 0 ? past / hundredth : 0.0);
    output->append(newline);
    past += current;
  }
  // Every non-empty bucket was printed and added to past, so past must reach the total.
  DCHECK(sample_count == past);
}

// The minimum is raised to 1 before the base constructor sees it.
LinearHistogram::LinearHistogram(const std::string& name, Sample minimum, Sample maximum,
                                 size_t bucket_count)
    : Histogram(name, minimum >= 1 ? minimum : 1, maximum, bucket_count) {
  // The base constructor ran Histogram's own exponential setup; this replaces those inner
  // boundaries with linear ones.
  InitializeBucketRanges();
  DCHECK(ValidateBucketRanges());
}

// static
scoped_refptr<Histogram> LinearHistogram::GetOrCreate(const std::string& name, Sample minimum,
                                                      Sample maximum, size_t bucket_count,
                                                      int32_t flags) {
  // Clamped as the constructor clamps, so the argument check below compares like with like.
  if (minimum <= 0) minimum = 1;
  if (maximum >= kSampleType_MAX) maximum = kSampleType_MAX - 1;
  scoped_refptr<Histogram> histogram;
  if (!StatisticsRecorder::FindHistogram(name, &histogram)) {
    histogram = new LinearHistogram(name, minimum, maximum, bucket_count);
    // One registered meanwhile under the same name wins.
    StatisticsRecorder::FindHistogram(name, &histogram);
  }
  // A histogram found under the name must be linear with the same arguments; in release builds it
  // is returned regardless.
  DCHECK(LINEAR_HISTOGRAM == histogram->histogram_type());
  DCHECK(histogram->HasConstructorArguments(minimum, maximum, bucket_count));
  // Flags are applied on every call, whether the histogram was found or new.
  histogram->SetFlags(flags);
  return histogram;
}

void LinearHistogram::SetBucketDescriptions(const DescriptionPair descriptions[]) {
  // The array ends at the first entry whose description is null; each entry keys a label by a
  // bucket boundary value.
  for (int i = 0; descriptions[i].description; ++i) {
    bucket_description_[descriptions[i].sample] = descriptions[i].description;
  }
}

bool LinearHistogram::PrintEmptyBucket(size_t index) const {
  // Empty buckets that have a description still print, so their label shows.
  return bucket_description_.find(ranges(index)) == bucket_description_.end();
}

// Boundary i is (min * (n - 1 - i) + max * (i - 1)) / (n - 2) rounded half up, which puts boundary
// 1 at min and boundary n - 1 at max. Example: min 1, max 9, 6 buckets gives 0, 1, 3, 5, 7, 9,
// kSampleType_MAX.
void LinearHistogram::InitializeBucketRanges() {
  // With two buckets the spacing formula would divide by zero; the one inner
  // range stays at the minimum.
  if (bucket_count() <= 2) return;
  const double min = declared_min();
  const double max = declared_max();
  const double steps = static_cast<double>(bucket_count() - 2);
  for (size_t i = 1; i < bucket_count(); ++i) {
    const double range =
        (min * static_cast<double>(bucket_count() - 1 - i) + max * static_cast<double>(i - 1)) /
        steps;
    SetBucketRange(i, static_cast<Sample>(range + 0.5));
  }
}

double LinearHistogram::GetBucketSize(Count current, size_t i) const {
  double width = static_cast<double>(ranges(i + 1)) - ranges(i);
  // Buckets of one value repeated (more buckets than values) are one wide.
  if (width < 1) width = 1;
  return current / width;
}

std::string LinearHistogram::GetAsciiBucketRange(size_t i) const {
  auto it = bucket_description_.find(ranges(i));
  // A boundary with no description falls back to the numeric or hex label.
  if (it == bucket_description_.end()) return Histogram::GetAsciiBucketRange(i);
  return it->second;
}
