// Where wrapped text may end its lines: the one rule that DrawTextW's word
// break and the program's styled text both follow. A line may end after
// blanks (which hang past its end and are dropped there) and between CJK
// characters, never before closing or after opening punctuation, and never
// inside a surrogate pair. An embedded object (U+FFFC, such as an emoticon
// image in styled text) breaks like a CJK character. Text without any such
// place is a word that only a forced break may cut.
#ifndef WUZO_PLATFORM_GDI_LINE_BREAK_H_
#define WUZO_PLATFORM_GDI_LINE_BREAK_H_

namespace platform {

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Stands for an embedded object in the text around it.
constexpr char16_t kObjectReplacementChar = u'\uFFFC';

// Whether `c` is a blank: it may hang past a line's end and is dropped at a
// break, at the end of the line before it and at the start of the next.
bool IsBreakBlank(char16_t c);

// Whether a line may end between the characters `before` and `after`.
bool CanBreakBetween(char16_t before, char16_t after);

// The last place k with start < k <= limit and k < count where a line that
// starts at text[start] may end (just before text[k]); -1 when none does.
int LastLineBreak(const char16_t* text, int count, int start, int limit);

// The first place k with start < k < count where a line may end; `count`
// when none does.
int NextLineBreak(const char16_t* text, int count, int start);

}  // namespace platform

#endif  // WUZO_PLATFORM_GDI_LINE_BREAK_H_
