// Forms posted over HTTPS (libcurl, loaded on the first post: curl_library.h). Only "https"
// addresses are reached, and only a server whose certificate a trusted authority signed for the
// address's host name: an unchecked certificate is never accepted. Redirections are not followed.
// Nothing of the request (the form may carry a password) is written anywhere: libcurl's own
// messages are not enabled, and an answer's `detail` names the failure, never the form.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xb::os {

// Name and value pairs of an "application/x-www-form-urlencoded" text, in order. Bytes are
// percent-encoded as they are (Windows-1252 texts travel as Windows-1252).
using FormFields = std::vector<std::pair<std::string, std::string>>;

// "name=value&..." with every byte but letters, digits and "-._~" written "%XX" (blank as "+").
std::string FormEncode(const FormFields& fields);
// The pairs of an encoded form; a field without "=" has an empty value, "+" is a blank and a
// "%" not followed by two hexadecimal digits is kept as it is.
FormFields FormDecode(std::string_view text);

struct HttpsPost {
  std::string url;      // "https://host[:port]/path"; any other scheme is refused unsent
  std::string form;     // the body, FormEncode'd
  std::string ca_file;  // empty: the system's authorities; else the PEM file of those trusted
  long connect_timeout_seconds = 15;
  long timeout_seconds = 60;
};

struct HttpsAnswer {
  enum Kind {
    kAnswered,     // the server answered; `status` and `body` hold its answer
    kUnreachable,  // no connection: name not resolved, refused, timed out, broken off
    kNotTrusted,   // the server's certificate could not be checked, or the TLS handshake failed
    kFailed,       // anything else (no libcurl, a refused address, an answer too large)
  };
  Kind kind = kFailed;
  long status = 0;
  std::string body;
  std::string detail;  // why, when not kAnswered
};

// An answer larger than this is refused (kFailed): a server never fills the memory.
inline constexpr size_t kMaxHttpsAnswer = 1 << 20;

// Posts the form and waits for the answer (at most the time-outs). Thread-safe.
HttpsAnswer PostHttps(const HttpsPost& post);

}  // namespace xb::os
