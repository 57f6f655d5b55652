/*
 * Tests the built-in resource functions against specific entries of the generated table. Images
 * are found by integer id with a text type in either case. Missing type, name and module each give
 * their own error. The tests also cover LoadStringW's exact text, empty results, truncation and
 * pointer mode. The last checks read a raw string block and a dialog template byte by byte.
 */
#include "platform/kernel/builtin_resource.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"

namespace {

std::u16string LoadString(UINT id) {
  WCHAR buffer[64];
  // A 64-unit buffer holds at most 63 units of text; the returned length counts only the units
  // copied.
  int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 64);
  return std::u16string(buffer, length);
}

TEST(BuiltinResourceTest, FindsAnImageByIdAndTypeName) {
  for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleW(nullptr)}) {
    for (const char16_t* type : {u"BINDATA", u"bindata"}) {
      HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(10625), type);
      ASSERT_NE(found, nullptr);
      const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
      ASSERT_GT(SizeofResource(module, found), 8u);
      // The first eight bytes are the PNG signature.
      EXPECT_EQ(std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0);
    }
  }
}

TEST(BuiltinResourceTest, MissingResourcesAreReportedByKind) {
  struct Case {
    HMODULE module;
    int id;
    const char16_t* type;
    DWORD error;
  } cases[] = {
      {nullptr, 10567, u"BINDATA", ERROR_RESOURCE_NAME_NOT_FOUND},  // in the range, not drawn
      {nullptr, 129, u"NOSUCHTYPE", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {nullptr, 130, RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {reinterpret_cast<HMODULE>(0x1234), 10625, u"BINDATA", ERROR_MOD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(c.module, MAKEINTRESOURCEW(c.id), c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A name given as text never matches, even when the type exists.
  EXPECT_EQ(FindResourceW(nullptr, u"NAMED", u"BINDATA"), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(BuiltinResourceTest, LoadStringGivesTheTableTextExactly) {
  struct Case {
    UINT id;
    const char16_t* text;
  } cases[] = {
      {15166, u"default"},  {15170, u"10"},         {30000, u"（空）"},   {30003, u"$1 文件 (.$2)"},
      {30016, u"撤消(&U)"}, {30021, u"确定"},       {30031, u"PgDwn"},    {30039, u"退格"},
      {30042, u"Shift+$1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadString(c.id), c.text) << c.id;
}

TEST(BuiltinResourceTest, LoadStringOfAnAbsentIdIsEmpty) {
  // 12345 has no block; 15165 and 30043 are empty entries of present blocks.
  for (UINT id : {12345u, 15165u, 30043u, 30047u}) {
    SetLastError(0);
    EXPECT_EQ(LoadString(id), u"") << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << id;
  }
}

TEST(BuiltinResourceTest, LoadStringCutsToTheBufferAndTerminates) {
  WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
  // With buffer_max 3, two units and a NUL are copied. With buffer_max 1, only the NUL fits and
  // the result is 0.
  EXPECT_EQ(LoadStringW(nullptr, 30001, buffer, 3), 2);  // "无标题网页"
  EXPECT_EQ(std::u16string(buffer), u"无标");
  EXPECT_EQ(LoadStringW(nullptr, 30001, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(BuiltinResourceTest, LoadStringWithoutBufferPointsAtTheEntry) {
  LPCWSTR text = nullptr;
  // With buffer_max 0 the buffer argument receives a pointer to the entry, not a copy.
  int length = LoadStringW(nullptr, 30023, reinterpret_cast<LPWSTR>(&text), 0);
  ASSERT_EQ(length, 2);
  EXPECT_EQ(std::u16string(text, length), u"关闭");
}

TEST(BuiltinResourceTest, StringBlocksHoldSixteenCountedEntries) {
  // 15170 is entry 2 of block 15170 / 16 + 1.
  HRSRC block = FindResourceW(nullptr, MAKEINTRESOURCEW(15170 / 16 + 1), RT_STRING);
  ASSERT_NE(block, nullptr);
  const BYTE* at = static_cast<const BYTE*>(LoadResource(nullptr, block));
  const BYTE* end = at + SizeofResource(nullptr, block);
  std::u16string entries[16];
  // Each entry is a 16-bit length followed by that many UTF-16 units, and the block must end
  // exactly after the sixteenth.
  for (std::u16string& entry : entries) {
    ASSERT_LE(at + 2, end);
    WORD length;
    std::memcpy(&length, at, 2);
    entry.resize(length);
    std::memcpy(entry.data(), at + 2, length * 2u);
    at += 2 + length * 2u;
  }
  EXPECT_EQ(at, end);
  EXPECT_EQ(entries[0], u"100");  // 15168
  EXPECT_EQ(entries[1], u"100");
  EXPECT_EQ(entries[2], u"10");
  EXPECT_EQ(entries[3], u"");
}

TEST(BuiltinResourceTest, MessageBoxDialogTemplate) {
  HRSRC found = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(SizeofResource(nullptr, found), 52u);
  const BYTE* t = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
  // Reads a little-endian 16-bit value at a byte offset.
  auto word = [t](int offset) { return static_cast<unsigned>(t[offset] | t[offset + 1] << 8); };
  EXPECT_EQ(word(0) | word(2) << 16, 0x80000048u);  // WS_POPUP | DS_SETFONT | DS_FIXEDSYS
  EXPECT_EQ(word(4) | word(6) << 16, 0u);           // extended style
  EXPECT_EQ(word(8), 0u);                           // no controls
  EXPECT_EQ(word(10), 0u);                          // x
  EXPECT_EQ(word(12), 0u);                          // y
  EXPECT_EQ(word(14), 150u);                        // width
  EXPECT_EQ(word(16), 90u);                         // height
  EXPECT_EQ(word(18), 0u);                          // no menu
  EXPECT_EQ(word(20), 0u);                          // default class
  EXPECT_EQ(word(22), 0u);                          // empty title
  EXPECT_EQ(word(24), 8u);                          // font points
  std::u16string face;
  // The face name is read one unit at a time up to its terminating NUL.
  for (int offset = 26; word(offset); offset += 2)
    face.push_back(static_cast<char16_t>(word(offset)));
  EXPECT_EQ(face, u"MS Shell Dlg");
}

}  // namespace
