/*
 * Table test of NameForLog's escaping of control bytes and of names that are not UTF-8.
 */
#include "utils/name_for_log.h"

#include <string>

#include "gtest/gtest.h"

namespace utils {
namespace {

TEST(NameForLogTest, ControlBytesAndBytesThatAreNotUtf8AreEscaped) {
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"readme.txt", "readme.txt"},
      {std::string("readme.txt\0X", 12), "readme.txt\\x00X"},
      {"a\tb\x7F", "a\\x09b\\x7F"},
      {"\xE8\x81\x94\xE7\xB3\xBB.txt", "\xE8\x81\x94\xE7\xB3\xBB.txt"},  // UTF-8 stays
      {"\xFF\xFE.bin", "\\xFF\\xFE.bin"},
      {"\xE8\x81\x94\xFF", "\\xE8\\x81\\x94\\xFF"},  // not UTF-8 as a whole
  };
  // The last case shows that one bad byte escapes the whole name, its valid UTF-8 prefix included.
  // PrintToString shows the input when a case fails.
  for (const auto& c : cases)
    EXPECT_EQ(c.shown, NameForLog(c.name)) << testing::PrintToString(c.name);
}

}  // namespace
}  // namespace utils
