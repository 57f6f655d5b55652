#include "base/string_printf.h"

#include <vector>

#include "base/printf_formatter.h"

namespace {

const int kStackBufferSize = 1024;

// Most texts fit the stack buffer; longer ones are formatted again into a
// heap buffer of the size the first pass asked for.
template <typename CharT>
void AppendFormatted(std::basic_string<CharT>* dst, const CharT* format, FormatArgs args) {
  CharT stack_buffer[kStackBufferSize];
  int result = FormatPrintf(stack_buffer, kStackBufferSize, format, args);
  if (result < 0) return;
  if (result < kStackBufferSize) {
    dst->append(stack_buffer, result);
    return;
  }
  for (;;) {
    size_t mem_length = static_cast<size_t>(result) + 1;
    if (mem_length > kMaxFormattedLength) return;
    std::vector<CharT> heap_buffer(mem_length, 0);
    result = FormatPrintf(heap_buffer.data(), mem_length, format, args);
    if (result < 0) return;
    if (static_cast<size_t>(result) < mem_length) {
      dst->append(heap_buffer.data(), result);
      return;
    }
  }
}

}  // namespace

void StringAppendV(std::string* dst, const char* format, FormatArgs args) {
  AppendFormatted(dst, format, args);
}

void WideStringAppendV(std::u16string* dst, const char16_t* format, FormatArgs args) {
  AppendFormatted(dst, format, args);
}
