/*
 * Builds a version-resource block in memory from a VersionBlockContents. Node lays out one node,
 * and Pad4 keeps each value and child on a 4-byte boundary. BuildVersionBlock builds from the
 * inside out: each string entry first, then each table, then StringFileInfo, Translation and
 * VarFileInfo, and last the root around the fixed part. It works in that order because a node's
 * length is known only once its children's bytes are finished. Any node that grows past 0xFFFF
 * bytes makes the whole build return false.
 */
#include "platform/kernel/version_info_block.h"

#include <cstdio>

#include "platform/kernel/builtin_resource_bytes.h"

namespace platform {

namespace {

using Bytes = std::vector<BYTE>;

// Padding is measured from the start of the node's own buffer. A child placed after Pad4 therefore
// starts 4-aligned within its parent. For example, a size of 6 gets two zero bytes and becomes 8.
void Pad4(Bytes* out) {
  while (out->size() % 4)
    out->push_back(0);
}

// A node: total length, value length, type (1 text, 0 binary), key, aligned
// value, aligned children. A text value's length counts UTF-16 units. False
// when the node outgrows its 16-bit length.
bool Node(const std::u16string& key, const Bytes& value, bool text, uint32_t value_length,
          const std::vector<Bytes>& children, Bytes* node) {
  // The total length is written as 0 here and patched at the end, once the size is known.
  node->clear();
  PutWord(node, 0);
  PutWord(node, value_length);
  PutWord(node, text ? 1 : 0);
  PutText(node, key, true);
  Pad4(node);
  node->insert(node->end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    Pad4(node);
    node->insert(node->end(), child.begin(), child.end());
  }
  // The length is patched low byte first into the first word. A node over 0xFFFF bytes fails
  // instead of being cut short, and the failure passes up through every caller.
  if (node->size() > 0xFFFF)
    return false;
  (*node)[0] = node->size() & 0xFF;
  (*node)[1] = (node->size() >> 8) & 0xFF;
  return true;
}

}  // namespace

// A false result can come from any nesting level. When it does, `block` may hold a partial node.
bool BuildVersionBlock(const VersionBlockContents& contents, std::vector<BYTE>* block) {
  // The fixed part is thirteen dwords, taken in order as the root's binary value.
  Bytes fixed;
  PutDword(&fixed, 0xFEEF04BD);  // signature
  PutDword(&fixed, 0x00010000);  // structure version
  PutDword(&fixed, contents.file_version_ms);
  PutDword(&fixed, contents.file_version_ls);
  PutDword(&fixed, contents.product_version_ms);
  PutDword(&fixed, contents.product_version_ls);
  PutDword(&fixed, 0x3F);  // flags mask
  PutDword(&fixed, 0);     // flags
  PutDword(&fixed, 0x4);   // 32-bit Windows
  PutDword(&fixed, 0x1);   // an application
  PutDword(&fixed, 0);     // subtype
  PutDword(&fixed, 0);     // date
  PutDword(&fixed, 0);

  std::vector<Bytes> tables;
  for (const VersionStringTable& table : contents.tables) {
    std::vector<Bytes> strings;
    for (const auto& [name, text] : table.strings) {
      Bytes value;
      // A string's value length is one more than its text's UTF-16 units, so "1.0" gives 4.
      PutText(&value, text, true);
      strings.emplace_back();
      if (!Node(name, value, true, text.size() + 1, {}, &strings.back()))
        return false;
    }
    char key[9];
    // The table key is eight lowercase hex digits: language, then code page. For example, 0x0804
    // with 1200 gives "080404b0".
    std::snprintf(key, sizeof(key), "%04x%04x", table.language, table.code_page);
    tables.emplace_back();
    // The table node carries no value of its own, only its string entries as children.
    if (!Node(std::u16string(key, key + 8), {}, true, 0, strings, &tables.back()))
      return false;
  }
  Bytes string_info;
  Bytes translation_value;
  // The translation value is two words, language then code page, which is the 4 its node declares.
  PutWord(&translation_value, contents.language);
  PutWord(&translation_value, contents.code_page);
  Bytes translation;
  Bytes var_info;
  // The && chain stops at the first node that fails. The root gets the fixed part as its value and
  // StringFileInfo and VarFileInfo as children, in that order.
  return Node(u"StringFileInfo", {}, true, 0, tables, &string_info) &&
         Node(u"Translation", translation_value, false, 4, {}, &translation) &&
         Node(u"VarFileInfo", {}, true, 0, {translation}, &var_info) &&
         Node(u"VS_VERSION_INFO", fixed, false, fixed.size(), {string_info, var_info}, block);
}

}  // namespace platform
