/*
 * Checks known encodings covering every tail length, long input without line breaks, and encoding
 * in place.
 */
#include "base/base64.h"

#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

TEST(Base64Test, KnownEncodings) {
  struct Case {
    std::string input;
    const char* text;
  };
  // The last two cases reach alphabet indexes 63 ('/') and 62 ('+'), and the embedded NUL byte
  // needs the length-taking string constructor.
  const Case kCases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
      {std::string("\xfb\xef\xbe", 3), "++++"},
  };
  for (const Case& c : kCases) {
    // Starting from "old" shows the output is replaced rather than appended to.
    std::string output = "old";
    EXPECT_TRUE(Base64Encode(c.input, &output));
    EXPECT_EQ(c.text, output) << c.input;
  }
}

TEST(Base64Test, LongInputHasNoLineBreaks) {
  // 3000 bytes form 1000 full groups, so the result is exactly 4000 characters with no padding.
  const std::string input(3000, 'x');
  std::string output;
  ASSERT_TRUE(Base64Encode(input, &output));
  EXPECT_EQ(4000u, output.size());
  EXPECT_EQ(std::string::npos, output.find_first_of("\r\n"));
}

TEST(Base64Test, OutputMayBeTheInput) {
  std::string text = "foobar";
  ASSERT_TRUE(Base64Encode(text, &text));
  EXPECT_EQ("Zm9vYmFy", text);
}

}  // namespace
}  // namespace base
