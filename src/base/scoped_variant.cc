#include "base/scoped_variant.h"

#include "base/logging.h"

ScopedVariant::ScopedVariant(const WCHAR* text) {
  VariantInit(&var_);
  var_.vt = VT_BSTR;
  var_.bstrVal = SysAllocString(text);
}

void ScopedVariant::Reset() { VariantClear(&var_); }

void ScopedVariant::Set(const WCHAR* text) {
  DCHECK(var_.vt != VT_BSTR) << "leaking variant: " << var_.vt;
  // Freed anyway: the debug check is off and the old string would leak.
  Reset();
  var_.vt = VT_BSTR;
  var_.bstrVal = SysAllocString(text);
}
