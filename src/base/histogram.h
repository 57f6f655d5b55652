// Histograms: integer samples counted into buckets, exponentially spaced
// (Histogram) or linearly spaced (LinearHistogram), and rendered as text.
//
// Bucket i holds the samples v with ranges(i) <= v < ranges(i + 1); the first
// range is 0 and the last kSampleType_MAX, so every sample has a bucket
// (negative ones count in bucket 0). A histogram registers itself with the
// StatisticsRecorder when one is running, and is shared through thread-safe
// reference counting. Add() takes no lock: feed a histogram from one thread.
#ifndef WUZO_BASE_HISTOGRAM_H_
#define WUZO_BASE_HISTOGRAM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/ref_counted.h"
#include "base/scoped_refptr.h"
#include "base/time.h"

class Histogram : public base::RefCountedThreadSafe<Histogram> {
 public:
  typedef int32_t Sample;
  typedef int32_t Count;

  static const Sample kSampleType_MAX = 2147483647;

  enum ClassType { EXPONENTIAL_HISTOGRAM = 0, LINEAR_HISTOGRAM = 1 };

  enum Flags {
    // Bucket labels in hexadecimal.
    kHexRangeFlag = 0x8000,
  };

  // A bucket description for SetBucketDescriptions; a table of them ends with
  // an entry whose description is null.
  struct DescriptionPair {
    Sample sample;
    const char* description;
  };

  // The counted data of one histogram.
  class SampleSet {
   public:
    SampleSet() = default;

    void Resize(size_t bucket_count) { counts_.assign(bucket_count, 0); }

    // Adds `count` (1 or -1) samples of `value` to bucket `index`.
    void Accumulate(Sample value, Count count, size_t index);

    Count counts(size_t i) const { return counts_[i]; }
    Count TotalCount() const;
    int64_t sum() const { return sum_; }
    int64_t square_sum() const { return square_sum_; }

   private:
    std::vector<Count> counts_;
    int64_t sum_ = 0;
    int64_t square_sum_ = 0;
  };

  // Exponentially spaced buckets between `minimum` (raised to 1) and
  // `maximum` (lowered below kSampleType_MAX), plus the bucket below and the
  // one above. REQUIRES: 1 < bucket_count <= maximum - minimum + 2.
  Histogram(const std::string& name, Sample minimum, Sample maximum, size_t bucket_count);

  // Adds one sample, clamped to 0 .. kSampleType_MAX - 1.
  void Add(int value);

  // Not supported by these histograms (a debug check).
  virtual void AddBoolean(bool value);

  // Supported by LinearHistogram only (a debug check here).
  virtual void SetBucketDescriptions(const DescriptionPair descriptions[]);

  virtual ClassType histogram_type() const { return EXPONENTIAL_HISTOGRAM; }

  Sample ranges(size_t i) const { return ranges_[i]; }
  size_t bucket_count() const { return bucket_count_; }
  const std::string& histogram_name() const { return name_; }
  int32_t flags() const { return flags_; }
  // ORs `flags` into the histogram's flags.
  void SetFlags(int32_t flags) { flags_ |= flags; }

  // Copies the counts and sums into `sample`.
  virtual void SnapshotSample(SampleSet* sample) const;

  // True when the histogram was built with these arguments (after clamping).
  virtual bool HasConstructorArguments(Sample minimum, Sample maximum, size_t bucket_count) const;
  // The same with the bounds as time spans, compared in whole milliseconds.
  virtual bool HasConstructorTimeDeltaArguments(base::TimeDelta minimum, base::TimeDelta maximum,
                                                size_t bucket_count) const;

  // Appends the text form: a header line, then one line per bucket (runs of
  // empty buckets as one "... " line), each line ended by `newline`. With
  // `graph_it` each bucket gets a 72-column bar.
  void RenderText(bool graph_it, const std::string& newline, std::string* output) const;

 protected:
  friend class base::RefCountedThreadSafe<Histogram>;
  virtual ~Histogram();

  // Whether an empty bucket gets a line of its own.
  virtual bool PrintEmptyBucket(size_t /*index*/) const { return true; }

  // Fills ranges_[1 .. bucket_count - 1].
  virtual void InitializeBucketRanges();

  // The bucket of `value`, by binary search over the ranges.
  virtual size_t BucketIndex(Sample value) const;

  // The count of bucket `i` scaled for the graph.
  virtual double GetBucketSize(Count current, size_t i) const;

  // The label of bucket `i`.
  virtual std::string GetAsciiBucketRange(size_t i) const;

  virtual void Accumulate(Sample value, Count count, size_t index);

  void SetBucketRange(size_t i, Sample value) { ranges_[i] = value; }
  Sample declared_min() const { return declared_min_; }
  Sample declared_max() const { return declared_max_; }

  // True when the ranges start at 0, end at kSampleType_MAX and ascend.
  bool ValidateBucketRanges() const;

 private:
  std::string name_;
  Sample declared_min_;
  Sample declared_max_;
  size_t bucket_count_;
  int32_t flags_ = 0;
  std::vector<Sample> ranges_;
  SampleSet sample_;
};

// A histogram with equally wide buckets, which may carry text descriptions.
class LinearHistogram : public Histogram {
 public:
  LinearHistogram(const std::string& name, Sample minimum, Sample maximum, size_t bucket_count);

  // The registered histogram of `name`, or a new linear one when there is
  // none (or no recorder runs). `flags` are ORed into its flags.
  static scoped_refptr<Histogram> GetOrCreate(const std::string& name, Sample minimum,
                                              Sample maximum, size_t bucket_count, int32_t flags);

  // Stores the descriptions up to the entry with a null text.
  void SetBucketDescriptions(const DescriptionPair descriptions[]) override;

  ClassType histogram_type() const override { return LINEAR_HISTOGRAM; }

 protected:
  ~LinearHistogram() override = default;

  // Described buckets are not printed while empty.
  bool PrintEmptyBucket(size_t index) const override;
  void InitializeBucketRanges() override;
  double GetBucketSize(Count current, size_t i) const override;
  std::string GetAsciiBucketRange(size_t i) const override;

 private:
  std::map<Sample, std::string> bucket_description_;
};

#endif  // WUZO_BASE_HISTOGRAM_H_
