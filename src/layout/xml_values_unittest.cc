/*
 * Table-driven checks of the layout value readers: each text is read both as a number and as a
 * weight, colours are read with and without alpha, and only one exact spelling counts as true.
 */
#include "layout/xml_values.h"

#include <gtest/gtest.h>

namespace layout {
namespace {

TEST(XmlValuesTest, NumbersColoursAndWeights) {
  struct {
    const char* text;
    int number;
    float weight;
  } numbers[] = {
      {"12", 12, 12.0f},        {"-7px", -7, -7.0f},       {"px", 0, 0},
      {"", 0, 0},               {nullptr, 0, 0},           {"2.5", 2, 2.5f},
      {"99999999999", kMaxNumber, 99999999999.0f},       {"-99999999999", -kMaxNumber, -99999999999.0f},
      {"inf", 0, 0},            {"nan", 0, 0},             {"1e40", 1, 0},
  };
  // Both readers get the same text, so they can differ: "2.5" gives 2 as a number and 2.5 as a
  // weight, and "1e40" gives 1 as a number and 0 as a weight, because the float overflows to
  // infinity.
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.text ? n.text : "(null)");
    EXPECT_EQ(n.number, ReadNumber(n.text));
    EXPECT_EQ(n.weight, ReadFloat(n.text));
  }
  struct {
    const char* text;
    SkColor color;
  } colours[] = {
      {"#ff0000", 0xFFFF0000u}, {"#7f7f7f7f", 0x7F7F7F7Fu}, {"#00123456", 0xFF123456u},
      {"x102030", 0xFF102030u}, {"#", 0xFF000000u},         {"", 0xFF000000u},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.color, ReadColor(c.text));
  }
  EXPECT_TRUE(IsTrue("true"));
  for (const char* text : {"True", "1", "yes", "", "true "}) EXPECT_FALSE(IsTrue(text)) << text;
  EXPECT_FALSE(IsTrue(nullptr));
}

}  // namespace
}  // namespace layout
