/*
 * Checks the dialog template parser on built-in resource 129 and on byte arrays built by hand.
 * This includes every truncated prefix of the resource, each template with controls, and the
 * extended form.
 */
#include "platform/user/builtin_resource_dialog.h"

#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/builtin_resource.h"

namespace {

// Lays each word out low byte first, in the order the parser copies them out.
std::vector<BYTE> Words(std::initializer_list<WORD> words) {
  std::vector<BYTE> bytes;
  for (WORD word : words) {
    bytes.push_back(word & 0xFF);
    bytes.push_back(word >> 8);
  }
  return bytes;
}

TEST(DialogTemplateTest, TheMessageBoxTemplate) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(129), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  platform::DialogTemplate dialog;
  ASSERT_TRUE(platform::ReadDialogTemplate(LockResource(LoadResource(nullptr, found)),
                                           SizeofResource(nullptr, found), &dialog));
  EXPECT_EQ(dialog.style, 0x80000000u | DS_SETFONT | DS_FIXEDSYS);
  EXPECT_EQ(dialog.ex_style, 0u);
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.cx, 150);
  EXPECT_EQ(dialog.cy, 90);
  EXPECT_EQ(dialog.menu_ordinal, 0);
  EXPECT_EQ(dialog.menu, u"");
  EXPECT_EQ(dialog.class_ordinal, 0);
  EXPECT_EQ(dialog.class_name, u"");
  EXPECT_EQ(dialog.title, u"");
  EXPECT_EQ(dialog.font_points, 8);
  EXPECT_EQ(dialog.font_face, u"MS Shell Dlg");
}

TEST(DialogTemplateTest, EveryShortenedTemplateIsRefused) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(129), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  const void* data = LoadResource(nullptr, found);
  platform::DialogTemplate dialog;
  // Every prefix from 0 bytes up to one byte short of the full size must fail, so the end of every
  // field, the font face included, is checked.
  for (size_t size = 0; size < SizeofResource(nullptr, found); ++size)
    EXPECT_FALSE(platform::ReadDialogTemplate(data, size, &dialog)) << size;
}

TEST(DialogTemplateTest, OrdinalAndTextNamesWithoutAFont) {
  // Style WS_POPUP without DS_SETFONT, no controls, 10,20 30x40; menu ordinal
  // 7, class "Ab", title "T".
  std::vector<BYTE> bytes = Words({0, 0x8000, 0, 0, 0, 10, 20, 30, 40, 0xFFFF, 7, u'A', u'b', 0, u'T', 0});
  platform::DialogTemplate dialog;
  ASSERT_TRUE(platform::ReadDialogTemplate(bytes.data(), bytes.size(), &dialog));
  EXPECT_EQ(dialog.menu_ordinal, 7);
  EXPECT_EQ(dialog.class_name, u"Ab");
  EXPECT_EQ(dialog.title, u"T");
  EXPECT_EQ(dialog.cx, 30);
  EXPECT_EQ(dialog.font_face, u"");
}

TEST(DialogTemplateTest, ControlsAndTheExtendedFormAreRefused) {
  platform::DialogTemplate dialog;
  // The fifth word is the control count, here 1.
  std::vector<BYTE> with_control = Words({0, 0x8000, 0, 0, 1, 0, 0, 30, 40, 0, 0, 0});
  EXPECT_FALSE(platform::ReadDialogTemplate(with_control.data(), with_control.size(), &dialog));
  // A style whose low word is 1 and high word 0xFFFF marks the extended form.
  std::vector<BYTE> extended = Words({1, 0xFFFF, 0, 0, 0, 0, 0, 30, 40, 0, 0, 0});
  EXPECT_FALSE(platform::ReadDialogTemplate(extended.data(), extended.size(), &dialog));
}

}  // namespace
