/*
 * Sets the lSelect mark that label printing reads. A marking can be done one contact at a time
 * from a browse, or across the whole table from a filter dialog. Every mark is written under a
 * record lock taken with LNETRECLOCK on the contacts area, made current for that call, and
 * committed before it is unlocked. LABELFILTER shows the browse with buttons for toggling,
 * filtering, choosing fonts and leaving. LFILTRO collects the filter fields and hands them to
 * ApplyLabelFilter. Both dialogs are also registered as script functions.
 */
#include "framework/agenda/label_selection.h"

#include <memory>
#include <vector>

#include "framework/agenda/label_dialog_parts.h"
#include "framework/data/busy_cursor.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/locks.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "framework/users/users_files.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/look/btnbmp.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace label_selection {

using namespace xb::literals;
using label_dialogs::Block;
using label_dialogs::Cell;

// These are resource ids of the two dialog templates and their controls, plus the help context
// given to both dialogs.
constexpr int kSelectionDialog = 20005, kFilterDialog = 20050;
constexpr int kHelpId = 999100101;
constexpr int kBrowse = 200, kSelect = 300, kFilter = 301, kFonts = 302, kExit = 303;
constexpr int kKeyFrom = 101, kKeyTo = 102, kAccept = 718, kCancel = 551;

std::string Upper(const Value& v) { return ToUpper(v.AsText()); }
std::string UpperTrimmed(const Value& v) { return ToUpper(TrimBlanks(v.AsText())); }

// A case-insensitive substring test with both sides trimmed; a blank filter text accepts every
// contact. For example, "  mad " matches "MADRID".
bool Contains(db::WorkArea& contacts, const char* field, const std::string& text) {
  const std::string wanted = UpperTrimmed(Value::Text(text));
  if (wanted.empty()) return true;
  return UpperTrimmed(FieldNamed(contacts, field)).find(wanted) != std::string::npos;
}

// The browse's table: its alias, else the current area.
db::WorkArea* ContactsOf(const Value& browse) {
  auto* b = browse.IsObject() ? dynamic_cast<ui::TWBrowse*>(browse.object().get()) : nullptr;
  if (b != nullptr && !b->cAlias.empty()) return AreaNamed(b->cAlias);
  return db::Areas().Current();
}

ui::TWindow* WindowOf(const Value& v) {
  return v.IsObject() ? dynamic_cast<ui::TWindow*>(v.object().get()) : nullptr;
}

}  // namespace label_selection

bool PassesLabelFilter(db::WorkArea& contacts, const LabelFilter& filter) {
  using namespace label_selection;
  // The key is upper-cased but not trimmed and compared with the upper-cased bounds; a blank bound
  // leaves that side of the range open.
  const Value key = Value::Text(Upper(FieldNamed(contacts, "cClave")));
  if (!TrimBlanks(filter.key_from).empty() &&
      Less(key, Value::Text(ToUpper(filter.key_from)))) {
    return false;
  }
  if (!TrimBlanks(filter.key_to).empty() && Greater(key, Value::Text(ToUpper(filter.key_to)))) {
    return false;
  }
  return Contains(contacts, "cApellidos", filter.name) &&
         Contains(contacts, "cDomicilio", filter.address) &&
         Contains(contacts, "cPoblacion", filter.town) &&
         Contains(contacts, "cProvincia", filter.province) &&
         Contains(contacts, "cCodPostal", filter.postal) && Contains(contacts, "cNif", filter.nif) &&
         Contains(contacts, "cSubCta", filter.subaccount);
}

int ApplyLabelFilter(db::WorkArea& contacts, const LabelFilter& filter) {
  // LNETRECLOCK takes no area, so the contacts area is made current for the walk and restored when
  // `current` goes away.
  db::ScopedCurrent current(contacts.number());
  int kept = 0;
  for (contacts.GoTop(); !contacts.Eof(); contacts.Skip()) {
    // Every record is rewritten, so records that fail the filter are unmarked, not left as they
    // were.
    const bool marked = PassesLabelFilter(contacts, filter);
    if (!LNETRECLOCK()) {
      // A record whose lock is refused keeps its old mark; the return value counts these records.
      ++kept;
      continue;
    }
    PutNamed(contacts, "lSelect", Value::Logical(marked));
    contacts.Commit();
    contacts.UnlockRecord(contacts.RecNo());
  }
  // The table is left at its first record for the browse that shows it.
  contacts.GoTop();
  return kept;
}

bool ToggleLabelMark(db::WorkArea& contacts) {
  // At end of file there is no row to toggle.
  if (contacts.Eof()) return false;
  db::ScopedCurrent current(contacts.number());
  if (!LNETRECLOCK()) return false;
  // The mark as it is stored now: another user may have changed it since the row was read.
  contacts.GoTo(contacts.RecNo());
  PutNamed(contacts, "lSelect", Value::Logical(!FieldNamed(contacts, "lSelect").AsLogical(false)));
  contacts.Commit();
  contacts.UnlockRecord(contacts.RecNo());
  return true;
}

bool LFILTRO(db::WorkArea& contacts, ui::TWindow* owner) {
  using namespace label_selection;
  auto dialog = ui::TDialog::New(label_dialogs::TemplateOptions(kFilterDialog, "", owner, kHelpId));
  ui::TDialog* dlg = dialog.get();

  // Each text is given a blank value of its field width, so the gets edit that many characters: 5
  // for the keys, then the widths of ids 103 onward.
  Cell from(Value::Text(std::string(5, ' '))), to(Value::Text(std::string(5, ' ')));
  const int widths[] = {35, 35, 30, 30, 5, 15, 12};
  std::vector<Cell> texts;
  for (const int w : widths) texts.emplace_back(Value::Text(std::string(static_cast<std::size_t>(w), ' ')));
  std::shared_ptr<ui::TGet> to_get;
  std::vector<std::shared_ptr<ui::TControl>> kept;
  // When the lower key is accepted it is copied into the upper key, so a single key selects one
  // contact unless the upper key is changed. to_get is captured by reference because it is created
  // after this lambda.
  kept.push_back(label_dialogs::TemplateGet(*dlg, kKeyFrom, from, "", [&] {
    *to.value = *from.value;
    if (to_get) to_get->Refresh();
    return true;
  }));
  to_get = label_dialogs::TemplateGet(*dlg, kKeyTo, to, "", [&] {
    // The upper key is accepted when it is blank or not below the lower key, both compared in
    // upper case.
    return TrimBlanks(to.Text()).empty() ||
           LessEqual(Value::Text(ToUpper(from.Text())), Value::Text(ToUpper(to.Text())));
  });
  kept.push_back(to_get);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    kept.push_back(label_dialogs::TemplateGet(*dlg, 103 + static_cast<int>(i), texts[i]));
  }
  bool accepted = false;
  // Accept applies the filter to every contact under a wait cursor, then ends the dialog with 1;
  // the result reports only whether Accept was used.
  kept.push_back(ActionButton(*dlg, kAccept, [&] {
    LabelFilter filter{from.Text(),     to.Text(),       texts[0].Text(), texts[1].Text(),
                       texts[2].Text(), texts[3].Text(), texts[4].Text(), texts[5].Text(),
                       texts[6].Text()};
    {
      ScopedWaitCursor wait;
      ApplyLabelFilter(contacts, filter);
    }
    accepted = true;
    dlg->End(1);
  }));
  // `kept` holds every control until Activate returns, since the dialog's callbacks use them.
  kept.push_back(ActionButton(*dlg, kCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  kept.push_back(label_dialogs::HelpButton(*dlg));
  ui::TDialog::ActivateOptions a;
  a.centered = true;
  dialog->Activate(a);
  return accepted;
}

void LABELFILTER(db::WorkArea& contacts, ui::TWindow* owner) {
  using namespace label_selection;
  auto dialog = CONFDLGNEW(label_dialogs::TemplateOptions(
      kSelectionDialog, std::string(" Selección de registros"_w), owner, kHelpId));
  ui::TDialog* dlg = dialog.get();

  const Value checked = ui::XLOADBITMAP(Value(), Value::Text("BMPCHECKED"));
  const Value unchecked = ui::XLOADBITMAP(Value(), Value::Text("BMPUNCHECKED"));
  std::shared_ptr<ui::TWBrowse> browse;
  // The browse is created after the buttons, so the lambdas capture it by reference and check that
  // it has been created.
  auto toggle = [&] {
    ToggleLabelMark(contacts);
    if (browse) browse->Refresh();
  };
  std::vector<Value> buttons;
  std::vector<std::shared_ptr<ui::TBtnBmp>> kept;
  auto button = [&](int id, const ui::TemplatePicture& look, std::function<void()> action) {
    kept.push_back(ui::TemplatePictureButton(Value::FromObject(dialog), id, look, std::move(action)));
    buttons.push_back(Value::FromObject(kept.back()));
  };
  button(kSelect, {"PBmpSel1", "PBmpSel2", "Sele(C)cionar Registro", "Seleccionar"}, toggle);
  button(kFilter, {"PBmpFil1", "PBmpFil2", "Establecer Filt(R)o de Selección"_w, "Filtrar"}, [&] {
    // After an accepted filter the browse is moved to the top and redrawn, because
    // ApplyLabelFilter moved the table underneath it.
    if (LFILTRO(contacts, dlg) && browse) {
      browse->GoTop();
      browse->Refresh();
    }
  });
  button(kFonts, {"PBmpFon1", "PBmpFon2", "(F)uentes, Selecionar Tipo de Letra", "Fuentes"}, [&] {
    if (browse) ui::SELFON(*browse);
  });
  button(kExit, {"PBmpEnd1", "PBmpEnd2", "(S)alir y Abandonar Filtro de Selección"_w, "Salir"},
         [dlg] { dlg->End(2); });
  browse = label_dialogs::TemplateBrowse(
      *dlg, kBrowse, contacts,
      [&] {
        // Each browse row shows the mark as a checked or unchecked bitmap, followed by the key and
        // the name.
        return Value::NewArray({FieldNamed(contacts, "lSelect").AsLogical(false) ? checked : unchecked,
                                FieldNamed(contacts, "cClave"), FieldNamed(contacts, "cApellidos")});
      },
      {"S.", "Clave", "Nombre"}, {16, 80, 250}, toggle, Value::NewArray(buttons), "CRFS");

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  dialog->Activate(a);
  // Runs after Activate has returned, with the browse that was shown.
  CONFBROWSE(*dlg, {browse.get()});
}

void RegisterLabelSelectionFunctions(FunctionTable& table) {
  using namespace label_selection;
  // The first argument is the browse whose table is marked and the second is the owner window.
  // Without a contacts area nothing is shown, and the result is nil.
  table.Register("LABELFILTER", [](Args a) -> Value {
    if (db::WorkArea* contacts = ContactsOf(a[0])) LABELFILTER(*contacts, WindowOf(a[1]));
    return Value();
  });
  table.Register("LFILTRO", [](Args a) -> Value {
    db::WorkArea* contacts = ContactsOf(a[0]);
    // Returns false when there is no contacts area or the filter dialog was not accepted.
    return Value::Logical(contacts != nullptr && LFILTRO(*contacts, WindowOf(a[1])));
  });
}

}  // namespace xb::framework
