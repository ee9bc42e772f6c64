/*
 * Runs the label-format dialogs: a list of formats over the header table, an editor for one
 * format's code, name, font, text lines and page layout, a help window listing the tokens a line
 * may hold, and the deletion of the current format. FORMATOS drives the rest: its buttons and
 * double click open INSMODFMT or BORRAFMT, which lock the current header row, act through
 * LabelFormatTables, unlock it and leave the header area on a valid row, after which the list's
 * browse is stabilised and refreshed. Controls are built with the label_dialogs helpers and held
 * in local vectors until Activate returns.
 */
#include "framework/agenda/label_format_dialogs.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "framework/agenda/agenda_tables.h"
#include "framework/agenda/label_dialog_parts.h"
#include "framework/agenda/label_print.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/record_dialogs.h"
#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "framework/users/users_files.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/look/btnbmp.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace label_format_dialogs {

using namespace xb::literals;
using label_dialogs::Block;
using label_dialogs::Cell;

constexpr int kFormatsDialog = 20006, kEditorDialog = 20051, kTokenDialog = 20053;
constexpr int kFormatsHelp = 999200101;
constexpr int kBrowse = 200;
constexpr int kAdd = 300, kModify = 301, kDelete = 302, kSelect = 303, kFonts = 304, kExit = 305;
constexpr int kCode = 101, kName = 102, kFontLabel = 98, kFontButton = 420, kFirstLine = 150;
constexpr int kAccept = 550, kCancel = 551, kHelp = 540;

// The layout fields of the editor: control, picture, and the member of LabelLayout.
struct LayoutField {
  int id;
  const char* picture;
  double LabelLayout::*decimal;
  int LabelLayout::*whole;
};
// The editor builds its measure cells in this order and finds each cell's control id and member by
// the same index, so entries must not be reordered separately.
constexpr LayoutField kLayoutFields[] = {
    {103, "999.9", &LabelLayout::nFilaIni, nullptr}, {106, "999.9", &LabelLayout::nColIni, nullptr},
    {105, "999.9", &LabelLayout::nFilaMas, nullptr}, {104, "999.9", &LabelLayout::nColMas, nullptr},
    {112, "999.9", &LabelLayout::nAlto, nullptr},    {113, "999.9", &LabelLayout::nAncho, nullptr},
    {114, "999.9", &LabelLayout::nInter, nullptr},   {115, "999.9", &LabelLayout::nAltura, nullptr},
    {110, "99", nullptr, &LabelLayout::nLabelRow},   {111, "99", nullptr, &LabelLayout::nRowsPage},
};

// Pads with spaces or truncates to the fixed width, so "Abc" at width 5 becomes "Abc  " and longer
// text is cut.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Rounds to the nearest integer (3.6 gives 4); a non-number gives 0, which the editor's code check
// rejects as outside 1-99.
int CodeOf(const Value& v) { return v.IsNumber() ? static_cast<int>(std::lround(v.num())) : 0; }

}  // namespace label_format_dialogs

std::string LabelFontDescription(int font) {
  LabelFontRow row;
  if (!ReadLabelFontRow(font, &row)) return "";
  // The magnitude of the stored height is shown, so a height of -10 reads "Arial, 10".
  std::string text = row.face + ", " + std::to_string(std::lround(std::fabs(row.height)));
  if (row.bold) text += " Negrita";
  if (row.italic) text += " Cursiva";
  return text;
}

void HELPFMT(ui::TWindow* owner) {
  using namespace label_format_dialogs;
  auto dialog = ui::TDialog::New(label_dialogs::TemplateOptions(
      kTokenDialog, std::string("Campos Posibles de Impresión"_w), owner, kFormatsHelp));
  ui::TDialog* dlg = dialog.get();
  static const char* const kLines[] = {
      "Puede escribir Textos Fijos o Datos Variables",
      "Para Escribir Datos Variables debe situarlos entre Angulos",
      "",
      "Variables Utilizables",
      "",
      "<CLAVE>, <NOMBRE>, <DOMICILIO>, <POSTAL> ",
      "<POBLACION>, <PROVINCIA>, <NIF>, <OBSERVA> ",
      "<TELEFONO1>, <TELEFONO2>, <FAX>, <SUBCTA> ",
  };
  std::vector<std::shared_ptr<ui::TControl>> kept;
  kept.push_back(label_dialogs::Picture(*dlg, 600, "BMP_INTERROGACION"));
  for (int i = 0; i < 8; ++i) {
    const std::string text(kLines[i]);
    // Only the fourth line, "Variables Utilizables", gets colour 128; the others are drawn in
    // colour 0.
    kept.push_back(ui::TSay::ReDefine(101 + i, [text] { return Value::Text(text); }, dlg, {},
                                      i == 3 ? gui::ColorRef{128} : gui::ColorRef{0}));
  }
  // Both buttons just close the window; its result is not used.
  kept.push_back(ActionButton(*dlg, 520, [dlg] { dlg->End(1); }));
  kept.push_back(ActionButton(*dlg, kCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  ui::TDialog::ActivateOptions a;
  a.centered = true;
  dialog->Activate(a);
}

bool INSMODFMT(LabelFormatTables& tables, bool is_new, ui::TWindow* owner) {
  using namespace label_format_dialogs;
  db::WorkArea& headers = tables.headers();
  LabelFormat format;
  if (!is_new) {
    // Editing needs a current header row and its lock; ScopedCurrent makes the header area current
    // for LNETRECLOCK, and a refused lock ends the editor before it opens.
    if (headers.Eof()) return false;
    db::ScopedCurrent current(headers.number());
    if (!LNETRECLOCK()) return false;
    format = ReadLabelFormat(tables, CodeOf(FieldNamed(headers, "nCodFmt")));
  }
  // The row is kept so the header area can be put back on it before writing and after the dialog,
  // whatever the dialog's controls did to the pointer.
  const uint32_t header_row = headers.RecNo();
  // A format without a stored layout, including a new one, starts from LabelLayout's defaults.
  LabelLayout layout = format.layout.value_or(LabelLayout{});

  auto dialog = ui::TDialog::New(
      label_dialogs::TemplateOptions(kEditorDialog, "Formato de etiquetas", owner, kFormatsHelp));
  ui::TDialog* dlg = dialog.get();
  std::vector<std::shared_ptr<ui::TControl>> kept;

  Cell code(Value::Int(format.nCodFmt));
  Cell name(Value::Text(Padded(format.cNombFmt, kFormatNameWidth)));
  // A new format starts with font 1.
  int font = is_new ? 1 : format.nFont;
  std::vector<Cell> lines;
  for (int i = 0; i < kFormatLineCount; ++i) {
    // Lines beyond the stored ones start blank, padded to the line width.
    const std::string stored = static_cast<std::size_t>(i) < format.aLines.size()
                                   ? format.aLines[static_cast<std::size_t>(i)]
                                   : std::string();
    lines.emplace_back(Value::Text(Padded(stored, kFormatLineWidth)));
  }
  std::vector<Cell> measures;
  for (const LayoutField& f : kLayoutFields) {
    // Decimal members become five-wide numbers with one decimal, fitting the "999.9" picture.
    measures.emplace_back(f.decimal != nullptr ? Value::Num(layout.*f.decimal, 5, 1)
                                               : Value::Int(layout.*f.whole));
  }

  const std::string title(" Valor no aceptado"_w);
  // Rejects codes outside 1-99 and codes already used: 0, 100 or an existing 7 each show the
  // message and answer false.
  auto code_valid = [&] {
    const int c = CodeOf(*code.value);
    if (c < 1 || c > 99 || LabelFormatExists(tables, c)) {
      MSGSTOP(" Código de Formato Duplicado "_w, title);
      return false;
    }
    return true;
  };
  kept.push_back(label_dialogs::TemplateGet(*dlg, kCode, code, "99", [&] {
    // When editing, the code field is disabled and its check always passes, so the existing code
    // is kept.
    return !is_new || code_valid();
  }));
  kept.push_back(label_dialogs::TemplateGet(*dlg, kName, name));
  auto font_label = ui::TSay::ReDefine(
      kFontLabel, [&font] { return Value::Text(LabelFontDescription(font)); }, dlg);
  kept.push_back(font_label);
  for (int i = 0; i < kFormatLineCount; ++i) {
    kept.push_back(label_dialogs::TemplateGet(*dlg, kFirstLine + i, lines[static_cast<std::size_t>(i)]));
  }
  for (std::size_t i = 0; i < measures.size(); ++i) {
    Cell& cell = measures[i];
    // The reference into measures stays valid because that vector is not resized after this loop;
    // each measure must be above 0.
    kept.push_back(label_dialogs::TemplateGet(*dlg, kLayoutFields[i].id, cell, kLayoutFields[i].picture,
                                              [&cell] { return cell.value->AsNumber(0) > 0; }));
  }
  for (const int id : {60, 61, 62}) {
    kept.push_back(ui::TSay::ReDefine(id, {}, dlg, {}, gui::kWhite, gui::kWhite));
  }
  kept.push_back(label_dialogs::Picture(*dlg, 600, "BMP_VERT"));
  kept.push_back(label_dialogs::Picture(*dlg, 601, "BMP_VERT"));
  kept.push_back(label_dialogs::Picture(*dlg, 602, "BMP_HORZ"));
  kept.push_back(label_dialogs::Picture(*dlg, 603, "BMP_HORZ"));
  // The font chooser is only called when TI_SELECFONT is registered; an answer from 1 to 255
  // becomes the font, no answer or nil shows the notice, and any other answer leaves the font
  // unchanged silently.
  kept.push_back(ActionButton(*dlg, kFontButton, [&] {
    const std::optional<Value> chosen =
        CallIfRegistered("TI_SELECFONT", {Value::Int(font), Value::FromObject(font_label)});
    if (chosen && chosen->IsNumber() && chosen->num() >= 1 && chosen->num() <= 255) {
      font = CodeOf(*chosen);
      font_label->Refresh();
      return;
    }
    if (!chosen || chosen->IsNil()) {
      MSGINFO("Este programa no tiene selector de fuentes: la etiqueta conserva su fuente."_w,
              "Información"_w);
    }
  }));
  bool written = false;
  kept.push_back(ActionButton(*dlg, kAccept, [&] {
    // The checks run again here because a field's check runs only when its field is left, so
    // fields never entered would otherwise pass unchecked; the focus goes to the first field that
    // fails.
    if (is_new && !code_valid()) {
      gui::SetFocus(dlg->GetItem(kCode));
      return;
    }
    for (std::size_t i = 0; i < measures.size(); ++i) {
      if (measures[i].value->AsNumber(0) <= 0) {
        gui::SetFocus(dlg->GetItem(kLayoutFields[i].id));
        return;
      }
    }
    LabelFormat out;
    out.nCodFmt = CodeOf(*code.value);
    out.cNombFmt = name.Text();
    out.nFont = font;
    for (const Cell& line : lines) out.aLines.push_back(line.Text());
    LabelLayout l;
    for (std::size_t i = 0; i < measures.size(); ++i) {
      const double v = measures[i].value->AsNumber(0);
      if (kLayoutFields[i].decimal != nullptr) {
        l.*kLayoutFields[i].decimal = v;
      } else {
        // Whole-number members are rounded, so 12.6 rows becomes 13.
        l.*kLayoutFields[i].whole = static_cast<int>(std::lround(v));
      }
    }
    out.layout = l;
    if (!is_new) headers.GoTo(header_row);
    written = ACTETIQ(tables, out, is_new);
    // When ACTETIQ fails the editor stays open, so the user can correct and accept again.
    if (written) dlg->End(1);
  }));
  kept.push_back(ActionButton(*dlg, kCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  // The help button shows the tokens instead of the help topic.
  kept.push_back(ActionButton(*dlg, kHelp, [dlg] { HELPFMT(dlg); }, /*cancels=*/true));

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  // Runs when the dialog opens; an edited format's code field is disabled.
  a.init = [is_new](ui::TDialog& d) {
    if (!is_new) gui::EnableWindow(d.GetItem(kCode), false);
    return true;
  };
  dialog->Activate(a);
  if (!is_new) {
    // The lock taken before opening is released whether the format was written or cancelled.
    headers.UnlockRecord(header_row);
    headers.GoTo(header_row);
  }
  return written;
}

bool BORRAFMT(LabelFormatTables& tables, ui::TWBrowse* browse) {
  db::WorkArea& headers = tables.headers();
  if (headers.Eof()) return false;
  const uint32_t row = headers.RecNo();
  {
    db::ScopedCurrent current(headers.number());
    if (!LNETRECLOCK()) return false;
  }
  bool deleted = false;
  // With delete_record false, LDELRECORD only asks for confirmation; DeleteLabelFormat removes the
  // layout, lines and header.
  if (LDELRECORD(browse != nullptr ? Value::FromObject(browse->shared_from_this()) : Value(),
                 /*delete_record=*/false)) {
    // The confirmation may move the pointer, so the locked row is made current again before
    // deleting.
    headers.GoTo(row);
    deleted = DeleteLabelFormat(tables);
  }
  headers.UnlockRecord(row);
  if (deleted) {
    // Moves to the row before the deleted one; deleting the first row hits Bof, so the area goes
    // back to the top.
    headers.GoTo(row);
    headers.Skip(-1);
    if (headers.Bof()) headers.GoTop();
  }
  if (browse != nullptr) {
    browse->UpStable();
    browse->Refresh();
  }
  return deleted;
}

std::optional<ChosenFormat> FORMATOS(LabelFormatTables& tables, ui::TWindow* owner) {
  using namespace label_format_dialogs;
  db::WorkArea& headers = tables.headers();
  // The list shows the formats in the order of the kFormatHeaders tag.
  headers.SetOrder(headers.OrderByTag(kFormatHeaders));
  auto dialog = CONFDLGNEW(label_dialogs::TemplateOptions(kFormatsDialog, " Formatos de etiquetas",
                                                          owner, kFormatsHelp));
  ui::TDialog* dlg = dialog.get();

  std::optional<ChosenFormat> chosen;
  std::shared_ptr<ui::TWBrowse> browse;
  // The buttons exist before the browse, so refresh does nothing until the browse has been built.
  auto refresh = [&] {
    if (browse == nullptr) return;
    browse->UpStable();
    browse->Refresh();
  };
  auto modify = [&] {
    if (INSMODFMT(tables, /*is_new=*/false, dlg)) refresh();
  };
  std::vector<Value> buttons;
  std::vector<std::shared_ptr<ui::TBtnBmp>> kept;
  // Each button is kept alive and appended to the array the browse's keys use; the calls' order
  // must match the letters "AMECFS".
  auto button = [&](int id, const ui::TemplatePicture& look, std::function<void()> action) {
    kept.push_back(ui::TemplatePictureButton(Value::FromObject(dialog), id, look, std::move(action)));
    buttons.push_back(Value::FromObject(kept.back()));
  };
  button(kAdd, {"PBmpAdd1", "PBmpAdd2", "(A)ñadir nuevos formatos de etiquetas"_w, "Añadir"_w}, [&] {
    if (INSMODFMT(tables, /*is_new=*/true, dlg)) refresh();
  });
  button(kModify, {"PBmpMod1", "PBmpMod2", "(M)odificar los Formatos de Etiquetas", "Modificar"},
         modify);
  button(kDelete, {"PBmpDel1", "PBmpDel2", "(E)liminar el Formato Seleccionado", "Eliminar"},
         [&] { BORRAFMT(tables, browse.get()); });
  button(kSelect, {"PBmpSel1", "PBmpSel2", "Sele(C)cionar Registro", "Seleccionar"}, [&] {
    // With no current format there is nothing to choose, so the dialog stays open.
    if (headers.Eof()) return;
    chosen = ChosenFormat{CodeOf(FieldNamed(headers, "nCodFmt")),
                          std::string(FieldNamed(headers, "cNombFmt").AsText())};
    dlg->End(1);
  });
  button(kFonts, {"PBmpFon1", "PBmpFon2", "(F)uentes, Selecionar Tipo de Letra", "Fuentes"}, [&] {
    if (browse) ui::SELFON(*browse);
  });
  button(kExit, {"PBmpEnd1", "PBmpEnd2", "(S)alir y Abandonar Formatos de Etiquetas", "Salir"},
         [dlg] { dlg->End(2); });
  // The browse is built last because its key handler needs the complete button array.
  browse = label_dialogs::TemplateBrowse(
      *dlg, kBrowse, headers,
      [&] {
        return Value::NewArray({Value::Text(Transform(FieldNamed(headers, "nCodFmt"), "99")),
                                FieldNamed(headers, "cNombFmt")});
      },
      {std::string("Código"_w), "Nombre"}, {40, 200}, modify, Value::NewArray(buttons), "AMECFS");

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  dialog->Activate(a);
  // CONFBROWSE runs once the dialog has closed, saving the browse's layout.
  CONFBROWSE(*dlg, {browse.get()});
  return chosen;
}

void RegisterLabelFormatDialogFunctions(FunctionTable& table) {
  table.Register("HELPFMT", [](Args) -> Value {
    HELPFMT(nullptr);
    return Value();
  });
  // Opens its own tables; answers nil when they cannot be opened or nothing was chosen, else an
  // array of the code and the name.
  table.Register("FORMATOS", [](Args) -> Value {
    LabelFormatTables tables;
    if (!tables.ok()) return Value();
    const std::optional<ChosenFormat> chosen = FORMATOS(tables, nullptr);
    if (!chosen) return Value();
    return Value::NewArray({Value::Int(chosen->code), Value::Text(chosen->name)});
  });
}

}  // namespace xb::framework
