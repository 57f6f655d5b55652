/*
 * Builds the fake service's replies: factory functions set the status, body and content type, and
 * chainable setters mark faults such as gzip, a cut body, chunking or a gate. ReplyFromJson fills
 * a Reply from a seed-file object member by member and stops at the first member it cannot read.
 * GzipCompress and GzipDecompress wrap zlib's deflate and inflate with a gzip header, and signal
 * any failure with an empty string or false.
 */
#include "fake_service/reply.h"

#include <zlib.h>

namespace fake_service {

Reply Reply::Json(int status, const nlohmann::json& body) {
  Reply reply;
  reply.status = status;
  // Texts taken from a request may hold bytes that are not UTF-8.
  reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return reply;
}

Reply Reply::Error(const std::string& text) {
  return Json(400, {{"error", text}});
}

Reply Reply::Raw(int status, std::string body, std::string content_type) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.content_type = std::move(content_type);
  return reply;
}

Reply Reply::FromHandler() {
  Reply reply;
  reply.from_handler = true;
  return reply;
}

Reply& Reply::Gzipped() {
  gzip = true;
  // The encoding label is set here as well, so a gzipped reply needs no separate content_encoding.
  content_encoding = "gzip";
  return *this;
}

Reply& Reply::CutMidBody() {
  cut_mid_body = true;
  return *this;
}

Reply& Reply::Chunked() {
  chunked = true;
  return *this;
}

Reply& Reply::HeldBy(std::shared_ptr<Gate> held_by) {
  gate = std::move(held_by);
  return *this;
}

bool ReplyFromJson(const nlohmann::json& value, Reply* reply,
                   std::string* error) {
  if (!value.is_object()) {
    *error = "a reply is not an object";
    return false;
  }
  Reply result;
  // Any unknown member is refused, so a misspelt key is reported rather than ignored.
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    bool ok = true;
    if (key == "status") {
      ok = v.is_number_integer();
      if (ok) result.status = v.get<int>();
    } else if (key == "body") {
      // A non-string body is sent as its compact JSON text: {"a": 1} becomes the body {"a":1}.
      result.body = v.is_string() ? v.get<std::string>() : v.dump();
    } else if (key == "content_type") {
      ok = v.is_string();
      if (ok) result.content_type = v.get<std::string>();
    } else if (key == "gzip") {
      ok = v.is_boolean();
      // Members are visited in sorted key order, so "gzip" comes after "content_encoding"; when
      // both are given and gzip is true, the encoding ends as "gzip".
      if (ok && v.get<bool>()) result.Gzipped();
    } else if (key == "content_encoding") {
      ok = v.is_string();
      if (ok) result.content_encoding = v.get<std::string>();
    } else if (key == "cut") {
      ok = v.is_boolean();
      if (ok) result.cut_mid_body = v.get<bool>();
    } else if (key == "chunked") {
      ok = v.is_boolean();
      if (ok) result.chunked = v.get<bool>();
    } else if (key == "delay_ms") {
      ok = v.is_number_integer() && v.get<int>() >= 0;
      if (ok) result.delay_ms = v.get<int>();
    } else if (key == "handler") {
      ok = v.is_boolean();
      if (ok) result.from_handler = v.get<bool>();
    } else if (key == "headers") {
      ok = v.is_object();
      // The loop stops at the first non-string value, and headers keep the object's sorted name
      // order.
      for (auto h = v.begin(); ok && h != v.end(); ++h) {
        ok = h.value().is_string();
        if (ok) result.headers.emplace_back(h.key(), h.value().get<std::string>());
      }
    } else {
      ok = false;
    }
    if (!ok) {
      *error = "bad reply member '" + key + "'";
      return false;
    }
  }
  *reply = std::move(result);
  return true;
}

std::string GzipCompress(const std::string& data) {
  z_stream stream = {};
  // Window bits 15 + 16: a gzip wrapper, not zlib's own.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::string();
  }
  // The buffer is sized from deflateBound so that a single deflate call with Z_FINISH has room to
  // end the stream.
  std::string out(deflateBound(&stream, data.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Success always yields at least the gzip header and trailer, even for empty input, so an empty
  // result means failure.
  return result == Z_STREAM_END ? out : std::string();
}

bool GzipDecompress(const std::string& data, std::string* out) {
  z_stream stream = {};
  // 31 is again 15 + 16, so only gzip-wrapped input is accepted.
  if (inflateInit2(&stream, 31) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string result;
  char buffer[16384];
  int code = Z_OK;
  // Inflates 16 KiB at a time while zlib reports progress; the end of the stream or any error ends
  // the loop.
  while (code == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    code = inflate(&stream, Z_NO_FLUSH);
    result.append(buffer, sizeof(buffer) - stream.avail_out);
  }
  inflateEnd(&stream);
  // Any code other than Z_STREAM_END, including input that stops early, fails and leaves *out
  // untouched.
  if (code != Z_STREAM_END) return false;
  *out = std::move(result);
  return true;
}

}  // namespace fake_service
