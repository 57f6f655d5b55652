/*
 * Checks the GUID text form and parsing through the public calls. The tests cover upper-case
 * output with fields most significant first, round-tripping of mixed-case input, GUID_NULL on
 * every malformed string, and the version and variant bits of newly created GUIDs.
 */
#include "platform/kernel/guid.h"

#include <set>
#include <string>

#include "gtest/gtest.h"

namespace {

std::u16string Text(const GUID& guid) {
  OLECHAR buffer[39];
  EXPECT_EQ(39, StringFromGUID2(guid, buffer, 39));
  // StringFromGUID2 writes the NUL, so the u16string constructor stops there.
  return buffer;
}

TEST(GuidTest, TextFormIsBracedUpperCaseWithFieldsMostSignificantFirst) {
  const GUID guid = {0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  EXPECT_EQ(u"{0123ABCD-4567-89EF-FEDC-BA9876543210}", Text(guid));
  EXPECT_EQ(u"{00000000-0000-0000-0000-000000000000}", Text(GUID_NULL));
  OLECHAR small[38];
  // One unit short of the 39 needed, so nothing is written and 0 is returned.
  EXPECT_EQ(0, StringFromGUID2(guid, small, 38));
}

TEST(GuidTest, ParsingRoundTripsAndAcceptsEitherCase) {
  GUID parsed;
  ASSERT_EQ(S_OK, CLSIDFromString(u"{0123abcd-4567-89ef-fedc-BA9876543210}", &parsed));
  EXPECT_EQ(u"{0123ABCD-4567-89EF-FEDC-BA9876543210}", Text(parsed));
}

TEST(GuidTest, MalformedTextGivesTheNullGuid) {
  const char16_t* bad[] = {
      u"",
      u"0123ABCD-4567-89EF-FEDC-BA9876543210",
      u"{0123ABCD-4567-89EF-FEDC-BA987654321}",
      u"{0123ABCD-4567-89EF-FEDC-BA98765432100}",
      u"{0123ABCD+4567-89EF-FEDC-BA9876543210}",
      u"{0123ABCD-4567-89EF-FEDC-BA987654321G}",
      u"{0123ABCD-4567-89EF-FEDC-BA9876543210}x",
  };
  for (const char16_t* text : bad) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    // Filled with non-null values so that the check below shows the failed parse overwrote them.
    GUID parsed = {1, 2, 3, {4}};
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(text, &parsed));
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, parsed));
  }
}

TEST(GuidTest, NewGuidsAreVersionFourAndDistinct) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 16; ++i) {
    GUID guid;
    ASSERT_EQ(S_OK, CoCreateGuid(&guid));
    // The top nibble of Data3 holds the version, 4.
    EXPECT_EQ(0x4000, guid.Data3 & 0xF000);
    EXPECT_EQ(0x80, guid.Data4[0] & 0xC0);
    seen.insert(Text(guid));
  }
  // Sixteen random GUIDs are expected to give sixteen different texts.
  EXPECT_EQ(16u, seen.size());
}

}  // namespace
