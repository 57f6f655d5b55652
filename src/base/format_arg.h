// One value handed to the printf family, with its type kept, so that the
// formatter can check each conversion against what the caller really passed
// instead of reading raw varargs.
//
// Accepted: every integer and enum type, float and double, narrow strings
// (const char*, std::string, std::string_view), wide strings (const char16_t*,
// std::u16string, std::u16string_view), nullptr and other pointers. Anything
// else fails to compile.
#ifndef WUZO_BASE_FORMAT_ARG_H_
#define WUZO_BASE_FORMAT_ARG_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

struct FormatArg {
  enum Kind { kSigned, kUnsigned, kDouble, kNarrowString, kWideString, kPointer };

  Kind kind = kSigned;
  union {
    int64_t i;
    uint64_t u;
    double d;
    const void* p;
    const char* narrow;
    const char16_t* wide;
  };
  // For strings: when `sized` the text is `size` units long, else it ends at
  // its first NUL. A null string pointer prints "(null)".
  size_t size = 0;
  bool sized = false;

  FormatArg() : i(0) {}
};

// The argument list of one formatting call.
struct FormatArgs {
  const FormatArg* args = nullptr;
  size_t count = 0;
};

template <typename T>
FormatArg MakeFormatArg(const T& value) {
  typedef std::decay_t<T> D;
  FormatArg arg;
  if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    arg.kind = FormatArg::kNarrowString;
    arg.narrow = value;
  } else if constexpr (std::is_same_v<D, const char16_t*> || std::is_same_v<D, char16_t*>) {
    arg.kind = FormatArg::kWideString;
    arg.wide = value;
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    arg.kind = FormatArg::kNarrowString;
    arg.narrow = value.data();
    arg.size = value.size();
    arg.sized = true;
  } else if constexpr (std::is_same_v<D, std::u16string> ||
                       std::is_same_v<D, std::u16string_view>) {
    arg.kind = FormatArg::kWideString;
    arg.wide = value.data();
    arg.size = value.size();
    arg.sized = true;
  } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
    arg.kind = FormatArg::kPointer;
    arg.p = nullptr;
  } else if constexpr (std::is_pointer_v<D>) {
    arg.kind = FormatArg::kPointer;
    arg.p = static_cast<const void*>(value);
  } else if constexpr (std::is_enum_v<D>) {
    return MakeFormatArg(static_cast<std::underlying_type_t<D>>(value));
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    arg.kind = FormatArg::kSigned;
    arg.i = value;
  } else if constexpr (std::is_integral_v<D>) {
    arg.kind = FormatArg::kUnsigned;
    arg.u = value;
  } else if constexpr (std::is_floating_point_v<D>) {
    arg.kind = FormatArg::kDouble;
    arg.d = static_cast<double>(value);
  } else {
    static_assert(std::is_integral_v<D>, "this type cannot be formatted");
  }
  return arg;
}

#endif  // WUZO_BASE_FORMAT_ARG_H_
