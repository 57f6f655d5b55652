#include "base/json/json_writer.h"

#include <charconv>
#include <cstring>

#include "base/dtoa.h"
#include "base/json/string_escape.h"
#include "base/logging.h"
#include "base/values.h"

namespace {

const char kPrettyPrintLineEnding[] = "\r\n";

// The most a number takes: a real's shortest text with a "0" put before
// its point or ".0" after it, or a 64-bit integer.
const size_t kMaxNumberLength = base::kShortestDoubleBufferSize + 3;

// Writes the shortest round-trip text of `value` at `out` (room for
// kMaxNumberLength), made to read back as a real: ".0" when it has neither
// point nor exponent, and a "0" before a leading point. Returns its length.
size_t WriteReal(double value, char* out) {
  char buffer[kMaxNumberLength];
  char* text = buffer + 1;
  bool plain = false;
  size_t length = static_cast<size_t>(base::FormatShortestDoubleEnd(value, text, &plain) - text);
  if (plain) {
    memcpy(text + length, ".0", 2);
    length += 2;
  }
  if (text[0] == '.') {
    *--text = '0';
    ++length;
  } else if (length >= 2 && text[0] == '-' && text[1] == '.') {
    // "-.5" becomes "-0.5".
    *--text = '-';
    text[1] = '0';
    ++length;
  }
  // A copy of fixed size is a few moves; the room allows it.
  memcpy(out, text, kMaxNumberLength - 1);
  return length;
}

}  // namespace

void JSONWriter::Write(const Value* node, bool pretty_print, std::string* json) {
  json->clear();
  json->reserve(1024);
  JSONWriter writer(json, pretty_print);
  writer.BuildJSONString(node, 0);
  if (pretty_print)
    writer.Append(kPrettyPrintLineEnding, 2);
  writer.Flush();
}

JSONWriter::JSONWriter(std::string* json, bool pretty_print)
    : json_string_(json), pretty_print_(pretty_print) {}

void JSONWriter::Flush() {
  json_string_->append(pending_, pending_size_);
  pending_size_ = 0;
}

void JSONWriter::BuildJSONString(const Value* node, int depth) {
  switch (node->GetType()) {
    case Value::TYPE_NULL:
      Append("null", 4);
      break;
    case Value::TYPE_BOOLEAN: {
      bool value = false;
      node->GetAsBoolean(&value);
      if (value)
        Append("true", 4);
      else
        Append("false", 5);
      break;
    }
    case Value::TYPE_INTEGER: {
      int64_t value = 0;
      node->GetAsInteger64(&value);
      // Plain decimal, as "%I64d" writes it.
      char* room = Room(kMaxNumberLength);
      pending_size_ += static_cast<size_t>(std::to_chars(room, room + kMaxNumberLength, value).ptr - room);
      break;
    }
    case Value::TYPE_REAL: {
      double value = 0;
      node->GetAsReal(&value);
      char* room = Room(kMaxNumberLength);
      pending_size_ += WriteReal(value, room);
      break;
    }
    case Value::TYPE_STRING:
      Flush();
      QuoteJsonUTF8String(static_cast<const StringValue*>(node)->value(), true, json_string_);
      break;
    case Value::TYPE_LIST: {
      Append('[');
      if (pretty_print_)
        Append(' ');
      const ListValue* list = static_cast<const ListValue*>(node);
      for (size_t i = 0; i < list->GetSize(); ++i) {
        if (i != 0) {
          Append(',');
          if (pretty_print_)
            Append(' ');
        }
        Value* element = nullptr;
        list->Get(i, &element);
        BuildJSONString(element, depth);
      }
      if (pretty_print_)
        Append(' ');
      Append(']');
      break;
    }
    case Value::TYPE_DICTIONARY: {
      Append('{');
      if (pretty_print_)
        Append(kPrettyPrintLineEnding, 2);
      const DictionaryValue* dictionary = static_cast<const DictionaryValue*>(node);
      for (auto key = dictionary->begin_keys(); key != dictionary->end_keys(); ++key) {
        if (key != dictionary->begin_keys()) {
          Append(',');
          if (pretty_print_)
            Append(kPrettyPrintLineEnding, 2);
        }
        if (pretty_print_)
          IndentLine(depth + 1);
        Flush();
        QuoteJsonString(*key, true, json_string_);
        if (pretty_print_)
          Append(": ", 2);
        else
          Append(':');
        BuildJSONString(key.value(), depth + 1);
      }
      if (pretty_print_) {
        Append(kPrettyPrintLineEnding, 2);
        IndentLine(depth);
      }
      Append('}');
      break;
    }
    default:
      DCHECK(false) << "unknown json type";
  }
}

void JSONWriter::IndentLine(int depth) {
  Flush();
  json_string_->append(static_cast<size_t>(depth) * 3, ' ');
}
