// JSONWriter: a value tree as JSON text.
#ifndef WUZO_BASE_JSON_JSON_WRITER_H_
#define WUZO_BASE_JSON_JSON_WRITER_H_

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

  std::string* json_string_;
  bool pretty_print_;
};

#endif  // WUZO_BASE_JSON_JSON_WRITER_H_
