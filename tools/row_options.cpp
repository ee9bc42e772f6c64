/*
 * Edits the options of one test-script row (a TTPItem) in modal dialogs made from the tools' named
 * templates. EditRowOption picks the dialog from the row's statement flag and control class, and
 * for entry fields from the value's type letter. Each dialog edits shared cells copied from the
 * row: padded text cells, bools and numeric or date values. The accept button first pulls pending
 * typing into those cells and then sets a local `accepted` flag. Only after the modal run returns
 * with that flag set are the cells written back, so cancelling leaves the row as it was.
 * DUPLICATEBMP copies a bitmap and is also registered by name.
 */
#include "tools/row_options.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/os/clock.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/window.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tools/dialog_controls.h"
#include "tools/test_partner.h"
#include "tools/test_series.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/get_buffer.h"
#include "ui/kit/listbox.h"
#include "ui/look/bitmap.h"
#include "ui/look/btnbmp.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::tools {
namespace row_options {

using namespace xb::literals;

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

// resize both pads and cuts: PadTo("Nombre", 4) gives "Nomb" and PadTo("ab", 4) gives "ab  ", so
// the result is always exactly `width` characters.
std::string PadTo(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// A shared cell, so the entry field and the code that reads it after the modal run see the same
// value; the padding fixes how many characters the text holds.
std::shared_ptr<Value> TextCell(std::string_view text, size_t width) {
  return std::make_shared<Value>(Value::Text(PadTo(std::string(text), width)));
}

// Only trailing blanks go, which drops the padding TextCell added; leading blanks typed by the
// user stay.
std::string TextOf(const std::shared_ptr<Value>& cell) {
  return std::string(TrimTrailingBlanks(cell->AsText()));
}

// A dialog of the tools' templates, its top-left corner at `corner` when given.
std::shared_ptr<ui::TDialog> RowDialog(const char* name, std::string title = {}) {
  // The template is looked up by its resource name; the dialog has no title unless one is given.
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(std::string(name));
  o.title = std::move(title);
  return ui::TDialog::New(o);
}

// Modal. Without a corner the dialog is centred; with one, the init step moves the window to the
// screen point while keeping its size and z-order and without activating it.
void Run(ui::TDialog& dialog, std::optional<gui::Point> corner) {
  ui::TDialog::ActivateOptions a;
  a.centered = !corner.has_value();
  if (corner) {
    a.init = [corner](ui::TDialog& d) {
      gui::SetWindowPos(d.hWnd, 0, corner->x, corner->y, 0, 0,
                        gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
      return true;
    };
  }
  dialog.Activate(a);
}

void Hide(ui::TDialog& dialog, std::initializer_list<int> ids) {
  for (int id : ids) {
    // GetDlgItem gives 0 for an id the template lacks, so missing controls are skipped rather than
    // hidden.
    if (const gui::Hwnd h = gui::GetDlgItem(dialog.hWnd, id)) gui::ShowWindow(h, gui::SW_HIDE);
  }
}

// The three buttons of a row dialog: the first accepts (when `accept` says so), the others close.
void Buttons(ui::TDialog& dialog, int first, bool* accepted, std::function<bool()> accept) {
  // The actions capture a plain pointer, so the dialog's own buttons hold no shared reference to
  // it. `accepted` must outlive the dialog, which holds because Run is modal and returns before
  // the caller's locals go.
  ui::TDialog* dlg = &dialog;
  ButtonOf(dialog, first, [dlg, accepted, accept = std::move(accept)] {
    // A refusing `accept` keeps the dialog open with `accepted` still false; End(1) is used only
    // for acceptance.
    if (accept && !accept()) return;
    *accepted = true;
    dlg->End(1);
  });
  // The second and third buttons both close with 2 and are marked as cancelling.
  ButtonOf(dialog, first + 1, [dlg] { dlg->End(2); }, /*cancels=*/true);
  ButtonOf(dialog, first + 2, [dlg] { dlg->End(2); }, /*cancels=*/true);
}

// ---- statement rows ("D1")

bool StatementOptions(TTPItem& row, std::optional<gui::Point> corner) {
  // Copied because the start block captures it by value and may run after `row` is reassigned.
  const std::string kind = row.cType;
  // Only these four opening kinds have a D1 dialog; closing kinds such as NEXT or ENDIF answer
  // false without opening anything.
  if (kind != "SENTENCIA" && kind != "FOR" && kind != "IF" && kind != "DOWHILE") return false;
  auto dialog = RowDialog("D1");
  auto var = TextCell(row.cVar, 20), ini = TextCell(row.cIni, 30), fin = TextCell(row.cFin, 30);
  auto steps = TextCell(row.cSteps, 30);
  // A SENTENCIA row keeps a whole statement of up to 255 characters in its condition; the other
  // kinds hold 30.
  auto condition = TextCell(row.cCondicion, kind == "SENTENCIA" ? 255 : 30);
  std::vector<std::shared_ptr<ui::TGet>> fields = {
      FieldOf(*dialog, 101, var), FieldOf(*dialog, 102, ini), FieldOf(*dialog, 103, fin),
      FieldOf(*dialog, 104, steps), FieldOf(*dialog, 105, condition)};
  bool accepted = false;
  // TakeTyping moves text still being typed into each cell before acceptance; without it a field
  // that still has focus could lose its last edit.
  Buttons(*dialog, 106, &accepted, [&] {
    for (const auto& f : fields) TakeTyping(f);
    return true;
  });
  ui::TDialog* dlg = dialog.get();
  // Runs when the dialog starts. FOR hides 105/205 and keeps the four loop fields; every other
  // kind keeps only 105/205, which is relabelled "Sentencia" for a plain statement.
  dialog->bStart = [dlg, kind] {
    if (kind == "FOR") {
      Hide(*dlg, {105, 205});
    } else {
      Hide(*dlg, {101, 102, 103, 104, 201, 202, 203, 204});
      if (kind == "SENTENCIA") gui::SetWindowText(gui::GetDlgItem(dlg->hWnd, 205), "Sentencia");
    }
  };
  Run(*dialog, corner);
  if (!accepted) return false;
  // All five values are written back whatever the kind, so the hidden fields return the row's own
  // values with their trailing blanks trimmed.
  row.cVar = TextOf(var);
  row.cIni = TextOf(ini);
  row.cFin = TextOf(fin);
  row.cSteps = TextOf(steps);
  row.cCondicion = TextOf(condition);
  return true;
}

// ---- clicks of pictures and buttons ("D2", "D3", "D4")

// A copy of the row's picture: a bitmap's own bitmap, or a picture button's first picture (its
// own bitmap, or its cell of the shared button strip); null when it has none.
gui::BitmapPtr CopiedBitmap(TTPItem& row) {
  // A row without a kit object gives null, both casts fail, and the result is null.
  Object* object = row.KitObject();
  if (auto* button = dynamic_cast<ui::TBtnBmp*>(object)) {
    // The button's first picture, when it has a bitmap of its own, is copied directly.
    if (gui::BitmapPtr own = button->Unbuffered(1)) return DUPLICATEBMP(own);
    // The slot's size is the button's picture size, taken when the button was drawn.
    if (button->hBmpPal1 < 1 || button->nWBmp1 <= 0 || button->nHBmp1 <= 0) return nullptr;
    gui::BitmapPtr copy = gui::CreateBitmap(button->nWBmp1, button->nHBmp1);
    gui::Dc dc = gui::Dc::CreateCompatible();
    dc.SelectObject(copy);
    // The memory DC is registered as a numbered handle so that PINTABMP, called by name, can paint
    // the strip cell into the new bitmap at 0,0. If PINTABMP is not registered, the copy stays
    // blank.
    const gui::Hgdi hdc = gui::RegisterDc(std::move(dc));
    (void)CallIfRegistered("PINTABMP", {Value::Int(static_cast<int64_t>(hdc)),
                                        Value::Int(button->hBmpPal1), Value::Int(0), Value::Int(0)});
    // The DC is freed once drawing is done; the bitmap it painted into is what is returned.
    gui::DeleteDc(hdc);
    return copy;
  }
  if (auto* picture = dynamic_cast<ui::TBitmap*>(object)) return DUPLICATEBMP(picture->hBitmap);
  return nullptr;
}

bool ClickOptions(TTPItem& row, std::optional<gui::Point> corner) {
  const std::string& cls = row.cxClassName;
  // TBITMAP opens D2, TBTNBMP opens D3, and any other class opens D4 (EditRowOption sends only
  // TBUTTON here).
  const char* name = cls == "TBITMAP" ? "D2" : cls == "TBTNBMP" ? "D3" : "D4";
  auto dialog = RowDialog(name);
  // Shared because both the check box and the copy's click block change it.
  auto click = std::make_shared<bool>(row.lClickear);
  auto check = CheckOf(*dialog, 101, click);
  auto x = std::make_shared<Value>(Value::Int(row.nXClick));
  auto y = std::make_shared<Value>(Value::Int(row.nYClick));
  std::vector<std::shared_ptr<ui::TGet>> fields;
  std::shared_ptr<ui::TButton> target;
  // A plain bitmap only records whether to click it; the point fields and the pressable copy exist
  // only for buttons.
  if (cls != "TBITMAP") {
    // The picture "9999" limits each coordinate to four digits.
    fields = {FieldOf(*dialog, 103, x, "9999"), FieldOf(*dialog, 104, y, "9999")};
    // Pressing the copy of the control ticks the click; letting the mouse go on it takes the
    // point.
    target = ButtonOf(*dialog, 102, [] {});
    ui::TCheckBox* tick = check.get();
    // Pressing the copy sets the cell and also ticks the visible check box, so the two stay in
    // step.
    target->bLClicked = ToolBlock([click, tick](Args) {
      *click = true;
      tick->SetCheck(true);
      return Value();
    });
    // Weak pointers let the release block refresh the fields without keeping them alive; if they
    // are gone, only the cells change.
    std::weak_ptr<ui::TGet> fx = fields[0], fy = fields[1];
    // The first two arguments become X and Y, truncated to integers; Refresh shows them in the
    // fields at once.
    target->bLButtonUp = ToolBlock([x, y, fx, fy](Args a) {
      *x = Value::Int(static_cast<int64_t>(a[0].AsNumber(0)));
      *y = Value::Int(static_cast<int64_t>(a[1].AsNumber(0)));
      if (auto f = fx.lock()) f->Refresh();
      if (auto f = fy.lock()) f->Refresh();
      return Value();
    });
    target->cToolTip = "Pulse para tomar coordenadas";
  }
  bool accepted = false;
  Buttons(*dialog, 106, &accepted, [&] {
    for (const auto& f : fields) TakeTyping(f);
    return true;
  });
  ui::TDialog* dlg = dialog.get();
  TTPItem* item = &row;
  // `item` points at the caller's row, which outlives the modal run.
  dialog->bStart = [dlg, item, cls] {
    const gui::Hwnd picture = gui::GetDlgItem(dlg->hWnd, 102);
    // A template without control 102 gets no picture.
    if (picture == 0) return;
    if (cls == "TBUTTON") {
      // A push button has no picture, so its copy shows the real button's caption instead.
      gui::SetWindowText(picture, gui::GetWindowText(item->Handle()));
    } else if (gui::BitmapPtr copy = CopiedBitmap(*item)) {
      // D2's control 102 takes a static image; the copies of buttons take a button image.
      cls == "TBITMAP" ? gui::SetStaticImage(picture, copy) : gui::SetButtonImage(picture, copy);
    }
    // The copy of a button is as big as the button.
    if (cls != "TBITMAP" && item->Handle() != 0) {
      const gui::Rect r = gui::GetWindowRect(item->Handle());
      gui::SetWindowPos(picture, 0, 0, 0, r.Width(), r.Height(),
                        gui::SWP_NOMOVE | gui::SWP_NOZORDER);
    }
  };
  Run(*dialog, corner);
  if (!accepted) return false;
  // For a plain bitmap only the click flag is stored; its point stays as it was.
  row.lClickear = *click;
  if (cls != "TBITMAP") {
    row.nXClick = static_cast<int>(x->AsNumber(0));
    row.nYClick = static_cast<int>(y->AsNumber(0));
  }
  return true;
}

// ---- test values of an entry field ("D9", "D7", "D10")

// The field's length and its value's type letter.
std::pair<int, char> FieldShape(TTPItem& row) {
  auto* get = dynamic_cast<ui::TGet*>(row.KitObject());
  // Non-entry rows give type 'U', which EditRowOption matches to no dialog.
  if (get == nullptr) return {0, 'U'};
  // The length is the size of the field's edit buffer, not of its current value.
  return {static_cast<int>(get->oGet->buffer().size()), get->VarGet().TypeLetter()};
}

// The variable name proposed for a field with a label: the lower-case type letter and the label
// as one word ("Nombre cliente" -> "cNombreCliente").
std::string ProposedName(const TTPItem& row, char type) {
  // A name that is only blanks counts as empty, so the padded 15-character blank name gets a
  // proposal; without a label the name is kept as it is.
  if (!TrimBlanks(row.cVarName).empty() || row.cLabel.empty()) return row.cVarName;
  return std::string(1, static_cast<char>(ToLower(type))) + CLEANSYMBOLS(row.cLabel, true);
}

// Control ids of one template's value parts; the three value dialogs use different ids for the
// same roles.
struct ValueIds {
  int value, add, list, remove, as_text, up, down, accept;
};

// The parts the three value dialogs share: the variable, the new value, the list and its
// buttons, the refusal of an empty list. `typed` gives the new value's text ("" when empty).
struct ValueDialog {
  std::shared_ptr<ui::TDialog> dialog;
  std::shared_ptr<Value> name;
  std::shared_ptr<ui::TGet> name_field;
  std::shared_ptr<ui::TListBox> list;
  bool accepted = false;

  ValueDialog(TTPItem& row, const char* tpl, std::string title, char type, int width,
              const ValueIds& ids, std::shared_ptr<ui::TGet> value_field,
              std::function<std::string()> typed, std::function<void()> clear,
              std::function<void()> before_accept)
      : dialog(RowDialog(tpl, std::move(title))) {
    // Padded or cut to 15 characters, the size Store writes back.
    name = TextCell(ProposedName(row, type), 15);
    // Every value template has the variable-name field at id 119.
    name_field = FieldOf(*dialog, 119, name);
    list = ListOf(*dialog, ids.list, row.aSerie);
    ui::TListBox* values = list.get();
    // Blank text adds nothing; otherwise the text joins the list and `clear` empties the entry
    // field for the next value.
    ButtonOf(*dialog, ids.add, [values, typed, clear] {
      const std::string v = typed();
      if (TrimBlanks(v).empty()) return;
      values->Add(v);
      clear();
    });
    ButtonOf(*dialog, ids.remove, [values] {
      if (values->hWnd == 0) return;
      // LB_GETCURSEL is 0-based and negative with nothing selected, so +1 gives Del's 1-based row
      // or a value below 1 that removes nothing.
      const int at = static_cast<int>(gui::SendMessage(values->hWnd, gui::LB_GETCURSEL)) + 1;
      if (at >= 1) values->Del(at);
    });
    const std::string type_text(1, type);
    ButtonOf(*dialog, ids.as_text, [values, type_text, width] { EDITSTR(*values, type_text, width); });
    ButtonOf(*dialog, ids.up, [values] { MoveCurrentItem(*values, -1); });
    ButtonOf(*dialog, ids.down, [values] { MoveCurrentItem(*values, +1); });
    // The block captures `this`, so a ValueDialog must stay where it was built until the modal run
    // ends. Acceptance is refused with an alert while the list is empty.
    Buttons(*dialog, ids.accept, &accepted, [this, values, before_accept] {
      TakeTyping(name_field);
      if (before_accept) before_accept();
      if (values->aItems.empty()) {
        ui::MSGALERT(Value::Text("Debe introducir un valor, por lo menos"));
        return false;
      }
      return true;
    });
    (void)value_field;
  }
  // The list's items replace the row's test values, and the name is padded back to 15 characters.
  void Store(TTPItem& row) const {
    row.aSerie = list->aItems;
    row.cVarName = PadTo(std::string(name->AsText()), 15);
  }
};

bool TextOptions(TTPItem& row, int length, std::optional<gui::Point> corner) {
  // The entry cell is always 100 characters wide; the field's real length only goes into the title
  // and into EDITSTR's width.
  auto value = TextCell("", 100);
  std::shared_ptr<ui::TGet> field;
  auto digits = std::make_shared<bool>(row.lNum), lower = std::make_shared<bool>(row.lMin);
  auto upper = std::make_shared<bool>(row.lMay), symbols = std::make_shared<bool>(row.lSimb);
  // The blocks capture `field` by reference; it is only assigned below, before Run, which is when
  // the buttons can first fire.
  ValueDialog d(
      row, "D9", std::string("Cadenas - Tamaño: "_w) + std::to_string(length), 'C', length,
      {103, 104, 105, 106, 116, 117, 118, 113}, nullptr,
      [&] {
        TakeTyping(field);
        return TextOf(value);
      },
      [&] {
        *value = Value::Text(std::string(100, ' '));
        field->Refresh();
      },
      {});
  // Id 103 is the template's value field, the same id the ValueIds give for the value.
  field = FieldOf(*d.dialog, 103, value);
  CheckOf(*d.dialog, 111, digits);
  CheckOf(*d.dialog, 108, lower);
  CheckOf(*d.dialog, 110, upper);
  CheckOf(*d.dialog, 112, symbols);
  Run(*d.dialog, corner);
  if (!d.accepted) return false;
  d.Store(row);
  row.lMay = *upper;
  row.lMin = *lower;
  row.lNum = *digits;
  row.lSimb = *symbols;
  return true;
}

bool NumberOptions(TTPItem& row, int length, std::optional<gui::Point> corner) {
  // Eight integer digits and three decimals, matching Num(0, 8, 3) below.
  constexpr const char* kValuePicture = "99999999.999";
  auto value = std::make_shared<Value>(Value::Num(0, 8, 3));
  // A row without a numeric bound starts the field at 0.
  auto low = std::make_shared<Value>(row.nMin.IsNumber() ? row.nMin : Value::Int(0));
  auto high = std::make_shared<Value>(row.nMax.IsNumber() ? row.nMax : Value::Int(0));
  std::shared_ptr<ui::TGet> field, low_field, high_field;
  auto negatives = std::make_shared<bool>(row.lNegativos);
  auto decimals = std::make_shared<bool>(row.lDecimales);
  auto letters = std::make_shared<bool>(row.lLetras), lower = std::make_shared<bool>(row.lMin);
  auto upper = std::make_shared<bool>(row.lMay), symbols = std::make_shared<bool>(row.lSimb);
  ValueDialog d(
      row, "D7", std::string("Números - Tamaño: "_w) + std::to_string(length), 'N', length,
      {103, 104, 105, 106, 116, 117, 118, 113}, nullptr,
      [&]() -> std::string {
        TakeTyping(field);
        // A zero with a blank field counts as no value, so Add ignores it. Anything else is listed
        // formatted: 12.5 becomes "12.500" right-aligned in twelve characters.
        if (value->AsNumber(0) == 0 && TrimBlanks(field->cText()).empty()) return "";
        return Transform(*value, kValuePicture);
      },
      [&] {
        *value = Value::Num(0, 8, 3);
        field->Refresh();
      },
      [&] {
        TakeTyping(low_field);
        TakeTyping(high_field);
      });
  field = FieldOf(*d.dialog, 103, value, kValuePicture);
  low_field = FieldOf(*d.dialog, 101, low, "999999999999");
  high_field = FieldOf(*d.dialog, 102, high, "999999999999");
  CheckOf(*d.dialog, 107, negatives);
  CheckOf(*d.dialog, 108, decimals);
  CheckOf(*d.dialog, 109, letters);
  CheckOf(*d.dialog, 110, lower);
  CheckOf(*d.dialog, 111, upper);
  CheckOf(*d.dialog, 112, symbols);
  Run(*d.dialog, corner);
  if (!d.accepted) return false;
  d.Store(row);
  // The bounds are stored even when both are 0.
  row.nMin = *low;
  row.nMax = *high;
  row.lNegativos = *negatives;
  row.lDecimales = *decimals;
  row.lLetras = *letters;
  row.lMin = *lower;
  row.lMay = *upper;
  row.lSimb = *symbols;
  return true;
}

Date Today() {
  const os::WallTime now = os::CurrentClock().Now();
  // Today's date from the wall clock, used as the default for the date fields.
  return Date::FromYmd(now.year, now.month, now.day);
}

// Century display on while the dates dialog is open, and put back as it was however the dialog
// ends (accepted, cancelled, or left by an error).
class CenturyOn {
 public:
  // Turns the century on for the whole dialog after saving the old setting.
  CenturyOn() : saved_(Sets().century) { Sets().century = true; }
  // The destructor restores the saved setting, so it also runs on a cancel or an exception.
  ~CenturyOn() { Sets().century = saved_; }
  CenturyOn(const CenturyOn&) = delete;
  CenturyOn& operator=(const CenturyOn&) = delete;

 private:
  bool saved_;
};

bool DateOptions(TTPItem& row, std::optional<gui::Point> corner) {
  // Declared first, so it lives until after the row has been stored.
  const CenturyOn century;
  auto value = std::make_shared<Value>(Value::FromDate(Today()));
  // A row without a date bound starts with today.
  auto first = std::make_shared<Value>(row.dMin.IsDate() ? row.dMin : Value::FromDate(Today()));
  auto last = std::make_shared<Value>(row.dMax.IsDate() ? row.dMax : Value::FromDate(Today()));
  std::shared_ptr<ui::TGet> field, first_field, last_field;
  // The check box at 110 edits a cell that nothing reads, so ticking it changes nothing in the
  // row.
  auto unused = std::make_shared<bool>(false);
  // No title is given; 10 is the width passed to EDITSTR for dates.
  ValueDialog d(
      row, "D10", {}, 'D', 10, {103, 104, 105, 106, 109, 107, 108, 111}, nullptr,
      [&]() -> std::string {
        TakeTyping(field);
        // An empty date gives "" and is not added to the list.
        return value->IsDate() && !value->date().empty() ? DateToText(value->date()) : "";
      },
      [&] {
        *value = Value::FromDate(Date());
        field->Refresh();
      },
      [&] {
        TakeTyping(first_field);
        TakeTyping(last_field);
      });
  field = FieldOf(*d.dialog, 103, value);
  first_field = FieldOf(*d.dialog, 101, first);
  last_field = FieldOf(*d.dialog, 102, last);
  CheckOf(*d.dialog, 110, unused);
  Run(*d.dialog, corner);
  if (!d.accepted) return false;
  d.Store(row);
  // The range is stored only when both bounds are dates and differ. Leaving both at today (the
  // default) keeps the row's earlier range.
  if (first->IsDate() && last->IsDate() && first->date() != last->date()) {
    row.dMin = *first;
    row.dMax = *last;
  }
  return true;
}

// ---- the keys of a browse ("D11")

bool BrowseOptions(TTPItem& row, std::optional<gui::Point> corner) {
  auto dialog = RowDialog("D11");
  auto first = std::make_shared<bool>(row.lIni), go = std::make_shared<bool>(row.lEnter);
  auto record = std::make_shared<Value>(Value::Int(row.nRec));
  CheckOf(*dialog, 101, first);
  CheckOf(*dialog, 102, go);
  auto record_field = FieldOf(*dialog, 103, record, "9999999");
  // The left list offers every key; the right one starts with the row's own keys.
  auto keys = ListOf(*dialog, 104, BrowseKeys());
  auto chosen = ListOf(*dialog, 107, row.aTeclas);
  ui::TListBox* from = keys.get();
  ui::TListBox* to = chosen.get();
  ButtonOf(*dialog, 105, [from, to] {
    // Nothing is added when no key is selected; the same key may be added more than once, as a
    // series of presses.
    const std::string key = from->GetSelText();
    if (!key.empty()) to->Add(key);
  });
  ButtonOf(*dialog, 106, [to] {
    if (to->hWnd == 0) return;
    const int at = static_cast<int>(gui::SendMessage(to->hWnd, gui::LB_GETCURSEL)) + 1;
    if (at >= 1) to->Del(at);
  });
  ButtonOf(*dialog, 111, [to] { MoveCurrentItem(*to, -1); });
  ButtonOf(*dialog, 112, [to] { MoveCurrentItem(*to, +1); });
  bool accepted = false;
  TTPItem* item = &row;
  // The chosen keys are written to the row inside acceptance, before the dialog ends; the flags
  // and record number are written after Run.
  Buttons(*dialog, 108, &accepted, [&, item, to] {
    TakeTyping(record_field);
    GETSERIE(*item, to->aItems);
    return true;
  });
  Run(*dialog, corner);
  if (!accepted) return false;
  row.lIni = *first;
  row.lEnter = *go;
  // The record number is truncated to an integer.
  row.nRec = static_cast<int>(record->AsNumber(0));
  return true;
}

}  // namespace row_options

bool EditRowOption(TTPItem& row, std::optional<gui::Point> corner) {
  using namespace row_options;
  // The statement flag is checked first, whatever the row's class.
  if (row.lBucle) return StatementOptions(row, corner);
  const std::string& cls = row.cxClassName;
  if (cls == "TBITMAP" || cls == "TBTNBMP" || cls == "TBUTTON") return ClickOptions(row, corner);
  if (cls == "TGET") {
    const auto [length, type] = FieldShape(row);
    if (type == 'C') return TextOptions(row, length, corner);
    if (type == 'N') return NumberOptions(row, length, corner);
    if (type == 'D') return DateOptions(row, corner);
    return false;
  }
  // Any class name beginning with TWBROWSE counts, subclasses included.
  if (cls.rfind("TWBROWSE", 0) == 0) return BrowseOptions(row, corner);
  return false;
}

const std::vector<std::string>& BrowseKeys() {
  // Built once on first use and shared by every call.
  static const std::vector<std::string> keys = {
      "Enter", "Abajo", "Derecha", "Arriba", "Izquierda", "Escape",
      "Ctrl+Inicio", "Ctrl+Fin", "Pg Up", "Pg Down"};
  return keys;
}

void GETSERIE(TTPItem& row, const std::vector<std::string>& keys) {
  // The new keys replace the old ones in order, duplicates included.
  row.aTeclas.clear();
  row.aTeclas.insert(row.aTeclas.end(), keys.begin(), keys.end());
}

// A null bitmap gives null; otherwise the copy has the same width, height and bit depth, and
// BitBlt copies the pixels between two memory DCs.
gui::BitmapPtr DUPLICATEBMP(const gui::BitmapPtr& bitmap) {
  if (bitmap == nullptr) return nullptr;
  gui::Dc source = gui::Dc::CreateCompatible();
  source.SelectObject(bitmap);
  gui::BitmapPtr copy = gui::CreateBitmap(bitmap->width(), bitmap->height(),
                                          bitmap->bits_per_pixel());
  gui::Dc target = gui::Dc::CreateCompatible();
  target.SelectObject(copy);
  gui::BitBlt(target, 0, 0, bitmap->width(), bitmap->height(), &source, 0, 0, gui::kSrcCopy);
  return copy;
}

void RegisterRowOptionFunctions(FunctionTable& table) {
  // The first argument is a bitmap handle number; the answer is the copy's handle number, or 0
  // when no copy was made.
  table.Register("DUPLICATEBMP", [](Args a) -> Value {
    const gui::BitmapPtr copy =
        DUPLICATEBMP(gui::BitmapFrom(static_cast<gui::Hgdi>(a[0].AsNumber(0))));
    return Value::Int(copy == nullptr ? 0 : static_cast<int64_t>(gui::HandleOf(copy)));
  });
}

}  // namespace xb::tools
