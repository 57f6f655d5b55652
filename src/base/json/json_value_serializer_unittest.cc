/*
 * Tests JSONStringValueSerializer over caller-owned strings: a writable round trip in compact and
 * pretty form, a read-only string that Serialize leaves alone while Deserialize rejects or accepts
 * a trailing comma, and a null string on which both calls do nothing.
 */
#include "base/json/json_value_serializer.h"

#include <memory>
#include <string>

#include "base/json/json_reader.h"
#include "base/values.h"
#include "gtest/gtest.h"

namespace {

TEST(JSONStringValueSerializerTest, WritesAndReadsItsString) {
  std::string json;
  JSONStringValueSerializer serializer(&json);
  DictionaryValue root;
  root.SetString(u"name", "wuzo");
  ASSERT_TRUE(serializer.Serialize(root));
  EXPECT_EQ("{\"name\":\"wuzo\"}", json);
  std::unique_ptr<Value> back(serializer.Deserialize(nullptr, nullptr));
  ASSERT_NE(nullptr, back);
  EXPECT_TRUE(back->Equals(&root));

  serializer.set_pretty_print(true);
  ASSERT_TRUE(serializer.Serialize(root));
  // The pretty form puts each key on its own CR LF line with a three-space indent and ends with CR
  // LF.
  EXPECT_EQ("{\r\n   \"name\": \"wuzo\"\r\n}\r\n", json);
}

TEST(JSONStringValueSerializerTest, ReadOnlyStringIsNotWritten) {
  const std::string manifest = "{\"images\": [1, 2,]}";
  JSONStringValueSerializer serializer(manifest);
  DictionaryValue root;
  EXPECT_FALSE(serializer.Serialize(root));
  EXPECT_EQ("{\"images\": [1, 2,]}", manifest);

  int code = 0;
  std::string message;
  EXPECT_EQ(nullptr, serializer.Deserialize(&code, &message));
  EXPECT_EQ(JSONReader::JSON_ERROR_TRAILING_COMMA, code);
  // Column 18, counted from 1, is the ']' just after the trailing comma.
  EXPECT_EQ("Line: 1, column: 18, Trailing comma not allowed.", message);
  serializer.set_allow_trailing_comma(true);
  std::unique_ptr<Value> read(serializer.Deserialize(&code, &message));
  EXPECT_NE(nullptr, read);
}

TEST(JSONStringValueSerializerTest, WithoutAStringNothingHappens) {
  // The cast picks the writable constructor, so both pointers are null.
  JSONStringValueSerializer serializer(static_cast<std::string*>(nullptr));
  DictionaryValue root;
  EXPECT_FALSE(serializer.Serialize(root));
  EXPECT_EQ(nullptr, serializer.Deserialize(nullptr, nullptr));
}

}  // namespace
