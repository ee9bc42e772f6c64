// The error report's mail: the settings of "Correo.ini" (or those a program sets), MAPISENDMAIL on
// this system's mail service (an outbox, an SMTP server), the texts of its result codes, and the
// product family whose support mailbox receives the report.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/ini_file.h"
#include "platform/os/mail.h"
#include "platform/os/paths.h"
#include "platform/os/secrets.h"
#include "platform/xbase/text.h"
#include "ui/window/error_dialog.h"
#include "ui/window/error_files.h"

namespace xb::ui {

namespace error_files {

// An absolute Linux path is returned as given; anything else goes through os::ResolvePath. A path
// it cannot resolve gives "", which the callers treat as a file or folder not found.
std::string LinuxPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  auto resolved = os::ResolvePath(path);
  return resolved.ok() ? resolved.value() : std::string();
}

std::string Trimmed(std::string_view s) { return std::string(TrimBlanks(s)); }

}  // namespace error_files

using error_files::LinuxPath;
using error_files::Trimmed;

namespace {

using namespace xb::literals;

// This limit and kMaxFiles are checked before any recipient or file is looked at, so a mail over
// either count sends nothing.
constexpr int kMaxRecipients = 20;
constexpr int kMaxFiles = 20;
// The files of one mail, in all: no mail server takes more, and a file that never ends (a device)
// must not fill the memory.
constexpr size_t kMaxAttachedBytes = 16 << 20;

// Mail result codes (the simple mail interface's numbers).
enum MailCode : int {
  // MAPISENDMAIL returns these; GETERRORMAPI turns the positive ones into texts.
  kMailSent = 0,
  kMailFailure = 2,
  kMailLoginFailure = 3,
  kMailDiskFull = 4,
  kMailTooManyFiles = 9,
  kMailTooManyRecipients = 10,
  kMailAttachmentNotFound = 11,
  kMailAttachmentOpenFailure = 12,
  kMailUnknownRecipient = 14,
  kMailBadAddress = 15,
  kMailNetworkFailure = 23,
  kMailInvalidRecipients = 25,
  // Outside the interface's numbers: it means neither an outbox nor a server is configured, and
  // GETERRORMAPI has no text for it.
  kNoMailService = -1,
};

// Guards only the override; settings read from the file are read anew on each call, without the
// lock.
std::mutex settings_mutex;
std::optional<ErrorMailSettings>& SettingsOverride() {
  static std::optional<ErrorMailSettings> settings;
  return settings;
}

std::string DefaultSender() {
  // Keeps only letters, digits, '.', '-' and '_', so a user "j doe" on host "pc 1" gives
  // "jdoe@pc1". A part left empty falls back to a fixed name.
  auto clean = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') out += c;
    }
    return out;
  };
  std::string user = clean(os::CurrentEnv().UserName());
  std::string host = clean(os::CurrentEnv().HostName());
  return (user.empty() ? std::string("ledgora") : user) + "@" +
         (host.empty() ? std::string("localhost") : host);
}

// The product families' executables, tested in the executable's folder.
struct Family {
  // The code __CPRODUCTO returns for this family.
  const char* code;
  std::vector<const char*> executables;
};
const std::vector<Family>& Families() {
  // The order matters: __CPRODUCTO returns the first family with any executable present, so a
  // folder holding executables of two families counts as the earlier one.
  static const std::vector<Family> families = {
      {"LEDGO", {"Ledgora", "Ledgoraw.exe", "Ledgora.exe", "Ledgow.exe"}},
      {"GESTION", {"Gestion", "Gestionw.exe", "Gestion.exe"}},
      {"PAYRO", {"Payro", "Payrow.exe", "Payro.exe"}},
  };
  return families;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings.

ErrorMailSettings CurrentErrorMailSettings() {
  {
    // Settings a program has set win over the file entirely; the lock is released before the file
    // is read.
    std::lock_guard lock(settings_mutex);
    if (SettingsOverride()) return *SettingsOverride();
  }
  const std::string file = GETSECUREPATH() + kMailSettingsFile;
  auto read = [&](const char* key) { return os::GetPrivateProfileString("Correo", key, "", file); };
  ErrorMailSettings s;
  s.outbox = read("Salida");
  s.smtp_url = read("Servidor");
  s.smtp_user = read("Usuario");
  s.smtp_password = read("Clave");
  s.from = read("Remitente");
  s.ledgo_mailbox = read("InformesLedgo");
  s.gestion_mailbox = read("InformesGestion");
  s.payro_mailbox = read("InformesPayro");
  // Registered so that any later text passed to os::RedactSecrets has the login and password
  // removed.
  os::RegisterSecret(s.smtp_password);
  os::RegisterSecret(s.smtp_user);
  return s;
}

// An empty optional removes the override, so the next CurrentErrorMailSettings reads the file
// again. The secrets are registered before the lock is taken.
void SetErrorMailSettings(std::optional<ErrorMailSettings> settings) {
  if (settings) {
    os::RegisterSecret(settings->smtp_password);
    os::RegisterSecret(settings->smtp_user);
  }
  std::lock_guard lock(settings_mutex);
  SettingsOverride() = std::move(settings);
}

// ---------------------------------------------------------------------------------------------
// Mail.

int MAPISENDMAIL(const std::string& subject, const std::string& note, const std::string& type,
                 const std::string& date_received, bool receipt, bool dialog,
                 const std::optional<MapiRecipient>& origin,
                 const std::vector<MapiRecipient>& recipients,
                 const std::vector<std::string>& files) {
  (void)type;
  (void)date_received;
  (void)dialog;  // this system has no mail client window to show
  // The checks run in this order, so with no service configured -1 is returned even for an empty
  // recipient list.
  const ErrorMailSettings settings = CurrentErrorMailSettings();
  if (settings.outbox.empty() && settings.smtp_url.empty()) return kNoMailService;
  if (recipients.empty()) return kMailInvalidRecipients;
  if (recipients.size() > kMaxRecipients) return kMailTooManyRecipients;
  if (files.size() > kMaxFiles) return kMailTooManyFiles;

  os::MailMessage message;
  std::vector<std::string> envelope;
  for (size_t i = 0; i < recipients.size(); ++i) {
    const MapiRecipient& r = recipients[i];
    // When a recipient has no address, its name is taken as the address and no display name is
    // used. Name N with address A gives "N <A>", while a name alone gives just that name.
    const std::string address = Trimmed(r.address.empty() ? r.name : r.address);
    const std::string name = r.address.empty() ? std::string() : Trimmed(r.name);
    if (address.empty()) return kMailUnknownRecipient;
    os::MailAddress parsed;
    const std::string text = name.empty() ? address : name + " <" + address + ">";
    if (!os::ParseMailAddress(text, &parsed)) return kMailBadAddress;
    (i == 0 ? message.to : message.cc).push_back(text);
    envelope.push_back(parsed.address);
  }
  // Uses the configured sender, or one built from the user and host names; an origin with an
  // address overrides both.
  std::string from = settings.from.empty() ? DefaultSender() : settings.from;
  if (origin && !origin->address.empty()) {
    from = origin->name.empty() ? origin->address : origin->name + " <" + origin->address + ">";
  }
  os::MailAddress sender;
  if (!os::ParseMailAddress(from, &sender)) return kMailBadAddress;
  message.from = from;
  // The subject, body and attachment contents all pass through RedactSecrets, so registered
  // secrets are removed from them.
  message.subject = os::RedactSecrets(subject);
  message.body = os::RedactSecrets(note);
  message.receipt = receipt;
  // Counts the bytes attached so far. Each file may read only what is left of kMaxAttachedBytes
  // (16 << 20 = 16777216), so a first file of 10 MiB leaves 6 MiB for the rest.
  size_t attached = 0;
  for (const std::string& file : files) {
    const std::string path = LinuxPath(file);
    const auto info = path.empty() ? os::Result<os::FileInfo>(os::Status::Error(
                                         os::OsError::kFileNotFound, file, "attachment"))
                                   : os::CurrentEnv().Stat(path);
    // Also taken when the path could not be resolved, through the not-found status built above.
    if (!info.ok()) return kMailAttachmentNotFound;
    // A folder, a device or a pipe is no file to attach (a pipe would not even open).
    if (info->kind != os::FileKind::kFile) return kMailAttachmentOpenFailure;
    auto bytes = os::ReadWholeFile(path, kMaxAttachedBytes - attached);
    if (!bytes.ok()) return kMailAttachmentOpenFailure;
    attached += bytes->size();
    // The attachment is named by the text after the last '\' or '/', so "C:\DATOS\Error.log" is
    // attached as "Error.log". A name with neither separator is used whole.
    const size_t slash = file.find_last_of("\\/");
    message.attachments.push_back(
        {slash == std::string::npos ? file : file.substr(slash + 1), os::RedactSecrets(bytes.value())});
  }
  const os::WallTime now = os::CurrentClock().Now();
  // CREATEGUID gives 38 characters in braces; Trimmed(...).substr(1, 36) keeps the 36 between
  // them.
  auto mail = os::ComposeMail(message, now, Trimmed(CREATEGUID()).substr(1, 36));
  // Any failure to compose the mail is reported as a bad address.
  if (!mail.ok()) return kMailBadAddress;

  // With both a server and an outbox configured, the server is tried first, and a server failure
  // returns before the outbox is written.
  if (!settings.smtp_url.empty()) {
    os::SmtpServer server;
    server.url = settings.smtp_url;
    server.user = settings.smtp_user;
    server.password = settings.smtp_password;
    const os::SmtpOutcome outcome = os::SendSmtp(server, sender.address, envelope, mail.value());
    switch (outcome.kind) {
      case os::SmtpOutcome::kSent:
        break;
      case os::SmtpOutcome::kRecipientRefused:
        return kMailUnknownRecipient;
      case os::SmtpOutcome::kLoginRefused:
        return kMailLoginFailure;
      case os::SmtpOutcome::kNetwork:
        return kMailNetworkFailure;
      case os::SmtpOutcome::kFailed:
        return kMailFailure;
    }
  }
  if (!settings.outbox.empty()) {
    const std::string folder = LinuxPath(settings.outbox);
    // An outbox path that does not resolve is treated as a missing folder.
    auto written = folder.empty() ? os::Result<std::string>(os::Status::Error(os::OsError::kPathNotFound, settings.outbox, "outbox"))
                                  : os::WriteToOutbox(folder, mail.value(), now);
    // Once the server has the message, a missing copy is no failure of the send.
    if (!written.ok() && settings.smtp_url.empty()) {
      // Only an outbox-only send fails here: a full disk gives 4, and any other write failure
      // gives 2.
      return written.status().os_code() == static_cast<int>(os::OsError::kDiskFull) ? kMailDiskFull
                                                                                   : kMailFailure;
    }
  }
  return kMailSent;
}

// Each listed code gets its text; any other code, such as 0 or -1, gives "".
std::string GETERRORMAPI(int code) {
  switch (code) {
    case 1: return std::string("Operación cancelada"_w);
    case 2: return "Fallo general";
    case 3:
      return std::string("Ha habido un problema al intentar utilizar su cliente de correo."_w) +
             "\r\n" + std::string("Inténtelo más tarde"_w);
    case 4: return "Disco lleno";
    case 5: return "Memoria insuficiente";
    case 6: return "Acceso denegado";
    case 8: return "Demasiadas sesiones";
    case 9: return "Demasiados ficheros";
    case 10: return "Demasiados destinatarios";
    case 11: return "Fichero adjunto no encontrado";
    case 12: return "Error al intentar abrir el fichero adjunto";
    case 13: return "Error de escritura en fichero adjunto";
    case 14: return "Destinatario desconocido";
    case 15: return std::string("Dirección de correo inválida"_w);
    case 16: return std::string("No se encontró el mensaje"_w);
    case 17: return std::string("Mensaje no válido"_w);
    case 18: return "Texto demasiado largo";
    case 19: return std::string("Sesión no válida"_w);
    case 20: return "Tipo no soportado";
    case 21: return "Destinatario ambiguo";
    case 22: return "Mensaje en uso";
    case 23: return "Error de red";
    case 24: return std::string("Campos de edición no válidos"_w);
    case 25: return std::string("Destinatarios no válidos"_w);
    case 26: return std::string("Operación no válida"_w);
    default: return {};
  }
}

// ---------------------------------------------------------------------------------------------
// The product family and its support mailbox.

std::string __CPRODUCTO() {
  // Each candidate is the secure folder's text with an executable name appended, resolved to a
  // Linux path. The first one present gives its family's code; the result is "" when none is
  // found.
  const std::string folder = GETSECUREPATH();
  for (const Family& family : Families()) {
    for (const char* exe : family.executables) {
      const std::string path = LinuxPath(folder + exe);
      if (!path.empty() && os::CurrentEnv().FileExists(path)) return family.code;
    }
  }
  return {};
}
// Each of these rescans the folder, so CUENTAINFORMESERROR may scan it twice.
bool _LLEDGO() { return __CPRODUCTO() == "LEDGO"; }
bool _LGESTION() { return __CPRODUCTO() == "GESTION"; }
bool _LPAYRO() { return __CPRODUCTO() == "PAYRO"; }

std::string CUENTAINFORMESERROR() {
  const ErrorMailSettings s = CurrentErrorMailSettings();
  if (_LLEDGO()) return s.ledgo_mailbox;
  if (_LGESTION()) return s.gestion_mailbox;
  // Also reached when no family was found, so the third family's mailbox is the fallback.
  return s.payro_mailbox;
}

std::string CREATEGUID() {
  unsigned char bytes[16] = {};
  // Reads 16 random bytes from the system's random device.
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  // Byte 6's high nibble becomes 4 and byte 8's top two bits become binary 10, the marks of a
  // random UUID.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant
  char buf[40];
  // The 32 uppercase hex digits, grouped 8-4-4-4-12 inside braces, make 38 characters, which fit
  // the 40-byte buffer with its terminator.
  std::snprintf(buf, sizeof buf,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return buf;
}

// Sending documents is not offered, so the no-service code is returned.
int MAPISENDDOCUMENTS() { return kNoMailService; }

}  // namespace xb::ui
