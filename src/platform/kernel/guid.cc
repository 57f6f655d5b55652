/*
 * Creates random GUIDs and converts them to and from the braced text form. Both conversions pass
 * through a 16-byte array in text order: ToTextOrder and FromTextOrder map the numeric fields most
 * significant byte first, and kGroupDigits drives the same group walk in the formatter and the
 * parser. Because of this layout the text never depends on host byte order.
 */
#include "platform/kernel/guid.h"

#include <sys/random.h>

#include <cstring>

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// Field widths in hex digits of the text form, in text order; the first three
// are the numeric fields, the rest the bytes of Data4.
const int kGroupDigits[] = {8, 4, 4, 4, 12};

// Returns -1 for anything that is not a hex digit, including the NUL terminator, which is how
// short input is caught.
int HexValue(OLECHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The 16 bytes in text order: Data1, Data2 and Data3 most significant first.
void ToTextOrder(REFGUID guid, BYTE bytes[16]) {
  // Example: Data1 0x0123ABCD gives the bytes 01 23 AB CD.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(guid.Data1 >> (24 - 8 * i));
  bytes[4] = static_cast<BYTE>(guid.Data2 >> 8);
  bytes[5] = static_cast<BYTE>(guid.Data2);
  bytes[6] = static_cast<BYTE>(guid.Data3 >> 8);
  bytes[7] = static_cast<BYTE>(guid.Data3);
  memcpy(bytes + 8, guid.Data4, 8);
}

GUID FromTextOrder(const BYTE bytes[16]) {
  GUID guid;
  guid.Data1 = (static_cast<DWORD>(bytes[0]) << 24) | (static_cast<DWORD>(bytes[1]) << 16) |
               (static_cast<DWORD>(bytes[2]) << 8) | bytes[3];
  guid.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  memcpy(guid.Data4, bytes + 8, 8);
  return guid;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  BYTE bytes[16];
  // A short read counts as failure too, and `guid` is not written before this point.
  if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) return E_FAIL;
  bytes[6] = static_cast<BYTE>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  *guid = FromTextOrder(bytes);
  return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR text, int max) {
  static const char kDigits[] = "0123456789ABCDEF";
  const int kLength = 39;
  // 39 is 1 brace, 32 digits, 4 dashes, 1 brace and the NUL.
  if (!text || max < kLength) return 0;
  BYTE bytes[16];
  ToTextOrder(guid, bytes);
  int out = 0;
  int byte = 0;
  text[out++] = u'{';
  for (int group = 0; group < 5; ++group) {
    if (group > 0) text[out++] = u'-';
    // Each step emits one byte as two digits; the groups of 8, 4, 4, 4 and 12 digits use up
    // exactly the 16 bytes.
    for (int digit = 0; digit < kGroupDigits[group]; digit += 2, ++byte) {
      text[out++] = static_cast<OLECHAR>(kDigits[bytes[byte] >> 4]);
      text[out++] = static_cast<OLECHAR>(kDigits[bytes[byte] & 0x0F]);
    }
  }
  text[out++] = u'}';
  text[out++] = 0;
  return out;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  if (!text || text[0] != u'{') return CO_E_CLASSSTRING;
  BYTE bytes[16];
  int pos = 1;
  int byte = 0;
  for (int group = 0; group < 5; ++group) {
    if (group > 0 && text[pos++] != u'-') return CO_E_CLASSSTRING;
    for (int digit = 0; digit < kGroupDigits[group]; digit += 2, ++byte) {
      int high = HexValue(text[pos]);
      // The low digit is read only when the high one is valid, so a NUL at text[pos] stops parsing
      // without reading past it.
      int low = high < 0 ? -1 : HexValue(text[pos + 1]);
      if (low < 0) return CO_E_CLASSSTRING;
      bytes[byte] = static_cast<BYTE>((high << 4) | low);
      pos += 2;
    }
  }
  // Exactly one closing brace followed by the terminator, so trailing text is rejected.
  if (text[pos] != u'}' || text[pos + 1] != 0) return CO_E_CLASSSTRING;
  *clsid = FromTextOrder(bytes);
  return S_OK;
}
