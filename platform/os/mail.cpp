/*
 * Builds a standard Internet mail message from a MailMessage, then either stores it as a file in
 * an outbox folder or hands it to an SMTP server through libcurl. ComposeMail first checks the
 * sender, recipients, subject and attachment names, refusing with an invalid-parameter status. It
 * then assembles the headers with the Mailbox, HeaderText and DateHeader helpers and the body with
 * QuotedPrintable, adding a multipart/mixed wrapper when there are attachments. WriteToOutbox and
 * SendSmtp each take the composed bytes on their own; SendSmtp streams them through ReadUpload and
 * maps libcurl's result and the server's reply onto an SmtpOutcome kind.
 */
#include "platform/os/mail.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/os/curl_library.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/trim.h"

namespace xb::os {
namespace {

// Upper-case hex digits. Quoted-printable and percent-encoding both index this with a byte's high
// nibble (c >> 4) and low nibble (c & 15), so byte 0xE9 becomes "E9".
constexpr char kHex[] = "0123456789ABCDEF";
// Quoted-printable lines are at most 76 characters, the soft break's '=' included.
constexpr size_t kQpLine = 76;
// An encoded word is at most 75 characters.
constexpr size_t kEncodedWord = 75;

// True only when every byte is in 32..126, so an empty string counts as plain. A tab or any byte
// of 0x80 and up sends a header text through encoded words.
bool PlainAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

// Accepts printable ASCII except the space and the listed specials. It vets every address byte and
// also filters the Message-ID part, so no quote, bracket, comma or semicolon reaches a header by
// either route.
bool AddressChar(unsigned char c) {
  if (c <= 32 || c >= 127) return false;
  return std::string_view("\"(),:;<>[\\]").find(static_cast<char>(c)) == std::string_view::npos;
}

// "=?windows-1252?Q?...?=" words, folded onto continuation lines.
std::string EncodedWords(std::string_view text) {
  // Every word begins with kOpen. The 2 in the length check below is the closing "?=".
  static constexpr std::string_view kOpen = "=?windows-1252?Q?";
  std::string out;
  std::string word;
  // Closes the current word. Every word after the first starts on a folded continuation line (CR
  // LF, then a space).
  auto flush = [&] {
    if (!out.empty()) out += "\r\n ";
    out.append(kOpen).append(word).append("?=");
    word.clear();
  };
  for (unsigned char c : text) {
    std::string piece;
    // The literal set is kept narrow: '_', '=', '?' and every other byte are hex-encoded, so none
    // of them can end the word early or be read as a space.
    if (c == ' ') {
      piece = "_";
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '!' || c == '*' || c == '+' || c == '-' || c == '/') {
      piece = static_cast<char>(c);
    } else {
      piece = {'=', kHex[c >> 4], kHex[c & 15]};
    }
    // kOpen is 17 characters, so a word holds at most 75 - 17 - 2 = 56 encoded characters. A piece
    // is moved whole, so an "=XX" triple is never split across two words.
    if (kOpen.size() + word.size() + piece.size() + 2 > kEncodedWord) flush();
    word += piece;
  }
  if (!word.empty() || out.empty()) flush();
  return out;
}

// A header's unstructured text (Subject).
std::string HeaderText(std::string_view text) {
  return PlainAscii(text) ? std::string(text) : EncodedWords(text);
}

// Returns the bare address when there is no name. A plain-ASCII name is quoted with '"' and '\'
// escaped. A name with other bytes becomes encoded words, left unquoted.
std::string Mailbox(const MailAddress& a) {
  if (a.name.empty()) return a.address;
  std::string name;
  if (!PlainAscii(a.name)) {
    name = EncodedWords(a.name);
  } else {
    name = "\"";
    for (char c : a.name) {
      if (c == '"' || c == '\\') name += '\\';
      name += c;
    }
    name += '"';
  }
  return name + " <" + a.address + ">";
}

// The body in quoted-printable: CR LF, a lone LF or a lone CR of the text are line breaks;
// blanks before a break and every byte outside printable ASCII are encoded.
std::string QuotedPrintable(std::string_view text) {
  // column counts the characters on the current output line. put inserts a soft break "=\r\n"
  // before any piece that would pass 75 characters, leaving room for that '='.
  std::string out;
  size_t column = 0;
  auto put = [&](std::string_view piece) {
    if (column + piece.size() > kQpLine - 1) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break: the LF is skipped so it does not emit a second break. A lone CR
      // or a lone LF also comes out as CR LF.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      column = 0;
      continue;
    }
    // True when the next byte is a break or the text ends here. A blank in that position is
    // hex-encoded instead of sent literally.
    const bool at_line_end =
        i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
    // '=' is never literal; it always becomes "=3D". Tabs and blanks are literal only mid-line.
    const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !at_line_end);
    // A '.' or "From " at a line's start is encoded too: some carriers change them.
    const bool line_start_risk =
        column == 0 && (c == '.' || text.substr(i, 5) == std::string_view("From "));
    if (literal && !line_start_risk) {
      put(std::string_view(reinterpret_cast<const char*>(&text[i]), 1));
    } else {
      const char encoded[3] = {'=', kHex[c >> 4], kHex[c & 15]};
      put(std::string_view(encoded, 3));
    }
  }
  return out;
}

// Takes the date and time of day from now. The UTC offset, however, comes from the machine's local
// zone at the moment of the call (std::time), not from now.
std::string DateHeader(const WallTime& now) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Sakamoto's day of the week.
  static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the previous year. (month + 11) % 12 maps months 1..12
  // to indexes 0..11. For 2024-03-01: 2024 + 506 - 20 + 5 + kMonthOffset[2] (which is 2) + 1 =
  // 2518, and 2518 % 7 = 5, giving "Fri".
  int y = now.year - (now.month < 3 ? 1 : 0);
  const int weekday = (y + y / 4 - y / 100 + y / 400 + kMonthOffset[(now.month + 11) % 12] + now.day) % 7;
  const time_t t = std::time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is seconds east of UTC. For example, -18000 gives -300 minutes, printed as "-0500".
  const long offset_minutes = local.tm_gmtoff / 60;
  const long abs_offset = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  // 49,530,000,000 microseconds gives 49530 seconds, printed as 13:45:30.
  const int64_t seconds = now.micros_since_midnight / 1000000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[weekday],
                now.day, kMonths[(now.month + 11) % 12], now.year,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60), offset_minutes < 0 ? '-' : '+', abs_offset / 60,
                abs_offset % 60);
  return buf;
}

// Keeps only letters, digits, '-' and '.' of the host name so it can follow '@' in the Message-ID.
// Falls back to "localhost" when nothing is left.
std::string HostForIds() {
  std::string host;
  for (char c : CurrentEnv().HostName()) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
        c == '.') {
      host += c;
    }
  }
  return host.empty() ? std::string("localhost") : host;
}

// Every validation failure in ComposeMail returns through this: an invalid-parameter status with
// an empty path and the given detail.
Status Refuse(std::string detail) {
  return Status::Error(OsError::kInvalidParameter, "", std::move(detail));
}

// A list of recipients as one header value; false when one does not parse.
bool AddressList(const std::vector<std::string>& list, std::string* out) {
  // Stops at the first entry that does not parse. Entries after the first are joined with a comma
  // and a folded line. An empty list leaves out empty and returns true, which is how ComposeMail
  // skips the Cc header.
  for (const std::string& text : list) {
    MailAddress a;
    if (!ParseMailAddress(text, &a)) return false;
    if (!out->empty()) out->append(",\r\n ");
    out->append(Mailbox(a));
  }
  return true;
}

// The same part layout serves the single-part body, the first multipart part and every attachment:
// MIME headers, a blank line, the encoded text and a closing CR LF.
std::string PlainPart(std::string_view text) {
  return "Content-Type: text/plain; charset=windows-1252\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
         QuotedPrintable(text) + "\r\n";
}

// A plain-ASCII name without '"' or '\' is quoted. Any other name keeps letters, digits, '.', '-'
// and '_' and percent-encodes the rest, so byte 0xEF in "na\xEFve.txt" gives
// "windows-1252''na%EFve.txt". ComposeMail tells the two forms apart by the leading quote.
std::string AttachmentName(std::string_view name) {
  if (PlainAscii(name) && name.find_first_of("\"\\") == std::string_view::npos) {
    return "\"" + std::string(name) + "\"";
  }
  // RFC 2231: charset'language'percent-encoded.
  std::string out = "windows-1252''";
  for (unsigned char c : name) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
        c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

}  // namespace

bool ParseMailAddress(std::string_view text, MailAddress* out) {
  text = TrimSpaceAndTab(text);
  MailAddress a;
  std::string_view address = text;
  const size_t open = text.find('<');
  if (open != std::string_view::npos) {
    // Once a '<' is present the text must end in '>'. The substring below drops both brackets, and
    // whatever precedes '<' becomes the display name.
    if (text.back() != '>') return false;
    address = TrimSpaceAndTab(text.substr(open + 1, text.size() - open - 2));
    a.name = std::string(TrimSpaceAndTab(text.substr(0, open)));
    // A name wrapped in quotes loses them. Any quote, bracket or line break still inside is
    // refused rather than escaped.
    if (a.name.size() >= 2 && a.name.front() == '"' && a.name.back() == '"') {
      a.name = a.name.substr(1, a.name.size() - 2);
    }
    if (HasLineBreak(a.name) || a.name.find_first_of("<>\"") != std::string::npos) return false;
  }
  // Exactly one '@', neither first nor last.
  const size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  // This also rules out blanks, controls and bytes of 127 and up anywhere in the address.
  for (unsigned char c : address) {
    if (!AddressChar(c)) return false;
  }
  const std::string_view domain = address.substr(at + 1);
  // The domain may not start or end with a dot or contain an empty label ("..").
  if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos) {
    return false;
  }
  a.address = std::string(address);
  // out may be null, so the function can serve as a pure check. On failure *out is left untouched.
  if (out != nullptr) *out = std::move(a);
  return true;
}

Result<std::string> ComposeMail(const MailMessage& message, const WallTime& now,
                                std::string_view message_id) {
  // The subject is checked here. Addresses are vetted by ParseMailAddress, and attachment names by
  // the loop below.
  if (HasLineBreak(message.subject)) return Refuse("mail: a line break in the subject");
  MailAddress from;
  if (!ParseMailAddress(message.from, &from)) return Refuse("mail: the sender's address");
  // To needs at least one entry; Cc may be empty.
  if (message.to.empty()) return Refuse("mail: no recipient");
  std::string to, cc;
  if (!AddressList(message.to, &to)) return Refuse("mail: a recipient's address");
  if (!AddressList(message.cc, &cc)) return Refuse("mail: a copy's address");
  for (const MailAttachment& a : message.attachments) {
    if (HasLineBreak(a.name) || a.name.empty()) return Refuse("mail: an attachment's name");
  }
  std::string id;
  // Keeps only AddressChar bytes other than '@', so the caller's text cannot close the angle
  // brackets or add a second '@'. The result may be empty.
  for (char c : message_id) {
    if (AddressChar(static_cast<unsigned char>(c)) && c != '@') id += c;
  }
  const std::string host = HostForIds();
  std::string mail;
  mail += "Date: " + DateHeader(now) + "\r\n";
  mail += "From: " + Mailbox(from) + "\r\n";
  mail += "To: " + to + "\r\n";
  if (!cc.empty()) mail += "Cc: " + cc + "\r\n";
  mail += "Subject: " + HeaderText(message.subject) + "\r\n";
  mail += "Message-ID: <" + id + "@" + host + ">\r\n";
  // The receipt is requested to the sender's own mailbox.
  if (message.receipt) mail += "Disposition-Notification-To: " + Mailbox(from) + "\r\n";
  mail += "MIME-Version: 1.0\r\n";
  // Without attachments the body's part headers follow MIME-Version directly, giving a single-part
  // message.
  if (message.attachments.empty()) {
    mail += PlainPart(message.body);
    return mail;
  }
  // "=_" never occurs in quoted-printable text, so the boundary cannot appear in a part.
  std::string boundary = "=_part_";
  // Appends the letters and digits of id, so id "a.b-7" gives "=_part_ab7". An empty id leaves
  // just "=_part_".
  for (char c : id) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) boundary += c;
  }
  mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  mail += "--" + boundary + "\r\n" + PlainPart(message.body);
  for (const MailAttachment& a : message.attachments) {
    const std::string name = AttachmentName(a.name);
    // An extended (percent-encoded) name needs "filename*=" rather than "filename=".
    const bool extended = name.front() != '"';
    mail += "--" + boundary + "\r\n";
    mail += "Content-Disposition: attachment; filename" + std::string(extended ? "*=" : "=") +
            name + "\r\n";
    mail += PlainPart(a.content);
  }
  // The closing delimiter, marked by the trailing "--".
  mail += "--" + boundary + "--\r\n";
  return mail;
}

Result<std::string> WriteToOutbox(const std::string& folder, std::string_view mail,
                                  const WallTime& now) {
  if (Status s = CreateFolders(folder); !s.ok()) return s;
  // Process-wide and never reset, so two files in the same second from one process still get
  // different names. The pid separates processes that share the folder.
  static std::atomic<unsigned> counter{0};
  const int64_t seconds = now.micros_since_midnight / 1000000;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  Env& env = CurrentEnv();
  // Tries increasing counter values until Stat reports no file at the path, then writes there.
  for (;;) {
    const std::string path = folder + "/" + stamp + "-" + std::to_string(env.ProcessId()) + "-" +
                             std::to_string(++counter) + ".eml";
    if (env.Stat(path).ok()) continue;
    if (Status s = WriteFileAtomically(path, mail); !s.ok()) return s;
    return path;
  }
}

namespace {

// A cursor over the mail bytes that ReadUpload advances. data is a view, so the mail must stay
// alive until the transfer ends.
struct Upload {
  std::string_view data;
  size_t at = 0;
};

// libcurl's read callback. It copies at most size * count bytes from the cursor, and returns 0
// once at reaches the end, which ends the upload.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const size_t n = std::min(size * count, upload->data.size() - upload->at);
  std::copy_n(upload->data.data() + upload->at, n, buffer);
  upload->at += n;
  return n;
}

}  // namespace

SmtpOutcome SendSmtp(const SmtpServer& server, const std::string& from,
                     const std::vector<std::string>& recipients, std::string_view mail) {
  SmtpOutcome outcome;
  // If no handle can be made, the outcome stays kFailed, with whatever detail NewCurlTransfer
  // stored.
  CURL* curl = NewCurlTransfer("smtp", &outcome.detail);
  if (curl == nullptr) return outcome;
  const CurlLibrary& lib = Curl();
  curl_slist* rcpt = nullptr;
  // Each recipient is wrapped in angle brackets for RCPT TO.
  for (const std::string& r : recipients) rcpt = lib.slist_append(rcpt, ("<" + r + ">").c_str());
  const std::string envelope_from = "<" + from + ">";
  // libcurl holds the rcpt list, the upload cursor and the error buffer by pointer, so they stay
  // in scope until after easy_perform.
  Upload upload{mail, 0};
  char error[CURL_ERROR_SIZE] = {};
  lib.easy_setopt(curl, CURLOPT_URL, server.url.c_str());
  // Limits the URL to the smtp and smtps schemes.
  lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  lib.easy_setopt(curl, CURLOPT_MAIL_FROM, envelope_from.c_str());
  lib.easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  // Upload mode with a known size makes libcurl send the message body by pulling it through
  // ReadUpload.
  lib.easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  lib.easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  lib.easy_setopt(curl, CURLOPT_READDATA, &upload);
  lib.easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mail.size()));
  // Stops libcurl from using signals for its time-outs, which matters when several threads send
  // mail.
  lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, server.connect_timeout_seconds);
  lib.easy_setopt(curl, CURLOPT_TIMEOUT, server.timeout_seconds);
  lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  if (!server.user.empty()) {
    lib.easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
    lib.easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
    // A password never travels in clear text.
    lib.easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  } else {
    // Without a user, TLS is used when the server offers it, and plain text otherwise.
    lib.easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  const CURLcode code = lib.easy_perform(curl);
  long reply = 0;
  // reply stays 0 when no reply arrived.
  lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  outcome.smtp_code = reply;
  // Prefers libcurl's error buffer, then its generic message. On success the detail is cleared
  // below.
  outcome.detail = error[0] != '\0' ? error : lib.easy_strerror(code);
  switch (code) {
    case CURLE_OK:
      outcome.kind = SmtpOutcome::kSent;
      outcome.detail.clear();
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
      outcome.kind = SmtpOutcome::kNetwork;
      break;
    case CURLE_LOGIN_DENIED:
      outcome.kind = SmtpOutcome::kLoginRefused;
      break;
    default:
      outcome.kind = SmtpOutcome::kFailed;
      break;
  }
  // libcurl reports a refused RCPT as a send error; the server's reply tells it apart.
  if (code != CURLE_OK && reply >= 550 && reply <= 553 &&
      outcome.detail.find("RCPT") != std::string::npos) {
    // For example, a send error with reply 550 and "RCPT" in the detail becomes kRecipientRefused.
    outcome.kind = SmtpOutcome::kRecipientRefused;
  }
  // A 535 reply makes the outcome kLoginRefused whatever code libcurl returned.
  if (code != CURLE_OK && reply == 535) outcome.kind = SmtpOutcome::kLoginRefused;
  lib.slist_free_all(rcpt);
  lib.easy_cleanup(curl);
  return outcome;
}

}  // namespace xb::os
