/*
 * Checks JSONWriter's output: reals in their shortest form that still read back as reals, scalars,
 * escaping through QuoteJsonString and QuoteJsonUTF8String, key order, and container layout in
 * compact and pretty form. A final check sends random reals through JSONReader and back. The
 * helper fills its string with other text first, so every case also shows that Write replaces the
 * contents rather than appending.
 */
#include "base/json/json_writer.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "base/json/json_reader.h"
#include "base/json/string_escape.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "gtest/gtest.h"

namespace {

std::string Write(const Value* value, bool pretty_print = false) {
  std::string json = "old contents";
  JSONWriter::Write(value, pretty_print, &json);
  return json;
}

TEST(JSONWriterTest, Reals) {
  struct Case {
    double value;
    const char* json;
  };
  const Case cases[] = {
      {3.0, "3.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1e21, "1e+21"},
      {0.00001, "1e-05"},
      {1234567.0, "1234567.0"},
      {123456.0, "123456.0"},
      {1e6, "1e+06"},
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {0.0001, "0.0001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1.5e300, "-1.5e+300"},
      {5e-324, "5e-324"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Value> value(Value::CreateRealValue(c.value));
    EXPECT_EQ(c.json, Write(value.get())) << c.value;
  }
}

TEST(JSONWriterTest, Scalars) {
  std::unique_ptr<Value> values[] = {
      std::unique_ptr<Value>(Value::CreateNullValue()),
      std::unique_ptr<Value>(Value::CreateBooleanValue(true)),
      std::unique_ptr<Value>(Value::CreateBooleanValue(false)),
      std::unique_ptr<Value>(Value::CreateIntegerValue(INT64_MIN)),
      std::unique_ptr<Value>(Value::CreateStringValue("a/b")),
      // Bytes that are not UTF-8 come out as U+FFFD.
      std::unique_ptr<Value>(Value::CreateStringValue("x\xFF")),
  };
  // INT64_MIN shows that the integer path writes the full 64-bit range, and "a/b" shows that '/'
  // is left unescaped.
  const char* expected[] = {"null", "true", "false", "-9223372036854775808", "\"a/b\"",
                            "\"x\\uFFFD\""};
  for (size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(expected[i], Write(values[i].get()));
}

TEST(JSONWriterTest, Escapes) {
  struct Case {
    const char16_t* text;
    const char* json;
  };
  const Case cases[] = {
      {u"<tag>", "\\u003Ctag\\u003E"},
      {u"a/b", "a/b"},
      {u"\b\t\n\f\r\"\\", "\\b\\t\\n\\f\\r\\\"\\\\"},
      {u"\v\x01\x1F\x7F", "\\u000B\\u0001\\u001F\\u007F"},
      {u" ~", " ~"},
      {u"\u00E9\u5F20", "\\u00E9\\u5F20"},
      {u"\U0001F600", "\\uD83D\\uDE00"},
      {u"\uFFFF", "\\uFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string quoted = "x";
    // The second argument decides whether quotes surround the text, which is added after what the
    // string already holds.
    QuoteJsonString(c.text, true, &quoted);
    EXPECT_EQ(std::string("x\"") + c.json + "\"", quoted);
    std::string bare;
    QuoteJsonString(c.text, false, &bare);
    EXPECT_EQ(c.json, bare);
    // The value tree gives the same text.
    std::unique_ptr<Value> value(Value::CreateStringValueFromWide(c.text));
    EXPECT_EQ(std::string("\"") + c.json + "\"", Write(value.get()));
  }
}

// Stored bytes are escaped as the own converter reads them, also where they
// are not UTF-8 (each ill-formed piece one U+FFFD, as that converter says).
TEST(JSONWriterTest, StringBytesEscapeAsTheirUtf16) {
  const std::string cases[] = {
      "plain ascii",
      "\xE5\xBC\xA0\xE4\xB8\x89",
      "\xF0\x9F\x98\x80<\"\\>",
      "\xEF\xBF\xBE\xF4\x8F\xBF\xBF",
      "x\xFF",
      "\xE4\xB8",
      "\xED\xA0\x80" "a",
      "\xC0\x80",
      "\xF4\x90\x80\x80",
      "\xF8\x88\x80\x80\x80z",
      "a\xE5\xBC\xA0\x80\xE4\xB8\x89",
      "\xE0\x80\xAF",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    std::string expected;
    // The expected text comes from converting the bytes to UTF-16 first, so the byte path and the
    // UTF-16 path must agree exactly, whether the input is well-formed or not.
    QuoteJsonString(UTF8ToWide(bytes), true, &expected);
    std::string quoted = "x";
    QuoteJsonUTF8String(bytes, true, &quoted);
    EXPECT_EQ("x" + expected, quoted);
    std::unique_ptr<Value> value(Value::CreateStringValue(bytes));
    EXPECT_EQ(expected, Write(value.get()));
  }
}

TEST(JSONWriterTest, KeysInUtf16Order) {
  DictionaryValue dictionary;
  dictionary.SetInteger(u"b", 1);
  dictionary.SetInteger(u"a", 2);
  dictionary.SetInteger(u"B", 3);
  // Upper-case sorts first because keys compare by UTF-16 code unit.
  EXPECT_EQ("{\"B\":3,\"a\":2,\"b\":1}", Write(&dictionary));

  // U+10000 is written as the pair D800 DC00, which sorts before U+FFFF.
  DictionaryValue wide;
  wide.SetByKey(u"\uFFFF", Value::CreateIntegerValue(1));
  wide.SetByKey(u"\U00010000", Value::CreateIntegerValue(2));
  EXPECT_EQ("{\"\\uD800\\uDC00\":2,\"\\uFFFF\":1}", Write(&wide));
}

TEST(JSONWriterTest, Containers) {
  std::unique_ptr<Value> nested(JSONReader::Read("[[1,2],[]]", false));
  ASSERT_NE(nullptr, nested);
  EXPECT_EQ("[[1,2],[]]", Write(nested.get()));
  ListValue empty_list;
  EXPECT_EQ("[]", Write(&empty_list));
  DictionaryValue empty_dictionary;
  EXPECT_EQ("{}", Write(&empty_dictionary));

  std::unique_ptr<Value> tree(JSONReader::Read("{\"b\":{},\"a\":[1,\"x\",[]]}", false));
  ASSERT_NE(nullptr, tree);
  // Keys come out sorted whatever the input order, and nested empty containers stay compact.
  EXPECT_EQ("{\"a\":[1,\"x\",[]],\"b\":{}}", Write(tree.get()));
  // In pretty form a list stays on one line with spaces inside its brackets, giving "[  ]" when
  // empty. An empty object still gets a line break, a blank line and an indented closing brace.
  EXPECT_EQ(
      "{\r\n"
      "   \"a\": [ 1, \"x\", [  ] ],\r\n"
      "   \"b\": {\r\n"
      "\r\n"
      "   }\r\n"
      "}\r\n",
      Write(tree.get(), true));
}

// What the writer produces, the reader reads back as the same double.
TEST(JSONWriterTest, RealsReadBackExactly) {
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 2000; ++i) {
    // Random 64-bit patterns spread over both signs, subnormals and a wide range of exponents. NaN
    // and infinities are skipped because JSON has no text for them.
    uint64_t bits = random();
    double value = 0;
    memcpy(&value, &bits, sizeof(value));
    if (!std::isfinite(value))
      continue;
    ListValue list;
    list.Append(Value::CreateRealValue(value));
    std::string json = Write(&list);
    std::unique_ptr<Value> back(JSONReader::Read(json, false));
    ASSERT_NE(nullptr, back) << json;
    Value* element = nullptr;
    ASSERT_TRUE(static_cast<ListValue*>(back.get())->Get(0, &element));
    double read = 0;
    ASSERT_TRUE(element->GetAsReal(&read)) << json;
    uint64_t read_bits = 0;
    memcpy(&read_bits, &read, sizeof(read));
    // Comparing bits rather than doubles also catches a lost sign on zero.
    EXPECT_EQ(bits, read_bits) << json;
  }
}

}  // namespace
