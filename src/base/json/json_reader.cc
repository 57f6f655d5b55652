#include "base/json/json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/dtoa.h"
#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/string_printf.h"
#include "base/sys_string_conversions.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"

namespace {

const char kTrueString[] = "true";
const char kFalseString[] = "false";
const char kNullString[] = "null";

bool IsHexDigit(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexDigitValue(char16_t c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

// True when `count` hex digits start at `c` (a NUL ends the text early).
bool HasHexDigits(const char* c, int count) {
  for (int i = 0; i < count; ++i) {
    if (!IsHexDigit(c[i]))
      return false;
  }
  return true;
}

char16_t HexValue(const char16_t* c, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i)
    value = value * 16 + HexDigitValue(c[i]);
  return static_cast<char16_t>(value);
}

// Moves `c` past a run of digits; false when there is none, or when leading
// zeros are not allowed and the run is a '0' followed by more digits.
bool ReadInt(const char** c, bool allow_leading_zeros) {
  const char* start = *c;
  while (**c >= '0' && **c <= '9')
    ++*c;
  int length = static_cast<int>(*c - start);
  if (length == 0)
    return false;
  return allow_leading_zeros || length == 1 || *start != '0';
}

}  // namespace

namespace {

const size_t kMaxKeptPending = 1 << 14;

// Gives back the room of `stack` when it is large and the last parse, whose
// stack held at most `peak` items, needed less than half of it.
template <typename Stack>
void TrimPending(Stack* stack, size_t peak) {
  if (stack->capacity() > std::max(kMaxKeptPending, 2 * peak))
    Stack().swap(*stack);
}

}  // namespace

// The pending members and elements and the grown key table: taking them
// anew for each parse would ask for large blocks in the middle of it, and
// each large block asked for and given back makes the allocator sort out
// all the small blocks the last tree freed, and may make the heap grow and
// shrink. Pending stacks larger than the last parse needed are not kept.
struct JSONReader::ThreadBuffers {
  std::vector<DictionaryValue::Entry> entries;
  std::vector<std::unique_ptr<Value>> elements;
  // Made for the first document that needs it.
  std::unique_ptr<KeySlot[]> key_slots;
  std::unique_ptr<uint32_t[]> key_tags;
};

Value* JSONReader::Read(const std::string& json, bool allow_trailing_comma) {
  return ReadAndReturnError(json, allow_trailing_comma, nullptr, nullptr);
}

Value* JSONReader::ReadAndReturnError(const std::string& json, bool allow_trailing_comma,
                                      int* error_code_out, std::string* error_msg_out) {
  thread_local ThreadBuffers buffers;
  JSONReader reader;
  reader.buffers_ = &buffers;
  reader.pending_entries_ = &buffers.entries;
  reader.pending_elements_ = &buffers.elements;
  Value* root = reader.JsonToValue(json, allow_trailing_comma);
  TrimPending(&buffers.entries, reader.peak_entries_);
  TrimPending(&buffers.elements, reader.peak_elements_);
  if (root)
    return root;
  if (error_code_out)
    *error_code_out = reader.error_code_;
  if (error_msg_out)
    *error_msg_out = reader.GetErrorMessage();
  return nullptr;
}

const char* JSONReader::ErrorCodeToString(JsonParseError error_code) {
  switch (error_code) {
    case JSON_ERROR_NONE:
      return "";
    case JSON_ERROR_ROOT_TYPE:
      return "Root value must be an array or object.";
    case JSON_ERROR_ESCAPE:
      return "Invalid escape sequence.";
    case JSON_ERROR_SYNTAX:
      return "Syntax error.";
    case JSON_ERROR_TRAILING_COMMA:
      return "Trailing comma not allowed.";
    case JSON_ERROR_NESTING:
      return "Too much nesting.";
    case JSON_ERROR_DATA_AFTER_ROOT:
      return "Unexpected data after root element.";
    case JSON_ERROR_ENCODING:
      return "Unsupported encoding. JSON must be UTF-8.";
    case JSON_ERROR_UNQUOTED_KEY:
      return "Dictionary keys must be quoted.";
  }
  return "";
}

std::string JSONReader::GetErrorMessage() const {
  const char* text = ErrorCodeToString(error_code_);
  if (error_line_ == 0 && error_col_ == 0)
    return text;
  return StringPrintf("Line: %i, column: %i, %s", error_line_, error_col_, text);
}

Value* JSONReader::JsonToValue(const std::string& json, bool allow_trailing_comma) {
  // Nothing after the first NUL takes part. The text is read in place:
  // everything that gives it structure is ASCII, so only strings and keys
  // need their characters, and only those are converted.
  const std::string_view text(json.c_str(), strlen(json.c_str()));
  // The tree takes about twice the room of its text.
  ValueArena::Owner arena = ValueArena::New(text.size() * 2);
  arena_ = arena.get();
  key_comparisons_ = DictionaryValue::ScopedKeyComparisonCounter::Current();
  text_begin_ = text.data();
  start_pos_ = text.data();
  end_pos_ = text.data() + text.size();
  if (text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF')
    start_pos_ += 3;
  json_pos_ = start_pos_;
  stack_depth_ = 0;
  allow_trailing_comma_ = allow_trailing_comma;
  error_code_ = JSON_ERROR_NONE;
  invalid_utf8_ = false;
  StartKeySlots(text.size());

  // The encoding is checked where non-ASCII bytes can stand on the way
  // (strings and comments): every other byte of an accepted text is ASCII.
  // A refused text is checked whole, as invalid UTF-8 anywhere outranks
  // every other error.
  std::unique_ptr<Value> root(BuildValue(true));
  if (root && !invalid_utf8_) {
    Token token = ParseToken();
    if (token.type == END_OF_INPUT && !invalid_utf8_) {
      ValueArena::HandTo(root.get(), std::move(arena));
      return root.release();
    }
    SetErrorCode(JSON_ERROR_DATA_AFTER_ROOT, token.begin);
  }
  if (!IsStringUTF8(text)) {
    error_code_ = JSON_ERROR_ENCODING;
    error_line_ = 0;
    error_col_ = 0;
    return nullptr;
  }
  if (error_code_ == JSON_ERROR_NONE)
    SetErrorCode(JSON_ERROR_SYNTAX, json_pos_);
  return nullptr;
}

Value* JSONReader::BuildValue(bool is_root) {
  ++stack_depth_;
  if (stack_depth_ > kMaxJsonDepth) {
    SetErrorCode(JSON_ERROR_NESTING, json_pos_);
    return nullptr;
  }
  Token token = ParseToken();
  if (is_root && token.type != OBJECT_BEGIN && token.type != ARRAY_BEGIN) {
    SetErrorCode(JSON_ERROR_ROOT_TYPE, token.begin);
    return nullptr;
  }

  std::unique_ptr<Value> node;
  switch (token.type) {
    case BOOL_TRUE:
      node.reset(new (arena_) FundamentalValue(true));
      break;
    case BOOL_FALSE:
      node.reset(new (arena_) FundamentalValue(false));
      break;
    case NULL_TOKEN:
      node.reset(arena_->NewNullValue());
      break;
    case NUMBER:
      node.reset(DecodeNumber(token));
      break;
    case STRING:
      // Without escapes the bytes between the quotes, valid UTF-8, are the
      // value as the platform converter would give it back.
      if (token.escaped) {
        std::u16string decoded;
        DecodeString(token, &decoded);
        node.reset(new (arena_) StringValue(SysWideToUTF8(decoded)));
      } else {
        node.reset(new (arena_) StringValue(std::string(token.begin + 1, token.length - 2)));
      }
      break;
    case ARRAY_BEGIN:
      json_pos_ += token.length;
      node.reset(BuildList());
      break;
    case OBJECT_BEGIN:
      json_pos_ += token.length;
      node.reset(BuildDictionary());
      break;
    default:
      break;
  }
  if (!node)
    return nullptr;
  // A container has consumed everything up to its closing bracket, which is
  // the token to consume now.
  if (token.type == ARRAY_BEGIN || token.type == OBJECT_BEGIN)
    token = ParseToken();
  json_pos_ += token.length;
  --stack_depth_;
  return node.release();
}

namespace {

// Drops what a container left on a pending stack, whichever way it ends.
template <typename Stack>
class PendingMark {
 public:
  explicit PendingMark(Stack* stack) : stack_(stack), mark_(stack->size()) {}
  ~PendingMark() { stack_->erase(stack_->begin() + mark_, stack_->end()); }
  PendingMark(const PendingMark&) = delete;
  PendingMark& operator=(const PendingMark&) = delete;

  auto* begin() const { return stack_->data() + mark_; }
  auto* end() const { return stack_->data() + stack_->size(); }

 private:
  Stack* stack_;
  size_t mark_;
};

}  // namespace

Value* JSONReader::BuildList() {
  PendingMark<std::vector<std::unique_ptr<Value>>> pending(pending_elements_);
  auto finish = [this, &pending]() {
    peak_elements_ = std::max(peak_elements_, pending_elements_->size());
    ListValue* list = new (arena_) ListValue;
    list->AssignElements(pending.begin(), pending.end(), arena_);
    return list;
  };
  Token token = ParseToken();
  if (token.type == ARRAY_END)
    return finish();
  while (true) {
    Value* element = BuildValue(false);
    if (!element)
      return nullptr;
    pending_elements_->emplace_back(element);
    token = ParseToken();
    if (token.type == ARRAY_END)
      return finish();
    if (token.type != LIST_SEPARATOR)
      return nullptr;
    json_pos_ += token.length;
    token = ParseToken();
    if (token.type == ARRAY_END) {
      if (allow_trailing_comma_)
        return finish();
      SetErrorCode(JSON_ERROR_TRAILING_COMMA, token.begin);
      return nullptr;
    }
  }
}

Value* JSONReader::BuildDictionary() {
  PendingMark<std::vector<DictionaryValue::Entry>> pending(pending_entries_);
  // A repeated key keeps its last value, as storing each in turn would.
  auto finish = [this, &pending]() {
    peak_entries_ = std::max(peak_entries_, pending_entries_->size());
    DictionaryValue* dictionary = new (arena_) DictionaryValue;
    dictionary->AssignEntries(pending.begin(), pending.end(), arena_);
    return dictionary;
  };
  Token token = ParseToken();
  if (token.type == OBJECT_END)
    return finish();
  uint16_t* const guesses = GuessRow(stack_depth_);
  size_t member = 0;
  while (true) {
    if (token.type != STRING) {
      SetErrorCode(JSON_ERROR_UNQUOTED_KEY, token.begin);
      return nullptr;
    }
    uint16_t* guess = &guesses[member++ % 32];
    // After a long run of keys never seen before (numbered keys, or one
    // object of many names) the next keys are most likely new as well:
    // only some are looked up, until one is found again.
    const std::u16string* key = nullptr;
    if (new_key_run_ < kNewKeyRun || ++keys_past_run_ % kNewKeyStride == 0)
      key = SharedKey(token, guess);
    // A key not shared is the member's own: kept in the arena while the
    // thread may have text room kept for it, else in the member.
    std::u16string own_key;
    if (!key) {
      if (arena_own_keys_ < ValueArena::kSpareKeys) {
        ++arena_own_keys_;
        std::u16string* kept = arena_->AddKey();
        DecodeString(token, kept);
        key = kept;
      } else {
        DecodeString(token, &own_key);
      }
    }
    json_pos_ += token.length;
    // Compact text: the colon right after the key.
    if (*json_pos_ == ':') {
      ++json_pos_;
    } else {
      token = ParseToken();
      if (token.type != OBJECT_PAIR_SEPARATOR)
        return nullptr;
      json_pos_ += token.length;
    }
    Value* value = BuildValue(false);
    if (!value)
      return nullptr;
    if (key)
      pending_entries_->emplace_back(key, value);
    else
      pending_entries_->emplace_back(std::move(own_key), value);
    // Compact text: a comma and the next key's quote.
    if (json_pos_[0] == ',' && json_pos_[1] == '"') {
      ++json_pos_;
      token = ParseStringToken();
      continue;
    }
    token = ParseToken();
    if (token.type == OBJECT_END)
      return finish();
    if (token.type != LIST_SEPARATOR)
      return nullptr;
    json_pos_ += token.length;
    token = ParseToken();
    if (token.type == OBJECT_END) {
      if (allow_trailing_comma_)
        return finish();
      SetErrorCode(JSON_ERROR_TRAILING_COMMA, token.begin);
      return nullptr;
    }
  }
}

Value* JSONReader::DecodeNumber(const Token& token) {
  // Plain integers of up to 18 digits cannot overflow: read them in place.
  const char* digits = token.begin + (*token.begin == '-');
  const int digit_count = token.length - static_cast<int>(digits - token.begin);
  if (digit_count <= 18) {
    int64_t magnitude = 0;
    int i = 0;
    for (; i < digit_count && digits[i] >= '0' && digits[i] <= '9'; ++i)
      magnitude = magnitude * 10 + (digits[i] - '0');
    if (i == digit_count)
      return new (arena_) FundamentalValue(digits == token.begin ? magnitude : -magnitude);
  }
  // A fraction or an exponent makes a real: the token's bytes, a well-formed
  // number, are read in place as the converter would read them.
  if (memchr(token.begin, '.', token.length) || memchr(token.begin, 'e', token.length) ||
      memchr(token.begin, 'E', token.length)) {
    const char* end = nullptr;
    const double real = base::ParseDecimalDouble(token.begin, &end);
    if (end != token.begin + token.length || !std::isfinite(real))
      return nullptr;
    return new (arena_) FundamentalValue(real);
  }
  const std::u16string text(token.begin, token.begin + token.length);
  int64_t integer = 0;
  if (WideStringToInt64(text, &integer))
    return new (arena_) FundamentalValue(integer);
  double real = 0;
  if (WideStringToDouble(text, &real) && std::isfinite(real))
    return new (arena_) FundamentalValue(real);
  return nullptr;
}

namespace {

// Folds the high half of the hash, with `word` in, onto its low half, then
// spreads it upwards with an odd multiplier: every bit of `word` reaches
// the upper half, which the next fold brings down to the bits that pick a
// slot.
inline uint64_t MixWord(uint64_t hash, uint64_t word) {
  hash ^= word;
  hash ^= hash >> 32;
  return hash * 0x9E3779B97F4A7C15ULL;
}

// The hash of a key's home slot. Every byte of the key counts (its first
// and last eight and each eight between), so keys that differ anywhere,
// numbered ones in their last digits, long ones in their middle, start
// their walks apart.
uint32_t KeySlotHash(const char* bytes, size_t length, uint64_t head, uint64_t tail) {
  uint64_t hash = MixWord(length * 0xC2B2AE3D27D4EB4FULL, head);
  hash = MixWord(hash, tail);
  for (size_t i = 8; i + 8 < length; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, sizeof(word));
    hash = MixWord(hash, word);
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

void JSONReader::StartKeySlots(size_t length) {
  // A key takes at least four bytes of the text: its quotes, the colon and
  // a value's byte. Three quarters of the slots are used at most.
  size_t count = kMinKeySlots;
  while (count < kKeySlots && count * 3 < length)
    count *= 2;
  key_slot_count_ = count;
  memset(inline_key_tags_, 0, count * sizeof(inline_key_tags_[0]));
}

uint16_t* JSONReader::GuessRow(int depth) {
  const int row = depth % 16;
  if (!(guess_rows_cleared_ & (1u << row))) {
    guess_rows_cleared_ |= 1u << row;
    memset(key_guesses_[row], 0, sizeof(key_guesses_[row]));
  }
  return key_guesses_[row];
}

void JSONReader::GrowKeySlots() {
  DCHECK(key_slots_ == inline_key_slots_);
  if (!buffers_->key_slots) {
    buffers_->key_slots.reset(new KeySlot[kGrownKeySlots]);
    buffers_->key_tags.reset(new uint32_t[kGrownKeySlots]);
  }
  const size_t size = kGrownKeySlots;
  KeySlot* grown = buffers_->key_slots.get();
  uint32_t* grown_tags = buffers_->key_tags.get();
  std::fill(grown_tags, grown_tags + size, 0);
  const size_t mask = size - 1;
  for (size_t i = 0; i < key_slot_count_; ++i) {
    const uint32_t tag = key_tags_[i];
    if (!tag)
      continue;
    size_t slot = tag & mask;
    int probes = 0;
    while (grown_tags[slot] && ++probes < kMaxKeyProbes)
      slot = (slot + 1) & mask;
    // A key that lands too far from its slot leaves the table: it stays in
    // the members that share it, and later members decode their own.
    if (grown_tags[slot]) {
      --shared_keys_;
      continue;
    }
    grown_tags[slot] = tag;
    grown[slot] = key_slots_[i];
  }
  key_slots_ = grown;
  key_tags_ = grown_tags;
  key_slot_count_ = size;
}

const std::u16string* JSONReader::SharedKey(const Token& token, uint16_t* guess) {
  const char* bytes = token.begin + 1;
  const size_t length = static_cast<size_t>(token.length - 2);
  uint64_t head = 0;
  uint64_t tail = 0;
  if (length >= 8) {
    memcpy(&head, bytes, sizeof(head));
    memcpy(&tail, bytes + length - 8, sizeof(tail));
  } else if (length > 0 && static_cast<size_t>(bytes - text_begin_) + length >= 8) {
    // The eight bytes that end with the key, less those before it.
    memcpy(&head, bytes + length - 8, sizeof(head));
    head >>= 8 * (8 - length);
  } else {
    for (size_t i = 0; i < length; ++i)
      head |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  auto holds = [&](const KeySlot& slot) {
    return slot.length == length && slot.head == head && slot.tail == tail &&
           (length <= 16 || memcmp(slot.bytes, bytes, length) == 0);
  };
  if (*guess) {
    if (key_comparisons_)
      key_comparisons_->CountLookup();
    const KeySlot& guessed = key_slots_[*guess - 1];
    if (key_tags_[*guess - 1] && holds(guessed)) {
      new_key_run_ = 0;
      return guessed.key;
    }
  }
  // Room for one more key first, so that the walk below is the only one.
  if (shared_keys_ < kMaxSharedKeys &&
      static_cast<size_t>(shared_keys_ + 1) * 4 > key_slot_count_ * 3) {
    GrowKeySlots();
  }
  // New until found.
  ++new_key_run_;
  const uint32_t tag = KeySlotHash(bytes, length, head, tail) | kTagUsed;
  const size_t mask = key_slot_count_ - 1;
  size_t slot = tag & mask;
  // The walk is bounded, so that keys made to meet in one run cost a few
  // steps each, not one per key before them: a key not met or placed
  // within it is not shared.
  for (int probe = 0; probe < kMaxKeyProbes; ++probe, slot = (slot + 1) & mask) {
    const uint32_t slot_tag = key_tags_[slot];
    if (!slot_tag) {
      if (shared_keys_ == kMaxSharedKeys)
        return nullptr;
      ++shared_keys_;
      key_tags_[slot] = tag;
      std::u16string* key = arena_->AddKey();
      DecodeString(token, key);
      key_slots_[slot] = KeySlot{head, tail, bytes, length, key};
    } else {
      if (key_comparisons_)
        key_comparisons_->CountLookup();
      if (slot_tag != tag || !holds(key_slots_[slot]))
        continue;
      new_key_run_ = 0;
    }
    *guess = static_cast<uint16_t>(slot + 1);
    return key_slots_[slot].key;
  }
  return nullptr;
}

void JSONReader::DecodeString(const Token& token, std::u16string* out) {
  const char* begin = token.begin + 1;
  const size_t length = static_cast<size_t>(token.length - 2);
  // Plain ASCII, most keys: each byte is its own unit.
  if (token.ascii && !token.escaped) {
    // A kept key's room often held a key of this length.
    if (out->size() != length)
      out->resize(length);
    char16_t* wide = &(*out)[0];
    for (size_t i = 0; i < length; ++i)
      wide[i] = static_cast<char16_t>(begin[i]);
    return;
  }
  std::u16string wide = SysUTF8ToWide(std::string_view(begin, length));
  if (!token.escaped) {
    *out = std::move(wide);
    return;
  }
  std::u16string& decoded = *out;
  decoded.clear();
  decoded.reserve(wide.size());
  const char16_t* end = wide.data() + wide.size();
  for (const char16_t* c = wide.data(); c < end; ++c) {
    if (*c != '\\') {
      decoded.push_back(*c);
      continue;
    }
    ++c;
    switch (*c) {
      case 'b':
        decoded.push_back('\b');
        break;
      case 't':
        decoded.push_back('\t');
        break;
      case 'n':
        decoded.push_back('\n');
        break;
      case 'v':
        decoded.push_back('\v');
        break;
      case 'f':
        decoded.push_back('\f');
        break;
      case 'r':
        decoded.push_back('\r');
        break;
      case 'x':
        decoded.push_back(HexValue(c + 1, 2));
        c += 2;
        break;
      case 'u':
        decoded.push_back(HexValue(c + 1, 4));
        c += 4;
        break;
      default:  // '"', '\\' and '/' stand for themselves
        decoded.push_back(*c);
        break;
    }
  }
}

JSONReader::Token JSONReader::ParseToken() {
  // Compact text has nothing to skip between tokens.
  const char next = *json_pos_;
  if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/')
    EatWhitespaceAndComments();
  switch (*json_pos_) {
    case 0:
      return MakeToken(END_OF_INPUT, 0);
    case '{':
      return MakeToken(OBJECT_BEGIN, 1);
    case '}':
      return MakeToken(OBJECT_END, 1);
    case '[':
      return MakeToken(ARRAY_BEGIN, 1);
    case ']':
      return MakeToken(ARRAY_END, 1);
    case ',':
      return MakeToken(LIST_SEPARATOR, 1);
    case ':':
      return MakeToken(OBJECT_PAIR_SEPARATOR, 1);
    case 't':
      if (NextStringMatch(kTrueString))
        return MakeToken(BOOL_TRUE, 4);
      break;
    case 'f':
      if (NextStringMatch(kFalseString))
        return MakeToken(BOOL_FALSE, 5);
      break;
    case 'n':
      if (NextStringMatch(kNullString))
        return MakeToken(NULL_TOKEN, 4);
      break;
    case '"':
      return ParseStringToken();
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      return ParseNumberToken();
    default:
      break;
  }
  return MakeToken(INVALID_TOKEN, 0);
}

JSONReader::Token JSONReader::ParseNumberToken() {
  const char* c = json_pos_;
  if (*c == '-')
    ++c;
  if (!ReadInt(&c, false))
    return MakeToken(INVALID_TOKEN, 0);
  if (*c == '.') {
    ++c;
    if (!ReadInt(&c, true))
      return MakeToken(INVALID_TOKEN, 0);
  }
  if (*c == 'e' || *c == 'E') {
    ++c;
    if (*c == '-' || *c == '+')
      ++c;
    if (!ReadInt(&c, true))
      return MakeToken(INVALID_TOKEN, 0);
  }
  return MakeToken(NUMBER, static_cast<int>(c - json_pos_));
}

namespace {

// The top bit of each byte of `word` that is zero, and perhaps of bytes
// after such a byte (in memory order, the word read little-endian): the
// lowest bit set marks the first zero byte.
inline uint64_t ZeroBytes(uint64_t word) {
  return (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
}

// The first byte at or after `c` that a string's scan must look at: a quote,
// a backslash, or (while `ascii_so_far`) a non-ASCII byte; `end` when there
// is none before it. Eight bytes at a time, never reading at or past `end`.
const char* SkipPlainStringBytes(const char* c, const char* end, bool ascii_so_far) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
  const uint64_t high = ascii_so_far ? 0x8080808080808080ULL : 0;
  while (end - c >= 8) {
    uint64_t word;
    memcpy(&word, c, sizeof(word));
    const uint64_t marks = (word & high) | ZeroBytes(word ^ 0x2222222222222222ULL) |
                           ZeroBytes(word ^ 0x5C5C5C5C5C5C5C5CULL);
    if (marks != 0)
      return c + __builtin_ctzll(marks) / 8;
    c += 8;
  }
  while (c < end && *c != '"' && *c != '\\' &&
         !(ascii_so_far && static_cast<unsigned char>(*c) >= 0x80)) {
    ++c;
  }
  return c;
}

}  // namespace

JSONReader::Token JSONReader::ParseStringToken() {
  bool escaped = false;
  bool ascii = true;
  const char* c = json_pos_ + 1;
  while (true) {
    c = SkipPlainStringBytes(c, end_pos_, ascii);
    if (c == end_pos_)
      return MakeToken(INVALID_TOKEN, 0);
    if (*c == '"')
      break;
    if (*c != '\\') {
      ascii = false;
      ++c;
      continue;
    }
    escaped = true;
    ++c;
    switch (*c) {
      case 'x':
        if (!HasHexDigits(c + 1, 2)) {
          SetErrorCode(JSON_ERROR_ESCAPE, c);
          return MakeToken(INVALID_TOKEN, 0);
        }
        c += 3;
        break;
      case 'u':
        if (!HasHexDigits(c + 1, 4)) {
          SetErrorCode(JSON_ERROR_ESCAPE, c);
          return MakeToken(INVALID_TOKEN, 0);
        }
        c += 5;
        break;
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
      case 'v':
        ++c;
        break;
      default:
        SetErrorCode(JSON_ERROR_ESCAPE, c);
        return MakeToken(INVALID_TOKEN, 0);
    }
  }
  // Between two ASCII quotes the bytes are whole characters or not UTF-8.
  if (!ascii && !IsStringUTF8(std::string_view(json_pos_ + 1, c - json_pos_ - 1))) {
    invalid_utf8_ = true;
    return MakeToken(INVALID_TOKEN, 0);
  }
  Token token = MakeToken(STRING, static_cast<int>(c - json_pos_ + 1));
  token.escaped = escaped;
  token.ascii = ascii;
  return token;
}

bool JSONReader::NextStringMatch(const char* literal) const {
  for (size_t i = 0; literal[i]; ++i) {
    if (json_pos_[i] != literal[i])
      return false;
  }
  return true;
}

void JSONReader::EatWhitespaceAndComments() {
  while (true) {
    char c = *json_pos_;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++json_pos_;
    } else if (c == '/' && json_pos_[1] == '/') {
      json_pos_ += 2;
      const char* start = json_pos_;
      while (*json_pos_ && *json_pos_ != '\n' && *json_pos_ != '\r')
        ++json_pos_;
      CheckCommentEncoding(start, json_pos_);
      if (*json_pos_)
        ++json_pos_;
    } else if (c == '/' && json_pos_[1] == '*') {
      json_pos_ += 2;
      const char* start = json_pos_;
      while (*json_pos_ && !(json_pos_[0] == '*' && json_pos_[1] == '/'))
        ++json_pos_;
      CheckCommentEncoding(start, json_pos_);
      if (*json_pos_)
        json_pos_ += 2;
    } else {
      return;
    }
  }
}

void JSONReader::CheckCommentEncoding(const char* begin, const char* end) {
  // A comment is bounded by ASCII bytes, so it holds whole characters or is
  // not UTF-8.
  if (!IsStringUTF8(std::string_view(begin, static_cast<size_t>(end - begin))))
    invalid_utf8_ = true;
}

void JSONReader::SetErrorCode(JsonParseError error, const char* error_pos) {
  int line = 1;
  int column = 1;
  for (const char* c = start_pos_; c < error_pos; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      // A lead byte starts a character; four-byte ones are surrogate pairs.
      column += byte >= 0xF0 ? 2 : 1;
    }
  }
  error_code_ = error;
  error_line_ = line;
  error_col_ = column;
}
