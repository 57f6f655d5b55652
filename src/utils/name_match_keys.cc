#include "utils/name_match_keys.h"

#include "utils/name_match_readings.h"
#include "utils/pinyin.h"

namespace utils {

namespace {

using internal::Reading;

const size_t kMaxNameLength = 8;

// Patterns up to this long are checked by CanAnyCombinationMatch first.
const size_t kMaxCheckedPattern = 64;

// Typed letters and digits have a bit each; everything else shares the top
// bit, which the quick refusal does not judge.
const uint64_t kOtherTyped = uint64_t{1} << 63;

constexpr uint64_t TypedBit(char c) {
  if (c >= 'a' && c <= 'z') return uint64_t{1} << (c - 'a');
  if (c >= '0' && c <= '9') return uint64_t{1} << (26 + c - '0');
  return kOtherTyped;
}

// TypedBit of every byte, looked up for every typed character.
struct TypedBitTable {
  constexpr TypedBitTable() : bits() {
    for (int c = 0; c < 256; ++c) bits[c] = TypedBit(static_cast<char>(c));
  }
  uint64_t operator[](char c) const { return bits[static_cast<unsigned char>(c)]; }
  uint64_t bits[256];
};
constexpr TypedBitTable kTypedBits;

int KindOf(bool fuzzy, bool t9) { return (fuzzy ? 2 : 0) + (t9 ? 1 : 0); }

// The typed characters that take `letter` in a kind of match (see
// internal::LettersMatch).
uint64_t TypedBitsOf(bool fuzzy, bool t9, char letter) {
  auto same = [t9](char l) { return TypedBit(t9 ? T9DigitOf(l) : l); };
  uint64_t bits = same(letter);
  if (fuzzy) {
    switch (letter) {
      case 'l': bits |= same('n'); break;
      case 'f': bits |= same('h'); break;
      case 'r': bits |= same('l'); break;
      default: break;
    }
  }
  return bits;
}

// The bit of keypad digit `b` typed after `a` in a pair set; digits only.
int DigitPair(char a, char b) { return (a - '0') * 10 + (b - '0'); }

// Adds the keypad-digit pairs typed for `first` followed by `second` in a
// reading to `pairs` (100 bits).
void AddDigitPairs(bool fuzzy, char first, char second, uint64_t* pairs) {
  const uint64_t a_bits = TypedBitsOf(fuzzy, true, first);
  const uint64_t b_bits = TypedBitsOf(fuzzy, true, second);
  for (char a = '0'; a <= '9'; ++a) {
    if (!(a_bits & TypedBit(a))) continue;
    for (char b = '0'; b <= '9'; ++b) {
      if (!(b_bits & TypedBit(b))) continue;
      const int pair = DigitPair(a, b);
      pairs[pair >> 6] |= uint64_t{1} << (pair & 63);
    }
  }
}

// Whether some choice of one reading per character could consume the whole
// pattern. It over-estimates (a reading that consumed all its letters
// without the rest following fails the real walk), so false is certain: the
// usual non-matching name is then refused without walking every
// combination. can[i][p]: the pattern from p can be consumed by the
// characters from i on.
bool CanAnyCombinationMatch(bool fuzzy, bool t9, const Reading* readings, const uint8_t* starts,
                            int count, const std::string& pattern) {
  const size_t length = pattern.size();
  bool can[kMaxNameLength + 1][kMaxCheckedPattern + 1];
  for (size_t p = 0; p <= length; ++p) can[count][p] = p == length;
  for (int i = count - 1; i >= 0; --i) {
    can[i][length] = true;
    for (size_t p = 0; p < length; ++p) {
      bool possible = can[i + 1][p];
      for (uint32_t r = starts[i]; !possible && r < starts[i + 1]; ++r) {
        const Reading& reading = readings[r];
        size_t consumed = 0;
        for (uint32_t j = 0; j < reading.length && p + consumed < length && !possible; ++j) {
          if (internal::LettersMatch(fuzzy, t9, reading.text[j], pattern[p + consumed])) {
            ++consumed;
          } else if (!internal::PassesOverH(fuzzy, reading, j)) {
            break;
          }
          possible = can[i + 1][p + consumed];
        }
      }
      can[i][p] = possible;
    }
  }
  return can[0][0];
}

}  // namespace

NameMatchKeys::NameMatchKeys(const std::u16string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return;
  combinations_ = 1;
  PinyinReadings readings;
  for (char16_t c : name) {
    GetPinyinReadings(c, &readings);
    if (readings.count == 0) continue;
    for (uint32_t r = 0; r < readings.count; ++r) {
      Reading reading{readings.readings[r], 0};
      while (reading.text[reading.length]) ++reading.length;
      readings_.push_back(reading);
    }
    starts_[++count_] = static_cast<uint8_t>(readings_.size());
    combinations_ *= readings.count;
  }
  for (int kind = 0; kind < 4; ++kind) {
    const bool fuzzy = kind & 2;
    const bool t9 = kind & 1;
    for (const Reading& reading : readings_) {
      for (uint32_t j = 0; j < reading.length; ++j) {
        const uint64_t bits = TypedBitsOf(fuzzy, t9, reading.text[j]);
        any_[kind] |= bits;
        if (j == 0) first_[kind] |= bits;
        if (!t9) continue;
        // The letter consumed after this one in the same reading: the next,
        // or the one after a passed-over h.
        if (j + 1 < reading.length)
          AddDigitPairs(fuzzy, reading.text[j], reading.text[j + 1], t9_pairs_[fuzzy]);
        if (j == 0 && reading.length > 2 && internal::PassesOverH(fuzzy, reading, 1))
          AddDigitPairs(fuzzy, reading.text[0], reading.text[2], t9_pairs_[fuzzy]);
      }
    }
  }
}

NameMatchKeys::Query::Query(bool fuzzy, bool t9, const std::string& pattern)
    : fuzzy_(fuzzy), t9_(t9), kind_(KindOf(fuzzy, t9)), pattern_(pattern) {
  for (char c : pattern) typed_ |= kTypedBits[c];
  if (pattern.empty() || (typed_ & kOtherTyped)) {
    typed_ = 0;
    return;
  }
  first_typed_ = kTypedBits[pattern[0]];
  const uint64_t kDigits = ((uint64_t{1} << 10) - 1) << 26;
  if (!t9 || (typed_ & ~kDigits) != 0 || pattern.size() > kMaxPairs + 1) return;
  for (size_t k = 0; k + 1 < pattern.size(); ++k) {
    pairs_[pair_count_] = static_cast<uint8_t>(DigitPair(pattern[k], pattern[k + 1]));
    follows_[pair_count_++] = kTypedBits[pattern[k + 1]];
  }
}

int NameMatchKeys::Match(bool fuzzy, bool t9, const std::string& pattern,
                         std::string* highlight) const {
  return Match(Query(fuzzy, t9, pattern), highlight);
}

int NameMatchKeys::Match(const Query& query, std::string* highlight) const {
  const std::string& pattern = query.pattern_;
  const bool fuzzy = query.fuzzy_;
  const bool t9 = query.t9_;
  // Every typed character must be one some reading takes, and the first one
  // must be taken by a reading's first letter, as consumption starts there.
  if ((query.typed_ & ~any_[query.kind_]) != 0 ||
      (query.first_typed_ & ~first_[query.kind_]) != 0 || combinations_ == 0 || pattern.empty()) {
    if (highlight) highlight->clear();
    return 0;
  }

  if (query.pair_count_ > 0) {
    // Keypad digits typed one after the other are next to each other in a
    // reading, or the second starts a reading.
    const uint64_t* pairs = t9_pairs_[query.kind_ >> 1];
    for (int k = 0; k < query.pair_count_; ++k) {
      const int pair = query.pairs_[k];
      if ((query.follows_[k] & first_[query.kind_]) == 0 &&
          (pairs[pair >> 6] & (uint64_t{1} << (pair & 63))) == 0) {
        if (highlight) highlight->clear();
        return 0;
      }
    }
  }

  int consumed[kMaxNameLength] = {};
  if (combinations_ == 1) {
    return internal::ScoreReadings(fuzzy, t9, count_, readings_.data(), pattern, consumed,
                                   highlight);
  }
  // A name with several combinations is first checked over all its readings
  // at once, which refuses most that cannot match before every combination
  // is walked.
  if (pattern.size() <= kMaxCheckedPattern &&
      !CanAnyCombinationMatch(fuzzy, t9, readings_.data(), starts_, count_, pattern)) {
    if (highlight) highlight->clear();
    return 0;
  }
  // An odometer over one reading per character, the last character fastest.
  Reading combination[kMaxNameLength];
  uint32_t index[kMaxNameLength] = {};
  for (;;) {
    for (int i = 0; i < count_; ++i) {
      combination[i] = readings_[starts_[i] + index[i]];
      consumed[i] = 0;
    }
    int score =
        internal::ScoreReadings(fuzzy, t9, count_, combination, pattern, consumed, highlight);
    if (score > 0) return score;
    int digit = count_ - 1;
    while (digit >= 0 && ++index[digit] == ReadingCount(digit)) index[digit--] = 0;
    if (digit < 0) return 0;
  }
}

}  // namespace utils
