// One name prepared for matching on every keystroke of a search: its
// readings with their lengths, and for each kind of match (plain or fuzzy,
// letters or keypad digits) the typed characters its readings can take, so
// the usual name that cannot match is refused with a few bit tests.
//
// Built once when a name enters a cache; Match then gives exactly what
// MatchContactName gives for that name (score and highlight). Read-only
// after construction, so one object may be matched from several threads.
#ifndef WUZO_UTILS_NAME_MATCH_KEYS_H_
#define WUZO_UTILS_NAME_MATCH_KEYS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "utils/name_match_readings.h"

namespace utils {

class NameMatchKeys {
 public:
  // One keystroke's pattern and kind of match, worked out once for matching
  // many names. Keeps a reference to `pattern`, which must outlive it.
  class Query {
   public:
    Query(bool fuzzy, bool t9, const std::string& pattern);

   private:
    friend class NameMatchKeys;
    bool fuzzy_;
    bool t9_;
    int kind_;
    const std::string& pattern_;
    // TypedBit of every typed character and of the first; 0 when some typed
    // character has no bit of its own (nothing can then be ruled out).
    uint64_t typed_ = 0;
    uint64_t first_typed_ = 0;
    // For keypad digits: each typed pair (see DigitPair) and the TypedBit of
    // its second digit; none for patterns too long to list.
    static const int kMaxPairs = 15;
    int pair_count_ = 0;
    uint8_t pairs_[kMaxPairs];
    uint64_t follows_[kMaxPairs];
    // For patterns shorter than 64 of letters and digits only: per reading
    // letter (see LetterSlot), the pattern positions whose typed character
    // takes it, so all positions are checked at once.
    bool has_positions_ = false;
    uint64_t positions_[36] = {};
  };

  explicit NameMatchKeys(const std::u16string& name);
  NameMatchKeys(const NameMatchKeys& other) { *this = other; }
  NameMatchKeys& operator=(const NameMatchKeys& other);
  NameMatchKeys(NameMatchKeys&&) noexcept = default;
  NameMatchKeys& operator=(NameMatchKeys&&) noexcept = default;

  // As MatchContactName(fuzzy, t9, name, pattern, highlight) for the name
  // given at construction.
  int Match(bool fuzzy, bool t9, const std::string& pattern, std::string* highlight) const;
  int Match(const Query& query, std::string* highlight) const;

 private:
  uint32_t ReadingCount(int character) const {
    return starts_[character + 1] - starts_[character];
  }
  const internal::Reading* readings() const { return more_ ? more_.get() : inline_; }

  // Typed characters, as bits of TypedBit, that some reading letter takes
  // (`any`) and that some reading's first letter takes (`first`), per kind
  // of match (fuzzy * 2 + t9). Side by side, so refusing a name reads one
  // place of it.
  struct Takes {
    uint64_t any = 0;
    uint64_t first = 0;
  };
  Takes takes_[4];
  // Keypad-digit pairs typed one after the other within a reading, 100 bits
  // each, for plain and fuzzy matching.
  uint64_t t9_pairs_[2][2] = {};
  // How many choices of one reading per character there are; 0 for a name
  // that never matches (empty or too long).
  uint32_t combinations_ = 0;
  // Characters with readings, and where each one's readings start in
  // `readings_` (the last entry is the end).
  uint8_t count_ = 0;
  uint8_t starts_[9] = {};
  // The readings, character after character: in the object itself when
  // there are few (the usual name), so matching reads the names' keys one
  // after the other rather than each from a place of its own.
  static const int kInlineReadings = 4;
  internal::Reading inline_[kInlineReadings] = {};
  std::unique_ptr<internal::Reading[]> more_;
};

}  // namespace utils

#endif  // WUZO_UTILS_NAME_MATCH_KEYS_H_
