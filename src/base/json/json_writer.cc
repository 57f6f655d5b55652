#include "base/json/json_writer.h"

#include <charconv>

#include "base/dtoa.h"
#include "base/json/string_escape.h"
#include "base/logging.h"
#include "base/values.h"

namespace {

const char kPrettyPrintLineEnding[] = "\r\n";

// The shortest round-trip text of `value`, made to read back as a real.
std::string RealToJson(double value) {
  char buffer[base::kShortestDoubleBufferSize];
  std::string text = base::FormatShortestDouble(value, buffer);
  if (text.find_first_of(".eE") == std::string::npos)
    text.append(".0");
  if (text[0] == '.')
    text.insert(0, "0");
  else if (text.size() >= 2 && text[0] == '-' && text[1] == '.')
    text.insert(1, "0");
  return text;
}

}  // namespace

void JSONWriter::Write(const Value* node, bool pretty_print, std::string* json) {
  json->clear();
  json->reserve(1024);
  JSONWriter writer(json, pretty_print);
  writer.BuildJSONString(node, 0);
  if (pretty_print)
    json->append(kPrettyPrintLineEnding);
}

JSONWriter::JSONWriter(std::string* json, bool pretty_print)
    : json_string_(json), pretty_print_(pretty_print) {}

void JSONWriter::BuildJSONString(const Value* node, int depth) {
  switch (node->GetType()) {
    case Value::TYPE_NULL:
      json_string_->append("null");
      break;
    case Value::TYPE_BOOLEAN: {
      bool value = false;
      node->GetAsBoolean(&value);
      json_string_->append(value ? "true" : "false");
      break;
    }
    case Value::TYPE_INTEGER: {
      int64_t value = 0;
      node->GetAsInteger64(&value);
      // Plain decimal, as "%I64d" writes it.
      char digits[24];
      json_string_->append(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
      break;
    }
    case Value::TYPE_REAL: {
      double value = 0;
      node->GetAsReal(&value);
      json_string_->append(RealToJson(value));
      break;
    }
    case Value::TYPE_STRING:
      QuoteJsonUTF8String(static_cast<const StringValue*>(node)->value(), true, json_string_);
      break;
    case Value::TYPE_LIST: {
      json_string_->push_back('[');
      if (pretty_print_)
        json_string_->push_back(' ');
      const ListValue* list = static_cast<const ListValue*>(node);
      for (size_t i = 0; i < list->GetSize(); ++i) {
        if (i != 0) {
          json_string_->push_back(',');
          if (pretty_print_)
            json_string_->push_back(' ');
        }
        Value* element = nullptr;
        list->Get(i, &element);
        BuildJSONString(element, depth);
      }
      if (pretty_print_)
        json_string_->push_back(' ');
      json_string_->push_back(']');
      break;
    }
    case Value::TYPE_DICTIONARY: {
      json_string_->push_back('{');
      if (pretty_print_)
        json_string_->append(kPrettyPrintLineEnding);
      const DictionaryValue* dictionary = static_cast<const DictionaryValue*>(node);
      for (auto key = dictionary->begin_keys(); key != dictionary->end_keys(); ++key) {
        if (key != dictionary->begin_keys()) {
          json_string_->push_back(',');
          if (pretty_print_)
            json_string_->append(kPrettyPrintLineEnding);
        }
        if (pretty_print_)
          IndentLine(depth + 1);
        QuoteJsonString(*key, true, json_string_);
        json_string_->append(pretty_print_ ? ": " : ":");
        BuildJSONString(key.value(), depth + 1);
      }
      if (pretty_print_) {
        json_string_->append(kPrettyPrintLineEnding);
        IndentLine(depth);
      }
      json_string_->push_back('}');
      break;
    }
    default:
      DCHECK(false) << "unknown json type";
  }
}

void JSONWriter::IndentLine(int depth) {
  json_string_->append(static_cast<size_t>(depth) * 3, ' ');
}
