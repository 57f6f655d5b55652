// Fuzz entry point for JSONReader: any input must be refused or read without
// a crash, and whatever is read must survive a trip through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (bool allow_trailing_comma : {false, true}) {
    int code = 0;
    std::string message;
    std::unique_ptr<Value> root(
        JSONReader::ReadAndReturnError(input, allow_trailing_comma, &code, &message));
    if (!root) {
      if (code == JSONReader::JSON_ERROR_NONE || message.empty())
        abort();
      continue;
    }
    std::string written;
    JSONWriter::Write(root.get(), false, &written);
    std::unique_ptr<Value> again(JSONReader::Read(written, false));
    if (!again || !again->Equals(root.get()))
      abort();
  }
  return 0;
}
