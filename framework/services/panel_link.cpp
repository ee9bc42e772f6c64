/*
 * Keeps the program's end of the management-panel link in per-context state: the panel's window,
 * the reply window and the two spools. Each request writer first checks every text against its
 * field with FitsField, then fills a zero-filled RecordBytes at fixed offsets and hands it to
 * Deliver, which sends it as a timed WM_COPYDATA with the reply window as wParam. QZCCHWND and
 * APPHWND fill their handles lazily, and a failed send forgets the panel, so a panel started or
 * restarted later is found again. InstallPanelLink routes incoming records to the spools only when
 * they come from the stored panel window.
 */
#include "framework/services/printer_notice.h"
#include "framework/services/panel_link.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "framework/data/dialogs/by_name.h"
#include "framework/services/about_box.h"
#include "framework/services/exec_spool.h"
#include "framework/services/mail_spool.h"
#include "framework/services/online_service.h"
#include "framework/services/panel_texts.h"
#include "framework/services/start_tips.h"
#include "framework/services/web_page.h"
#include "platform/gui/message.h"
#include "platform/gui/message_port.h"
#include "platform/kit/dll_call.h"
#include "platform/os/clock.h"
#include "platform/os/coding.h"
#include "platform/xbase/context.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// The link's state. A handle of 0 means "not known yet", and the lookups fill it in on the next
// call.
struct PanelLinkState {
  gui::Hwnd panel = 0;
  gui::Hwnd reply = 0;
  std::shared_ptr<TQZSpoolMsg> mail;
  std::shared_ptr<TQZExec32> exec;
};
// The state lives in a slot of the current context, which Link() reaches through CurrentContext().
constinit ContextSlot<PanelLinkState> kPanelLinkSlot("panel link");
PanelLinkState& Link() { return CurrentContext().Get(kPanelLinkSlot); }

// A record of fixed size, zero-filled.
class RecordBytes {
 public:
  // The zero fill is what ends a short text and leaves unused fields reading as 0.
  explicit RecordBytes(size_t size) : bytes_(size, '\0') {}
  // Writes a 4-byte integer at `offset` in the record's byte order.
  void PutU32(size_t offset, uint32_t v) { os::EncodeFixed32(bytes_.data() + offset, v); }
  // The text and a zero byte when shorter than the field; the field full without one. REQUIRES:
  // the text fits (the writers refuse longer ones before they build a record).
  void PutText(size_t offset, size_t size, std::string_view text) {
    // Copies at most `size` bytes and writes no terminator. For a shorter text, the byte after it
    // is still 0 from the constructor.
    std::memcpy(bytes_.data() + offset, text.data(), std::min(text.size(), size));
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Sends the record to the panel, the reply window as wParam. `what` names the request for the
// messages ("" for none: the notices that no user asked for).
bool Deliver(int code, const RecordBytes& record, gui::Hwnd panel, gui::Hwnd reply,
             std::string_view what) {
  // With no panel known, nothing is sent. Only a user's request says so.
  if (panel == 0) {
    if (!what.empty()) TellNoPanel(what);
    return false;
  }
  gui::CopyDataStruct cds;
  // The panel reads the record's kind from dwData and its length from cbData. lpData points into
  // `record`, which outlives the synchronous send.
  cds.dwData = static_cast<uintptr_t>(code);
  cds.cbData = static_cast<uint32_t>(record.bytes().size());
  cds.lpData = record.bytes().data();
  gui::LResult ignored = 0;
  // The timed send keeps a panel that has stopped answering from holding up this program.
  if (!gui::SendMessageTimeout(panel, gui::WM_COPYDATA, reply, reinterpret_cast<gui::LParam>(&cds),
                               gui::kCrossProcessSendTimeoutMillis, &ignored)) {
    // A panel that has gone: the next request looks for it again.
    if (Link().panel == panel) Link().panel = 0;
    if (!what.empty()) {
      ui::MSGALERT(Value::Text(std::string("El Panel de Gestión no responde. "_w) +
                               std::string(what) + " no se ha enviado."),
                   Value::Text("Atención"_w));
    }
    return false;
  }
  return true;
}

// The low 32 bits of the handle, which is all the record's 4-byte field holds.
uint32_t HandleNumber(gui::Hwnd h) { return static_cast<uint32_t>(h); }

// A host argument given as a number or as a TWindow becomes a handle. Anything else gives 0, which
// Deliver treats as "no panel".
gui::Hwnd HwndArg(const Value& v) {
  if (v.IsNumber()) return static_cast<gui::Hwnd>(static_cast<int64_t>(v.num()));
  if (v.IsObject()) {
    if (auto* w = dynamic_cast<ui::TWindow*>(v.object().get())) return w->hWnd;
  }
  return 0;
}

// A number is truncated and a logical gives 1 or 0. Any other value gives `fallback`, which
// EXECINSTANCE's wrapper sets to the program-run code.
int IntArg(const Value& v, int fallback = 0) {
  if (v.IsNumber()) return static_cast<int>(v.num());
  if (v.IsLogical()) return v.logical() ? 1 : 0;
  return fallback;
}

}  // namespace

std::string_view PanelTitle() { return "QZ Panel de Gestión"_w; }

// For example, ("el asunto", 300, 256) ends "el asunto tiene 300 caracteres y caben 256.". The
// length is the text's size in bytes.
std::string TooLongMessage(std::string_view what, size_t length, size_t room) {
  return std::string("No se ha enviado al Panel de Gestión: "_w) + std::string(what) + " tiene " +
         std::to_string(length) + " caracteres y caben " + std::to_string(room) + ".";
}

bool FitsField(std::string_view what, std::string_view text, size_t room) {
  if (text.size() <= room) return true;
  ui::MSGALERT(Value::Text(TooLongMessage(what, text.size(), room)), Value::Text("Atención"_w));
  return false;
}

void TellNoPanel(std::string_view what) {
  ui::MSGALERT(Value::Text(std::string("No se encuentra el Panel de Gestión en marcha. "_w) +
                           std::string(what) + " no se ha enviado."),
               Value::Text("Atención"_w));
}

Value QZFINDWINDOW(std::string_view class_name, std::string_view title) {
  const int library = kit::LoadLibrary("User32.dll");
  // A library result of 32 or less is taken as a load failure. The nil return then leaves
  // QZCCHWND's stored handle at 0.
  if (library <= 32) {
    ui::MSGALERT(Value::Text("Error code: " + std::to_string(library) + " loading User32.dll"));
    return Value();
  }
  std::vector<Value> args{Value::Text(class_name), Value::Text(title)};
  const Value found =
      kit::CallDll(kit::GetProcAddress(library, "FindWindowA"), Args(std::span<Value>(args)));
  // The library is freed after the one call, so each lookup loads it again.
  kit::FreeLibrary(library);
  return found;
}

gui::Hwnd QZCCHWND(std::optional<gui::Hwnd> store) {
  PanelLinkState& link = Link();
  if (store) {
    link.panel = *store;
    return link.panel;
  }
  // The lookup runs only while no panel is stored. A found panel is then reused without further
  // lookups.
  if (link.panel == 0) {
    // The panel lives in another process: this one must be reachable for its answers too.
    gui::OpenMessagePort();
    const Value found = QZFINDWINDOW(kPanelClass, PanelTitle());
    // Only a numeric result is stored. A nil result from a failed library load leaves 0, so the
    // next call tries again.
    if (found.IsNumber()) link.panel = HwndArg(found);
  }
  return link.panel;
}

gui::Hwnd APPHWND(std::optional<gui::Hwnd> store) {
  PanelLinkState& link = Link();
  if (store) {
    link.reply = *store;
  } else if (link.reply == 0) {
    if (const auto main = MainWindow()) link.reply = main->hWnd;
  }
  return link.reply;
}

void INITMAILSYSTEM() {
  // The spool is made once. End() leaves the object stored, so a later INITMAILSYSTEM keeps that
  // same object.
  if (Link().mail == nullptr) Link().mail = TQZSpoolMsg::New();
}
std::shared_ptr<TQZSpoolMsg> OMAILSPOOL() { return Link().mail; }
void ENDMAILSYSTEM() {
  if (Link().mail != nullptr) Link().mail->End();
}
void INITEXECSYSTEM() {
  if (Link().exec == nullptr) Link().exec = TQZExec32::New();
}
std::shared_ptr<TQZExec32> OEXECSPOOL() { return Link().exec; }
void ENDEXECSYSTEM() {
  if (Link().exec != nullptr) Link().exec->End();
}

void INITQZCC() {
  // The spools are made before anything is announced, so answers from the panel find somewhere to
  // go.
  INITMAILSYSTEM();
  INITEXECSYSTEM();
  const auto main = MainWindow();
  APPHWND(main != nullptr ? main->hWnd : 0);
  // With reset, this clears the reply window just stored, so the next APPHWND() takes the main
  // window again.
  QZCC_SENDHWND(true);
}

void QZCCWEBBROWSE(std::string_view url, bool flag) {
  // Both handles are looked up on each call, which picks up a panel that was started after this
  // program.
  WEBEXPLORE(url, flag ? 1 : 0, QZCCHWND(), APPHWND());
}

void QZCCREGTYPE(std::string_view file) { REGEXEC(file, QZCCHWND(), APPHWND()); }

bool QZCC_SENDHWND(bool reset) {
  if (reset) Link().reply = 0;
  return false;  // no hosting product registered a process id to announce
}

void QZCC_APPCLOSED() { NOTIFYAPPCLOSED(HB_GETPROCID(), QZCCHWND(), APPHWND()); }

bool SENDEMAIL(uint32_t id, std::string_view to, std::string_view cc, std::string_view bcc,
               std::string_view subject, std::string_view text, std::string_view files,
               int show_dialog, gui::Hwnd reply, gui::Hwnd panel) {
  // The checks stop at the first text that is too long, so only that field's message is shown.
  if (!FitsField("la lista de destinatarios", to, 256) ||
      !FitsField("la lista de copia", cc, 256) ||
      !FitsField("la lista de copia oculta", bcc, 256) || !FitsField("el asunto", subject, 256) ||
      !FitsField("el texto del mensaje", text, 512) ||
      !FitsField("la lista de ficheros adjuntos", files, 2048)) {
    return false;
  }
  RecordBytes r(kMailRecordSize);
  r.PutU32(0, id);
  r.PutText(4, 256, to);
  r.PutText(260, 256, cc);
  r.PutText(516, 256, bcc);
  r.PutText(772, 256, subject);
  r.PutText(1028, 512, text);
  r.PutText(1540, 2048, files);
  // Any non-zero show_dialog is sent as 1, in the same way as the flags of the other records.
  r.PutU32(3588, show_dialog != 0 ? 1 : 0);
  // The reply window travels both in the record and as wParam.
  r.PutU32(3592, HandleNumber(reply));
  return Deliver(QZCC_MSG_SENDEMAIL, r, panel, reply, "El mensaje");
}

bool WEBEXPLORE(std::string_view url, int flag, gui::Hwnd panel, gui::Hwnd reply) {
  // A URL over 512 bytes is refused rather than cut.
  if (!FitsField("la dirección"_w, url, 512)) return false;
  RecordBytes r(kWebRecordSize);
  r.PutText(0, 512, url);
  r.PutU32(512, flag != 0 ? 1 : 0);
  return Deliver(QZCC_MSG_WEBEXPLORE, r, panel, reply, "La dirección"_w);
}

bool EXECINSTANCE(uint32_t id, std::string_view path, std::string_view params,
                  std::string_view folder, int wait, int show_progress, int code, gui::Hwnd panel,
                  gui::Hwnd reply) {
  if (!FitsField("la ruta del programa", path, 256) ||
      !FitsField("el texto de los parámetros"_w, params, 512) ||
      !FitsField("la carpeta de trabajo", folder, 256)) {
    return false;
  }
  RecordBytes r(kExecRecordSize);
  r.PutU32(0, id);
  r.PutText(4, 256, path);
  r.PutText(260, 512, params);
  r.PutText(772, 256, folder);
  r.PutU32(1028, wait != 0 ? 1 : 0);
  r.PutU32(1032, show_progress != 0 ? 1 : 0);
  // `code` is the caller's choice. The registered wrapper defaults it to QZCC_MSG_EXECINSTANCE.
  return Deliver(code, r, panel, reply, "La petición de ejecución"_w);
}

bool REGEXEC(std::string_view file, gui::Hwnd panel, gui::Hwnd reply) {
  if (!FitsField("la ruta del documento", file, 512)) return false;
  RecordBytes r(kDocumentRecordSize);
  // The document record's first field holds the clock's tick count, cut to its low 32 bits.
  r.PutU32(0, static_cast<uint32_t>(os::CurrentClock().TickMillis()));
  r.PutText(4, 512, file);
  return Deliver(QZCC_MSG_REGEXEC, r, panel, reply, "La apertura del documento");
}

bool SENDHWND(int process_id, gui::Hwnd hwnd, gui::Hwnd panel, gui::Hwnd reply) {
  // The announce holds the process id and the window to reply to. Like the closed notice below, it
  // fails silently.
  RecordBytes r(8);
  r.PutU32(0, static_cast<uint32_t>(process_id));
  r.PutU32(4, HandleNumber(hwnd));
  return Deliver(QZCC_MSG_SENDHWND, r, panel, reply, "");
}

bool NOTIFYAPPCLOSED(int process_id, gui::Hwnd panel, gui::Hwnd reply) {
  RecordBytes r(4);
  r.PutU32(0, static_cast<uint32_t>(process_id));
  return Deliver(QZCC_MSG_APPCLOSED, r, panel, reply, "");
}

// Reads the kind of an incoming record from its dwData. A null record gives 0.
int QZGETMSG(gui::LParam record) {
  if (record == 0) return 0;
  return static_cast<int>(reinterpret_cast<const gui::CopyDataStruct*>(record)->dwData);
}

std::pair<int64_t, int64_t> MREADINFO(gui::LParam record) {
  if (record == 0) return {0, 0};
  const auto* cds = reinterpret_cast<const gui::CopyDataStruct*>(record);
  // Any record other than exactly 8 bytes reads as {0, 0}, which NextRequestId keeps from matching
  // a real id.
  if (cds->cbData != 8 || cds->lpData == nullptr) return {0, 0};
  const auto* bytes = static_cast<const char*>(cds->lpData);
  // The id is read unsigned and the result signed. For example, bytes FF FF FF FF give the id
  // 4294967295 but the result -1.
  return {os::DecodeFixed32(bytes), static_cast<int32_t>(os::DecodeFixed32(bytes + 4))};
}

int HB_GETPROCID() { return static_cast<int>(::getpid()); }

uint32_t NextRequestId(uint32_t last, uint64_t tick, const std::function<bool(uint32_t)>& taken) {
  uint32_t id = static_cast<uint32_t>(tick);
  // Within the same millisecond (or a clock behind the last id) the next number is taken; a
  // count that wrapped round starts low again.
  if (id <= last && last - id < 0x80000000u) id = last + 1;
  for (;;) {
    if (id == 0) id = 1;  // 0 is what a malformed reply reads as
    if (!taken || !taken(id)) return id;
    // An id that overflows from 0xFFFFFFFF to 0 becomes 1 on the next pass.
    ++id;
  }
}

void InstallPanelLink() {
  ui::ControlCentreLink link;
  // A record is accepted only when its sender (wParam) is the stored panel window. This check may
  // itself start a panel lookup.
  link.from_panel = [](gui::WParam sender) {
    const gui::Hwnd panel = QZCCHWND();
    return panel != 0 && sender == panel;
  };
  link.record_code = QZGETMSG;
  link.mail_spool = [](gui::LParam record) {
    if (auto spool = OMAILSPOOL()) spool->ReadInfo(record);
  };
  link.exec_spool = [](int code, gui::LParam record) {
    if (auto spool = OEXECSPOOL()) spool->ReadInfo(code, record);
  };
  link.close_app = QZCC_CLOSEAPP;
  ui::SetControlCentreLink(std::move(link));
}

void RegisterPanelLinkFunctions(FunctionTable& table) {
  RegisterPanelTextFunctions(table);
  table.Register("QZCCHWND", [](Args a) {
    // A missing or nil argument calls the lookup form. Any other argument is stored as the handle.
    return Value::Int(a.size() > 0 && !a[0].IsNil() ? QZCCHWND(HwndArg(a[0])) : QZCCHWND());
  });
  table.Register("QZFINDWINDOW",
                 [](Args a) { return QZFINDWINDOW(a[0].AsText(), a[1].AsText()); });
  table.Register("APPHWND", [](Args a) {
    return Value::Int(a.size() > 0 && !a[0].IsNil() ? APPHWND(HwndArg(a[0])) : APPHWND());
  });
  table.Register("INITQZCC", [](Args) {
    INITQZCC();
    return Value();
  });
  table.Register("INITMAILSYSTEM", [](Args) {
    INITMAILSYSTEM();
    return Value();
  });
  table.Register("OMAILSPOOL", [](Args) {
    return OMAILSPOOL() != nullptr ? Value::FromObject(OMAILSPOOL()) : Value();
  });
  table.Register("ENDMAILSYSTEM", [](Args) {
    ENDMAILSYSTEM();
    return Value();
  });
  table.Register("INITEXECSYSTEM", [](Args) {
    INITEXECSYSTEM();
    return Value();
  });
  table.Register("OEXECSPOOL", [](Args) {
    return OEXECSPOOL() != nullptr ? Value::FromObject(OEXECSPOOL()) : Value();
  });
  table.Register("ENDEXECSYSTEM", [](Args) {
    ENDEXECSYSTEM();
    return Value();
  });
  table.Register("QZCCWEBBROWSE", [](Args a) {
    // A non-text first argument sends the default web site.
    QZCCWEBBROWSE(a[0].IsText() ? a[0].text() : std::string(kMakerWebSite), a[1].AsLogical());
    return Value();
  });
  table.Register("QZCCREGTYPE", [](Args a) {
    QZCCREGTYPE(a[0].AsText());
    return Value();
  });
  table.Register("QZCC_SENDHWND",
                 [](Args a) { return Value::Logical(QZCC_SENDHWND(a[0].AsLogical())); });
  table.Register("QZCC_APPCLOSED", [](Args) {
    QZCC_APPCLOSED();
    return Value();
  });
  table.Register("SENDEMAIL", [](Args a) {
    // The writer's success result is dropped. The host gets nil either way, and failures have
    // already shown their message.
    SENDEMAIL(static_cast<uint32_t>(a[0].AsNumber()), a[1].AsText(), a[2].AsText(),
              a[3].AsText(), a[4].AsText(), a[5].AsText(), a[6].AsText(), IntArg(a[7]),
              HwndArg(a[8]), HwndArg(a[9]));
    return Value();
  });
  table.Register("WEBEXPLORE", [](Args a) {
    WEBEXPLORE(a[0].AsText(), IntArg(a[1]), HwndArg(a[2]), HwndArg(a[3]));
    return Value();
  });
  table.Register("EXECINSTANCE", [](Args a) {
    EXECINSTANCE(static_cast<uint32_t>(a[0].AsNumber()), a[1].AsText(), a[2].AsText(),
                 a[3].AsText(), IntArg(a[4]), IntArg(a[5]), IntArg(a[6], QZCC_MSG_EXECINSTANCE),
                 HwndArg(a[7]), HwndArg(a[8]));
    return Value();
  });
  table.Register("REGEXEC", [](Args a) {
    REGEXEC(a[0].AsText(), HwndArg(a[1]), HwndArg(a[2]));
    return Value();
  });
  table.Register("SENDHWND", [](Args a) {
    SENDHWND(IntArg(a[0]), HwndArg(a[1]), HwndArg(a[2]), HwndArg(a[3]));
    return Value();
  });
  table.Register("NOTIFYAPPCLOSED", [](Args a) {
    NOTIFYAPPCLOSED(IntArg(a[0]), HwndArg(a[1]), HwndArg(a[2]));
    return Value();
  });
  table.Register("QZGETMSG", [](Args a) {
    // The LParam arrives from the host as a number and is read as a COPYDATASTRUCT pointer.
    return Value::Int(QZGETMSG(static_cast<gui::LParam>(a[0].AsNumber())));
  });
  table.Register("MREADINFO", [](Args a) {
    const auto [id, result] = MREADINFO(static_cast<gui::LParam>(a[0].AsNumber()));
    // The host receives the reply as the array {id, result}.
    return Value::NewArray({Value::Int(id), Value::Int(result)});
  });
  table.Register("HB_GETPROCID", [](Args) { return Value::Int(HB_GETPROCID()); });
  table.Register("QZCC_CLOSEAPP", [](Args) {
    QZCC_CLOSEAPP();
    return Value();
  });
  table.Register("QZCC_COPYDATASTRUCT", [](Args) {
    // A host-side object with the three COPYDATASTRUCT members, all set to 0.
    auto cds = std::make_shared<DynamicObject>("COPYDATASTRUCT");
    cds->AddMember("DWDATA", Value::Int(0));
    cds->AddMember("CBDATA", Value::Int(0));
    cds->AddMember("LPDATA", Value::Int(0));
    return Value::FromObject(cds);
  });
  // The spools, pages, notices and online service register their own functions into the same
  // table.
  RegisterSpoolFunctions(table);
  RegisterExecSpoolFunctions(table);
  RegisterWebPageFunctions(table);
  RegisterPrinterNoticeFunctions(table);
  RegisterStartTipsFunctions(table);
  RegisterAboutBoxFunctions(table);
  RegisterOnlineServiceFunctions(table);
}

Module ServicesModule() {
  // The services module declares the modules it needs and supplies the function registration and
  // the panel-link hook.
  return {.name = "services",
          .needs = {"window layer", "data dialogs", "tools"},
          .register_functions = RegisterPanelLinkFunctions,
          .install_hooks = InstallPanelLink};
}

}  // namespace xb::framework
