// E-mail: a message composed as a standard Internet message (RFC 5322 with MIME), dropped as a
// file into an outbox folder and/or sent to an SMTP server (libcurl).
//
// The message file. Lines end with CR LF. Headers: Date (the process clock's local time with the
// machine's UTC offset), From, To, Cc (when there are copies), Subject, Message-ID, MIME-Version,
// Content-Type, and Disposition-Notification-To (the sender) when a receipt is asked for. A
// header text that is not plain ASCII is an encoded word
// ("=?windows-1252?Q?...?="). Without attachments the body is the one part "text/plain;
// charset=windows-1252" in quoted-printable; with attachments the message is "multipart/mixed":
// the body part, then one part per attachment, "text/plain; charset=windows-1252" in
// quoted-printable with "Content-Disposition: attachment; filename=...". Texts are Windows-1252
// bytes, as the system keeps them; quoted-printable keeps every byte (0x1A included).
//
// Addresses. A recipient is "address" or "Display name <address>"; an address is local@domain
// with no blanks, controls, quotes, brackets, commas or semicolons, so that no text typed by a
// user can add a header or a recipient. Every text that goes into a header is refused when it
// holds a line break.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/status.h"

namespace xb::os {

struct MailAttachment {
  std::string name;     // the file name the receiver sees (Windows-1252)
  std::string content;  // its bytes (Windows-1252 text)
};

struct MailMessage {
  std::string from;                 // "address" or "Name <address>"
  std::vector<std::string> to;      // the first recipient and any further ones
  std::vector<std::string> cc;
  std::string subject;              // Windows-1252
  std::string body;                 // Windows-1252, lines ended by CR LF or LF
  std::vector<MailAttachment> attachments;
  bool receipt = false;             // asks the receiver's program for a read receipt
};

// A recipient split into its parts.
struct MailAddress {
  std::string name;     // may be empty
  std::string address;  // local@domain
};
// Parses "address" or "Name <address>" (blanks around either ignored). False when the address is
// not one this layer sends to (see the header comment).
bool ParseMailAddress(std::string_view text, MailAddress* out);

// The message as the bytes of a mail file, for the moment `now` (a local time; the UTC offset is
// the machine's). `message_id` is the part before '@' of the Message-ID; the host name follows it.
// Fails with 87 when a header text holds a line break or an address does not parse (the detail
// names which).
Result<std::string> ComposeMail(const MailMessage& message, const WallTime& now,
                                std::string_view message_id);

// Writes `mail` as a new file "<yyyymmdd-hhmmss>-<pid>-<n>.eml" in `folder` (a Linux path; made
// when missing), written whole to a temporary name and then renamed, so that a program that
// delivers the outbox never sees half a message. Returns the file's path.
Result<std::string> WriteToOutbox(const std::string& folder, std::string_view mail,
                                  const WallTime& now);

// An SMTP server: "smtp://host[:port]" or "smtps://host[:port]". With a user, the password is
// sent only over an encrypted connection: a plain "smtp://" server must then offer STARTTLS.
struct SmtpServer {
  std::string url;
  std::string user;
  std::string password;
  long connect_timeout_seconds = 10;
  long timeout_seconds = 60;
};

// How a send ended.
struct SmtpOutcome {
  enum Kind {
    kSent,
    kNetwork,           // no connection, a dropped one, a time-out, no TLS where it was required
    kRecipientRefused,  // the server refused a recipient (55x to RCPT)
    kLoginRefused,      // the server refused the user and password
    kFailed,            // anything else (the server refused the sender or the message, ...)
  } kind = kFailed;
  long smtp_code = 0;   // the server's last reply code, 0 when none
  std::string detail;   // for a log; holds no password
};

// Sends `mail` (the bytes of ComposeMail) from the envelope sender `from` to `recipients` (plain
// addresses). Blocks until the server has answered or the time-outs have passed.
SmtpOutcome SendSmtp(const SmtpServer& server, const std::string& from,
                     const std::vector<std::string>& recipients, std::string_view mail);

}  // namespace xb::os
