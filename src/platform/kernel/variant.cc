/*
 * Each BSTR is one malloc block holding a 4-byte byte count followed by the NUL-terminated text.
 * Callers get the pointer to the text, so Header steps back from it to free or measure the block.
 * VariantClear frees only a VT_BSTR value before resetting the variant.
 */
#include "platform/kernel/variant.h"

#include <cstdlib>
#include <cstring>

namespace {

// The length in bytes sits in the 4 bytes before the text, as the platform
// lays it out.
uint32_t* Header(BSTR text) { return reinterpret_cast<uint32_t*>(text) - 1; }

}  // namespace

BSTR SysAllocString(const WCHAR* text) {
  if (!text) return nullptr;
  size_t units = 0;
  while (text[units]) ++units;
  char* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + (units + 1) * sizeof(WCHAR)));
  if (!block) return nullptr;
  // The stored count is in bytes and excludes the terminator. SysStringLen divides it by
  // sizeof(WCHAR) to get the number of units back.
  uint32_t bytes = static_cast<uint32_t>(units * sizeof(WCHAR));
  std::memcpy(block, &bytes, sizeof(bytes));
  BSTR result = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
  std::memcpy(result, text, (units + 1) * sizeof(WCHAR));
  return result;
}

void SysFreeString(BSTR text) {
  if (text) std::free(Header(text));
}

UINT SysStringLen(BSTR text) { return text ? *Header(text) / sizeof(WCHAR) : 0; }

void VariantInit(VARIANT* variant) {
  if (!variant) return;
  std::memset(variant, 0, sizeof(*variant));
  variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* variant) {
  if (!variant) return E_INVALIDARG;
  if (variant->vt == VT_BSTR) SysFreeString(variant->bstrVal);
  VariantInit(variant);
  return S_OK;
}
