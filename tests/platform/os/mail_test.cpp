// Mail files, the outbox, SMTP sending, the shell opener and the secrets filter.
#include "platform/os/mail.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os/secrets.h"
#include "platform/os/shell_open.h"
#include "tests/platform/os/mail_fixture.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::os::testing {
namespace {

namespace fs = std::filesystem;

// The last field counts microseconds since midnight: (9·3600 + 5·60 + 7)·1,000,000 =
// 32,707,000,000. The outbox file name and the Date header below show it as 09:05:07.
constexpr WallTime kMoment{2026, 12, 17, (9 * 3600 + 5 * 60 + 7) * int64_t{1000000}};

// "Descripción" and "Atención" as the system keeps them (Windows-1252).
const std::string kDescripcion = "Descripci\xF3n";
// The report holds an 8-bit byte, CRLF line ends, a leading blank, a final 0x1A byte and a line
// that is only ".". That line is the SMTP end-of-data mark, which the sender must escape and the
// receiver unescape. Exact comparisons after parsing and after sending therefore prove that
// nothing was lost or added.
const std::string kReport = "Aplicacion\r\n==========\r\n " + kDescripcion +
                            " del error: Error BASE/1081\r\n.\r\nFrom here\r\n\x1A";

// The subject and body carry 8-bit bytes, and the body has an "=" and trailing blanks. The
// composer must encode all of these, and the parsed body must still match byte for byte.
MailMessage ReportMail() {
  MailMessage m;
  m.from = "Ledgora <errores@ledgora.test>";
  m.to = {"soporte@ledgora.test"};
  m.subject = "Informe: Atenci\xF3n";
  m.body = "El programa fall\xF3.\r\nUna l\xEDnea con = y blancos al final   \r\nfin";
  m.attachments = {{"error.log", kReport}};
  return m;
}

class MailTest : public TempFolderTest {};

TEST_F(MailTest, OutboxFileParsesAsMailWithEveryByteOfBodyAndReport) {
  // ParseMailFile needs python3 to read the file back as a mail parser sees it.
  if (!HavePython()) GTEST_SKIP() << "python3 is missing: the mail file cannot be parsed";
  const auto mail = ComposeMail(ReportMail(), kMoment, "abc123");
  ASSERT_TRUE(mail.ok()) << mail.status().ToString();
  // The outbox name begins with the moment as 8 date digits, a dash, 6 time digits and a dash (16
  // characters), and it ends in ".eml".
  const auto path = WriteToOutbox(Path("outbox"), mail.value(), kMoment);
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(fs::path(path.value()).extension(), ".eml");
  EXPECT_EQ(fs::path(path.value()).filename().string().substr(0, 16), "20261217-090507-");

  const ParsedMail parsed = ParseMailFile(path.value(), Path("parsed"));
  // An empty defects string means the parser found nothing malformed in the structure or the
  // encodings.
  EXPECT_EQ(parsed.defects, "");
  EXPECT_EQ(parsed.headers.at("From"), "Ledgora <errores@ledgora.test>");
  EXPECT_EQ(parsed.headers.at("To"), "soporte@ledgora.test");
  // The subject went in as Windows-1252 bytes yet equals the literal's text, so the header must
  // name its charset for the parser to decode it.
  EXPECT_EQ(parsed.headers.at("Subject"), "Informe: Atención");
  // Only the weekday, date and time are compared; whatever follows them in the header is left
  // free.
  EXPECT_EQ(parsed.headers.at("Date").substr(0, 25), "Thu, 17 Dec 2026 09:05:07");
  // The id given to ComposeMail becomes the part before "@"; the part after it is not fixed here.
  EXPECT_EQ(parsed.headers.at("Message-ID").substr(0, 8), "<abc123@");
  EXPECT_EQ(parsed.body_charset, "windows-1252");
  EXPECT_EQ(parsed.body, ReportMail().body);
  ASSERT_EQ(parsed.attachments.count("error.log"), 1u);
  EXPECT_EQ(parsed.attachments.at("error.log"), kReport);
  // Every line of the file is short and ASCII, as any carrier accepts.
  for (size_t start = 0, end; (end = mail.value().find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    // Each line, without its CRLF, stays within 78 characters, the limit the mail format
    // recommends.
    EXPECT_LE(end - start, 78u) << mail.value().substr(start, end - start);
  }
  // Since every byte is below 128, the 8-bit text must travel inside a transfer encoding rather
  // than as raw bytes.
  for (unsigned char c : mail.value()) EXPECT_LT(c, 128) << "an 8-bit byte in the file";
}

TEST_F(MailTest, AddressesThatCouldAddHeadersOrRecipientsAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
    std::string address;
  };
  const Case cases[] = {
      {"plain", "ana@empresa.es", true, "ana@empresa.es"},
      {"with a name", "Ana Pérez <ana@empresa.es>", true, "ana@empresa.es"},
      {"blanks around", "  ana@empresa.es   ", true, "ana@empresa.es"},
      {"no at sign", "ana.empresa.es", false, ""},
      {"two at signs", "ana@b@c.es", false, ""},
      {"a line break", "ana@empresa.es\r\nBcc: otro@x.es", false, ""},
      {"a second address", "ana@empresa.es, otro@x.es", false, ""},
      {"a semicolon", "ana@empresa.es;otro@x.es", false, ""},
      {"a blank inside", "ana maria@empresa.es", false, ""},
      {"empty", "", false, ""},
      {"a bare name", "Ana", false, ""},
      {"empty domain part", "ana@.es", false, ""},
  };
  for (const Case& c : cases) {
    MailAddress a;
    // Only one bare address, or one "name <address>" form, is accepted; anything that could add a
    // recipient or a header line is refused.
    EXPECT_EQ(ParseMailAddress(c.text, &a), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(a.address, c.address) << c.name;
    }
    MailMessage m = ReportMail();
    m.to = {c.text};
    // ComposeMail accepts a recipient exactly when ParseMailAddress does, so recipients go through
    // the same check.
    EXPECT_EQ(ComposeMail(m, kMoment, "x").ok(), c.accepted) << c.name;
  }
  MailMessage m = ReportMail();
  // A CRLF in the subject would start a new Bcc header, so the whole message is refused, with code
  // 87.
  m.subject = "Hola\r\nBcc: otro@x.es";
  const auto refused = ComposeMail(m, kMoment, "x");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().os_code(), 87);
}

TEST_F(MailTest, SmtpServerReceivesTheComposedMessage) {
  if (!HavePython()) GTEST_SKIP() << "python3 is missing: no SMTP server to send to";
  // The sink is a python3 SMTP server that keeps what it receives in its folder; port 0 means it
  // never came up.
  SmtpSink sink(Path("sink"));
  ASSERT_NE(sink.port(), 0) << "the SMTP server did not start";
  const auto mail = ComposeMail(ReportMail(), kMoment, "abc123");
  ASSERT_TRUE(mail.ok());
  SmtpServer server;
  server.url = sink.url();
  // The envelope sender and recipients are passed apart from the message bytes, and the sink
  // reports them in angle brackets.
  const SmtpOutcome sent =
      SendSmtp(server, "errores@ledgora.test", {"soporte@ledgora.test"}, mail.value());
  ASSERT_EQ(sent.kind, SmtpOutcome::kSent) << sent.detail;
  ASSERT_EQ(sink.Received(), 1);
  // The data must come back byte for byte, so the "." line was escaped on the way out and
  // unescaped by the server.
  EXPECT_EQ(sink.Data(1), mail.value()) << "a line starting with '.' survives the transfer";
  EXPECT_EQ(sink.Sender(1), "<errores@ledgora.test>");
  EXPECT_EQ(sink.Recipients(1), "<soporte@ledgora.test>");

  const SmtpOutcome refused =
      SendSmtp(server, "errores@ledgora.test", {"nadie@ledgora.test"}, mail.value());
  // The sink refuses this recipient with 550, which SendSmtp reports as a recipient refusal, not a
  // network failure; nothing is delivered, so the count stays 1.
  EXPECT_EQ(refused.kind, SmtpOutcome::kRecipientRefused) << refused.detail;
  EXPECT_EQ(refused.smtp_code, 550);
  EXPECT_EQ(sink.Received(), 1);

  // A user and password are never sent to a server without encryption.
  server.user = "ledgora";
  // With credentials set and a plain smtp URL, SendSmtp gives up before delivering and reports a
  // network failure; the unchanged count shows nothing reached the sink.
  server.password = "s3creto";
  const SmtpOutcome clear =
      SendSmtp(server, "errores@ledgora.test", {"soporte@ledgora.test"}, mail.value());
  EXPECT_EQ(clear.kind, SmtpOutcome::kNetwork) << clear.detail;
  EXPECT_EQ(sink.Received(), 1);
}

TEST_F(MailTest, ServerNotListeningIsANetworkFailure) {
  // A port just freed: nothing listens there.
  SmtpServer server;
  // The short connect timeout bounds the wait if the attempt hangs instead of being refused.
  server.url = "smtp://127.0.0.1:1";
  server.connect_timeout_seconds = 2;
  const SmtpOutcome outcome = SendSmtp(server, "a@b.test", {"c@d.test"}, "Subject: x\r\n\r\nx\r\n");
  EXPECT_EQ(outcome.kind, SmtpOutcome::kNetwork) << outcome.detail;
}

// An opener that writes each of its arguments on a line of `file`.
std::string RecordingOpener(const std::string& folder, const std::string& file) {
  // The script writes to a ".tmp" file and renames it, so the polling test only ever sees a
  // complete record; owner_all makes the script executable.
  const std::string script = folder + "/opener";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << file
                        << ".tmp\nmv " << file << ".tmp " << file << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

TEST_F(MailTest, ShellOpenHandsTheTargetOverAsOneArgumentWithoutAShell) {
  const std::string record = Path("args");
  const std::string previous = ShellOpener();
  SetShellOpener(RecordingOpener(root_, record));
  // Run through a shell, "$(touch ...)" would create the pwned file and the quotes would split or
  // vanish. One recorded line equal to the target therefore proves it arrived as a single
  // untouched argument.
  const std::string target = "https://x.test/?a=1&b=$(touch " + Path("pwned") + ");`id` 'q' \"d\"";
  ASSERT_TRUE(ShellOpen(target).ok());
  // The opener runs apart from ShellOpen, so the test polls for its record for up to 300 × 10 ms =
  // 3 s.
  for (int i = 0; i < 300 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadBytes(record), target + "\n");
  EXPECT_FALSE(fs::exists(Path("pwned")));

  struct Case {
    const char* name;
    std::string target;
  };
  // An empty target, one an opener would read as an option, and one with a line break are each
  // refused with code 87.
  for (const Case& c : {Case{"empty", ""}, Case{"an option", "--help"},
                        Case{"a line break", "http://x.test/\nrm"}}) {
    const Status refused = ShellOpen(c.target);
    EXPECT_EQ(refused.os_code(), 87) << c.name;
  }
  SetShellOpener("xb-no-such-opener");
  // An opener that cannot be found gives code 2; the saved opener is then put back.
  EXPECT_EQ(ShellOpen("http://x.test/").os_code(), 2);
  SetShellOpener(previous);
}

TEST_F(MailTest, SecretsAreMaskedWhereverTheyAppear) {
  RegisterSecret("s3creto-smtp");
  RegisterSecret("ab");  // too short to look for
  // This variable's name looks secret, so its value is masked; the PLAIN variable's value stays
  // visible.
  setenv("XB_TEST_DB_PASSWORD", "env-clave-123", 1);
  setenv("XB_TEST_PLAIN", "visible-value", 1);
  const std::string text =
      "user=ana pass=s3creto-smtp env=env-clave-123 plain=visible-value ab cwd=" +
      fs::current_path().string();
  // Each secret becomes the same eight asterisks whatever its length (here 12 and 13 characters).
  // The too-short one, the plain value and the working folder are left untouched.
  EXPECT_EQ(RedactSecrets(text), "user=ana pass=******** env=******** plain=visible-value ab cwd=" +
                                     fs::current_path().string());
  EXPECT_TRUE(LooksSecretName("SMTP_PASSWORD"));
  EXPECT_TRUE(LooksSecretName("api_key"));
  // PWD does not look secret, so a working folder that also appears as its value is not masked.
  EXPECT_FALSE(LooksSecretName("PWD"));
  EXPECT_FALSE(LooksSecretName("HOME"));
  unsetenv("XB_TEST_DB_PASSWORD");
  unsetenv("XB_TEST_PLAIN");
}

}  // namespace
}  // namespace xb::os::testing
