#include "utils/name_match_keys.h"

#include <algorithm>
#include <vector>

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

// The slot of a reading letter in Query::positions_: a..z, then 0..9; -1
// for anything else.
int LetterSlot(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= '0' && letter <= '9') return 26 + letter - '0';
  return -1;
}

// CanAnyCombinationMatch with the pattern positions as the bits of a word
// (bit p of can[i]), so every position is worked out at once. `positions`:
// see Query::positions_; the pattern is shorter than 64.
bool CanAnyCombinationMatchAtOnce(bool fuzzy, const uint64_t* positions, const Reading* readings,
                                  const uint8_t* starts, int count, size_t length) {
  const uint64_t end = uint64_t{1} << length;
  uint64_t can = end;  // can[count]
  for (int i = count - 1; i >= 0; --i) {
    const uint64_t next = can;
    uint64_t now = next | end;
    for (uint32_t r = starts[i]; r < starts[i + 1]; ++r) {
      const Reading& reading = readings[r];
      // Starting positions whose letters so far were all taken (`whole`,
      // consumed j+1 after letter j) or that passed over an h (`passed`,
      // one fewer).
      uint64_t whole = end - 1;
      uint64_t passed = 0;
      for (uint32_t j = 0; j < reading.length && (whole | passed); ++j) {
        const int slot = LetterSlot(reading.text[j]);
        const uint64_t takes = slot < 0 ? 0 : positions[slot];
        if (j == 1 && internal::PassesOverH(fuzzy, reading, 1)) {
          passed = whole & ~(takes >> 1);
          whole &= takes >> 1;
          now |= whole & (next >> 2);
          continue;
        }
        whole &= takes >> j;
        now |= whole & (next >> (j + 1));
        if (j >= 1) {
          passed &= takes >> (j - 1);
          now |= passed & (next >> j);
        }
      }
    }
    can = now;
  }
  return can & 1;
}

}  // namespace

NameMatchKeys::NameMatchKeys(const std::u16string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return;
  combinations_ = 1;
  std::vector<Reading> all;
  PinyinReadings readings;
  for (char16_t c : name) {
    GetPinyinReadings(c, &readings);
    if (readings.count == 0) continue;
    for (uint32_t r = 0; r < readings.count; ++r) {
      Reading reading{readings.readings[r], 0};
      while (reading.text[reading.length]) ++reading.length;
      all.push_back(reading);
    }
    starts_[++count_] = static_cast<uint8_t>(all.size());
    combinations_ *= readings.count;
  }
  Reading* stored = inline_;
  if (all.size() > kInlineReadings) {
    more_.reset(new Reading[all.size()]);
    stored = more_.get();
  }
  std::copy(all.begin(), all.end(), stored);
  for (int kind = 0; kind < 4; ++kind) {
    const bool fuzzy = kind & 2;
    const bool t9 = kind & 1;
    for (const Reading& reading : all) {
      for (uint32_t j = 0; j < reading.length; ++j) {
        const uint64_t bits = TypedBitsOf(fuzzy, t9, reading.text[j]);
        takes_[kind].any |= bits;
        if (j == 0) takes_[kind].first |= bits;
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

NameMatchKeys& NameMatchKeys::operator=(const NameMatchKeys& other) {
  if (this == &other) return *this;
  std::copy(other.takes_, other.takes_ + 4, takes_);
  std::copy(&other.t9_pairs_[0][0], &other.t9_pairs_[0][0] + 4, &t9_pairs_[0][0]);
  combinations_ = other.combinations_;
  count_ = other.count_;
  std::copy(other.starts_, other.starts_ + 9, starts_);
  std::copy(other.inline_, other.inline_ + kInlineReadings, inline_);
  more_.reset();
  if (other.more_) {
    more_.reset(new Reading[starts_[count_]]);
    std::copy(other.more_.get(), other.more_.get() + starts_[count_], more_.get());
  }
  return *this;
}

NameMatchKeys::Query::Query(bool fuzzy, bool t9, const std::string& pattern)
    : fuzzy_(fuzzy), t9_(t9), kind_(KindOf(fuzzy, t9)), pattern_(pattern) {
  for (char c : pattern) typed_ |= kTypedBits[c];
  if (pattern.empty() || (typed_ & kOtherTyped)) {
    typed_ = 0;
    return;
  }
  first_typed_ = kTypedBits[pattern[0]];
  if (pattern.size() < 64) {
    has_positions_ = true;
    for (int slot = 0; slot < 36; ++slot) {
      const char letter = static_cast<char>(slot < 26 ? 'a' + slot : '0' + slot - 26);
      for (size_t p = 0; p < pattern.size(); ++p) {
        if (internal::LettersMatch(fuzzy, t9, letter, pattern[p]))
          positions_[slot] |= uint64_t{1} << p;
      }
    }
  }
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
  const Takes& takes = takes_[query.kind_];
  if ((query.typed_ & ~takes.any) != 0 || (query.first_typed_ & ~takes.first) != 0 ||
      combinations_ == 0 || pattern.empty()) {
    if (highlight) highlight->clear();
    return 0;
  }

  if (query.pair_count_ > 0) {
    // Keypad digits typed one after the other are next to each other in a
    // reading, or the second starts a reading.
    const uint64_t* pairs = t9_pairs_[query.kind_ >> 1];
    for (int k = 0; k < query.pair_count_; ++k) {
      const int pair = query.pairs_[k];
      if ((query.follows_[k] & takes.first) == 0 &&
          (pairs[pair >> 6] & (uint64_t{1} << (pair & 63))) == 0) {
        if (highlight) highlight->clear();
        return 0;
      }
    }
  }

  const Reading* const readings = this->readings();
  int consumed[kMaxNameLength] = {};
  if (combinations_ == 1) {
    return internal::ScoreReadings(fuzzy, t9, count_, readings, pattern, consumed,
                                   highlight);
  }
  // A name with several combinations is first checked over all its readings
  // at once, which refuses most that cannot match before every combination
  // is walked. One typed character was checked enough above.
  const bool possible =
      pattern.size() == 1 ||
      (query.has_positions_
           ? CanAnyCombinationMatchAtOnce(fuzzy, query.positions_, readings, starts_, count_,
                                          pattern.size())
           : pattern.size() > kMaxCheckedPattern ||
                 CanAnyCombinationMatch(fuzzy, t9, readings, starts_, count_, pattern));
  if (!possible) {
    if (highlight) highlight->clear();
    return 0;
  }
  // An odometer over one reading per character, the last character fastest.
  Reading combination[kMaxNameLength];
  uint32_t index[kMaxNameLength] = {};
  for (;;) {
    for (int i = 0; i < count_; ++i) {
      combination[i] = readings[starts_[i] + index[i]];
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
