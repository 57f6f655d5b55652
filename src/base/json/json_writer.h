// JSONWriter: a value tree as JSON text.
#ifndef WUZO_BASE_JSON_JSON_WRITER_H_
#define WUZO_BASE_JSON_JSON_WRITER_H_

#include <cstddef>
#include <cstring>
#include <string>

class Value;

class JSONWriter {
 public:
  // Replaces `json` with the JSON text of `node`. The text is ASCII only
  // (see QuoteJsonString); object keys come out in UTF-16 order. Reals are
  // written in their shortest round-trip form and always read back as reals
  // (3.0, 0.5, 1e+21). The compact form has no whitespace; the pretty form
  // breaks objects into lines with CR LF and 3-space indents and ends with
  // CR LF. Never fails.
  static void Write(const Value* node, bool pretty_print, std::string* json);

 private:
  JSONWriter(std::string* json, bool pretty_print);

  void BuildJSONString(const Value* node, int depth);
  void IndentLine(int depth);

  // Punctuation and numbers gather in `pending_` and go to the output in
  // runs: many small appends to a string cost more than the text itself.
  // Room for `size` bytes at the end of what is pending.
  char* Room(size_t size) {
    if (pending_size_ + size > sizeof(pending_))
      Flush();
    return pending_ + pending_size_;
  }
  void Append(char c) { *Room(1) = c, ++pending_size_; }
  void Append(const char* text, size_t length) {
    memcpy(Room(length), text, length);
    pending_size_ += length;
  }
  // Moves what is pending to the output.
  void Flush();

  std::string* json_string_;
  bool pretty_print_;
  char pending_[512];
  size_t pending_size_ = 0;
};

#endif  // WUZO_BASE_JSON_JSON_WRITER_H_
