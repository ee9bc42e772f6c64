/*
 * Adds, modifies or shows one contact of an address book's Agenda area through a modal card. The
 * card works on a CardValues array: BlankValues or ReadValues fills it, RunCard binds one control
 * to each entry and reports whether an editable card was accepted, and WriteValues puts the array
 * into the current record. ADDFICHA and MODFICHA select the Agenda area around a locked append or
 * a record lock, restore the previous selection afterwards and resync the browse. ZOOFICHA only
 * reads the record and never writes.
 */
#include "framework/agenda/contact_card.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/agenda/address_book.h"
#include "framework/agenda/contact_import.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/get_title.h"
#include "framework/data/locks.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/look/appearance.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/mdi_window.h"

namespace xb::framework {
namespace contact_card {

using namespace xb::literals;

constexpr int kCardDialog = 20002;
constexpr int kAddHelpId = 999000100, kCardHelpId = 999000001;
constexpr int kSubaccount = 112, kMagnifier = 60;
constexpr int kAccept = 550, kCancel = 551;
constexpr std::size_t kSubaccountField = 11;  // cSubCta's place in ContactFields()

// The mode picks the card's title and help id; kView is the only mode where fields stay disabled
// and accepting cannot return true.
enum class Mode { kAdd, kModify, kView };

// The card's values, one text per field of ContactFields(), each at its field's width.
using CardValues = std::array<std::string, kContactFieldCount>;

// Each entry starts as spaces at its field's width, so an untouched field still writes a
// full-width value; a field of width 40 starts as 40 spaces.
CardValues BlankValues() {
  CardValues values;
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = std::string(static_cast<std::size_t>(ContactFields()[i].width), ' ');
  return values;
}

// The current record's values; a field the table lacks (Email of an older table) stays blank.
CardValues ReadValues(db::WorkArea& area) {
  // Starting from blanks keeps a field the table lacks, or one that reads as non-text, at its full
  // width of spaces.
  CardValues values = BlankValues();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Value v = FieldNamed(area, ContactFields()[i].name);
    // Padding here matches the padding TitleField's block applies, so every entry keeps its
    // field's width throughout the card.
    if (v.IsText()) values[i] = PadTo(v.text(), static_cast<std::size_t>(ContactFields()[i].width));
  }
  return values;
}

// Writes every field the table has; false when a field would not take its value.
bool WriteValues(db::WorkArea& area, const CardValues& values) {
  // Every field is attempted even after one fails: the PutField call comes before `&& ok`, so a
  // false result never skips the later writes.
  bool ok = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A field missing from the table (index below 0) is skipped without counting as a failure.
    const int index = area.FieldIndex(ContactFields()[i].name);
    if (index >= 0) ok = area.PutField(index, Value::Text(values[i])) && ok;
  }
  // The commit runs even when some field refused its value; the false return only reports that.
  area.Commit();
  return ok;
}

// A user colour of the look, or the system colour that stands for it while none is set.
Value ColourOr(const Value& colour, int system_colour) {
  // A look colour counts as set only when it is a number; anything else falls back to the system
  // colour.
  return colour.IsNumber() ? colour : Value::Int(gui::GetSysColor(system_colour));
}
constexpr int kSysWindow = 5, kSysWindowText = 8, kSysButtonFace = 15, kSysGrayText = 17;

// A title field of the card over `*value`.
std::shared_ptr<ui::TGetTitle> TitleField(ui::TDialog& dialog, const ContactField& field,
                                          std::string* value, bool enabled) {
  // TGetTitle is set up through ReDefine's positional argument list; slots left unset stay default
  // Values.
  auto get = std::make_shared<ui::TGetTitle>();
  std::vector<Value> args(16);
  args[0] = Value::Int(field.control);
  const std::size_t width = static_cast<std::size_t>(field.width);
  // The block works both as getter and setter: called with a text it stores that text padded to
  // the field width in *value, and either way it returns *value, so the array always holds what
  // the control shows.
  args[1] = NativeBlock([value, width](Args a) {
    if (a.size() > 0 && a[0].IsText()) *value = PadTo(a[0].text(), width);
    return Value::Text(*value);
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  // Enabled and disabled fields take different look colours, each with its own system fallback.
  args[6] = enabled ? ColourOr(ui::NCLRENA1(), kSysWindowText)
                    : ColourOr(ui::NCLRDISA1(), kSysGrayText);
  args[7] = enabled ? ColourOr(ui::NCLRENA2(), kSysWindow) : ColourOr(ui::NCLRDISA2(), kSysButtonFace);
  args[15] = Value::Text(std::string(field.title));
  get->ReDefine(Args(std::span<Value>(args)));
  return get;
}

// The values are edited in place, so the caller keeps them even on false. True only when the card
// was editable and ended with 1, which the accept action sets only after the subaccount passes
// validation.
bool RunCard(AddressBook& book, Mode mode, CardValues& values) {
  db::WorkArea* area = AreaNamed(book.agenda);
  // Email exists only in some tables; without it the Email field is shown disabled even when
  // adding or modifying.
  const bool has_email = area != nullptr && area->FieldIndex("Email") >= 0;
  const bool editable = mode != Mode::kView;
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kCardDialog);
  options.title = std::string(mode == Mode::kAdd      ? " Añadir ficha"_w
                              : mode == Mode::kModify ? " Modificar ficha"
                                                      : " Datos completos de la ficha");
  options.help_id = mode == Mode::kAdd ? kAddHelpId : kCardHelpId;
  options.owner = book.window.get();
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();

  std::vector<std::shared_ptr<ui::TGetTitle>> titles;
  std::vector<ui::TGetTitle*> disabled;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const ContactField& f = ContactFields()[i];
    // The subaccount entry gets a plain field with code search below, not a title field.
    if (i == kSubaccountField) continue;
    const bool field_enabled = editable && (f.name != "Email" || has_email);
    titles.push_back(TitleField(*dlg, f, &values[i], field_enabled));
    if (!field_enabled) disabled.push_back(titles.back().get());
  }

  // The subaccount: a plain field with the code search, only for an address book of subaccounts.
  std::string* code = &values[kSubaccountField];
  const bool subaccounts = book.from_subaccounts;
  // Copied, so the blocks below capture their own copy of the source alias.
  const std::string source = book.source;
  auto subaccount = TextField(
      *dlg, kSubaccount, code, /*secret=*/false, [code, subaccounts] {
        // Validation accepts any value in a book not opened from subaccounts, and accepts an
        // all-blank code; any other code must pass LEXISTES, which shows its stop message when the
        // code is missing.
        return !subaccounts || TrimBlanks(*code).empty() || LEXISTES(Value::Text(*code));
      });
  subaccount->cMsg = CHELPMSG(/*long_text=*/true, /*workers=*/false);
  // The key handler defers to LSCPUSH, which opens the search on "+" and swallows that key;
  // move_on false keeps the focus on this field after a choice.
  subaccount->bKeyChar = NativeBlock([dlg, source, subaccounts, get = subaccount.get()](Args a) {
    if (!subaccounts) return Value::Logical(true);
    return Value::Logical(
        LSCPUSH(static_cast<int>(a[0].AsNumber()), *get, dlg, source, /*move_on=*/false));
  });
  auto magnifier = ui::TBitmap::ReDefine(kMagnifier, Value::Text("LUPA"), "", dlg,
                                         /*scroll=*/false, /*stretch=*/false, /*transparent=*/true);
  magnifier->cToolTip = CHELPMSG(/*long_text=*/false, /*workers=*/false);
  magnifier->bLClicked = NativeBlock([dlg, source, subaccounts, editable,
                                      get = subaccount.get()](Args) {
    // The magnifier does nothing on a read-only card or in a book without subaccounts.
    if (!subaccounts || !editable) return Value();
    if (const auto chosen = UDBLFSUBCTA(dlg, source)) get->SetValue(Value::Text(*chosen));
    return Value();
  });

  // Accepting a view card ends it with 2, so RunCard returns false. Otherwise pending typing is
  // taken from every field first, and an invalid subaccount leaves the card open; only then are
  // the titles filtered and the card ended with 1.
  std::vector<std::shared_ptr<ui::TButton>> buttons = StandardButtons(*dlg, [&] {
    if (!editable) {
      dlg->End(2);
      return;
    }
    for (const auto& t : titles) TakeTyping(t);
    TakeTyping(subaccount);
    if (!subaccount->lValid()) return;
    for (const auto& t : titles) t->FilterTitle();
    dlg->End(1);
  });

  ui::TDialog::ActivateOptions activate;
  // Runs when the card is activated, before any input: applies the disabled states gathered above
  // and hides the subaccount controls in a book not opened from subaccounts.
  activate.init = [&](ui::TDialog&) {
    for (ui::TGetTitle* t : disabled) t->Disable();
    if (!editable) subaccount->Disable();
    if (!subaccounts) {
      subaccount->Hide();
      magnifier->Hide();
    }
    if (mode == Mode::kView) {
      if (gui::Hwnd cancel = dlg->GetItem(kCancel)) gui::EnableWindow(cancel, false);
    }
    return true;
  };
  // The address-book window stays disabled for as long as the modal card runs, is enabled again
  // afterwards, and then its browse gets the focus back.
  if (book.window && book.window->hWnd != 0) gui::EnableWindow(book.window->hWnd, false);
  dlg->Activate(activate);
  if (book.window && book.window->hWnd != 0) gui::EnableWindow(book.window->hWnd, true);
  if (book.browse && book.browse->hWnd != 0) gui::SetFocus(book.browse->hWnd);
  return editable && dlg->nResult == 1;
}

}  // namespace contact_card

// The card runs before any selection or lock, so a cancelled add touches nothing. The append
// happens only after the card is accepted.
bool ADDFICHA(AddressBook& book) {
  using namespace contact_card;
  db::WorkArea* area = AreaNamed(book.agenda);
  if (area == nullptr) return false;
  CardValues values = BlankValues();
  if (!RunCard(book, Mode::kAdd, values)) return false;
  // Select returns the previously selected area, which is restored below whether or not the append
  // succeeded.
  const int previous = db::Areas().Select(area->number());
  bool written = false;
  // When the append is refused nothing is written and the result is false, but the browse is still
  // resynced.
  if (LNETRECADD()) {
    written = WriteValues(*area, values);
    area->Unlock();
  }
  db::Areas().Select(previous);
  if (book.browse) ResyncBrowse(*book.browse);
  return written;
}

bool MODFICHA(AddressBook& book) {
  using namespace contact_card;
  db::WorkArea* area = AreaNamed(book.agenda);
  if (area == nullptr) return false;
  const int previous = db::Areas().Select(area->number());
  // The lock first: the user edits only a contact nobody else can change meanwhile.
  if (!LNETRECLOCK()) {
    db::Areas().Select(previous);
    return false;
  }
  area->GoTo(area->RecNo());  // what another user wrote before the lock
  CardValues values = ReadValues(*area);
  bool written = false;
  // A cancelled card writes nothing, but the lock is still released on the next line.
  if (RunCard(book, Mode::kModify, values)) written = WriteValues(*area, values);
  area->Unlock();
  db::Areas().Select(previous);
  if (book.browse) ResyncBrowse(*book.browse);
  return written;
}

void ZOOFICHA(AddressBook& book) {
  using namespace contact_card;
  db::WorkArea* area = AreaNamed(book.agenda);
  if (area == nullptr) return;
  // Reads the current record without a lock or a change of selection; the result of the view card
  // is ignored, since it is never true.
  CardValues values = ReadValues(*area);
  RunCard(book, Mode::kView, values);
}

}  // namespace xb::framework
