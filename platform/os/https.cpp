#include "platform/os/https.h"

#include <cctype>

#include "platform/os/curl_library.h"

namespace xb::os {
namespace {

// Upper-case digits for the %XX escapes, indexed by a nibble 0..15, so byte 0xE9 is written "%E9".
constexpr char kFormHex[] = "0123456789ABCDEF";

// The bytes FormEncode writes unescaped: letters and digits as isalnum sees them in the current C
// locale, plus "-._~".
bool FormUnreserved(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

// The value of one hexadecimal digit in either case, or -1 for anything else, which makes
// FormDecodePart keep a bad escape as it is.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one name or value: '+' becomes a blank and a valid %XX one byte, so "a+b%26c" gives "a
// b&c", while "%4" or "%zz" are copied unchanged.
std::string FormDecodePart(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 &&
               HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Collects the body of one transfer; too_large records that the cap, not the server, ended it.
struct AnswerSink {
  std::string body;
  bool too_large = false;
};

// libcurl's write callback, given size*count bytes per call. Returning 0 instead of n makes
// libcurl abort the transfer with a write error, which PostHttps reports as kFailed.
size_t TakeAnswer(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<AnswerSink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > kMaxHttpsAnswer) {
    sink->too_large = true;
    return 0;  // ends the transfer
  }
  sink->body.append(data, n);
  return n;
}

bool StartsWithHttps(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

// Joins the pairs as name=value with '&' between them and escapes both sides, so {{"a b","x&y"}}
// gives "a+b=x%26y"; an empty list gives "".
std::string FormEncode(const FormFields& fields) {
  std::string out;
  auto encode = [&out](std::string_view s) {
    for (unsigned char c : s) {
      if (FormUnreserved(c)) {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += kFormHex[c >> 4];
        out += kFormHex[c & 15];
      }
    }
  };
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    encode(name);
    out += '=';
    encode(value);
  }
  return out;
}

// Splits at each '&', skipping empty parts ("a=1&&b" gives two fields), and each part at its first
// '=' only, so "k=a=b" has the value "a=b". Pieces are decoded after splitting, so an escaped %26
// or %3D stays inside its field.
FormFields FormDecode(std::string_view text) {
  FormFields fields;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      fields.emplace_back(FormDecodePart(part), std::string());
    } else {
      fields.emplace_back(FormDecodePart(part.substr(0, eq)), FormDecodePart(part.substr(eq + 1)));
    }
  }
  return fields;
}

HttpsAnswer PostHttps(const HttpsPost& post) {
  HttpsAnswer answer;
  if (!StartsWithHttps(post.url)) {
    answer.detail = "https: only https:// addresses are reached";
    return answer;
  }
  // With no transfer the answer goes back as kFailed, carrying whatever detail NewCurlTransfer
  // left.
  CURL* curl = NewCurlTransfer("https", &answer.detail);
  if (curl == nullptr) return answer;
  const CurlLibrary& lib = Curl();
  AnswerSink sink;
  // libcurl writes its own message here; the zero fill lets an empty buffer show that none was
  // written, so easy_strerror is used instead.
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers =
      lib.slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  lib.easy_setopt(curl, CURLOPT_URL, post.url.c_str());
  // Limits the transfer to https at libcurl's level as well, on top of StartsWithHttps.
  lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!post.ca_file.empty()) lib.easy_setopt(curl, CURLOPT_CAINFO, post.ca_file.c_str());
  // With redirects off, a 3xx reply comes back as kAnswered with its status rather than sending
  // the form on to another address.
  lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  lib.easy_setopt(curl, CURLOPT_POST, 1L);
  lib.easy_setopt(curl, CURLOPT_POSTFIELDS, post.form.c_str());
  lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.form.size()));
  lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeAnswer);
  lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // Keeps libcurl from using signals for its time-outs, which calls from several threads at once
  // need.
  lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, post.connect_timeout_seconds);
  lib.easy_setopt(curl, CURLOPT_TIMEOUT, post.timeout_seconds);
  lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = lib.easy_perform(curl);
  long status = 0;
  // Read whatever the result; it stays 0 when no status line arrived.
  lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  answer.status = status;
  answer.detail = "https: ";
  // The detail is built for every outcome and is cleared only on CURLE_OK.
  answer.detail += error[0] != '\0' ? error : lib.easy_strerror(code);
  switch (code) {
    case CURLE_OK:
      answer.kind = HttpsAnswer::kAnswered;
      answer.body = std::move(sink.body);
      answer.detail.clear();
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      answer.kind = HttpsAnswer::kUnreachable;
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      answer.kind = HttpsAnswer::kNotTrusted;
      break;
    default:
      answer.kind = HttpsAnswer::kFailed;
      // A body over the cap ends in the write error that lands here; the fixed text replaces
      // libcurl's message.
      if (sink.too_large) answer.detail = "https: the answer is larger than 1 MiB";
      break;
  }
  // Freed only after easy_perform, since the transfer uses the header list until it ends.
  lib.slist_free_all(headers);
  lib.easy_cleanup(curl);
  return answer;
}

}  // namespace xb::os
