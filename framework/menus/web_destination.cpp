/*
 * Moves a finished HTML report from its working folder to a folder the user names. It then mails
 * it through the management panel or opens it in the browser, and in document mode it mails each
 * document on its own. SetUbication runs the destination dialog, whose fields and ticks live in
 * shared values that the control blocks read and write. Once the dialog is accepted it moves the
 * navigator, then each page, then each image, and only when all have moved does it point
 * cHTMLNavigator at the new copy. The mail spool and the callbacks DOEXPLORE and
 * DELETETHISDOCUMENT are reached by name through CallIfRegistered, so without
 * RegisterWebDestinationFunctions a mail's answer does nothing.
 */
#include "framework/menus/web_destination.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/working_date.h"
#include "framework/menus/web_report.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/kit/dll_call.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// Width that the dialog's entry texts and CSELDESTINO's answer are padded to; every reader trims
// them back before use.
constexpr size_t kFieldWidth = 150;
constexpr const char* kKernel32 = "Kernel32.dll";

// Pads with blanks or cuts to exactly `width`: "C:\" at 150 becomes "C:\" followed by 147 blanks,
// and a longer text loses its tail.
std::string PadTo(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

// Replaces one for one each character of `text` that appears anywhere in `what`, so the length
// never changes: "a:b/c" with what "\:/" gives "a_b_c".
std::string Replaced(std::string_view text, std::string_view what, char by) {
  std::string out(text);
  for (char& c : out) {
    if (what.find(c) != std::string_view::npos) c = by;
  }
  return out;
}

// Loads Kernel32 for this single call and frees it afterwards, so no library handle stays open
// between calls. On a load failure the alert shows the code and the answer is nil, which
// AsLogical(false) in LDIROK reads as false.
Value Kernel32Call(std::string_view entry, std::vector<Value> args) {
  const int library = kit::LoadLibrary(kKernel32);
  if (std::abs(library) <= 32) {
    ui::MSGALERT(Value::Text("Error code: " + std::to_string(library) + " loading " + kKernel32));
    return Value();
  }
  const int proc = kit::GetProcAddress(library, entry);
  const Value result = kit::CallDll(proc, Args(args));
  kit::FreeLibrary(library);
  return result;
}

Value MakeBlock(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

void ShowStop(std::string_view text) {
  ui::MSGSTOP(Value::Text(std::string(text)), Value::Text(std::string("Atención"_w)));
}

// Moves `from` to `to` (Windows paths); on failure tells the user which file could not be
// placed and why, and answers false.
bool MoveReportFile(const std::string& from, const std::string& to) {
  // Both paths are resolved before the move. The message shows the first failing status: the
  // source's, then the target's, then the move's.
  const auto source = os::ResolvePath(from);
  const auto target = os::ResolvePath(to);
  os::Status moved = !source.ok() ? source.status() : !target.ok() ? target.status()
                                                                    : os::MoveFile(*source, *target);
  if (moved.ok()) return true;
  ShowStop(std::string("No se ha podido mover el fichero "_w) + from + " a " + to + " (" +
           moved.ToString() + ").");
  return false;
}

// Paths that are missing or do not resolve are passed over without a message, so it can be called
// for files that were never written.
void EraseQuietly(const std::string& windows_path) {
  if (const auto path = os::ResolvePath(windows_path); path.ok()) {
    if (os::CurrentEnv().FileExists(*path)) os::EraseFile(*path);
  }
}

// The mail spool of the management panel, when the host started it.
ObjectRef MailSpool() {
  // Answers nothing when OMAILSPOOL is not registered or answers something other than an object;
  // the callers then tell the user where the files stay.
  const std::optional<Value> spool = CallIfRegistered("OMAILSPOOL");
  return spool && spool->IsObject() ? spool->object() : nullptr;
}

// TIME's "14:05:09" becomes "14_05_09" so it can sit in a folder name; the result is empty when
// TIME is not registered.
std::string TimeWithUnderscores() {
  const Value time = CallIfRegistered("TIME").value_or(Value::Text(""));
  return Replaced(time.AsText(), ":", '_');
}

// The get's value block both reads and writes: called with a text it stores that text in the
// shared value, and it always answers the current value. Arguments that are not text leave the
// value unchanged, and the other slots of the 14 stay nil.
std::shared_ptr<ui::TGet> EntryField(ui::TDialog& dialog, int id, std::shared_ptr<Value> value) {
  auto get = std::make_shared<ui::TGet>();
  std::vector<Value> args(14);
  args[0] = Value::Int(id);
  args[1] = MakeBlock([value](Args a) {
    if (a.size() > 0 && a[0].IsText()) *value = a[0];
    return *value;
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  get->ReDefine(Args(args));
  return get;
}

// Same pattern for a tick box, with the change block in the fifth slot. It passes on the new
// state, or false when the argument is missing or not logical.
std::shared_ptr<ui::TCheckBox> CheckBox(ui::TDialog& dialog, int id, std::shared_ptr<bool> value,
                                        std::function<void(bool)> changed) {
  auto check = std::make_shared<ui::TCheckBox>();
  std::vector<Value> args(8);
  args[0] = Value::Int(id);
  args[1] = MakeBlock([value](Args a) {
    if (a.size() > 0 && a[0].IsLogical()) *value = a[0].AsLogical(false);
    return Value::Logical(*value);
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  args[4] = MakeBlock([changed = std::move(changed)](Args a) {
    changed(a.size() > 0 && a[0].AsLogical(false));
    return Value();
  });
  check->ReDefine(Args(args));
  return check;
}

}  // namespace

std::string WebMailNote() {
  return std::string("Nota : Guarde todos los archivos adjuntos para una visualización correcta."_w);
}

// Makes folder names from a title: "Ventas 2011/12" gives "Ventas 2011_12".
std::string PARSEDIR(std::string_view text) { return Replaced(text, "\\:/", '_'); }

std::string CVALIDNAME(std::string_view name) {
  // The same replacement, with the accented letters and ñ added to the characters refused.
  static const std::string kRefused = ":\\/\"" + std::string("áéíóúÁÉÍÓÚñÑ"_w);
  return Replaced(name, kRefused, '_');
}

Value CREATEDIRECTORY(std::string_view path) {
  return Kernel32Call("CreateDirectoryA", {Value::Text(std::string(path)), Value::Int(0)});
}

Value CREATEFILE(std::string_view path, int access, int share, int security, int disposition,
                 int attributes, int template_handle) {
  return Kernel32Call("CreateFileA", {Value::Text(std::string(path)), Value::Int(access),
                                      Value::Int(share), Value::Int(security),
                                      Value::Int(disposition), Value::Int(attributes),
                                      Value::Int(template_handle)});
}

Value CLOSEHANDLE(const Value& handle) { return Kernel32Call("CloseHandle", {handle}); }

Value DELETEFILE(std::string_view path) {
  return Kernel32Call("DeleteFileA", {Value::Text(std::string(path))});
}

// Only `created && writable` passes. A folder that already exists is refused even when writable,
// and a new folder that cannot take a file is refused as not valid and left in place.
bool LDIROK(std::string_view folder, std::string_view sub_folder) {
  const std::string path = Trimmed(folder) + Trimmed(sub_folder);
  const bool created = CREATEDIRECTORY(path).AsLogical(false);
  // The test file after two backslashes, which the system reads as one.
  const std::string probe = path + "\\\\~TEST.TST";
  const Value handle = CREATEFILE(probe, 0, 0, 0, 2, 128, 0);
  // Any number other than -1 counts as a handle. The test file is removed at once, so the new
  // folder is left empty.
  const bool writable = handle.IsNumber() && handle.AsNumber() != -1;
  if (writable) {
    CLOSEHANDLE(handle);
    DELETEFILE(probe);
  }
  if (created && writable) return true;
  if (writable) {
    ShowStop("El directorio ya existe, por favor, seleccione otro");
  } else {
    ShowStop("Directorio No válido, por favor seleccione otro"_w);
  }
  return false;
}

// An empty answer from the picker keeps `folder` as given (untrimmed), or falls back to "C:\" when
// it is blank; a chosen folder gets its trailing backslash.
std::string CSELDESTINO(std::string_view folder) {
  std::string chosen = kit::QZCGETDIR("Seleccione directorio");
  if (chosen.empty()) {
    chosen = Trimmed(folder).empty() ? std::string("C:\\") : std::string(folder);
  } else {
    chosen = WithTrailingBackslash(chosen);
  }
  return PadTo(chosen, kFieldWidth);
}

// ---- The report's files -----------------------------------------------------------------------

void TQZWeb::EraseReportFiles(const std::string& folder, const std::string& navigator) {
  // Erases the navigator, pages 1..nPagesForThisDocument of document 0 and the images from
  // `folder`. It is used both on cancel and after a failed move, when some of these files may
  // already be gone.
  EraseQuietly(navigator);
  for (int page = 1; page <= nPagesForThisDocument; ++page) EraseQuietly(folder + cPage(0, page));
  for (const std::string& image : aImages) EraseQuietly(folder + image);
}

void TQZWeb::ReportUnwrittenPages() {
  ShowStop(std::string("No se han podido escribir las páginas del listado en "_w) + cHTMLDir + ".");
  // In document mode each document has its own folder, so each one is erased through
  // EraseDocument.
  if (lDocumentBased) {
    for (WebDocument& d : aDocuments) EraseDocument(d);
  } else {
    EraseReportFiles(cHTMLDir, cHTMLNavigator);
  }
}

void TQZWeb::EraseDocument(WebDocument& d) {
  // In debug nothing is erased, neither the files nor the temporary folder.
  if (lDebug) return;
  EraseQuietly(d.cNavega);
  for (int page = 1; page <= d.nPages; ++page) EraseQuietly(cPage(d.nDocument, page, true));
  for (const std::string& image : d.aImages) EraseQuietly(d.cTempDir + image);
  // The temporary folder is removed only after its navigator, pages and images have been erased.
  if (const auto folder = os::ResolvePath(d.cTempDir); folder.ok()) {
    os::CurrentEnv().RemoveFolder(*folder);
  }
}

// ---- The destination dialog -------------------------------------------------------------------

void TQZWeb::SetUbication() {
  // The default destination is "HTML\" under the current folder, and the subfolder and navigator
  // name both start from the title made safe by PARSEDIR. Each value is a shared_ptr captured by
  // the control blocks, so the controls and this method read the same storage after the dialog.
  std::string current;
  if (const auto folder = os::CurrentEnv().CurrentFolder(); folder.ok()) {
    current = WithTrailingBackslash(os::WindowsPathOf(*folder));
  }
  const std::string proposed = PARSEDIR(Trimmed(cTitle));
  auto folder = std::make_shared<Value>(Value::Text(PadTo(current + "HTML\\", kFieldWidth)));
  auto sub_folder = std::make_shared<Value>(Value::Text(PadTo(proposed, kFieldWidth)));
  auto navigator = std::make_shared<Value>(Value::Text(PadTo(proposed, kFieldWidth)));
  auto date_time = std::make_shared<bool>(false);
  const Value destination = CallIfRegistered("NDESTINOLISTADO").value_or(Value());
  // Mail starts ticked only when the host's report destination equals kDestinationEmail.
  auto mail = std::make_shared<bool>(destination.IsNumber() &&
                                     destination.AsNumber() == kDestinationEmail);
  auto open = std::make_shared<bool>(false);
  auto before_date = std::make_shared<std::string>();

  ui::TDialog::Options o;
  o.resource = gui::ResourceName(kWebDestinationDialog);
  o.title = "Destino del Listado/Informe.";
  o.help_id = kWebDestinationHelpId;
  o.font = DialogFont();
  o.owner = MainWindow().get();
  auto dialog = ui::TDialog::New(o);
  ui::TDialog* dlg = dialog.get();
  std::vector<std::shared_ptr<ui::TControl>> controls;
  auto folder_get = EntryField(*dlg, kWebFolderField, folder);
  auto sub_get = EntryField(*dlg, kWebSubFolderField, sub_folder);
  auto navigator_get = EntryField(*dlg, kWebNavigatorField, navigator);
  // The controls vector holds a reference to each control for as long as this method runs the
  // dialog.
  controls.insert(controls.end(), {folder_get, sub_get, navigator_get});
  controls.push_back(ActionButton(*dlg, kWebFolderButton, [folder_get] {
    folder_get->SetValue(Value::Text(CSELDESTINO(folder_get->cText())));
  }));
  controls.push_back(CheckBox(*dlg, kWebDateTimeCheck, date_time,
                              [sub_get, before_date](bool checked) {
                                if (checked) {
                                  // Unticking puts back the name as it was before this tick.
                                  *before_date = Trimmed(sub_get->cText());
                                  // With the subfolder "Ventas" the name becomes "Ventas_", then
                                  // the working date as DateToText writes it, then "_14_05_09".
                                  // When the working date is not set, the empty Date() is used.
                                  const std::string stamped =
                                      *before_date + "_" + DateToText(DSETDATE().IsDate() ? DSETDATE().date() : Date()) + "_" +
                                      TimeWithUnderscores();
                                  sub_get->SetValue(Value::Text(PadTo(stamped, kFieldWidth)));
                                } else {
                                  sub_get->SetValue(Value::Text(PadTo(*before_date, kFieldWidth)));
                                }
                              }));
  // Mail and open exclude each other: ticking one disables the other, and unticking enables it
  // again. The init block below applies the same rule to the starting ticks.
  controls.push_back(CheckBox(*dlg, kWebMailCheck, mail, [dlg](bool checked) {
    gui::EnableWindow(gui::GetDlgItem(dlg->hWnd, kWebOpenCheck), !checked);
  }));
  controls.push_back(CheckBox(*dlg, kWebOpenCheck, open, [dlg](bool checked) {
    gui::EnableWindow(gui::GetDlgItem(dlg->hWnd, kWebMailCheck), !checked);
  }));
  bool accepted = false;
  // `accepted` is captured by reference and set only here, so closing or cancelling the dialog
  // leaves it false.
  controls.push_back(ActionButton(*dlg, kWebAcceptButton, [&] {
    // The folder made is the one the files go to: inside the folder also when it was typed
    // without its backslash, and named as placed (a date written with slashes included).
    if (LDIROK(WithTrailingBackslash(Trimmed(folder_get->cText())),
               PARSEDIR(Trimmed(sub_get->cText())))) {
      accepted = true;
      dlg->End(1);
    }
  }));
  controls.push_back(ActionButton(*dlg, kWebCancelButton, [dlg] { dlg->End(2); }, true));
  controls.push_back(ActionButton(
      *dlg, kWebHelpButton,
      [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); }, true));
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  show.init = [mail, open](ui::TDialog& d) {
    gui::EnableWindow(gui::GetDlgItem(d.hWnd, kWebOpenCheck), !*mail);
    gui::EnableWindow(gui::GetDlgItem(d.hWnd, kWebMailCheck), !*open);
    return true;
  };
  // The folder text is read after Activate returns, once the dialog has ended.
  const std::string folder_text = [&] {
    dialog->Activate(show);
    return folder_get->cText();
  }();

  // When the dialog is not accepted the report is dropped, and its files are erased from the
  // working folder.
  if (!accepted) {
    EraseReportFiles(cHTMLDir, cHTMLNavigator);
    return;
  }
  const std::string sub_name = PARSEDIR(Trimmed(sub_get->cText()));
  const std::string navigator_name = PARSEDIR(Trimmed(navigator_get->cText())) + ".htm";
  const std::string base = WithTrailingBackslash(Trimmed(folder_text));
  // Example: folder "C:\HTML" and subfolder "Ventas 2011/12" give cHTMLDirDestino "C:\HTML\Ventas
  // 2011_12\", the same path LDIROK created.
  cHTMLDirDestino = base + sub_name + "\\";

  // Every file is placed, or the user is told which one was not and nothing is sent.
  std::vector<std::string> placed;
  const std::string navigator_target = cHTMLDirDestino + navigator_name;
  // Files move in the order navigator, pages, images. The first failure stops the move and erases
  // what is still in the working folder, while files already moved stay at the destination.
  if (!MoveReportFile(cHTMLNavigator, navigator_target)) {
    EraseReportFiles(cHTMLDir, cHTMLNavigator);
    return;
  }
  placed.push_back(navigator_target);
  for (int page = 1; page <= nPagesForThisDocument; ++page) {
    const std::string target = cHTMLDirDestino + cPage(0, page);
    if (!MoveReportFile(cPage(0, page, true), target)) {
      EraseReportFiles(cHTMLDir, cHTMLNavigator);
      return;
    }
    placed.push_back(target);
  }
  for (const std::string& image : aImages) {
    const std::string target = cHTMLDirDestino + image;
    if (!MoveReportFile(cHTMLDir + image, target)) {
      EraseReportFiles(cHTMLDir, cHTMLNavigator);
      return;
    }
    placed.push_back(target);
  }
  // Set only once every file has moved, so later calls (DOEXPLORE, Explore) use the copy at the
  // destination.
  cHTMLNavigator = navigator_target;

  if (*mail) {
    const ObjectRef spool = MailSpool();
    if (spool == nullptr) {
      ShowStop(std::string("No se ha enviado el correo: el enlace con el Panel de Gestión no "
                           "está en marcha. Las páginas están en "_w) +
               cHTMLDirDestino);
      return;
    }
    auto self = std::static_pointer_cast<TQZWeb>(shared_from_this());
    // Recipients start as one blank address with empty copy lists, and the attachments are the
    // placed files with the navigator first. The callback passes lOpen false to DOEXPLORE, so the
    // panel's answer opens no browser and only the result is handed back.
    std::vector<Value> args = {
        Value::NewArray({Value::Text("")}),
        Value::NewArray(),
        Value::NewArray(),
        Value::Text(cTitle),
        Value::Text(WebMailNote() + "\r\n" + cTitle),
        TextList(placed),
        MakeBlock([self, navigator_target](Args a) {
          return CallIfRegistered("DOEXPLORE", {a[0], a[1], Value::Logical(false),
                                                Value::FromObject(self),
                                                Value::Text(navigator_target)})
              .value_or(Value());
        }),
        Value::Logical(true),
        Value::Logical(true)};
    spool->Send("NewMsg", Args(args));
  } else if (*open) {
    // Opening happens only when mail is not ticked, matching the exclusion between the two ticks.
    Explore(navigator_target);
  }
}

// ---- Documents by mail ------------------------------------------------------------------------

bool TQZWeb::SendDocumentsViaEmail() {
  // Always answers true, also when the spool is missing or a move fails; in those cases the
  // remaining documents stay where they are.
  const ObjectRef spool = MailSpool();
  if (spool == nullptr) {
    ShowStop(std::string("No se han enviado los documentos: el enlace con el Panel de Gestión no "
                         "está en marcha. Quedan en "_w) +
             cHTMLDir);
    return true;
  }
  auto self = std::static_pointer_cast<TQZWeb>(shared_from_this());
  for (WebDocument& d : aDocuments) {
    d.nPages = CountPagesForDocument(d.nDocument);
    std::string name = Trimmed(d.cDocName);
    std::string target = d.cTempDir + name + ".htm";
    // Looks for a free navigator name by appending the counter to the name so far. With
    // "Factura.htm" taken, "Factura1.htm" is tried, then "Factura12.htm"; a path that does not
    // resolve ends the search.
    for (int n = 1; os::ResolvePath(target).ok() &&
                    os::CurrentEnv().FileExists(*os::ResolvePath(target));
         ++n) {
      name += std::to_string(n);
      target = d.cTempDir + name + ".htm";
    }
    if (!MoveReportFile(d.cNavega, target)) return true;
    d.cNavega = target;
    std::vector<std::string> files = {target};
    for (int page = 1; page <= d.nPages; ++page) files.push_back(cPage(d.nDocument, page, true));
    for (const std::string& image : d.aImages) files.push_back(d.cTempDir + image);
    // The document number indexes aDocuments from 1, and the range check keeps an out-of-range
    // number from writing a mail id.
    const int number = d.nDocument;
    std::vector<Value> args = {
        d.aTo,
        d.aCc,
        d.aBcc,
        Value::Text(d.cTitle),
        Value::Text(WebMailNote() + "\r\n" + d.cTexto),
        TextList(files),
        MakeBlock([self](Args a) {
          // When the panel answers, DELETETHISDOCUMENT finds this document by its mail id and
          // erases its files.
          return CallIfRegistered("DELETETHISDOCUMENT", {a[0], a[1], Value::FromObject(self)})
              .value_or(Value());
        }),
        Value::Logical(false),
        Value::Logical(false)};
    // The id is stored before the mail is sent: the panel's answer may come while it is sent.
    const Value id = spool->Send("NewMsg", Args(args));
    if (number >= 1 && number <= static_cast<int>(aDocuments.size())) {
      aDocuments[number - 1].nIdMail = static_cast<int64_t>(id.AsNumber(0));
    }
    std::vector<Value> send = {id};
    spool->Send("SendMsg", Args(send));
  }
  return true;
}

// ---- By name ----------------------------------------------------------------------------------

void RegisterWebDestinationFunctions(FunctionTable& table) {
  table.Register("PARSEDIR", [](Args a) { return Value::Text(PARSEDIR(a[0].AsText())); });
  table.Register("CVALIDNAME", [](Args a) { return Value::Text(CVALIDNAME(a[0].AsText())); });
  table.Register("LDIROK", [](Args a) {
    return Value::Logical(LDIROK(a[0].AsText(), a[1].AsText()));
  });
  table.Register("CSELDESTINO", [](Args a) {
    const std::string chosen = CSELDESTINO(a[0].AsText());
    // A get passed as the second argument also receives the chosen folder.
    if (a[1].IsObject()) {
      if (auto get = std::dynamic_pointer_cast<ui::TGet>(a[1].object())) {
        get->SetValue(Value::Text(chosen));
      }
    }
    return Value::Text(chosen);
  });
  table.Register("CREATEDIRECTORY", [](Args a) { return CREATEDIRECTORY(a[0].AsText()); });
  table.Register("CREATEFILE", [](Args a) {
    // Arguments that are missing or not numbers are passed as 0.
    auto n = [&a](int i) { return static_cast<int>(a[i].AsNumber(0)); };
    return CREATEFILE(a[0].AsText(), n(1), n(2), n(3), n(4), n(5), n(6));
  });
  table.Register("CLOSEHANDLE", [](Args a) { return CLOSEHANDLE(a[0]); });
  table.Register("DELETEFILE", [](Args a) { return DELETEFILE(a[0].AsText()); });
  table.Register("DELETETHISDOCUMENT", [](Args a) {
    // A missing or foreign object, or an unknown mail id, is ignored; the answer is always nil.
    auto web = a[2].IsObject() ? std::dynamic_pointer_cast<TQZWeb>(a[2].object()) : nullptr;
    if (web != nullptr) {
      if (WebDocument* d = web->DocumentOfMail(static_cast<int64_t>(a[0].AsNumber(0)))) {
        web->EraseDocument(*d);
      }
    }
    return Value();
  });
  table.Register("DOEXPLORE", [](Args a) {
    // Opens the navigator only when lOpen is true and a report object is given, and always hands
    // back nResult.
    if (a[2].AsLogical(false) && a[3].IsObject()) {
      if (auto web = std::dynamic_pointer_cast<TQZWeb>(a[3].object())) web->Explore(a[4].AsText());
    }
    return a[1];
  });
}

}  // namespace xb::framework
