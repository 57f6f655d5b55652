// One reply of the fake service, with the faults it can carry: a gzip body,
// a connection cut half-way through the body, and a hold until a gate opens
// or a delay passes.
#ifndef FAKE_SERVICE_REPLY_H_
#define FAKE_SERVICE_REPLY_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_service/gate.h"

namespace fake_service {

struct Reply {
  // When set, the path's handler makes the status and body; the fault fields
  // below still apply to what it makes.
  bool from_handler = false;
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // Compress the body with gzip before sending.
  bool gzip = false;
  // Sent as "Content-Encoding" when not empty, whatever the body is.
  std::string content_encoding;
  // Announce the whole length, send the first half of the body, then close
  // (a chunked body: send the chunks of its first half, then close).
  bool cut_mid_body = false;
  // Send the body in chunks without announcing its length.
  bool chunked = false;
  // Held until this gate opens (or the service stops).
  std::shared_ptr<Gate> gate;
  // Held this long first (for runs of the program, where no test opens gates).
  int delay_ms = 0;

  static Reply Json(int status, const nlohmann::json& body);
  // 400 with {"error": text}.
  static Reply Error(const std::string& text);
  static Reply Raw(int status, std::string body,
                   std::string content_type = "text/html");
  // The path's handler answers.
  static Reply FromHandler();

  // Compresses the body and labels it "Content-Encoding: gzip".
  Reply& Gzipped();
  Reply& CutMidBody();
  Reply& Chunked();
  Reply& HeldBy(std::shared_ptr<Gate> held_by);
};

// Reads a reply from its seed-file form:
//   {"status": 200, "body": <text or any JSON value>, "content_type": "..",
//    "gzip": true, "content_encoding": "..", "cut": true, "chunked": true,
//    "delay_ms": 100,
//    "handler": true, "headers": {"Name": "value"}}
// Every member is optional. Returns false with a reason in *error.
bool ReplyFromJson(const nlohmann::json& value, Reply* reply,
                   std::string* error);

// gzip (RFC 1952) compression and decompression with zlib.
std::string GzipCompress(const std::string& data);
bool GzipDecompress(const std::string& data, std::string* out);

}  // namespace fake_service

#endif  // FAKE_SERVICE_REPLY_H_
