// JSONReader: UTF-8 JSON text to a value tree.
//
// Accepts a little more than strict JSON: "//" and "/* */" comments wherever
// whitespace may stand, the escapes \v and \xHH, and (when asked) a comma
// before a closing bracket. Strict elsewhere: the root must be an object or an
// array, numbers have no leading zeros, at most kMaxJsonDepth values (scalars
// included) are nested. Numbers become 64-bit integers when they are integers
// that fit, finite reals otherwise. Object keys are stored literally (a dot is
// part of the key) and a repeated key keeps its last value. Text after a NUL
// is never looked at. Each parse has its own state; safe on any thread.
#ifndef WUZO_BASE_JSON_JSON_READER_H_
#define WUZO_BASE_JSON_JSON_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/values.h"

class JSONReader {
 public:
  enum JsonParseError {
    JSON_ERROR_NONE = 0,
    JSON_ERROR_ROOT_TYPE = 1,
    JSON_ERROR_ESCAPE = 2,
    JSON_ERROR_SYNTAX = 3,
    JSON_ERROR_TRAILING_COMMA = 4,
    JSON_ERROR_NESTING = 5,
    JSON_ERROR_DATA_AFTER_ROOT = 6,
    JSON_ERROR_ENCODING = 7,
    JSON_ERROR_UNQUOTED_KEY = 8,
  };

  static const int kMaxJsonDepth = 100;

  // An object key costs at most this many comparisons with the keys read
  // before it, and one more for the key at the same place of the object
  // before, however the keys were made to meet.
  static const int kMaxKeyProbes = 32;

  // The parsed tree, owned by the caller, or null on any error.
  static Value* Read(const std::string& json, bool allow_trailing_comma);

  // As Read; on failure stores the error code and the message where asked
  // (either may be null). The message is "Line: L, column: C, <text>", or
  // the text alone when the error has no position (an encoding error).
  static Value* ReadAndReturnError(const std::string& json, bool allow_trailing_comma,
                                   int* error_code_out, std::string* error_msg_out);

  // The fixed text of an error code ("" for none).
  static const char* ErrorCodeToString(JsonParseError error_code);

 private:
  enum TokenType : unsigned char {
    OBJECT_BEGIN,
    OBJECT_END,
    ARRAY_BEGIN,
    ARRAY_END,
    STRING,
    NUMBER,
    BOOL_TRUE,
    BOOL_FALSE,
    NULL_TOKEN,
    LIST_SEPARATOR,
    OBJECT_PAIR_SEPARATOR,
    END_OF_INPUT,
    INVALID_TOKEN,
  };

  // A kind and the bytes it covers in the text; `escaped` tells whether a
  // string token holds a backslash, `ascii` whether all its bytes are ASCII.
  // Small enough to come back from a call in registers.
  // No padding: a token with a hole is copied as overlapping words, which
  // stalls each load that follows the call.
  struct Token {
    const char* begin;
    int length;
    TokenType type;
    bool escaped = false;
    bool ascii = true;
    unsigned char unused = 0;
  };

  JSONReader() = default;

  Value* JsonToValue(const std::string& json, bool allow_trailing_comma);
  // Builds one value starting at the next token; the root must be a
  // container.
  Value* BuildValue(bool is_root);
  Value* BuildList();
  Value* BuildDictionary();
  Value* DecodeNumber(const Token& token);
  // Stores in `out` the characters between the quotes with the escapes
  // resolved.
  void DecodeString(const Token& token, std::u16string* out);

  // Skips whitespace and comments, then classifies what follows without
  // consuming it. An invalid token starts at the current position.
  Token ParseToken();
  Token ParseNumberToken();
  Token ParseStringToken();
  Token MakeToken(TokenType type, int length) const {
    return Token{json_pos_, length, type, false, true, 0};
  }
  bool NextStringMatch(const char* literal) const;
  void EatWhitespaceAndComments();
  // Notes a comment that is not UTF-8.
  void CheckCommentEncoding(const char* begin, const char* end);

  // Records the error with the line and column of `error_pos`; columns
  // count UTF-16 units, as the text's characters are counted everywhere.
  void SetErrorCode(JsonParseError error, const char* error_pos);
  std::string GetErrorMessage() const;

  // The caller's text, read in place up to its first NUL (at `end_pos_`).
  // The caller's text: `text_begin_` its first byte.
  const char* text_begin_ = nullptr;
  const char* start_pos_ = nullptr;
  const char* json_pos_ = nullptr;
  const char* end_pos_ = nullptr;
  // Set where a string or a comment is not UTF-8.
  bool invalid_utf8_ = false;
  // The key read from the quoted bytes of `token`, kept once per document
  // for every member that spells it the same way; null when it is not kept
  // (the table is full, or no slot near its own is free). `guess` names the slot that the key was in last time, for
  // the member at the same place of the previous object.
  const std::u16string* SharedKey(const Token& token, uint16_t* guess);

  // Where the values of the tree are placed.
  ValueArena* arena_ = nullptr;
  // Where the look-ups of keys are counted, for tests; null for none.
  DictionaryValue::ScopedKeyComparisonCounter* key_comparisons_ = nullptr;
  // The keys read so far, by their quoted bytes in the text: open
  // addressing, at most three quarters full, a key within kMaxKeyProbes
  // slots of the one its hash names. Beside each slot its tag: 0 while it
  // is free, else its key's hash with the top bit set, so that a walk
  // mostly reads tags alone; a slot is read only once its tag is set. The
  // first slots are inline, as many as the text can hold keys for (up to
  // kKeySlots), so that a small document clears few tags; a document with
  // more distinct keys moves them to the thread's table of kGrownKeySlots,
  // kept from one parse to the next, up to kMaxSharedKeys keys. `head` and
  // `tail` are the first and last eight bytes (or all of a shorter key),
  // enough to compare keys of up to 16 bytes.
  struct KeySlot {
    uint64_t head;
    uint64_t tail;
    const char* bytes;
    size_t length;
    const std::u16string* key;
  };
  static const size_t kKeySlots = 128;  // a power of two, as the grown size
  static const size_t kMinKeySlots = 8;
  static const int kMaxSharedKeys = 3072;
  static const size_t kGrownKeySlots = 4096;
  static_assert(kMaxSharedKeys * 4 <= kGrownKeySlots * 3, "kMaxSharedKeys fit the grown table");
  static const uint32_t kTagUsed = 0x80000000u;
  // Clears the inline slots' tags that a text of `length` bytes may use.
  void StartKeySlots(size_t length);
  // Moves the keys from the inline slots to the thread's grown table.
  void GrowKeySlots();
  // Uninitialised until StartKeySlots.
  KeySlot inline_key_slots_[kKeySlots];
  uint32_t inline_key_tags_[kKeySlots];
  KeySlot* key_slots_ = inline_key_slots_;
  uint32_t* key_tags_ = inline_key_tags_;
  size_t key_slot_count_ = 0;
  // Per depth and member number (both wrapped), the slot + 1 of the key
  // last read there: objects in a list mostly spell the same keys in the
  // same order. A depth's row is cleared when an object first opens there
  // (its bit set in `guess_rows_cleared_`).
  uint16_t* GuessRow(int depth);
  uint16_t key_guesses_[16][32];
  uint32_t guess_rows_cleared_ = 0;
  int shared_keys_ = 0;
  // Keys not shared that were kept in the arena.
  size_t arena_own_keys_ = 0;
  // The look-ups in a row that found no key. From kNewKeyRun on, one key
  // in kNewKeyStride (counted by `keys_past_run_`) is looked up; the
  // others are decoded for their member alone.
  static const int kNewKeyRun = 32;
  static const int kNewKeyStride = 8;
  int new_key_run_ = 0;
  unsigned keys_past_run_ = 0;
  // What a parse needs room for beyond its own state, kept on the thread
  // from one parse to the next.
  struct ThreadBuffers;
  ThreadBuffers* buffers_ = nullptr;
  // Members and elements of the containers being built, innermost last:
  // each container takes its own in one allocation when it closes. The
  // thread's own, kept from one parse to the next.
  std::vector<DictionaryValue::Entry>* pending_entries_ = nullptr;
  std::vector<std::unique_ptr<Value>>* pending_elements_ = nullptr;
  // The most items the pending stacks held when a container closed.
  size_t peak_entries_ = 0;
  size_t peak_elements_ = 0;
  int stack_depth_ = 0;
  bool allow_trailing_comma_ = false;
  JsonParseError error_code_ = JSON_ERROR_NONE;
  int error_line_ = 0;
  int error_col_ = 0;
};

#endif  // WUZO_BASE_JSON_JSON_READER_H_
