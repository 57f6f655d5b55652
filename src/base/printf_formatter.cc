#include "base/printf_formatter.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/logging.h"
#include "base/utf_string_conversions.h"

namespace {

// Counts every unit of the text and stores those that fit, like snprintf.
template <typename CharT>
class Output {
 public:
  // `size` includes the terminator slot; a zero size stores nothing at all.
  Output(CharT* buffer, size_t size) : buffer_(buffer), size_(size) {}

  void Put(CharT c) {
    // Stores only while a slot remains for the terminator: with size 4, units 0 to 2 are kept and
    // later ones are only counted.
    if (length_ + 1 < size_) buffer_[length_] = c;
    ++length_;
  }

  void Fill(CharT c, uint64_t count) {
    uint64_t n = std::min(Room(), count);
    if (n > 0) std::fill_n(buffer_ + length_, n, c);
    // The length grows by the full count even when little or nothing was stored.
    length_ += count;
  }

  // Appends `count` units; narrow ASCII (digits, "(null)") widens unit by unit.
  template <typename SrcT>
  void Append(const SrcT* src, size_t count) {
    uint64_t n = std::min<uint64_t>(Room(), count);
    for (uint64_t k = 0; k < n; ++k) buffer_[length_ + k] = static_cast<CharT>(src[k]);
    length_ += count;
  }

  void Finish() {
    // Terminates after the last stored unit: at length_ when everything fit, otherwise in the
    // final slot.
    if (size_ > 0) buffer_[std::min<uint64_t>(length_, size_ - 1)] = 0;
  }

  uint64_t length() const { return length_; }

 private:
  // Units still storable before the terminator slot; 0 once the buffer is full or has no size.
  uint64_t Room() const { return length_ + 1 < size_ ? size_ - 1 - length_ : 0; }

  CharT* buffer_;
  uint64_t size_;
  uint64_t length_ = 0;
};

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  // How many bits of the integer argument a conversion reads, as set by ParseLength; it stays 32
  // when no modifier widens or narrows it.
  int int_bits = 32;
  // Text width asked by a length modifier: 'h' narrow, 'l' wide, 0 none.
  char text_width = 0;
  bool length_given = false;
  char conversion = 0;
};

std::string ToUTF8(const char* s) { return s; }
std::string ToUTF8(const char16_t* s) { return WideToUTF8(s); }

template <typename CharT>
class Formatter {
 public:
  Formatter(CharT* buffer, size_t size, const CharT* format, FormatArgs args)
      : out_(buffer, size), format_(format), args_(args) {}

  // Finish runs before the failure check, so the buffer is terminated even when -1 is returned.
  int Run() {
    bool ok = Parse();
    out_.Finish();
    if (!ok) return -1;
    // Unused arguments are only logged; the output still counts as good.
    if (next_arg_ < args_.count) {
      LOG(ERROR) << "format \"" << ToUTF8(format_) << "\": " << args_.count - next_arg_
                 << " argument(s) left over";
    }
    // The counted length may exceed what an int can hold; such a result is reported as -1.
    if (out_.length() > static_cast<uint64_t>(INT_MAX)) return -1;
    return static_cast<int>(out_.length());
  }

 private:
  static constexpr bool kWideFormat = sizeof(CharT) == 2;

  bool Fail(const char* why) {
    LOG(ERROR) << "format \"" << ToUTF8(format_) << "\": " << why;
    return false;
  }

  const FormatArg* NextArg() {
    if (next_arg_ >= args_.count) return nullptr;
    // Arguments are taken strictly in order: a '*' width first, then a '*' precision, then the
    // converted value.
    return &args_.args[next_arg_++];
  }

  static bool IsDigit(CharT c) { return c >= '0' && c <= '9'; }

  // Reads decimal digits into `*value`; false when they exceed INT_MAX.
  static bool ReadNumber(const CharT** p, int* value) {
    int64_t v = 0;
    while (IsDigit(**p)) {
      // Checking after each digit keeps v below INT_MAX*10+9, well inside int64_t. When there are
      // no digits, the value is 0.
      v = v * 10 + (**p - '0');
      if (v > INT_MAX) return false;
      ++*p;
    }
    *value = static_cast<int>(v);
    return true;
  }

  // A '*' width or precision: an integer argument read as a C int.
  bool StarArgument(int* value) {
    const FormatArg* arg = NextArg();
    if (!arg) return Fail("missing argument for '*'");
    if (arg->kind != FormatArg::kSigned && arg->kind != FormatArg::kUnsigned)
      return Fail("'*' needs an integer argument");
    *value = static_cast<int32_t>(static_cast<uint32_t>(arg->u));
    return true;
  }

  bool Parse() {
    const CharT* p = format_;
    while (*p) {
      if (*p != '%') {
        out_.Put(*p++);
        continue;
      }
      ++p;
      Spec spec;
      if (!ParseSpec(&p, &spec)) return false;
      if (!Convert(spec)) return false;
    }
    return true;
  }

  bool ParseSpec(const CharT** cursor, Spec* spec) {
    const CharT* p = *cursor;
    // Flags may come in any order and may repeat.
    for (;; ++p) {
      if (*p == '-') {
        spec->left = true;
      } else if (*p == '+') {
        spec->plus = true;
      } else if (*p == ' ') {
        spec->space = true;
      } else if (*p == '#') {
        spec->alt = true;
      } else if (*p == '0') {
        spec->zero = true;
      } else {
        break;
      }
    }
    if (*p == '*') {
      ++p;
      if (!StarArgument(&spec->width)) return false;
      if (spec->width < 0) {
        // INT_MIN has no positive int counterpart, so it cannot become a left-justified width.
        if (spec->width == INT_MIN) return Fail("width out of range");
        spec->left = true;
        spec->width = -spec->width;
      }
    } else if (!ReadNumber(&p, &spec->width)) {
      return Fail("width out of range");
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        if (!StarArgument(&spec->precision)) return false;
        // A negative '*' precision means none, as if no precision had been written.
        if (spec->precision < 0) spec->precision = -1;
      } else {
        // A bare '.' means precision 0.
        spec->precision = 0;
        if (!ReadNumber(&p, &spec->precision)) return Fail("precision out of range");
      }
    }
    if (!ParseLength(&p, spec)) return false;
    if (!*p) return Fail("format ends inside a conversion");
    // Units at or above 0x80 become '?', which no conversion case accepts.
    spec->conversion = static_cast<char>(*p < 0x80 ? *p : '?');
    *cursor = p + 1;
    return true;
  }

  bool ParseLength(const CharT** cursor, Spec* spec) {
    const CharT* p = *cursor;
    spec->length_given = true;
    // The three- and two-unit modifiers are tried before their one-unit prefixes, so "I64" is not
    // read as 'I' and "hh" is not read as 'h'.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      spec->int_bits = 64;
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'h' && p[1] == 'h') {
      spec->int_bits = 8;
      p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
      spec->int_bits = 64;
      p += 2;
    } else if (*p == 'h') {
      spec->int_bits = 16;
      spec->text_width = 'h';
      ++p;
    } else if (*p == 'l' || *p == 'w') {
      spec->text_width = 'l';  // long is 32 bits, as on the phone
      ++p;
    } else if (*p == 'I' || *p == 'z' || *p == 'j' || *p == 't' || *p == 'L' || *p == 'q') {
      spec->int_bits = 64;
      ++p;
    } else {
      // With no modifier the Spec keeps its defaults; the text and real conversions rely on
      // length_given to tell the difference.
      spec->length_given = false;
    }
    *cursor = p;
    return true;
  }

  bool Convert(const Spec& spec) {
    // A field this wide, or this many digits, can never be produced: refuse
    // it before any work (a precision only bounds text, so it is left).
    const bool text = spec.conversion == 's' || spec.conversion == 'S' ||
                      spec.conversion == 'c' || spec.conversion == 'C';
    // The width is never negative here: a negative '*' width was negated, and digits are read as
    // non-negative.
    if (static_cast<size_t>(spec.width) >= kMaxFormattedLength)
      return Fail("width beyond the length cap");
    if (!text && spec.precision >= 0 && static_cast<size_t>(spec.precision) >= kMaxFormattedLength)
      return Fail("precision beyond the length cap");
    switch (spec.conversion) {
      case '%':
        // A '*' inside %% still consumes an argument; nothing else in the spec changes the single
        // '%' written.
        out_.Put('%');
        return true;
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        return ConvertInteger(spec);
      case 'p':
        return ConvertPointer(spec);
      case 'c':
      case 'C':
      case 's':
      case 'S':
        return ConvertText(spec);
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        return ConvertDouble(spec);
      default:
        return Fail("unsupported conversion");
    }
  }

  // Writes prefix, zero fill and body within the field width.
  void EmitField(const Spec& spec, const char* prefix, size_t prefix_len, uint64_t zeros,
                 const char* body, size_t body_len) {
    uint64_t total = prefix_len + zeros + body_len;
    uint64_t pad =
        spec.width > 0 && static_cast<uint64_t>(spec.width) > total ? spec.width - total : 0;
    if (!spec.left) out_.Fill(' ', pad);
    out_.Append(prefix, prefix_len);
    out_.Fill('0', zeros);
    out_.Append(body, body_len);
    if (spec.left) out_.Fill(' ', pad);
  }

  void EmitUnsigned(const Spec& spec, uint64_t magnitude, const char* sign, int base, bool upper,
                    int min_digits) {
    const char* digit_set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[24];
    char* end = digits + sizeof(digits);
    char* begin = end;
    // Digits are written backwards from the end; 24 places hold the 22 octal digits of the largest
    // 64-bit value. A zero magnitude gives no digits here.
    for (uint64_t v = magnitude; v != 0; v /= base) *--begin = digit_set[v % base];
    size_t count = end - begin;
    int precision = spec.precision >= 0 ? spec.precision : min_digits;
    // min_digits supplies the lone '0' for a zero value. An explicit precision of 0 prints zero as
    // nothing, and a precision of 5 pads 42 to 00042.
    uint64_t zeros = static_cast<uint64_t>(precision) > count ? precision - count : 0;
    char prefix[3] = {0};
    size_t prefix_len = 0;
    if (*sign) prefix[prefix_len++] = *sign;
    if (spec.alt && base == 16 && magnitude != 0) {
      prefix[prefix_len++] = '0';
      prefix[prefix_len++] = upper ? 'X' : 'x';
    }
    // With '#', octal gets one leading zero only when neither the precision nor the digits already
    // give one, so %#o of 8 is 010 and of 0 is 0.
    if (spec.alt && base == 8 && zeros == 0 && (count == 0 || *begin != '0')) zeros = 1;
    if (spec.zero && !spec.left && spec.precision < 0 && spec.width > 0) {
      uint64_t used = prefix_len + zeros + count;
      // Zero fill takes the room that spaces would have used, placed between prefix and digits:
      // %#08x of 255 gives 0x0000ff.
      if (static_cast<uint64_t>(spec.width) > used) zeros += spec.width - used;
    }
    EmitField(spec, prefix, prefix_len, zeros, begin, count);
  }

  bool IntegerArgument(uint64_t* raw) {
    const FormatArg* arg = NextArg();
    if (!arg) return Fail("missing argument");
    if (arg->kind != FormatArg::kSigned && arg->kind != FormatArg::kUnsigned)
      return Fail("integer conversion given a non-integer argument");
    *raw = arg->u;
    return true;
  }

  bool ConvertInteger(const Spec& spec) {
    uint64_t raw = 0;
    if (!IntegerArgument(&raw)) return false;
    const int bits = spec.int_bits;
    const uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
    raw &= mask;
    const char c = spec.conversion;
    if (c == 'd' || c == 'i') {
      // The top bit of the masked width is the sign. For example, %hhd of 255 masks to 0xFF, which
      // is negative, so magnitude 1 prints as -1.
      bool negative = bits < 64 ? (raw >> (bits - 1)) & 1 : static_cast<int64_t>(raw) < 0;
      // Unsigned negation keeps the most negative value of each width intact.
      uint64_t magnitude = negative ? (~raw + 1) & mask : raw;
      const char* sign = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
      EmitUnsigned(spec, magnitude, sign, 10, false, 1);
      return true;
    }
    int base = c == 'o' ? 8 : c == 'u' ? 10 : 16;
    // Unsigned conversions ignore the '+' and space flags.
    EmitUnsigned(spec, raw, "", base, c == 'X', 1);
    return true;
  }

  bool ConvertPointer(const Spec& spec) {
    const FormatArg* arg = NextArg();
    if (!arg) return Fail("missing argument");
    const void* p;
    if (arg->kind == FormatArg::kPointer) {
      p = arg->p;
    } else if (arg->kind == FormatArg::kNarrowString) {
      p = arg->narrow;
    } else if (arg->kind == FormatArg::kWideString) {
      p = arg->wide;
    } else {
      return Fail("%p given a non-pointer argument");
    }
    // Upper-case hex, padded to two digits per pointer byte, so a null pointer prints as all
    // zeros; '#' adds "0X" only for a non-null one.
    EmitUnsigned(spec, reinterpret_cast<uintptr_t>(p), "", 16, true, 2 * sizeof(void*));
    return true;
  }

  // True when the conversion wants wide text.
  bool WantsWide(const Spec& spec) const {
    // An explicit 'h' or 'l'/'w' decides. Otherwise lower-case s and c take the format's own width
    // and upper-case S and C take the other, so %S in a narrow format reads wide text.
    if (spec.text_width) return spec.text_width == 'l';
    bool own = spec.conversion == 's' || spec.conversion == 'c';
    return own == kWideFormat;
  }

  template <typename SrcT>
  void EmitText(const Spec& spec, const SrcT* text, size_t len) {
    if constexpr (std::is_same_v<SrcT, CharT>) {
      // Width pads by output units, so text converted from the other encoding is padded by its
      // converted length.
      uint64_t pad =
          spec.width > 0 && static_cast<uint64_t>(spec.width) > len ? spec.width - len : 0;
      if (!spec.left) out_.Fill(' ', pad);
      out_.Append(text, len);
      if (spec.left) out_.Fill(' ', pad);
    } else if constexpr (kWideFormat) {
      std::u16string wide = UTF8ToWide(std::string_view(text, len));
      EmitText(spec, wide.data(), wide.size());
    } else {
      std::string utf8;
      WideBufferToUTF8(text, len, &utf8);
      EmitText(spec, utf8.data(), utf8.size());
    }
  }

  template <typename SrcT>
  static size_t BoundedLength(const SrcT* s, int precision) {
    size_t n = 0;
    while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n]) ++n;
    return n;
  }

  template <typename SrcT>
  void EmitString(const Spec& spec, const SrcT* s, size_t size, bool sized) {
    if (!s) {
      static const SrcT kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
      s = kNull;
      // The "(null)" text is scanned rather than sized, and a precision still cuts it: %.3s of
      // null gives "(nu".
      sized = false;
    }
    size_t len = sized ? size : BoundedLength(s, spec.precision);
    // A sized argument skips the scan but is still cut to the precision.
    if (spec.precision >= 0) len = std::min(len, static_cast<size_t>(spec.precision));
    EmitText(spec, s, len);
  }

  bool ConvertText(const Spec& spec) {
    // Only 'h', 'l' or 'w' may modify text; "hh", "ll" and the 64-bit modifiers fail here.
    if (spec.length_given && !spec.text_width) return Fail("length modifier not valid for text");
    const bool wide = WantsWide(spec);
    const FormatArg* arg = NextArg();
    if (!arg) return Fail("missing argument");
    if (spec.conversion == 'c' || spec.conversion == 'C') {
      if (arg->kind != FormatArg::kSigned && arg->kind != FormatArg::kUnsigned)
        return Fail("%c given a non-integer argument");
      if (wide) {
        // The integer is cut to one unit of the chosen width.
        char16_t unit = static_cast<char16_t>(arg->u);
        EmitText(spec, &unit, 1);
      } else {
        char byte = static_cast<char>(arg->u);
        EmitText(spec, &byte, 1);
      }
      return true;
    }
    // A null pointer given for a string prints "(null)" in the chosen width; a non-null pointer
    // fails the kind check below.
    if (arg->kind == FormatArg::kPointer && arg->p == nullptr) {
      if (wide) {
        EmitString<char16_t>(spec, nullptr, 0, false);
      } else {
        EmitString<char>(spec, nullptr, 0, false);
      }
      return true;
    }
    if (wide) {
      if (arg->kind != FormatArg::kWideString)
        return Fail("wide string conversion given another argument");
      EmitString(spec, arg->wide, arg->size, arg->sized);
    } else {
      if (arg->kind != FormatArg::kNarrowString)
        return Fail("narrow string conversion given another argument");
      EmitString(spec, arg->narrow, arg->size, arg->sized);
    }
    return true;
  }

  bool ConvertDouble(const Spec& spec) {
    // Accepted: no modifier, 'l' or 'w', or any modifier that selects 64 bits, such as 'L'.
    if (spec.length_given && spec.text_width != 'l' && spec.int_bits != 64)
      return Fail("length modifier not valid for a real");
    const FormatArg* arg = NextArg();
    if (!arg) return Fail("missing argument");
    if (arg->kind != FormatArg::kDouble) return Fail("real conversion given a non-real argument");
    const double value = arg->d;
    const char c = spec.conversion;
    const bool upper = c == 'F' || c == 'E' || c == 'G';
    // Taken from the sign bit, so -0.0 prints as -0.000000.
    const char* sign = std::signbit(value) ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    const size_t sign_len = std::strlen(sign);
    if (!std::isfinite(value)) {
      const char* word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
      // Infinity and NaN get no zero fill, only space padding.
      EmitField(spec, sign, sign_len, 0, word, 3);
      return true;
    }
    int precision = spec.precision >= 0 ? spec.precision : 6;
    std::chars_format format = std::chars_format::fixed;
    if (c == 'e' || c == 'E') format = std::chars_format::scientific;
    // Leaves room for the up to 309 integer digits of a finite double, the point and the exponent,
    // plus the precision's digits; Convert has already kept the precision below
    // kMaxFormattedLength.
    std::vector<char> text(static_cast<size_t>(precision) + 400);
    if (c == 'g' || c == 'G') {
      if (precision == 0) precision = 1;
      format = std::chars_format::general;
      // '#' keeps the trailing zeros that the general style drops, so the
      // style is picked by C's rule and written out in full: the exponent X
      // of the value rounded to P digits gives fixed with P-1-X decimals
      // when P > X >= -4, else scientific with P-1.
      if (spec.alt) {
        auto probe = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                   std::chars_format::scientific, precision - 1);
        if (probe.ec != std::errc()) return Fail("real out of range");
        const char* e = std::find(text.data(), probe.ptr, 'e');
        int exponent = 0;
        // Skips a '+', which from_chars rejects; a '-' is kept as the exponent's sign.
        std::from_chars(e + (e[1] == '+' ? 2 : 1), probe.ptr, exponent);
        // Example: 9.9999 at P=3 probes as 1.00e+01, so X=1 and fixed with one decimal gives 10.0.
        // Likewise, 0.0001234 at P=6 gives X=-4 and prints as 0.000123400.
        if (precision > exponent && exponent >= -4) {
          format = std::chars_format::fixed;
          precision = precision - 1 - exponent;
        } else {
          format = std::chars_format::scientific;
          precision -= 1;
        }
      }
    }
    auto result =
        std::to_chars(text.data(), text.data() + text.size(), std::fabs(value), format, precision);
    if (result.ec != std::errc()) return Fail("real out of range");
    std::string body(text.data(), result.ptr);
    // With '#', a result with no decimals keeps its point, placed before any exponent: %#.0f of 3
    // gives "3." and %#.0e gives "3.e+00".
    if (spec.alt && precision == 0 && format != std::chars_format::general) {
      size_t e = body.find('e');
      body.insert(e == std::string::npos ? body.size() : e, 1, '.');
    }
    // Only the exponent letter needs raising, since infinity and NaN were written above.
    if (upper)
      std::transform(body.begin(), body.end(), body.begin(),
                     [](char ch) { return ch == 'e' ? 'E' : ch; });
    uint64_t zeros = 0;
    // Zeros go between sign and digits, even when a precision is given: %08.2f of -3.5 gives
    // -0003.50.
    if (spec.zero && !spec.left && static_cast<uint64_t>(spec.width) > sign_len + body.size())
      zeros = spec.width - sign_len - body.size();
    EmitField(spec, sign, sign_len, zeros, body.data(), body.size());
    return true;
  }

  Output<CharT> out_;
  const CharT* format_;
  FormatArgs args_;
  size_t next_arg_ = 0;
};

}  // namespace

int FormatPrintf(char* buffer, size_t size, const char* format, FormatArgs args) {
  // Returns the full length the text needs, even when the buffer held less, or -1 on error.
  return Formatter<char>(buffer, size, format, args).Run();
}

int FormatPrintf(char16_t* buffer, size_t size, const char16_t* format, FormatArgs args) {
  return Formatter<char16_t>(buffer, size, format, args).Run();
}
