// ScopedVariant: one platform VARIANT that owns what it holds and releases it
// with VariantClear. Copying is deleted.
#ifndef WUZO_BASE_SCOPED_VARIANT_H_
#define WUZO_BASE_SCOPED_VARIANT_H_

#include "platform/kernel/variant.h"

class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&var_); }
  // Holds a VT_BSTR copy of `text`.
  explicit ScopedVariant(const WCHAR* text);
  ~ScopedVariant() { Reset(); }

  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  // Releases the content; the variant becomes VT_EMPTY.
  void Reset();
  // Holds a VT_BSTR copy of `text`. Setting over a held string is a
  // debug-check failure ("leaking variant: 8"); the old one is freed first.
  void Set(const WCHAR* text);

  VARTYPE type() const { return var_.vt; }
  const VARIANT& get() const { return var_; }

 private:
  VARIANT var_;
};

#endif  // WUZO_BASE_SCOPED_VARIANT_H_
