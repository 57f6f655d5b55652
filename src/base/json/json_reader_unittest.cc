#include "base/json/json_reader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "gtest/gtest.h"

namespace {

std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<size_t>(depth), '[') + inner +
         std::string(static_cast<size_t>(depth), ']');
}

TEST(JSONReaderTest, Errors) {
  struct Case {
    std::string input;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"", 1, "Line: 1, column: 1, Root value must be an array or object."},
      {"  12", 1, "Line: 1, column: 3, Root value must be an array or object."},
      {"\"text\"", 1, "Line: 1, column: 1, Root value must be an array or object."},
      {"true", 1, "Line: 1, column: 1, Root value must be an array or object."},
      // A byte-order mark does not count in columns.
      {"\xEF\xBB\xBF x", 1, "Line: 1, column: 2, Root value must be an array or object."},
      {"[1]\xFF", 7, "Unsupported encoding. JSON must be UTF-8."},
      {"[\"\xED\xA0\x80\"]", 7, "Unsupported encoding. JSON must be UTF-8."},
      {"[\"\\q\"]", 2, "Line: 1, column: 4, Invalid escape sequence."},
      {"[\"\\u12\"]", 2, "Line: 1, column: 4, Invalid escape sequence."},
      {"[\"\\u123\"]", 2, "Line: 1, column: 4, Invalid escape sequence."},
      {"[\"\\u123g\"]", 2, "Line: 1, column: 4, Invalid escape sequence."},
      {"[\"\\x4\"]", 2, "Line: 1, column: 4, Invalid escape sequence."},
      // In key position the later code and position stand.
      {"{\"\\q\": 1}", 8, "Line: 1, column: 2, Dictionary keys must be quoted."},
      {"{a: 1}", 8, "Line: 1, column: 2, Dictionary keys must be quoted."},
      {"{\"a\": 1, }", 4, "Line: 1, column: 10, Trailing comma not allowed."},
      {"[1,\r\n2\r\n,]", 4, "Line: 3, column: 2, Trailing comma not allowed."},
      {"[01]", 3, "Line: 1, column: 2, Syntax error."},
      {"[1.]", 3, "Line: 1, column: 2, Syntax error."},
      {"[-]", 3, "Line: 1, column: 2, Syntax error."},
      {"[1e]", 3, "Line: 1, column: 2, Syntax error."},
      {"[1e400]", 3, "Line: 1, column: 2, Syntax error."},
      {"[1 2]", 3, "Line: 1, column: 4, Syntax error."},
      {"[,]", 3, "Line: 1, column: 2, Syntax error."},
      {"{\"a\" 1}", 3, "Line: 1, column: 6, Syntax error."},
      {"[\n  \"open]", 3, "Line: 2, column: 3, Syntax error."},
      {"[/x]", 3, "Line: 1, column: 2, Syntax error."},
      {"[tru]", 3, "Line: 1, column: 2, Syntax error."},
      // Columns count UTF-16 units: a character beyond U+FFFF counts two.
      {"[\"\xE4\xB8\xAD\xE6\x96\x87\" x]", 3, "Line: 1, column: 7, Syntax error."},
      {"[\"\xF0\x9F\x98\x80\" x]", 3, "Line: 1, column: 7, Syntax error."},
      {"[\"\xC3\xA9\xF0\x9F\x98\x80\",\n \"\xE4\xB8\xAD\\q\"]", 2,
       "Line: 2, column: 5, Invalid escape sequence."},
      {"[1] [2]", 6, "Line: 1, column: 5, Unexpected data after root element."},
      {"{}\n  x", 6, "Line: 2, column: 3, Unexpected data after root element."},
      {Nested(101, ""), 5, "Line: 1, column: 101, Too much nesting."},
      {Nested(100, "1"), 5, "Line: 1, column: 101, Too much nesting."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    int code = -1;
    std::string message;
    std::unique_ptr<Value> root(JSONReader::ReadAndReturnError(c.input, false, &code, &message));
    EXPECT_EQ(nullptr, root);
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.message, message);
    EXPECT_EQ(nullptr, std::unique_ptr<Value>(JSONReader::Read(c.input, false)));
  }
}

TEST(JSONReaderTest, Accepted) {
  const std::string cases[] = {
      Nested(100, ""),
      Nested(99, "1"),
      "/* c */ [1, // line\n 2 /* b */ ] // end",
      "[1] /* an unterminated comment ends the input",
      "\xEF\xBB\xBF{}",
      std::string("[1]\0 anything \xFF", 16),
      "\t\r\n[ ]\n",
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input.substr(0, 40));
    int code = -1;
    std::unique_ptr<Value> root(JSONReader::ReadAndReturnError(input, false, &code, nullptr));
    EXPECT_NE(nullptr, root);
  }
}

TEST(JSONReaderTest, TrailingCommaFollowsTheFlag) {
  for (const char* input : {"[1,]", "{\"a\": 1,}", "[[],]"}) {
    SCOPED_TRACE(input);
    std::unique_ptr<Value> allowed(JSONReader::Read(input, true));
    ASSERT_NE(nullptr, allowed);
    std::unique_ptr<Value> refused(JSONReader::Read(input, false));
    EXPECT_EQ(nullptr, refused);
  }
  std::unique_ptr<Value> list(JSONReader::Read("[1,]", true));
  EXPECT_EQ(1u, static_cast<ListValue*>(list.get())->GetSize());
}

TEST(JSONReaderTest, Numbers) {
  struct Case {
    const char* text;
    Value::ValueType type;
    int64_t integer;
    double real;
  };
  const Case cases[] = {
      {"12", Value::TYPE_INTEGER, 12, 0},
      {"-0", Value::TYPE_INTEGER, 0, 0},
      {"9223372036854775807", Value::TYPE_INTEGER, INT64_MAX, 0},
      {"-9223372036854775808", Value::TYPE_INTEGER, INT64_MIN, 0},
      {"9223372036854775808", Value::TYPE_REAL, 0, 9223372036854775808.0},
      {"1.0", Value::TYPE_REAL, 0, 1.0},
      {"1e2", Value::TYPE_REAL, 0, 100.0},
      {"0.1", Value::TYPE_REAL, 0, 0.1},
      {"-1.5E-3", Value::TYPE_REAL, 0, -0.0015},
      {"1e-400", Value::TYPE_REAL, 0, 0.0},
      {"0.000", Value::TYPE_REAL, 0, 0.0},
      {"-123456789012345678", Value::TYPE_INTEGER, -123456789012345678, 0},
      {"1234567890123456789", Value::TYPE_INTEGER, 1234567890123456789, 0},
      {"-00", Value::TYPE_NULL, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<Value> root(JSONReader::Read(std::string("[") + c.text + "]", false));
    if (c.type == Value::TYPE_NULL) {
      EXPECT_EQ(nullptr, root);
      continue;
    }
    ASSERT_NE(nullptr, root);
    Value* number = nullptr;
    ASSERT_TRUE(static_cast<ListValue*>(root.get())->Get(0, &number));
    EXPECT_EQ(c.type, number->GetType());
    int64_t integer = 0;
    double real = 0;
    if (c.type == Value::TYPE_INTEGER) {
      EXPECT_TRUE(number->GetAsInteger64(&integer));
      EXPECT_EQ(c.integer, integer);
    } else {
      EXPECT_TRUE(number->GetAsReal(&real));
      EXPECT_EQ(c.real, real);
    }
  }
}

TEST(JSONReaderTest, Strings) {
  struct Case {
    const char* json;
    const char16_t* text;
  };
  const Case cases[] = {
      {"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", u"\" \\ / \b \f \n \r \t"},
      {"\"\\v\"", u"\v"},
      {"\"\\x41\\x7a\"", u"Az"},
      {"\"\\u5F20\\u5f20\"", u"\u5F20\u5F20"},
      {"\"\\uD83D\\uDE00\"", u"\U0001F600"},
      {"\"\xE5\xBC\xA0\xF0\x9F\x98\x80\"", u"\u5F20\U0001F600"},
      {"\"line\nbreak\ttab\"", u"line\nbreak\ttab"},
      {"\"\"", u""},
      // A lone surrogate is stored as U+FFFD, as the platform converter does.
      {"\"a\\uD83D\xF0\x9F\x98\x80\"", u"a\uFFFD\U0001F600"},
      {"\"\\uDE00\\x41\xE5\xBC\xA0\"", u"\uFFFDA\u5F20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::unique_ptr<Value> root(JSONReader::Read(std::string("[") + c.json + "]", false));
    ASSERT_NE(nullptr, root);
    Value* element = nullptr;
    ASSERT_TRUE(static_cast<ListValue*>(root.get())->Get(0, &element));
    std::u16string text;
    EXPECT_TRUE(element->GetAsUTF16(&text));
    EXPECT_EQ(c.text, text);
  }
}

TEST(JSONReaderTest, Objects) {
  std::unique_ptr<Value> root(JSONReader::Read(
      "{\"a.b\": 1, \"k\": true, \"k\": null, \"nested\": {\"list\": [false, {}]}}", false));
  ASSERT_NE(nullptr, root);
  ASSERT_TRUE(root->IsType(Value::TYPE_DICTIONARY));
  DictionaryValue* dictionary = static_cast<DictionaryValue*>(root.get());
  EXPECT_EQ(3u, dictionary->size());
  // Keys are literal: the dot stays part of the key.
  EXPECT_TRUE(dictionary->HasKey(u"a.b"));
  EXPECT_FALSE(dictionary->Get(u"a.b", nullptr));
  // The last of two equal keys wins.
  Value* k = nullptr;
  ASSERT_TRUE(dictionary->GetByKey(u"k", &k));
  EXPECT_TRUE(k->IsType(Value::TYPE_NULL));
  ListValue* list = nullptr;
  ASSERT_TRUE(dictionary->GetList(u"nested.list", &list));
  bool flag = true;
  Value* first = nullptr;
  ASSERT_TRUE(list->Get(0, &first));
  EXPECT_TRUE(first->GetAsBoolean(&flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(list->GetDictionary(1, nullptr));
}

// Members in any order come out in key order; escaped keys are decoded.
TEST(JSONReaderTest, KeysInAnyOrder) {
  std::unique_ptr<Value> root(JSONReader::Read(
      "{\"z\": 1, \"\\u5F20\": 2, \"a\": {\"y\": [], \"x\": 3}, \"z\": 4, \"\xE4\xB8\x89\": 5}",
      false));
  ASSERT_NE(nullptr, root);
  const DictionaryValue* dictionary = static_cast<DictionaryValue*>(root.get());
  std::vector<std::u16string> keys;
  for (auto key = dictionary->begin_keys(); key != dictionary->end_keys(); ++key)
    keys.push_back(*key);
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"z", u"\u4E09", u"\u5F20"}), keys);
  int z = 0;
  EXPECT_TRUE(dictionary->GetInteger(u"z", &z));
  EXPECT_EQ(4, z);
  int x = 0;
  EXPECT_TRUE(dictionary->GetInteger(u"a.x", &x));
  EXPECT_EQ(3, x);
}

// Strings are scanned eight bytes at a time: each kind of character must be
// found wherever it falls in a word, in values and in keys alike.
TEST(JSONReaderTest, StringsAtEveryOffset) {
  struct Piece {
    const char* json;
    const char16_t* text;
  };
  const Piece pieces[] = {
      {"", u""},
      {"\\n", u"\n"},
      {"\\\"", u"\""},
      {"\\\\", u"\\"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE5\xBC\xA0", u"\u5F20"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\\uD83D\\uDE00", u"\U0001F600"},
      {"\xE5\xBC\xA0\\t", u"\u5F20\t"},
      {"\\u5F20x\xC3\xA9", u"\u5F20x\u00E9"},
  };
  for (size_t before = 0; before <= 17; ++before) {
    for (size_t after : {size_t{0}, size_t{1}, size_t{9}}) {
      for (const Piece& piece : pieces) {
        const std::string json =
            std::string(before, 'a') + piece.json + std::string(after, 'b');
        const std::u16string text =
            std::u16string(before, u'a') + piece.text + std::u16string(after, u'b');
        SCOPED_TRACE(json);
        std::unique_ptr<Value> list(JSONReader::Read("[\"" + json + "\"]", false));
        ASSERT_NE(nullptr, list);
        Value* element = nullptr;
        ASSERT_TRUE(static_cast<ListValue*>(list.get())->Get(0, &element));
        std::u16string read;
        EXPECT_TRUE(element->GetAsUTF16(&read));
        EXPECT_EQ(text, read);
        std::unique_ptr<Value> object(JSONReader::Read("{\"" + json + "\": 1}", false));
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(static_cast<DictionaryValue*>(object.get())->HasKey(text));
      }
    }
  }
}

// Text that is not UTF-8 is refused as such wherever it stands, in a string,
// a key or a comment, and whatever other fault the text has.
TEST(JSONReaderTest, InvalidUTF8AtEveryOffset) {
  const char* const bad[] = {"\xFF", "\xC3", "\xE5\xBC", "\xED\xA0\x80", "\xEF\xBF\xBE",
                             "\x80"};
  const char* const forms[] = {"[\"%s\"]", "{\"%s\": 1}", "[1] // %s", "[1 /* %s */]",
                               "[1] /* %s", "[\"%s\", x]", "[x, \"%s\"]", "[\"%s"};
  for (size_t before = 0; before <= 17; ++before) {
    for (const char* bytes : bad) {
      for (const char* form : forms) {
        std::string input = form;
        input.replace(input.find("%s"), 2, std::string(before, 'a') + bytes);
        SCOPED_TRACE(input);
        int code = -1;
        std::string message;
        std::unique_ptr<Value> root(
            JSONReader::ReadAndReturnError(input, false, &code, &message));
        EXPECT_EQ(nullptr, root);
        EXPECT_EQ(JSONReader::JSON_ERROR_ENCODING, code);
        EXPECT_EQ("Unsupported encoding. JSON must be UTF-8.", message);
      }
    }
  }
}

// Non-ASCII text in comments is no fault; an unterminated string at the
// very end of the text is a syntax error at its opening quote.
TEST(JSONReaderTest, CommentsAndUnterminatedStrings) {
  for (const char* input :
       {"[1] // \xE4\xB8\xAD\xE6\x96\x87", "[1 /* \xF0\x9F\x98\x80 */]", "[1] /* \xC3\xA9"}) {
    SCOPED_TRACE(input);
    EXPECT_NE(nullptr, std::unique_ptr<Value>(JSONReader::Read(input, false)));
  }
  for (size_t length = 0; length <= 17; ++length) {
    for (const char* tail : {"", "\\", "\\u12", "\xE5\xBC\xA0"}) {
      const std::string input = "[\"" + std::string(length, 'a') + tail;
      SCOPED_TRACE(input);
      int code = -1;
      std::string message;
      std::unique_ptr<Value> root(JSONReader::ReadAndReturnError(input, false, &code, &message));
      EXPECT_EQ(nullptr, root);
      if (std::string(tail) == "\\" || std::string(tail) == "\\u12") {
        EXPECT_EQ(JSONReader::JSON_ERROR_ESCAPE, code);
      } else {
        EXPECT_EQ(JSONReader::JSON_ERROR_SYNTAX, code);
        EXPECT_EQ("Line: 1, column: 2, Syntax error.", message);
      }
    }
  }
}

// The members of an object as "key=value" in key order, each value written
// as an integer; "" when `json` is not an object of integers.
std::vector<std::string> MembersOf(const DictionaryValue& dictionary) {
  std::vector<std::string> members;
  for (auto key = dictionary.begin_keys(); key != dictionary.end_keys(); ++key) {
    int64_t value = 0;
    if (!key.value()->GetAsInteger64(&value))
      return {};
    members.push_back(WideToUTF8(*key) + "=" + std::to_string(value));
  }
  return members;
}

// A key repeated in an object keeps its last value, however it is spelled,
// in order or not, and whether or not it was seen in an earlier object.
TEST(JSONReaderTest, RepeatedKeysWhateverTheirSpelling) {
  struct Case {
    const char* json;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {"{\"a\": 1, \"\\u0061\": 2}", {"a=2"}},
      {"{\"\\u0061\": 1, \"a\": 2, \"a\": 3}", {"a=3"}},
      {"{\"b\": 1, \"a\": 2, \"b\": 3}", {"a=2", "b=3"}},
      {"{\"organization\": 1, \"organization\": 2, \"job\": 3}", {"job=3", "organization=2"}},
      {"{\"\\u5F20\": 1, \"\xE5\xBC\xA0\": 2}", {"\xE5\xBC\xA0=2"}},
      {"{\"\xE5\xBC\xA0\": 1, \"\\x41\": 2, \"A\": 3, \"\\u5f20\": 4}",
       {"A=3", "\xE5\xBC\xA0=4"}},
      {"{\"\": 1, \"\": 2, \"z\": 3, \"y\": 4, \"\": 5}", {"=5", "y=4", "z=3"}},
      {"{\"c\": 1, \"b\": 2, \"a\": 3, \"c\": 4, \"b\": 5}", {"a=3", "b=5", "c=4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Alone, and after an object whose keys were read first.
    for (const std::string& json :
         {std::string(c.json), "[{\"a\": 0, \"b\": 0, \"organization\": 0, \"\\u5F20\": 0}, " +
                                   std::string(c.json) + "]"}) {
      std::unique_ptr<Value> root(JSONReader::Read(json, false));
      ASSERT_NE(nullptr, root);
      DictionaryValue* dictionary = nullptr;
      if (root->IsType(Value::TYPE_LIST))
        ASSERT_TRUE(static_cast<ListValue*>(root.get())->GetDictionary(1, &dictionary));
      else
        dictionary = static_cast<DictionaryValue*>(root.get());
      EXPECT_EQ(c.members, MembersOf(*dictionary));
    }
  }
}

// One object of many keys costs a number of key comparisons that grows as
// K log K whatever the order of its keys (one each when they come in
// order), and every key keeps its last value; looking the keys up costs a
// few comparisons each. Keys of three shapes: short numbered keys, keys
// that differ only in their last two bytes, and long keys that differ only
// between equal first and last eight bytes.
TEST(JSONReaderTest, KeysInAnyOrderCostKLogKComparisons) {
  enum Shape { kShortNumbered, kLastTwoBytes, kSameEnds };
  // Each shape's keys sort as their numbers.
  auto key_of = [](Shape shape, int number) {
    std::string digits = std::to_string(number);
    switch (shape) {
      case kShortNumbered:
        return "k" + std::string(5 - digits.size(), '0') + digits;
      case kLastTwoBytes: {
        // The printable ASCII bytes but the quote and the backslash, in order.
        std::string alphabet;
        for (char c = '!'; c <= '~'; ++c) {
          if (c != '"' && c != '\\')
            alphabet.push_back(c);
        }
        const size_t n = static_cast<size_t>(number);
        return std::string("numbered_key_") + alphabet[n / alphabet.size()] +
               alphabet[n % alphabet.size()];
      }
      case kSameEnds:
        return "abcdefgh" + std::string(8 - digits.size(), '0') + digits + "stuvwxyz";
    }
    return std::string();
  };
  enum Order { kAscending, kDescending, kShuffled, kShuffledTwice };
  const struct {
    Shape shape;
    int keys;
    Order order;
  } cases[] = {
      {kShortNumbered, 10000, kAscending},
      {kShortNumbered, 10000, kDescending},
      {kShortNumbered, 10000, kShuffled},
      {kShortNumbered, 10000, kShuffledTwice},
      {kLastTwoBytes, 92 * 92, kAscending},
      {kLastTwoBytes, 92 * 92, kShuffled},
      {kLastTwoBytes, 92 * 92, kShuffledTwice},
      {kSameEnds, 10000, kAscending},
      {kSameEnds, 10000, kShuffledTwice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(key_of(c.shape, 0) + " order " + std::to_string(c.order));
    // Bound for the orders that need sorting: a few times K log2 K.
    const size_t sort_bound = 3 * static_cast<size_t>(c.keys) * 14;
    const size_t at_most = c.order == kAscending        ? static_cast<size_t>(c.keys)
                           : c.order == kShuffledTwice ? 2 * sort_bound
                                                        : sort_bound;
    std::vector<int> numbers;
    for (int number = 0; number < c.keys; ++number)
      numbers.push_back(number);
    if (c.order == kDescending)
      std::reverse(numbers.begin(), numbers.end());
    std::mt19937 random(17);
    if (c.order == kShuffled || c.order == kShuffledTwice)
      std::shuffle(numbers.begin(), numbers.end(), random);
    std::vector<int> values(numbers.size(), 0);
    for (size_t i = 0; i < numbers.size(); ++i)
      values[i] = numbers[i];
    if (c.order == kShuffledTwice) {
      // Each key once more, later, with a value of its own that must win.
      std::vector<int> again = numbers;
      std::shuffle(again.begin(), again.end(), random);
      for (int& value : values)
        value = -1 - value;
      numbers.insert(numbers.end(), again.begin(), again.end());
      values.insert(values.end(), again.begin(), again.end());
    }
    std::string json = "{";
    for (size_t i = 0; i < numbers.size(); ++i)
      json += (i ? ",\"" : "\"") + key_of(c.shape, numbers[i]) + "\":" + std::to_string(values[i]);
    json += "}";

    DictionaryValue::ScopedKeyComparisonCounter comparisons;
    std::unique_ptr<Value> root(JSONReader::Read(json, false));
    EXPECT_LE(comparisons.count(), at_most);
    // A key beyond the ones kept walks to a free slot of a table three
    // quarters full; keys that all met in one run would walk far more.
    EXPECT_LE(comparisons.lookups(), 10 * numbers.size());
    ASSERT_NE(nullptr, root);
    const DictionaryValue* dictionary = static_cast<const DictionaryValue*>(root.get());
    ASSERT_EQ(static_cast<size_t>(c.keys), dictionary->size());
    int number = 0;
    for (auto key = dictionary->begin_keys(); key != dictionary->end_keys(); ++key, ++number) {
      ASSERT_EQ(key_of(c.shape, number), WideToUTF8(*key));
      int64_t value = -1;
      EXPECT_TRUE(key.value()->GetAsInteger64(&value));
      EXPECT_EQ(number, value);
    }
  }
}

// Records of keys that share most of their bytes, each record beginning
// with a key seen before and holding too few new ones for the reader to
// stop looking new keys up: each key costs a few comparisons, whatever
// bytes the keys share, and every record keeps its members.
TEST(JSONReaderTest, KeysThatShareBytesCostAFewComparisonsEach) {
  const int kKeys = 2000;
  const int kPerRecord = 15;
  const struct {
    const char* shape;
    std::function<std::string(int)> key_of;
  } shapes[] = {
      // The same but for their last two bytes.
      {"last two bytes",
       [](int n) {
         const char kDigits[] =
             "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
         return std::string("numbered_key_") + kDigits[n / 64] + kDigits[n % 64];
       }},
      // The same first and last eight bytes, the rest between them.
      {"same ends",
       [](int n) {
         const std::string digits = std::to_string(n);
         return "abcdefgh" + std::string(8 - digits.size(), '0') + digits + "stuvwxyz";
       }},
      {"field numbers", [](int n) { return "field_" + std::to_string(n / 100) + "_" +
                                           std::to_string(n % 100); }},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.shape);
    std::string json = "[";
    size_t members = 0;
    for (int first = 0; first < kKeys; first += kPerRecord) {
      json += first ? ",{\"id\":" : "{\"id\":";
      json += std::to_string(first);
      for (int n = first; n < first + kPerRecord && n < kKeys; ++n)
        json += ",\"" + shape.key_of(n) + "\":" + std::to_string(n);
      json += "}";
      members += 1 + static_cast<size_t>(std::min(kPerRecord, kKeys - first));
    }
    json += "]";
    DictionaryValue::ScopedKeyComparisonCounter comparisons;
    std::unique_ptr<Value> root(JSONReader::Read(json, false));
    EXPECT_LE(comparisons.lookups(), 4 * members);
    ASSERT_NE(nullptr, root);
    const ListValue* records = static_cast<const ListValue*>(root.get());
    for (int first = 0; first < kKeys; first += kPerRecord) {
      DictionaryValue* record = nullptr;
      ASSERT_TRUE(records->GetDictionary(static_cast<size_t>(first / kPerRecord), &record));
      for (int n = first; n < first + kPerRecord && n < kKeys; ++n) {
        int value = -1;
        EXPECT_TRUE(record->GetInteger(UTF8ToUTF16(shape.key_of(n)), &value)) << shape.key_of(n);
        EXPECT_EQ(n, value);
      }
    }
  }
}

// Keys found to meet in one slot, as a sender could make them, each after
// a repeat of a key seen before, so that every one is looked up: each
// costs a bounded number of comparisons, not one for every such key
// before it, and every key keeps its value.
TEST(JSONReaderTest, KeysMadeToMeetCostABoundedWalk) {
  auto lookups_of = [](const std::string& json) {
    DictionaryValue::ScopedKeyComparisonCounter comparisons;
    std::unique_ptr<Value> root(JSONReader::Read(json, false));
    EXPECT_NE(nullptr, root);
    return comparisons.lookups();
  };
  // A key read after "anchor" alone in an object is compared with it only
  // when the two meet.
  const int kMeeting = 90;
  std::vector<std::string> meeting;
  for (int i = 0; i < 1000000 && static_cast<int>(meeting.size()) < kMeeting; ++i) {
    const std::string key = "key" + std::to_string(1000000 + i);
    if (lookups_of("{\"anchor\":0,\"" + key + "\":1}") == 1)
      meeting.push_back(key);
  }
  ASSERT_EQ(static_cast<size_t>(kMeeting), meeting.size());
  std::string json = "{\"anchor\":0";
  for (int i = 0; i < kMeeting; ++i)
    json += ",\"" + meeting[i] + "\":" + std::to_string(i + 1) + ",\"anchor\":0";
  json += "}";
  // The anchor, first in its slot, is found there or where it stood last.
  EXPECT_LE(lookups_of(json),
            static_cast<size_t>(kMeeting) * (JSONReader::kMaxKeyProbes + 1 + 2));
  std::unique_ptr<Value> root(JSONReader::Read(json, false));
  ASSERT_NE(nullptr, root);
  const DictionaryValue* dictionary = static_cast<const DictionaryValue*>(root.get());
  ASSERT_EQ(static_cast<size_t>(kMeeting + 1), dictionary->size());
  for (int i = 0; i < kMeeting; ++i) {
    Value* value = nullptr;
    ASSERT_TRUE(dictionary->GetByKey(UTF8ToUTF16(meeting[i]), &value)) << meeting[i];
    int64_t number = 0;
    EXPECT_TRUE(value->GetAsInteger64(&number));
    EXPECT_EQ(i + 1, number);
  }
}

// Keys that share all but a few bytes, or whose bytes stand at the very
// start of the text, stay apart, in objects that spell them in one order
// and then in the other.
TEST(JSONReaderTest, KeysThatShareBytes) {
  const std::vector<std::string> keys = {
      "",           "a",          "b",          "ab",         "ba",         "abcdefg",
      "abcdefgh",   "bbcdefgh",   "abcdefgi",   "abcdefghijklmnop",         "abcdefghijklmnoq",
      "Xbcdefghijklmnop",         "abcdefghXjklmnopq",        "abcdefghYjklmnopq",
      "abcdefghijkXmnopqrstuvwx", "abcdefghijkYmnopqrstuvwx", "\xE5\xBC\xA0",
      "\xE5\xBC\xA1",
  };
  std::vector<std::string> expected;
  for (size_t i = 0; i < keys.size(); ++i)
    expected.push_back(keys[i] + "=" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  std::string forward = "{";
  std::string backward = "{";
  for (size_t i = 0; i < keys.size(); ++i) {
    forward += (i ? ",\"" : "\"") + keys[i] + "\":" + std::to_string(i);
    const size_t j = keys.size() - 1 - i;
    backward += (i ? ",\"" : "\"") + keys[j] + "\":" + std::to_string(j);
  }
  forward += "}";
  backward += "}";
  for (const std::string& json :
       {forward, backward, "[" + forward + "," + backward + "," + forward + "]",
        "[" + backward + "," + forward + "," + backward + "]"}) {
    SCOPED_TRACE(json.substr(0, 40));
    std::unique_ptr<Value> root(JSONReader::Read(json, false));
    ASSERT_NE(nullptr, root);
    if (root->IsType(Value::TYPE_DICTIONARY)) {
      EXPECT_EQ(expected, MembersOf(*static_cast<DictionaryValue*>(root.get())));
      continue;
    }
    ListValue* list = static_cast<ListValue*>(root.get());
    for (size_t i = 0; i < list->GetSize(); ++i) {
      DictionaryValue* dictionary = nullptr;
      ASSERT_TRUE(list->GetDictionary(i, &dictionary));
      EXPECT_EQ(expected, MembersOf(*dictionary));
    }
  }
}

// Keys of eight bytes and more that begin and end with the same eight
// bytes, read at the same place of two objects.
TEST(JSONReaderTest, KeysWithTheSameEndsButOtherLengths) {
  const struct {
    const char* json;
    std::vector<std::string> last;
  } cases[] = {
      {R"([{"abcdefgh":1},{"abcdefghabcdefgh":2}])", {"abcdefghabcdefgh=2"}},
      {R"([{"abcdefghabcdefgh":1},{"abcdefgh":2}])", {"abcdefgh=2"}},
      {R"([{"abcdefghabcdefgh":1},{"abcdefghXabcdefgh":2}])", {"abcdefghXabcdefgh=2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::unique_ptr<Value> root(JSONReader::Read(c.json, false));
    ASSERT_NE(nullptr, root);
    DictionaryValue* last = nullptr;
    ASSERT_TRUE(static_cast<ListValue*>(root.get())->GetDictionary(1, &last));
    EXPECT_EQ(c.last, MembersOf(*last));
  }
}

// Many objects, with more distinct keys than are kept once per document,
// each key repeated in every object and twice in the last: every object
// holds all its keys with their own values.
TEST(JSONReaderTest, ManyKeysInManyObjects) {
  const int kKeys = 150;
  const int kObjects = 40;
  std::string json = "[";
  for (int object = 0; object < kObjects; ++object) {
    json += object ? ",{" : "{";
    for (int key = 0; key < kKeys; ++key)
      json += (key ? ",\"" : "\"") + std::string(static_cast<size_t>(key % 11), 'k') +
              std::to_string(key) + "\":" + std::to_string(object * 1000 + key);
    if (object == kObjects - 1) {
      for (int key = 0; key < kKeys; key += 7)
        json += ",\"" + std::string(static_cast<size_t>(key % 11), 'k') + std::to_string(key) +
                "\":" + std::to_string(-key);
    }
    json += "}";
  }
  json += "]";
  std::unique_ptr<Value> root(JSONReader::Read(json, false));
  ASSERT_NE(nullptr, root);
  ListValue* list = static_cast<ListValue*>(root.get());
  ASSERT_EQ(static_cast<size_t>(kObjects), list->GetSize());
  for (int object = 0; object < kObjects; ++object) {
    DictionaryValue* dictionary = nullptr;
    ASSERT_TRUE(list->GetDictionary(object, &dictionary));
    ASSERT_EQ(static_cast<size_t>(kKeys), dictionary->size());
    for (int key = 0; key < kKeys; ++key) {
      const std::string name = std::string(static_cast<size_t>(key % 11), 'k') + std::to_string(key);
      Value* value = nullptr;
      ASSERT_TRUE(dictionary->GetByKey(UTF8ToUTF16(name), &value)) << name;
      int64_t number = 0;
      EXPECT_TRUE(value->GetAsInteger64(&number));
      const bool repeated = object == kObjects - 1 && key % 7 == 0;
      EXPECT_EQ(repeated ? -key : object * 1000 + key, number) << name;
    }
  }
}

// A tree read from text is changed, grown, copied and handed on like one
// built by hand, and its parts stay whole until the tree goes.
TEST(JSONReaderTest, ReadTreeChangesLikeAnyOther) {
  const std::string json =
      "{\"contacts\": [{\"first_name\": \"\xE5\xBC\xA0\", \"phones\": [\"13800000000\"]},"
      " {\"first_name\": \"\xE6\x9D\x8E\", \"phones\": []}], \"total\": 2}";
  std::unique_ptr<Value> root(JSONReader::Read(json, false));
  ASSERT_NE(nullptr, root);
  DictionaryValue* tree = static_cast<DictionaryValue*>(root.get());
  ListValue* contacts = nullptr;
  ASSERT_TRUE(tree->GetList(u"contacts", &contacts));
  DictionaryValue* first = nullptr;
  ASSERT_TRUE(contacts->GetDictionary(0, &first));

  // A copy taken now owes nothing to the tree.
  std::unique_ptr<Value> copy(first->DeepCopy());
  // Values replaced, and members and elements added far beyond the room
  // that was read.
  first->SetString(u"first_name", "replaced");
  for (int i = 0; i < 200; ++i) {
    first->SetInteger(u"added_member_" + UTF8ToUTF16(std::to_string(i)), i);
    ListValue* phones = nullptr;
    ASSERT_TRUE(first->GetList(u"phones", &phones));
    phones->Append(Value::CreateStringValue("phone number " + std::to_string(i)));
  }
  EXPECT_TRUE(contacts->Set(5, Value::CreateIntegerValue(5)));
  tree->Set(u"total", JSONReader::Read("[\"another read tree\"]", false));

  std::string name;
  EXPECT_TRUE(first->GetString(u"first_name", &name));
  EXPECT_EQ("replaced", name);
  EXPECT_EQ(202u, first->size());
  int value = 0;
  EXPECT_TRUE(first->GetInteger(u"added_member_199", &value));
  EXPECT_EQ(199, value);
  ListValue* phones = nullptr;
  ASSERT_TRUE(first->GetList(u"phones", &phones));
  EXPECT_EQ(201u, phones->GetSize());
  EXPECT_EQ(6u, contacts->GetSize());

  // The read tree, handed to one built by hand, goes with it.
  std::unique_ptr<DictionaryValue> holder(new DictionaryValue);
  holder->Set(u"read", root.release());
  EXPECT_TRUE(holder->GetString(u"read.contacts", nullptr) == false);
  ListValue* held = nullptr;
  ASSERT_TRUE(holder->GetList(u"read.total", &held));
  EXPECT_EQ(1u, held->GetSize());
  holder.reset();

  std::unique_ptr<Value> expected(JSONReader::Read(
      "{\"first_name\": \"\xE5\xBC\xA0\", \"phones\": [\"13800000000\"]}", false));
  EXPECT_TRUE(copy->Equals(expected.get()));
}

// Keys read after a larger tree was freed, on the same thread and on
// another, come out whole, whatever the keys before them were.
TEST(JSONReaderTest, KeysAfterFreedTrees) {
  auto keys_of = [](const std::string& json) {
    std::unique_ptr<Value> root(JSONReader::Read(json, false));
    std::vector<std::u16string> keys;
    if (!root || !root->IsType(Value::TYPE_DICTIONARY))
      return keys;
    const DictionaryValue* dictionary = static_cast<DictionaryValue*>(root.get());
    for (auto key = dictionary->begin_keys(); key != dictionary->end_keys(); ++key)
      keys.push_back(*key);
    return keys;
  };
  std::string large = "{";
  for (int i = 0; i < 500; ++i)
    large += (i ? ",\"" : "\"") + std::string(8 + i % 20, static_cast<char>('a' + i % 26)) +
             std::to_string(i) + "\": {\"organization_name\": [1, 2]}";
  large += "}";
  EXPECT_EQ(500u, keys_of(large).size());
  EXPECT_EQ((std::vector<std::u16string>{u"abcdefgh", u"server_cid", u"x"}),
            keys_of("{\"x\": 1, \"server_cid\": 2, \"abcdefgh\": 3}"));
  std::thread other([&] {
    EXPECT_EQ(500u, keys_of(large).size());
    EXPECT_EQ((std::vector<std::u16string>{u"first_name", u"\u5F20\u4E09abcdefgh"}),
              keys_of("{\"\xE5\xBC\xA0\xE4\xB8\x89" "abcdefgh\": 1, \"first_name\": 2}"));
  });
  other.join();
}

// A document of many keys read after another one, on a thread that keeps
// its room for keys from one to the next, finds none of the keys of the
// one before: each member holds its own key and value, whether the keys
// are the same, fewer or others, and whatever room the values before took.
TEST(JSONReaderTest, ManyKeysAfterAnotherDocumentOfMany) {
  auto object = [](int first, int last, int values_from) {
    std::string json = "{";
    for (int number = first; number < last; ++number) {
      json += (number > first ? ",\"" : "\"") + std::string("member_") + std::to_string(number) +
              "\":[" + std::to_string(values_from + number) + ",\"" +
              std::string(static_cast<size_t>(values_from / 10000 + number % 7), 'x') + "\"]";
    }
    return json + "}";
  };
  const struct {
    int first;
    int last;
  } documents[] = {{0, 600}, {300, 900}, {0, 600}, {250, 400}, {5000, 8500}, {0, 3000}};
  for (size_t d = 0; d < std::size(documents); ++d) {
    const int values_from = static_cast<int>(d) * 100000;
    SCOPED_TRACE("document " + std::to_string(d));
    std::unique_ptr<Value> root(
        JSONReader::Read(object(documents[d].first, documents[d].last, values_from), false));
    ASSERT_NE(nullptr, root);
    const DictionaryValue* dictionary = static_cast<DictionaryValue*>(root.get());
    ASSERT_EQ(static_cast<size_t>(documents[d].last - documents[d].first), dictionary->size());
    for (int number = documents[d].first; number < documents[d].last; ++number) {
      ListValue* pair = nullptr;
      const std::string key = "member_" + std::to_string(number);
      ASSERT_TRUE(dictionary->GetList(UTF8ToUTF16(key), &pair)) << key;
      Value* value = nullptr;
      int64_t read = 0;
      ASSERT_TRUE(pair->Get(0, &value));
      EXPECT_TRUE(value->GetAsInteger64(&read));
      EXPECT_EQ(values_from + number, read) << key;
    }
  }
}

}  // namespace
