/*
 * Tests for the histogram classes: how the constructors space bucket ranges and clamp their
 * arguments, how Add() clamps samples into the end buckets and keeps sums, and the exact text
 * RenderText() writes. The StatisticsRecorder tests show that histograms are shared by name only
 * while a recorder object is alive.
 */
#include "base/histogram.h"

#include <string>
#include <vector>

#include "base/statistics_recorder.h"
#include "gtest/gtest.h"

namespace {

// Collects bucket_count() + 1 boundaries, so the closing kSampleType_MAX is included: 10 buckets
// give 11 values.
std::vector<Histogram::Sample> Ranges(const Histogram& histogram) {
  std::vector<Histogram::Sample> ranges;
  for (size_t i = 0; i <= histogram.bucket_count(); ++i) ranges.push_back(histogram.ranges(i));
  return ranges;
}

TEST(HistogramTest, ExponentialRanges) {
  scoped_refptr<Histogram> ten(new Histogram("Ten", 1, 1000, 10));
  EXPECT_EQ((std::vector<Histogram::Sample>{0, 1, 2, 5, 12, 29, 70, 170, 412, 1000, 2147483647}),
            Ranges(*ten));
  EXPECT_EQ(Histogram::EXPONENTIAL_HISTOGRAM, ten->histogram_type());

  scoped_refptr<Histogram> fifty(new Histogram("Fifty", 1, 1000, 50));
  const std::vector<Histogram::Sample> ranges = Ranges(*fifty);
  // With 50 buckets the low ranges step by 1 up to 12, then widen (14, 16, 18, 20, 23); ranges[49]
  // is still the declared maximum.
  const std::vector<Histogram::Sample> start(ranges.begin(), ranges.begin() + 18);
  EXPECT_EQ((std::vector<Histogram::Sample>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18,
                                            20, 23}),
            start);
  EXPECT_EQ(1000, ranges[49]);
  EXPECT_EQ(2147483647, ranges[50]);
}

TEST(HistogramTest, LinearRangesAndClampedArguments) {
  scoped_refptr<Histogram> linear(new LinearHistogram("Linear", 1, 5, 6));
  EXPECT_EQ((std::vector<Histogram::Sample>{0, 1, 2, 3, 4, 5, 2147483647}), Ranges(*linear));
  EXPECT_EQ(Histogram::LINEAR_HISTOGRAM, linear->histogram_type());

  // The bounds are clamped before they are stored: -7 becomes 1 and kSampleType_MAX becomes
  // 2147483646. HasConstructorArguments compares against these clamped values and the bucket
  // count.
  scoped_refptr<Histogram> clamped(new LinearHistogram("Clamped", -7, 2147483647, 4));
  EXPECT_TRUE(clamped->HasConstructorArguments(1, 2147483646, 4));
  EXPECT_FALSE(clamped->HasConstructorArguments(1, 2147483646, 5));
  // The time span is compared in whole milliseconds, so 1999 microseconds counts as 1 ms and
  // matches minimum 1.
  EXPECT_TRUE(linear->HasConstructorTimeDeltaArguments(base::TimeDelta::FromMicroseconds(1999),
                                                       base::TimeDelta::FromMilliseconds(5), 6));
}

TEST(HistogramTest, AddClampsIntoTheFirstAndLastBuckets) {
  scoped_refptr<Histogram> histogram(new Histogram("Clamp", 1, 1000, 10));
  // -3 is clamped to 0 (bucket 0) and 2147483647 to 2147483646 (bucket 9, [1000, MAX)). The sums
  // use these clamped values; 144 and 784 are 12 and 28 squared.
  histogram->Add(-3);
  histogram->Add(2147483647);
  histogram->Add(12);
  histogram->Add(28);
  Histogram::SampleSet snapshot;
  histogram->SnapshotSample(&snapshot);
  EXPECT_EQ(1, snapshot.counts(0));
  EXPECT_EQ(1, snapshot.counts(9));
  EXPECT_EQ(2, snapshot.counts(4));  // [12, 29)
  EXPECT_EQ(4, snapshot.TotalCount());
  EXPECT_EQ(0 + 2147483646LL + 12 + 28, snapshot.sum());
  EXPECT_EQ(2147483646LL * 2147483646LL + 144 + 784, snapshot.square_sum());
}

TEST(HistogramTest, RenderTextWithRunsOfEmptyBuckets) {
  scoped_refptr<Histogram> histogram(new LinearHistogram("Test", 1, 9, 10));
  for (int value : {1, 1, 3, 9}) histogram->Add(value);
  std::string text;
  histogram->RenderText(false, "\n", &text);
  // Average 14 / 4 = 3.5. Deviation sqrt(92 / 4 - 3.5²) = sqrt(10.75) ≈ 3.3. Braces hold the share
  // of samples in earlier buckets. Lone empty buckets keep a line, while 4 through 8 collapse into
  // one "... " line.
  EXPECT_EQ(
      "Histogram: Test recorded 4 samples, average = 3.5, standard deviation = 3.3\n"
      "0   (0 = 0.0%)\n"
      "1   (2 = 50.0%) {0.0%}\n"
      "2   (0 = 0.0%) {50.0%}\n"
      "3   (1 = 25.0%) {50.0%}\n"
      "4  ... \n"
      "9   (1 = 25.0%) {75.0%}\n",
      text);
}

TEST(HistogramTest, RenderTextGraphIsSeventyTwoColumns) {
  scoped_refptr<Histogram> histogram(new LinearHistogram("Graph", 1, 9, 10));
  for (int value : {1, 1, 3}) histogram->Add(value);
  std::string text;
  histogram->RenderText(true, "|", &text);
  // The fullest bucket (2 samples) gets all 72 columns; a bucket with 1 sample gets 36, padded
  // with 36 spaces. Using "|" as the line end lets find() anchor each line.
  EXPECT_NE(std::string::npos, text.find("|1  " + std::string(72, '-') + "O (2 = 66.7%) {0.0%}|"));
  EXPECT_NE(std::string::npos, text.find("|3  " + std::string(36, '-') + "O" +
                                         std::string(36, ' ') + " (1 = 33.3%) {66.7%}|"));
}

TEST(HistogramTest, RenderTextHeaderAndHexLabels) {
  scoped_refptr<Histogram> empty(new Histogram("Empty", 1, 1000, 10));
  std::string text;
  empty->RenderText(false, "\n", &text);
  // With no samples the header has no average, and all ten empty buckets collapse into one line.
  EXPECT_EQ("Histogram: Empty recorded 0 samples\n0 ... \n", text);

  scoped_refptr<Histogram> hex(new Histogram("Hex", 1, 1000, 10));
  hex->SetFlags(Histogram::kHexRangeFlag);
  // With kHexRangeFlag the label of bucket [12, 29) is 0xc.
  hex->Add(12);
  text.clear();
  hex->RenderText(false, "\n", &text);
  EXPECT_EQ(0u, text.find("Histogram: Hex recorded 1 samples, average = 12.0, "
                          "standard deviation = 0.0\n"));
  EXPECT_NE(std::string::npos, text.find("\n0xc   (1 = 100.0%) {0.0%}\n"));

  // SetFlags ORs 0x1 in while kHexRangeFlag stays set, yet the header prints only 0x1.
  hex->SetFlags(0x1);
  text.clear();
  hex->RenderText(false, "\n", &text);
  EXPECT_NE(std::string::npos, text.find("standard deviation = 0.0 (flags = 0x1)\n"));
}

TEST(HistogramTest, LinearDescriptionsLabelBucketsAndHideEmptyOnes) {
  scoped_refptr<Histogram> histogram(new LinearHistogram("Events", 1, 1099, 1100));
  // The table ends at the entry whose description is null.
  const Histogram::DescriptionPair kDescriptions[] = {
      {1, "kTaskRunEvent"}, {2, "kTimerEvent"}, {0, nullptr}};
  histogram->SetBucketDescriptions(kDescriptions);
  histogram->Add(1);
  std::string text;
  histogram->RenderText(false, "\n", &text);
  EXPECT_NE(std::string::npos, text.find("\nkTaskRunEvent   (1 = 100.0%) {0.0%}\n"));
  // Bucket 2 is described but empty, so it gets no line and its label appears nowhere.
  EXPECT_EQ(std::string::npos, text.find("kTimerEvent"));
}

TEST(StatisticsRecorderTest, InactiveRegistryFindsNothing) {
  // With no recorder running, each GetOrCreate builds a new histogram and FindHistogram leaves
  // `found` null.
  ASSERT_FALSE(StatisticsRecorder::IsActive());
  scoped_refptr<Histogram> first =
      LinearHistogram::GetOrCreate("Loop", 1, 1099, 1100, Histogram::kHexRangeFlag);
  scoped_refptr<Histogram> second = LinearHistogram::GetOrCreate("Loop", 1, 1099, 1100, 0);
  EXPECT_NE(first.get(), second.get());
  scoped_refptr<Histogram> found;
  EXPECT_FALSE(StatisticsRecorder::FindHistogram("Loop", &found));
  EXPECT_EQ(nullptr, found.get());
}

TEST(StatisticsRecorderTest, RunningRegistrySharesHistogramsByName) {
  StatisticsRecorder recorder;
  ASSERT_TRUE(StatisticsRecorder::IsActive());
  // These bounds clamp to 1 and 2147483646, so the second call finds the same histogram and ORs
  // its flags in. A failed lookup leaves `found` unchanged.
  scoped_refptr<Histogram> first =
      LinearHistogram::GetOrCreate("Loop", 0, 2147483647, 1100, Histogram::kHexRangeFlag);
  scoped_refptr<Histogram> second = LinearHistogram::GetOrCreate("Loop", 1, 2147483646, 1100, 4);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(Histogram::kHexRangeFlag | 4, second->flags());
  scoped_refptr<Histogram> found;
  ASSERT_TRUE(StatisticsRecorder::FindHistogram("Loop", &found));
  EXPECT_EQ(first.get(), found.get());
  EXPECT_FALSE(StatisticsRecorder::FindHistogram("Other", &found));
  EXPECT_EQ(first.get(), found.get());
}

TEST(StatisticsRecorderTest, RegistryReferenceOutlivesTheCaller) {
  StatisticsRecorder recorder;
  // The constructor registers the histogram, and that registry reference alone keeps it alive for
  // FindHistogram.
  new Histogram("Kept", 1, 100, 5);  // the registry holds the only reference
  scoped_refptr<Histogram> found;
  ASSERT_TRUE(StatisticsRecorder::FindHistogram("Kept", &found));
  EXPECT_EQ("Kept", found->histogram_name());
}

}  // namespace
