#include "ui/window/error_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "framework/data/system_functions.h"
#include "platform/gui/display.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/ini_file.h"
#include "platform/os/mail.h"
#include "platform/os/paths.h"
#include "platform/os/secrets.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/error_object.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"
#include "ui/window/error_handler.h"
#include "ui/window/error_report.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {
namespace {

using namespace xb::literals;

// MOSTRARULTIMOERROR shows at most this much of the report.
constexpr size_t kShownReportLength = 15000;
constexpr int kMaxRecipients = 20;
constexpr int kMaxFiles = 20;
// The files of one mail, in all: no mail server takes more, and a file that never ends (a device)
// must not fill the memory.
constexpr size_t kMaxAttachedBytes = 16 << 20;
constexpr gui::ColorRef kLinkBlue = 16711680;
// The row under the buttons that says where the report is.
constexpr int kLocationRowHeight = 36;

// Mail result codes (the simple mail interface's numbers).
enum MailCode : int {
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
  kNoMailService = -1,
};

// ---- Settings.

std::mutex settings_mutex;
std::optional<ErrorMailSettings>& SettingsOverride() {
  static std::optional<ErrorMailSettings> settings;
  return settings;
}

std::string DefaultSender() {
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

// ---- Small helpers.

// A Windows path of the system or a Linux path, as a Linux path.
std::string LinuxPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  auto resolved = os::ResolvePath(path);
  return resolved.ok() ? resolved.value() : std::string();
}

// The plain system message box titled "Alert" whose text begins with a line break.
void WQOUT(const std::string& text) {
  gui::MessageBox(gui::GetActiveWindow(), "\r\n" + text, "Alert",
                  gui::MB_OK | gui::MB_ICONEXCLAMATION);
}

std::string Trimmed(std::string_view s) { return std::string(TrimBlanks(s)); }

std::string TodayStamp() {
  const os::WallTime now = os::CurrentClock().Now();
  const int64_t seconds = now.micros_since_midnight / 1000000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d", now.year, now.month, now.day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return buf;
}

Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

// A text variable and its get/set block, for the entry fields.
struct TextVar {
  std::shared_ptr<Value> cell;
  Value block;
  explicit TextVar(std::string initial) : cell(std::make_shared<Value>(Value::Text(std::move(initial)))) {
    auto c = cell;
    block = Block([c](Args a) {
      if (a.size() > 0 && !a[0].IsNil()) *c = a[0];
      return *c;
    });
  }
  std::string text() const { return cell->IsText() ? cell->text() : std::string(); }
};

// Controls made with their New by position, as the framework's code makes them.
template <class T>
std::shared_ptr<T> Make(size_t size, std::initializer_list<std::pair<int, Value>> set) {
  std::vector<Value> args(size);
  for (const auto& [index, value] : set) args[index - 1] = value;
  auto control = std::make_shared<T>();
  control->New(Args(std::span<Value>(args)));
  return control;
}

std::shared_ptr<TButton> Button(TDialog& dialog, int row, int col, int width, int height,
                                std::string caption, std::function<void()> action,
                                bool cancel = false) {
  return Make<TButton>(17, {{1, Value::Int(row)},
                            {2, Value::Int(col)},
                            {3, Value::Text(std::move(caption))},
                            {4, Value::FromObject(dialog.shared_from_this())},
                            {5, Block([action = std::move(action)](Args) {
                               action();
                               return Value();
                             })},
                            {6, Value::Int(width)},
                            {7, Value::Int(height)},
                            {11, Value::Logical(true)},
                            {17, Value::Logical(cancel)}});
}

// A label at pixel coordinates, made and registered here so that it gets its window with the
// dialog's.
std::shared_ptr<TSay> Label(TDialog& dialog, int row, int col, int width, int height,
                            std::string text, uint32_t extra_style = 0) {
  auto say = std::make_shared<TSay>();
  say->oWnd = &dialog;
  say->bGet = [text = std::move(text)] { return Value::Text(text); };
  say->cCaption = say->TextOf(say->bGet());
  say->nTop = row;
  say->nLeft = col;
  say->nBottom = row + height - 1;
  say->nRight = col + width - 1;
  say->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::SS_LEFT | extra_style;
  say->nClrText = Value::Int(dialog.OwnerClrText());
  say->Register(say);
  return say;
}

// A read-only multi-line field of black text on the button face, with a horizontal bar.
std::shared_ptr<TMultiGet> ReadOnlyText(TDialog& dialog, int row, int col, int width, int height,
                                        const TextVar& var) {
  return Make<TMultiGet>(20, {{1, Value::Int(row)},
                              {2, Value::Int(col)},
                              {3, var.block},
                              {4, Value::FromObject(dialog.shared_from_this())},
                              {5, Value::Int(width)},
                              {6, Value::Int(height)},
                              {8, Value::Logical(true)},
                              {9, Value::Int(gui::kBlack)},
                              {10, Value::Int(gui::GetSysColor(gui::kColorBtnFace))},
                              {12, Value::Logical(true)},
                              {18, Value::Logical(true)}});
}

std::shared_ptr<TDialog> PixelDialog(int top, int left, int bottom, int right, std::string title) {
  TDialog::Options o;
  o.top = top;
  o.left = left;
  o.bottom = bottom;
  o.right = right;
  o.pixel = true;
  o.title = std::move(title);
  return TDialog::New(o);
}

void RunCentred(TDialog& dialog, bool centred = true) {
  TDialog::ActivateOptions a;
  a.centered = centred;
  a.modal = true;
  dialog.Activate(a);
}

// The viewer of MOSTRARULTIMOERROR and NOTIFICACION.
void ShowText(const std::string& title, const std::string& heading, const std::string& text,
              bool centred) {
  auto dialog = PixelDialog(254, 322, 681, 851, title);
  TextVar var(text);
  const int top = heading.empty() ? 10 : 30;
  if (!heading.empty()) Label(*dialog, 8, 10, 505, 18, heading);
  ReadOnlyText(*dialog, top, 10, 505, 348 - top, var);
  TDialog* self = dialog.get();
  Button(*dialog, 362, 435, 80, 26, "Cerrar", [self] { self->End(1); });
  RunCentred(*dialog, centred);
}

// The banner of the error dialog: a window without picture whose paint is PINTA2.
class ErrorBanner : public TControl {
 public:
  static std::shared_ptr<ErrorBanner> New(TDialog& dialog, int width, int height) {
    auto banner = std::make_shared<ErrorBanner>();
    banner->oWnd = &dialog;
    banner->nTop = 0;
    banner->nLeft = 0;
    banner->nBottom = height - 1;
    banner->nRight = width - 1;
    banner->nStyle = gui::WS_CHILD | gui::WS_VISIBLE;
    banner->Register(banner);
    return banner;
  }
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override {
    if (msg == gui::WM_PAINT) {
      gui::PaintStruct ps;
      gui::Dc dc = gui::BeginPaint(hWnd, &ps);
      PINTA2(dc);
      gui::EndPaint(hWnd, ps);
      return 0;
    }
    if (msg == gui::WM_ERASEBKGND) return 1;
    return TControl::HandleEvent(msg, w, l);
  }

 protected:
  bool Subclasses() const override { return true; }
};

// The separator line under the banner.
void SeparatorLine(TDialog& dialog, int row, int width) {
  Label(dialog, row, 0, width, 2, "", gui::SS_ETCHEDHORZ);
}

// The send data kept across showings of the error dialog.
struct SendData {
  std::string to = std::string(100, ' ');
  std::string subject = std::string(500, ' ');
  std::string body;
};

// The product families' executables, tested in the executable's folder.
struct Family {
  const char* code;
  std::vector<const char*> executables;
};
const std::vector<Family>& Families() {
  static const std::vector<Family> families = {
      {"LEDGO", {"Ledgora", "Ledgoraw.exe", "Ledgora.exe", "Ledgow.exe"}},
      {"GESTION", {"Gestion", "Gestionw.exe", "Gestion.exe"}},
      {"PAYRO", {"Payro", "Payrow.exe", "Payro.exe"}},
  };
  return families;
}

// The fixed key of E and D: 260 characters of letters (ñ included), digits and apostrophes.
const std::string& CipherKey() {
  static const std::string key = [] {
    const std::string alphabet =
        std::string("AbCdEfGhIjKlMnÑoPqRsTuVwXyZ'0123456789aBcDeFgHiJkLmNñOpQrStUvWxYz'"_w);
    std::string k;
    for (size_t i = 0; k.size() < 260; ++i) k += alphabet[(i * 7) % alphabet.size()];
    return k;
  }();
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings.

ErrorMailSettings CurrentErrorMailSettings() {
  {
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
  os::RegisterSecret(s.smtp_password);
  os::RegisterSecret(s.smtp_user);
  return s;
}

void SetErrorMailSettings(std::optional<ErrorMailSettings> settings) {
  if (settings) {
    os::RegisterSecret(settings->smtp_password);
    os::RegisterSecret(settings->smtp_user);
  }
  std::lock_guard lock(settings_mutex);
  SettingsOverride() = std::move(settings);
}

// ---------------------------------------------------------------------------------------------
// The dialog.

std::string GETSECUREPATH() {
  auto folder = os::CurrentEnv().ExecutableFolder();
  if (!folder.ok()) return {};
  std::string path = framework::WindowsFolderOf(folder.value());
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string ExecutableDisplayName() {
  const os::Result<std::string> exe = os::CurrentEnv().ExecutablePath();
  std::string name =
      exe.ok() ? Cp1252FromUtf8(std::filesystem::path(*exe).filename().string()) : std::string();
  for (size_t i = 1; i < name.size(); ++i) name[i] = os::Cp1252Lower(name[i]);
  return name;
}

std::string LOGEND() {
  // The flag is the module's record that the log was ended; nothing reads it.
  [[maybe_unused]] static bool ended = false;
  ended = true;
  return {};
}

void PINTA2(gui::Dc& dc) {
  auto white = gui::CreateSolidBrush(gui::kWhite);
  gui::FillRect(dc, gui::Rect{0, 0, 600, 200}, *white);
  // The product's icon, when the folder holds it.
  const std::string icon_file = LinuxPath(GETSECUREPATH() + "ledgoraw.ico");
  if (!icon_file.empty() && os::CurrentEnv().FileExists(icon_file)) {
    auto parsed = gui::ResourceModule::Parse(
        "banner", "1 ICON \"ledgoraw.ico\"\n",
        [&](std::string_view) -> std::optional<std::string> {
          auto bytes = os::ReadWholeFile(icon_file);
          return bytes.ok() ? std::optional<std::string>(bytes.value()) : std::nullopt;
        });
    if (parsed.ok()) {
      if (gui::IconPtr icon = parsed.module->LoadIcon(gui::ResourceName(1))) {
        gui::DrawIcon(dc, 10, 10, *icon);
      }
    }
  }
  auto font = kit::TFont::New("Ms Sans Serif", 0, -12, /*bold=*/true);
  gui::FontPtr previous = dc.SelectObject(font->hFont());
  dc.SetBkMode(gui::kTransparent);
  dc.SetTextColor(gui::kBlack);
  gui::Rect r{52, 12, 412, 90};
  gui::DrawText(dc,
                ExecutableDisplayName() + " ha detectado un problema y debe cerrarse. \r\n" +
                    "Se ha generado un informe del error que puede remitir a Talvane.",
                r, gui::kDtWordBreak);
  dc.SelectObject(previous);
}

std::string LastErrorReportText() {
  const std::string path = ErrorReportPath();
  if (path.empty()) return {};
  auto bytes = os::ReadFileHead(path, kShownReportLength);
  if (!bytes.ok()) return {};
  std::string_view text(bytes.value());
  text = text.substr(0, kShownReportLength);
  text = TrimLeadingWhiteSpace(text);
  text = TrimTrailingBlanks(text);
  return std::string(text);
}

void MOSTRARULTIMOERROR() {
  ShowText(std::string("Descripción del último error sucedido"_w), "", LastErrorReportText(), true);
}

void NOTIFICACION(const std::string& text) {
  std::string shown = text;
  for (size_t at; (at = shown.find(';')) != std::string::npos;) shown.replace(at, 1, "\r\n");
  ShowText("Contenido de los informes de errores",
           std::string("Se notificará la siguiente información sobre el proceso:"_w), shown, false);
}

std::vector<std::string> SHOWDATOSEMAIL(std::string to, std::string subject, std::string body) {
  auto dialog = PixelDialog(417, 457, 846, 1173, std::string("Datos de envío"_w));
  TextVar to_var(std::move(to)), subject_var(std::move(subject)), body_var(std::move(body));
  auto owner = Value::FromObject(dialog);
  Label(*dialog, 32, 20, 46, 24, "Para");
  Make<TGet>(29, {{1, Value::Int(32)}, {2, Value::Int(168)}, {3, to_var.block}, {4, owner},
                  {5, Value::Int(516)}, {6, Value::Int(24)}, {14, Value::Logical(true)}});
  Label(*dialog, 58, 20, 46, 24, "Asunto");
  Make<TGet>(29, {{1, Value::Int(58)}, {2, Value::Int(168)}, {3, subject_var.block}, {4, owner},
                  {5, Value::Int(516)}, {6, Value::Int(24)}, {14, Value::Logical(true)}});
  Label(*dialog, 86, 20, 140, 24, "Cuerpo del mensaje");
  Make<TMultiGet>(20, {{1, Value::Int(84)}, {2, Value::Int(168)}, {3, body_var.block}, {4, owner},
                       {5, Value::Int(516)}, {6, Value::Int(270)}, {12, Value::Logical(true)}});
  bool accepted = false;
  TDialog* self = dialog.get();
  Button(*dialog, 364, 508, 86, 26, "&Enviar", [self, &accepted] {
    accepted = true;
    self->End(1);
  });
  Button(*dialog, 364, 600, 86, 26, "&Cancelar", [self] { self->End(2); }, /*cancel=*/true);
  RunCentred(*dialog);
  if (!accepted) {
    MSGINFO(Value::Text(std::string("Operación cancelada"_w)), Value::Text(std::string("Atención"_w)));
    return {};
  }
  return {to_var.text(), subject_var.text(), body_var.text()};
}

void ShowErrorDialog(const Error& error, const std::vector<std::string>& stack_lines) {
  const std::string first_call =
      stack_lines.empty() ? std::string() : std::string(TrimBlanks(stack_lines.front()));
  // Where the report went: the program's folder may be read-only, and then it is elsewhere.
  const std::string location = ErrorReportLocationLine();
  // On the terminal nobody can work a dialog: the error is told as a stop box, which the
  // terminal prints, and the report stays in its file.
  if (std::string_view(gui::CurrentDisplay().Name()) == "terminal") {
    MSGSTOP(Value::Text(ERRORMESSAGE(error) + (first_call.empty() ? "" : "\r\n" + first_call) +
                        (location.empty() ? "" : "\r\n" + location)),
            Value::Text(ExecutableDisplayName()));
    return;
  }
  if (gui::GetKeyState(gui::VK_SHIFT) < 0) {
    const std::string marker = LinuxPath(GETSECUREPATH() + "lqz.chr");
    if (!marker.empty()) (void)os::EraseFile(marker);
    MOSTRARULTIMOERROR();
  }
  LOGEND();
  auto link_font = kit::TFont::New("Ms Sans Serif", 0, -12, false, false, /*underline=*/true);
  SendData data;
  const std::string description = std::string("Descripción del error: "_w) + ERRORMESSAGE(error) +
                                  "\r\n" + first_call;
  for (;;) {
    bool pending = false;
    const int height = location.empty() ? 204 : 204 + kLocationRowHeight;
    auto dialog = PixelDialog(293, 423, 293 + height, 919, ExecutableDisplayName());
    TDialog* self = dialog.get();
    ErrorBanner::New(*dialog, 496, 64);
    SeparatorLine(*dialog, 64, 496);
    Label(*dialog, 72, 21, 450, 34, description);
    Label(*dialog, 114, 21, 335, 16, "Para ver los datos que contiene este informe de errores");
    TSayRef::RefOptions link;
    link.row = 114;
    link.col = 358;
    link.width = 80;
    link.height = 16;
    link.pixel = true;
    link.font = link_font;
    link.text = kLinkBlue;
    link.get = [] { return Value::Text("haga click"); };
    auto ref = TSayRef::New(dialog.get(), link);
    ref->bLButtonUp = Block([](Args) {
      MOSTRARULTIMOERROR();
      return Value();
    });
    Button(*dialog, 140, 170, 206, 26, std::string("Enviar por correo electrónico"_w),
           [self, &data, &pending] {
             std::vector<std::string> entered = SHOWDATOSEMAIL(data.to, data.subject, data.body);
             if (!entered.empty()) {
               data.to = entered[0];
               data.subject = entered[1];
               data.body = entered[2];
               pending = true;
             }
             self->End(1);
           });
    Button(*dialog, 140, 392, 72, 26, "No enviar", [self] { self->End(2); }, /*cancel=*/true);
    if (!location.empty()) Label(*dialog, 176, 21, 454, 30, location);
    RunCentred(*dialog);
    if (!pending) {
      WQOUT(std::string("Operación cancelada"_w));
      break;
    }
    const int result = MAPISENDMAIL(Trimmed(data.subject), Trimmed(data.body), "", TodayStamp(),
                                    false, false, std::nullopt, {{Trimmed(data.to), ""}},
                                    {ErrorReportPath()});
    if (result > 0) WQOUT(GETERRORMAPI(result));
    if (result == 0) break;
  }
}

void InstallErrorDialog() { SetInfoErrNewHook(ShowErrorDialog); }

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
  const ErrorMailSettings settings = CurrentErrorMailSettings();
  if (settings.outbox.empty() && settings.smtp_url.empty()) return kNoMailService;
  if (recipients.empty()) return kMailInvalidRecipients;
  if (recipients.size() > kMaxRecipients) return kMailTooManyRecipients;
  if (files.size() > kMaxFiles) return kMailTooManyFiles;

  os::MailMessage message;
  std::vector<std::string> envelope;
  for (size_t i = 0; i < recipients.size(); ++i) {
    const MapiRecipient& r = recipients[i];
    const std::string address = Trimmed(r.address.empty() ? r.name : r.address);
    const std::string name = r.address.empty() ? std::string() : Trimmed(r.name);
    if (address.empty()) return kMailUnknownRecipient;
    os::MailAddress parsed;
    const std::string text = name.empty() ? address : name + " <" + address + ">";
    if (!os::ParseMailAddress(text, &parsed)) return kMailBadAddress;
    (i == 0 ? message.to : message.cc).push_back(text);
    envelope.push_back(parsed.address);
  }
  std::string from = settings.from.empty() ? DefaultSender() : settings.from;
  if (origin && !origin->address.empty()) {
    from = origin->name.empty() ? origin->address : origin->name + " <" + origin->address + ">";
  }
  os::MailAddress sender;
  if (!os::ParseMailAddress(from, &sender)) return kMailBadAddress;
  message.from = from;
  message.subject = os::RedactSecrets(subject);
  message.body = os::RedactSecrets(note);
  message.receipt = receipt;
  size_t attached = 0;
  for (const std::string& file : files) {
    const std::string path = LinuxPath(file);
    const auto info = path.empty() ? os::Result<os::FileInfo>(os::Status::Error(
                                         os::OsError::kFileNotFound, file, "attachment"))
                                   : os::CurrentEnv().Stat(path);
    if (!info.ok()) return kMailAttachmentNotFound;
    // A folder, a device or a pipe is no file to attach (a pipe would not even open).
    if (info->kind != os::FileKind::kFile) return kMailAttachmentOpenFailure;
    auto bytes = os::ReadWholeFile(path, kMaxAttachedBytes - attached);
    if (!bytes.ok()) return kMailAttachmentOpenFailure;
    attached += bytes->size();
    const size_t slash = file.find_last_of("\\/");
    message.attachments.push_back(
        {slash == std::string::npos ? file : file.substr(slash + 1), os::RedactSecrets(bytes.value())});
  }
  const os::WallTime now = os::CurrentClock().Now();
  auto mail = os::ComposeMail(message, now, Trimmed(CREATEGUID()).substr(1, 36));
  if (!mail.ok()) return kMailBadAddress;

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
    auto written = folder.empty() ? os::Result<std::string>(os::Status::Error(os::OsError::kPathNotFound, settings.outbox, "outbox"))
                                  : os::WriteToOutbox(folder, mail.value(), now);
    // Once the server has the message, a missing copy is no failure of the send.
    if (!written.ok() && settings.smtp_url.empty()) {
      return written.status().os_code() == static_cast<int>(os::OsError::kDiskFull) ? kMailDiskFull
                                                                                   : kMailFailure;
    }
  }
  return kMailSent;
}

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
// Helpers.

bool EMAILVALIDO(const std::string& address) {
  if (address.empty()) return true;
  if (address.find('@') != std::string::npos && address.find('.') != std::string::npos) return true;
  MSGALERT(Value::Text(std::string("Dirección de correo no válida"_w)),
           Value::Text(std::string("Atención"_w)));
  return false;
}

std::string __CPRODUCTO() {
  const std::string folder = GETSECUREPATH();
  for (const Family& family : Families()) {
    for (const char* exe : family.executables) {
      const std::string path = LinuxPath(folder + exe);
      if (!path.empty() && os::CurrentEnv().FileExists(path)) return family.code;
    }
  }
  return {};
}
bool _LLEDGO() { return __CPRODUCTO() == "LEDGO"; }
bool _LGESTION() { return __CPRODUCTO() == "GESTION"; }
bool _LPAYRO() { return __CPRODUCTO() == "PAYRO"; }

std::string CUENTAINFORMESERROR() {
  const ErrorMailSettings s = CurrentErrorMailSettings();
  if (_LLEDGO()) return s.ledgo_mailbox;
  if (_LGESTION()) return s.gestion_mailbox;
  return s.payro_mailbox;
}

gui::Hwnd GETTOPWINDOW(gui::Hwnd parent) { return gui::GetTopWindow(parent); }

std::vector<std::string> GETTASKS2() {
  std::vector<std::string> titles;
  for (gui::Hwnd h = GETTOPWINDOW(0); h != 0; h = gui::GetWindow(h, gui::GW_HWNDNEXT)) {
    const std::string title = gui::GetWindowText(h);
    const bool repeated = std::any_of(titles.begin(), titles.end(), [&](const std::string& t) {
      return std::string_view(t).substr(0, title.size()) == title;
    });
    if (!repeated) titles.push_back(title);
  }
  return titles;
}

std::string LFN2SFNEX(const std::string& path) {
  if (path.empty()) return {};
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return path;
  return path.substr(0, slash + 1) + path.substr(slash + 1);
}

int FINDCHAR(const std::string& text, const std::string& search, int n) {
  if (search.empty() || n < 1) return 0;
  int found = 0;
  for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + 1)) {
    if (++found == n) return static_cast<int>(at) + 1;
  }
  return 0;
}

std::vector<std::string> _AINFO() { return {"", "", ""}; }

std::string CREATEGUID() {
  unsigned char bytes[16] = {};
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant
  char buf[40];
  std::snprintf(buf, sizeof buf,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return buf;
}

int MAPISENDDOCUMENTS() { return kNoMailService; }

std::string E(const std::string& text) {
  const std::string& key = CipherKey();
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) +
                               static_cast<unsigned char>(key[i % key.size()]));
  }
  return out;
}

std::string D(const std::string& text) {
  const std::string& key = CipherKey();
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) -
                               static_cast<unsigned char>(key[i % key.size()]));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// TSayRef.

std::shared_ptr<TSayRef> TSayRef::New(ControlOwner* owner, const RefOptions& o) {
  auto ref = std::make_shared<TSayRef>();
  ref->Setup(owner, o);
  return ref;
}

void TSayRef::Setup(ControlOwner* owner, const RefOptions& o) {
  TSayRef* ref = this;
  ref->oWnd = owner;
  ref->cHRef = o.href;
  ref->lMailTo = o.mail_to;
  ref->lWantClick = false;
  ref->lUpdate = o.update;
  ref->bGet = o.get ? o.get : ValueBlock([] { return Value::Text(""); });
  ref->oFont = o.font;
  ref->cCaption = ref->TextOf(ref->bGet());
  const int font_width = o.font ? o.font->nWidth() : 6;
  const int font_height = o.font ? o.font->nHeight() : 15;
  const int width = o.width != 0 ? o.width : font_width * static_cast<int>(ref->cCaption.size()) - 4;
  const int height = o.height != 0 ? o.height : font_height;
  ref->nTop = o.pixel ? o.row : o.row * font_height + 2;
  ref->nLeft = o.pixel ? o.col : o.col * font_width;
  ref->nBottom = ref->nTop + height - 1;
  ref->nRight = ref->nLeft + width - 1;
  ref->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::SS_NOTIFY |
                (o.centered ? gui::SS_CENTER : o.right ? gui::SS_RIGHT : gui::SS_LEFT);
  const gui::ColorRef text = o.text ? *o.text : (owner ? owner->OwnerClrText() : gui::kBlack);
  if (o.back) {
    ref->SetColor(text, *o.back);
  } else {
    ref->nClrText = Value::Int(text);
  }
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

std::shared_ptr<TSayRef> TSayRef::ReDefine(int id, ValueBlock get, ControlOwner* owner,
                                           std::string href, bool mail_to,
                                           std::optional<gui::ColorRef> text,
                                           std::optional<gui::ColorRef> back, bool update,
                                           std::shared_ptr<kit::TFont> font) {
  auto ref = std::make_shared<TSayRef>();
  ref->SetupRef(id, std::move(get), owner, std::move(href), mail_to, text, back, update,
                std::move(font));
  return ref;
}

void TSayRef::SetupRef(int id, ValueBlock get, ControlOwner* owner, std::string href,
                       bool mail_to, std::optional<gui::ColorRef> text,
                       std::optional<gui::ColorRef> back, bool update,
                       std::shared_ptr<kit::TFont> font) {
  cHRef = std::move(href);
  lMailTo = mail_to;
  // A label of the template without picture.
  SetupReDefine(id, std::move(get), owner, std::nullopt, text, back, update, std::move(font));
  lWantClick = false;
}

const ClassInfo& TSayRef::Class() const {
  static const ClassInfo info =
      ClassInfo("TSAYREF", &TSay::Class())
          .Bind<&TSayRef::cHRef>("cHRef")
          .Bind<&TSayRef::lMailTo>("lMailTo")
          .Method("New", [](Object& self, Args a) -> Value {
            auto& ref = static_cast<TSayRef&>(self);
            auto number = [&](size_t i) { return i < a.size() && a[i].IsNumber(); };
            auto flag = [&](size_t i) { return i < a.size() && a[i].AsLogical(false); };
            RefOptions o;
            o.row = number(0) ? static_cast<int>(a[0].num()) : 0;
            o.col = number(1) ? static_cast<int>(a[1].num()) : 0;
            if (a.size() > 2 && a[2].IsBlock()) {
              BlockRef block = a[2].block();
              o.get = [block] { return block->Eval({}); };
            } else if (a.size() > 2 && a[2].IsText()) {
              o.get = [text = a[2].text()] { return Value::Text(text); };
            }
            ControlOwner* owner = nullptr;
            if (a.size() > 3 && a[3].IsObject()) owner = dynamic_cast<ControlOwner*>(a[3].object().get());
            o.href = a.size() > 4 && a[4].IsText() ? a[4].text() : std::string();
            o.mail_to = flag(5);
            if (a.size() > 6 && a[6].IsObject()) {
              o.font = std::dynamic_pointer_cast<kit::TFont>(a[6].object());
            }
            o.centered = flag(7);
            o.right = flag(8);
            o.pixel = flag(9);
            if (number(10)) o.text = static_cast<gui::ColorRef>(a[10].num());
            if (number(11)) o.back = static_cast<gui::ColorRef>(a[11].num());
            o.width = number(12) ? static_cast<int>(a[12].num()) : 0;
            o.height = number(13) ? static_cast<int>(a[13].num()) : 0;
            o.update = flag(15);
            ref.Setup(owner, o);
            return Value::FromObject(ref.shared_from_this());
          })
          // ReDefine(nId, bText, oWnd, cHRef, lMailTo, nClrText, nClrBack, lUpdate, oFont).
          .Method("ReDefine", [](Object& self, Args a) -> Value {
            auto& ref = static_cast<TSayRef&>(self);
            auto colour = [&](size_t i) {
              return a[i].IsNumber() ? std::optional<gui::ColorRef>(static_cast<gui::ColorRef>(a[i].num()))
                                     : std::nullopt;
            };
            ValueBlock get;
            if (a[1].IsBlock()) {
              BlockRef block = a[1].block();
              get = [block] { return block->Eval({}); };
            } else if (a[1].IsText()) {
              get = [text = a[1].text()] { return Value::Text(text); };
            }
            ControlOwner* owner = a[2].IsObject() ? dynamic_cast<ControlOwner*>(a[2].object().get()) : nullptr;
            std::shared_ptr<kit::TFont> font =
                a[8].IsObject() ? std::dynamic_pointer_cast<kit::TFont>(a[8].object()) : nullptr;
            ref.SetupRef(a[0].IsNumber() ? static_cast<int>(a[0].num()) : 0, std::move(get), owner,
                         a[3].IsText() ? a[3].text() : std::string(), a[4].AsLogical(false),
                         colour(5), colour(6), a[7].AsLogical(false), std::move(font));
            return Value::FromObject(ref.shared_from_this());
          });
  return info;
}

std::string TSayRef::Target() const { return (lMailTo ? "MAILTO:" : "") + cHRef; }

void TSayRef::ShowHand() { gui::SetCursor(gui::LoadCursor(gui::IDC_HAND)); }

gui::LResult TSayRef::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  switch (msg) {
    case gui::WM_MOUSEMOVE:
      if (lWantClick) return TSay::HandleEvent(msg, w, l);
      MouseMove(gui::HiWord(static_cast<uintptr_t>(l)), gui::LoWord(static_cast<uintptr_t>(l)), w);
      return 0;
    case gui::WM_LBUTTONDOWN:
    case gui::WM_LBUTTONUP:
    case gui::WM_LBUTTONDBLCLK:
    case gui::WM_RBUTTONDOWN:
    case gui::WM_RBUTTONUP: {
      const int row = gui::HiWord(static_cast<uintptr_t>(l));
      const int col = gui::LoWord(static_cast<uintptr_t>(l));
      if (msg == gui::WM_LBUTTONDOWN) LButtonDown(row, col, w);
      if (msg == gui::WM_LBUTTONUP) LButtonUp(row, col, w);
      if (msg == gui::WM_LBUTTONDBLCLK) LDblClick(row, col, w);
      if (msg == gui::WM_RBUTTONDOWN) RButtonDown(row, col, w);
      if (msg == gui::WM_RBUTTONUP) RButtonUp(row, col, w);
      return 0;
    }
    case gui::WM_NCHITTEST:
      // The label takes the mouse, which a plain label lets through.
      return gui::DefWindowProc(hWnd, msg, w, l);
    default:
      return TSay::HandleEvent(msg, w, l);
  }
}

bool TSayRef::LButtonDown(int row, int col, gui::WParam keys) {
  if (bLClicked.IsBlock()) return TControl::LButtonDown(row, col, keys), true;
  ShowHand();
  return true;
}

bool TSayRef::LButtonUp(int row, int col, gui::WParam keys) {
  if (bLButtonUp.IsBlock()) {
    EvalIf(bLButtonUp, {Value::Int(row), Value::Int(col), Value::Int(keys),
                        Value::FromObject(shared_from_this())});
    return true;
  }
  ShowHand();
  // The shell's "start": the desktop's opener, given the target as one argument. A label without
  // a target opens nothing.
  if (!cHRef.empty()) (void)os::ShellOpen(Target());
  return true;
}

bool TSayRef::LDblClick(int row, int col, gui::WParam keys) {
  if (bLDblClick.IsBlock()) return TControl::LDblClick(row, col, keys), true;
  ShowHand();
  return true;
}

bool TSayRef::RButtonDown(int row, int col, gui::WParam keys) {
  TControl::RButtonDown(row, col, keys);
  ShowHand();
  return true;
}

bool TSayRef::RButtonUp(int row, int col, gui::WParam keys) {
  if (bRButtonUp.IsBlock()) {
    EvalIf(bRButtonUp, {Value::Int(row), Value::Int(col), Value::Int(keys),
                        Value::FromObject(shared_from_this())});
  }
  ShowHand();
  return true;
}

bool TSayRef::MouseMove(int row, int col, gui::WParam keys) {
  if (oWnd != nullptr && !cMsg.empty()) oWnd->SetMsg(cMsg);
  if (bMMoved.IsBlock()) return TControl::MouseMove(row, col, keys), true;
  ShowHand();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Functions by name.

namespace {

std::string TextArg(Args a, size_t i, std::string fallback = {}) {
  return i < a.size() && a[i].IsText() ? a[i].text() : fallback;
}

std::vector<Value> ItemsOf(const Value& v) {
  if (!v.IsArray() || !v.array()) return {};
  return v.array()->items;
}

Value TextArray(const std::vector<std::string>& texts) {
  std::vector<Value> items;
  for (const std::string& t : texts) items.push_back(Value::Text(t));
  return Value::NewArray(std::move(items));
}

Value MapiSendMailFn(Args a) {
  std::optional<MapiRecipient> origin;
  const std::vector<Value> from = ItemsOf(a.size() > 7 ? a[7] : Value());
  if (!from.empty()) {
    origin = MapiRecipient{from[0].IsText() ? from[0].text() : "",
                           from.size() > 1 && from[1].IsText() ? from[1].text() : ""};
  }
  std::vector<MapiRecipient> recipients;
  for (const Value& r : ItemsOf(a.size() > 8 ? a[8] : Value())) {
    const std::vector<Value> parts = ItemsOf(r);
    if (parts.empty()) continue;
    recipients.push_back({parts[0].IsText() ? parts[0].text() : "",
                          parts.size() > 1 && parts[1].IsText() ? parts[1].text() : ""});
  }
  std::vector<std::string> files;
  for (const Value& f : ItemsOf(a.size() > 9 ? a[9] : Value())) {
    const std::vector<Value> parts = ItemsOf(f);
    if (!parts.empty() && parts[0].IsText()) files.push_back(parts[0].text());
  }
  return Value::Int(MAPISENDMAIL(TextArg(a, 0), TextArg(a, 1), TextArg(a, 2), TextArg(a, 3),
                                 a.size() > 5 && a[5].AsLogical(false),
                                 a.size() > 6 && a[6].AsLogical(false), origin, recipients, files));
}

}  // namespace

void RegisterErrorDialogFunctions(FunctionTable& table) {
  table.Register("GETSECUREPATH", [](Args) { return Value::Text(GETSECUREPATH()); });
  table.Register("INFOERRNEW", [](Args a) {
    Error* error = a.size() > 0 ? ErrorOf(a[0]) : nullptr;
    std::vector<std::string> lines;
    for (const Value& v : ItemsOf(a.size() > 1 ? a[1] : Value())) {
      if (v.IsText()) lines.push_back(v.text());
    }
    INFOERRNEW(error != nullptr ? *error : Error{}, lines);
    return Value();
  });
  table.Register("SHOWDATOSEMAIL", [](Args a) {
    return TextArray(SHOWDATOSEMAIL(TextArg(a, 0, std::string(100, ' ')),
                                    TextArg(a, 1, std::string(500, ' ')), TextArg(a, 2)));
  });
  table.Register("MOSTRARULTIMOERROR", [](Args) {
    MOSTRARULTIMOERROR();
    return Value();
  });
  table.Register("NOTIFICACION", [](Args a) {
    NOTIFICACION(TextArg(a, 0));
    return Value();
  });
  table.Register("MAPISENDMAIL", MapiSendMailFn);
  table.Register("MAPISENDDOCUMENTS", [](Args) { return Value::Int(MAPISENDDOCUMENTS()); });
  table.Register("GETERRORMAPI", [](Args a) {
    return Value::Text(GETERRORMAPI(a.size() > 0 ? static_cast<int>(a[0].AsNumber(0)) : 0));
  }, Purity::kPure);
  table.Register("LOGEND", [](Args) { return Value::Text(LOGEND()); });
  table.Register("EMAILVALIDO", [](Args a) { return Value::Logical(EMAILVALIDO(TextArg(a, 0))); });
  table.Register("__CPRODUCTO", [](Args) { return Value::Text(__CPRODUCTO()); });
  table.Register("_LLEDGO", [](Args) { return Value::Logical(_LLEDGO()); });
  table.Register("_LGESTION", [](Args) { return Value::Logical(_LGESTION()); });
  table.Register("_LPAYRO", [](Args) { return Value::Logical(_LPAYRO()); });
  table.Register("CUENTAINFORMESERROR", [](Args) { return Value::Text(CUENTAINFORMESERROR()); });
  table.Register("GETTASKS2", [](Args) { return TextArray(GETTASKS2()); });
  table.Register("GETTOPWINDOW", [](Args a) {
    return Value::Num(static_cast<double>(
        GETTOPWINDOW(a.size() > 0 ? static_cast<gui::Hwnd>(a[0].AsNumber(0)) : 0)));
  });
  table.Register("LFN2SFNEX", [](Args a) { return Value::Text(LFN2SFNEX(TextArg(a, 0))); }, Purity::kPure);
  table.Register("FINDCHAR", [](Args a) {
    return Value::Int(FINDCHAR(TextArg(a, 0), TextArg(a, 1),
                               a.size() > 2 ? static_cast<int>(a[2].AsNumber(1)) : 1));
  }, Purity::kPure);
  table.Register("_AINFO", [](Args) { return TextArray(_AINFO()); });
  table.Register("CREATEGUID", [](Args) { return Value::Text(CREATEGUID()); });
  table.Register("E", [](Args a) { return Value::Text(E(TextArg(a, 0))); }, Purity::kPure);
  table.Register("D", [](Args a) { return Value::Text(D(TextArg(a, 0))); }, Purity::kPure);
  table.Register("TSAYREF", [](Args) -> Value { return Value::FromObject(std::make_shared<TSayRef>()); });
}

}  // namespace xb::ui
