/*
 * Imports contacts into the address book's Agenda area from its source area, either subaccounts or
 * workers, and supplies the incremental code search used by the contact card and the range dialog.
 * RangeDialog asks for a first and a last code. Import then soft-seeks the first code on the
 * source's order 1 and appends one locked Agenda record per source record until a code passes the
 * last, filling it with FillFromSubaccount or FillFromWorker while a non-modal Notice is shown.
 * UDBLFSUBCTA runs a search dialog whose Search state is shared by the mode radios, the search
 * field's key handler and the browse. LSCPUSH opens that search on "+", LEXISTES checks a code
 * against the open book's source, and the Register function exposes these by name.
 */
#include "framework/agenda/contact_import.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "framework/agenda/address_book.h"
#include "framework/agenda/radio_group.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/locks.h"
#include "framework/data/startup.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "platform/db/order.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace contact_import {

using namespace xb::literals;

constexpr int kRangeDialog = 20043, kRangeHelpId = 999000102;
constexpr int kFromLabel = 90, kToLabel = 91, kFromField = 100, kToField = 101;
constexpr int kFromMagnifier = 60, kToMagnifier = 61;
constexpr int kNoticeDialog = 20016, kNoticePicture = 600, kNoticeText = 120;

constexpr int kSearchDialog = 20019, kSearchHelpId = 999000001;
constexpr int kColumnLabel = 99, kSearchField = 100;
constexpr int kModeAutomatic = 102, kModeCode = 103, kModeName = 101;
constexpr int kSearchBrowse = 106;
constexpr int kSelect = 104, kFont = 107, kExit = 105;
constexpr int kDisabledButtons[] = {109, 108, 110, 111};
constexpr gui::ColorRef kColumnLabelColour = 8388608;
constexpr int kSearchWidth = 30;

// Codes are padded to these lengths, both for the first seek and for the last-code comparison.
constexpr int kSubaccountCodeLength = 12, kWorkerCodeLength = 5;

// What the two imports differ in.
struct Source {
  bool workers;
  std::string_view code_field;  // COD, CCODTRA
  std::string_view name_field;  // TITULO, CAPETRA
  // The width to which both range codes and the source codes are padded before they are compared.
  int code_length;
};
constexpr Source kSubaccounts{false, "COD", "TITULO", kSubaccountCodeLength};
constexpr Source kWorkers{true, "CCODTRA", "CAPETRA", kWorkerCodeLength};

// A missing or non-text field reads as an empty string.
std::string TextOf(db::WorkArea& area, std::string_view field) {
  const Value v = FieldNamed(area, field);
  return v.IsText() ? v.text() : std::string();
}

std::string Trimmed(db::WorkArea& area, std::string_view field) {
  return std::string(TrimBlanks(TextOf(area, field)));
}

// The contact's value of a field of `Agenda`: cut or padded to the field's width.
void Put(db::WorkArea& agenda, std::string_view field, std::string_view text) {
  // Fields the Agenda table lacks are skipped, for instance Email in a table that has none.
  const int index = agenda.FieldIndex(field);
  if (index < 0) return;
  const int width = agenda.table().Field(index).width;
  agenda.PutField(index, Value::Text(PadTo(text, static_cast<std::size_t>(width))));
}

// A name found by code in a table of names (its order 1), or 25 blanks.
std::string NameByCode(std::string_view alias, const Value& key, std::string_view field) {
  // Returns 25 blanks when the area is not open or the key has no exact match; a found record
  // returns its field text as is.
  db::WorkArea* area = AreaNamed(alias);
  if (area == nullptr) return std::string(25, ' ');
  KeepPlace kept(*area);
  area->SetOrder(1);
  // A non-soft seek, so only an exact key match counts.
  if (!area->Seek(key, /*soft=*/false)) return std::string(25, ' ');
  return TextOf(*area, field);
}

// The province numbered by the first two digits of a postal code: the number as the province
// table's key has it (a number, or its two digits as text).
Value ProvinceKey(std::string_view alias, std::string_view postal_code) {
  // Only the first two characters are used, and the first non-digit stops them: "28001" gives 28,
  // "2A..." gives 2, and an empty code gives 0.
  const std::string digits(postal_code.substr(0, std::min<std::size_t>(2, postal_code.size())));
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  db::WorkArea* area = AreaNamed(alias);
  // Without an order there is no key expression to sample, so the number is returned as is.
  if (area != nullptr && area->OrderCount() > 0) {
    // The key's type, read from the key expression on a record of the table.
    KeepPlace kept(*area);
    area->SetOrder(1);
    area->GoTop();
    // The key expression is evaluated in the selected area, so the province area is selected for
    // the evaluation and the previous selection restored.
    const int previous = db::Areas().Select(area->number());
    const Value sample = expr::Evaluate(area->OrderAt(1)->KeyExpression());
    db::Areas().Select(previous);
    if (sample.IsText()) {
      // The text form always has two digits: 5 becomes "05".
      const char text[3] = {static_cast<char>('0' + number / 10 % 10),
                            static_cast<char>('0' + number % 10), 0};
      return Value::Text(text);
    }
  }
  return Value::Int(number);
}

void FillFromSubaccount(db::WorkArea& agenda, db::WorkArea& source, const Value& key) {
  Put(agenda, "cApellidos", TextOf(source, "TITULO"));
  Put(agenda, "cNif", TextOf(source, "NIF"));
  // The address is cut to 35 characters before Put fits it to the field width.
  Put(agenda, "cDomicilio", TextOf(source, "DOMICILIO").substr(0, 35));
  Put(agenda, "cProvincia", TextOf(source, "PROVINCIA"));
  Put(agenda, "cPoblacion", TextOf(source, "POBLACION"));
  Put(agenda, "cCodPostal", TextOf(source, "CODPOSTAL"));
  Put(agenda, "cSubCta", TextOf(source, "COD"));
  // The contact key is the book's import key when that is text; otherwise Put writes the field as
  // blanks.
  Put(agenda, "cClave", key.IsText() ? key.text() : std::string());
  Put(agenda, "cTelefono1", TextOf(source, "TELEF01"));
  Put(agenda, "cFax", TextOf(source, "FAX01"));
  Put(agenda, "Email", TextOf(source, "EMAIL"));
}

void FillFromWorker(db::WorkArea& agenda, db::WorkArea& source, const AddressBook& book) {
  // The name is built as "surname, first name", with trailing blanks trimmed from the surname
  // only.
  Put(agenda, "cApellidos", Trimmed(source, "CAPETRA") + ", " + TextOf(source, "CNOMTRA"));
  Put(agenda, "cNif", TextOf(source, "CDNI"));
  // Street, number, floor and door are joined from their trimmed parts; floor and door are joined
  // with no separator.
  Put(agenda, "cDomicilio", Trimmed(source, "CDIRCEN") + "," + Trimmed(source, "CNUMCEN") + ", " +
                                Trimmed(source, "CPISO") + Trimmed(source, "CPUERTA"));
  const std::string postal = TextOf(source, "CCODPOS");
  // The province is looked up from the postal code's first two digits and the town from the
  // worker's municipality code; a failed lookup gives 25 blanks, which Put then fits to the field.
  Put(agenda, "cProvincia",
      NameByCode(book.provinces, ProvinceKey(book.provinces, postal), "CNOMPROV"));
  Put(agenda, "cPoblacion",
      NameByCode(book.towns, FieldNamed(source, "CCODMUN"), "CNOMMUN"));
  Put(agenda, "cCodPostal", postal);
  Put(agenda, "cSubCta", TextOf(source, "CSUBCTA"));
  Put(agenda, "cTelefono1", TextOf(source, "CTELEFONO"));
  Put(agenda, "cTelefono2", TextOf(source, "CTELEFONO2"));
  // The company code comes from the registered CCODEMPRESA function; a non-text result leaves the
  // key as blanks.
  const Value company = CallRegisteredOrNil("CCODEMPRESA");
  Put(agenda, "cClave", company.IsText() ? company.text() : std::string());
}

// The non-modal notice shown while the contacts are appended.
class Notice {
 public:
  // The dialog is activated non-modal and centred, and pending messages are processed so it is
  // painted before the import loop keeps the thread busy.
  explicit Notice(ui::TWindow* owner) {
    ui::TDialog::Options options;
    options.resource = gui::ResourceName(kNoticeDialog);
    options.owner = owner;
    options.font = DialogFont();
    dialog_ = ui::TDialog::New(options);
    picture_ = ui::TBitmap::ReDefine(kNoticePicture, Value::Text("BMP_INFORMACION"), "",
                                     dialog_.get());
    const Value text = Value::Text("Importando contactos...");
    label_ = ui::TSay::ReDefine(kNoticeText, [text] { return text; }, dialog_.get());
    ui::TDialog::ActivateOptions activate;
    activate.modal = false;
    activate.centered = true;
    dialog_->Activate(activate);
    gui::ProcessPendingMessages();
  }
  // Ending the dialog in the destructor closes the notice when the inner block of Import ends.
  ~Notice() { dialog_->End(); }
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;

 private:
  std::shared_ptr<ui::TDialog> dialog_;
  std::shared_ptr<ui::TBitmap> picture_;
  std::shared_ptr<ui::TSay> label_;
};

// Appends one contact per source record from `from` while its code is not above `to`. Returns
// false when there was nothing in the range.
bool Import(AddressBook& book, const Source& kind, const std::string& from, const std::string& to) {
  db::WorkArea* source = AreaNamed(book.source);
  db::WorkArea* agenda = AreaNamed(book.agenda);
  if (source == nullptr || agenda == nullptr) return false;
  // The last code is padded so that codes of equal width are compared. With a last code of "4300"
  // and a width of 12, the source code "43000001" compares above it at its fifth character ('0'
  // against a space), so the loop stops there.
  const std::string last = PadTo(to, static_cast<std::size_t>(kind.code_length));
  const auto above_last = [&] {
    return source->Eof() ||
           PadTo(TextOf(*source, kind.code_field), static_cast<std::size_t>(kind.code_length)) >
               last;
  };
  KeepPlace kept(*source);
  source->SetOrder(1);
  // A soft seek lands on the first code at or after the padded first code, so a first code that
  // does not exist starts at the next one.
  source->Seek(Value::Text(PadTo(from, static_cast<std::size_t>(kind.code_length))),
               /*soft=*/true);
  // With nothing in range the function returns false before any notice or append, and the caller
  // shows its info message.
  if (above_last()) return false;
  int refused = 0;
  {
    Notice notice(book.window.get());
    // Agenda is selected for the appends, and the previous selection is restored after the loop.
    const int previous = db::Areas().Select(agenda->number());
    // The skip is in the loop header, so a refused record is also passed over; it is only counted.
    for (; !above_last(); source->Skip(1)) {
      // A refused append leaves the area on the previous contact: nothing may be written then.
      if (!LNETRECADD()) {
        ++refused;
        continue;
      }
      if (kind.workers) {
        FillFromWorker(*agenda, *source, book);
      } else {
        FillFromSubaccount(*agenda, *source, book.import_key);
      }
      // Each contact is committed and unlocked before the next source record is read.
      agenda->Commit();
      agenda->Unlock();
    }
    db::Areas().Select(previous);
  }
  // Refusals are reported here, but the import still returns true because the range was not empty.
  if (refused > 0) {
    ui::MSGALERT(Value::Text(std::string("No se han podido añadir "_w) + std::to_string(refused) +
                             std::string(" contactos: la agenda está bloqueada por otro proceso. "
                                         "Repita la importación de los que faltan."_w)),
                 Value::Text(" Proceso terminado"));
  }
  return true;
}

// A code field of the range dialog with its magnifier.
struct CodeField {
  // The string is held in a shared_ptr so that its address, which the get is bound to, survives
  // returning the CodeField by value.
  std::shared_ptr<std::string> value;
  std::shared_ptr<ui::TGet> get;
  std::shared_ptr<ui::TBitmap> magnifier;
};

CodeField MakeCodeField(ui::TDialog& dialog, int id, int magnifier_id, const Source& kind,
                        const std::string& alias, bool move_on) {
  CodeField f;
  f.value = std::make_shared<std::string>(static_cast<std::size_t>(kind.code_length), ' ');
  f.get = TextField(dialog, id, f.value.get(), /*secret=*/false);
  f.get->cMsg = CHELPMSG(/*long_text=*/true, kind.workers);
  ui::TDialog* dlg = &dialog;
  const bool workers = kind.workers;
  // With move_on set, choosing a code through "+" moves the focus to the next tab item; the first
  // field passes true and the last passes false.
  f.get->bKeyChar = NativeBlock([dlg, alias, move_on, workers, get = f.get.get()](Args a) {
    return Value::Logical(
        LSCPUSH(static_cast<int>(a[0].AsNumber()), *get, dlg, alias, move_on, workers));
  });
  f.magnifier = ui::TBitmap::ReDefine(magnifier_id, Value::Text("LUPA"), "", dlg,
                                      /*scroll=*/false, /*stretch=*/false, /*transparent=*/true);
  f.magnifier->cToolTip = CHELPMSG(/*long_text=*/false, kind.workers);
  f.magnifier->bLClicked = NativeBlock([dlg, alias, workers, get = f.get.get()](Args) {
    if (const auto chosen = UDBLFSUBCTA(dlg, alias, workers)) get->SetValue(Value::Text(*chosen));
    return Value();
  });
  return f;
}

void RangeDialog(AddressBook& book, const Source& kind) {
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kRangeDialog);
  if (kind.workers) options.title = "Importación de datos de Trabajadores"_w;
  options.owner = book.window.get();
  options.help_id = kRangeHelpId;
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  const Value from_label = Value::Text(kind.workers ? "Trabajador inicial" : "Subcuenta inicial");
  const Value to_label = Value::Text(kind.workers ? "Trabajador final" : "Subcuenta final");
  // The labels are kept alive until after Activate; the cast further down only marks the variable
  // as used.
  auto labels = {ui::TSay::ReDefine(kFromLabel, [from_label] { return from_label; }, dlg),
                 ui::TSay::ReDefine(kToLabel, [to_label] { return to_label; }, dlg)};
  CodeField from = MakeCodeField(*dlg, kFromField, kFromMagnifier, kind, book.source, true);
  CodeField to = MakeCodeField(*dlg, kToField, kToMagnifier, kind, book.source, false);
  // Accepting takes the typed text from both fields and ends with 1; the codes are not validated
  // here, and blanks are allowed.
  const auto buttons = StandardButtons(*dlg, [&] {
    TakeTyping(from.get);
    TakeTyping(to.get);
    dlg->End(1);
  });
  dlg->Activate({});
  static_cast<void>(labels);
  // A cancelled dialog imports nothing, but the caller still refreshes the browse.
  if (dlg->nResult != 1) return;
  // False only for an empty range; records refused inside Import have already been reported there.
  if (!Import(book, kind, *from.value, *to.value)) {
    ui::MSGINFO(Value::Text(kind.workers
                                ? "No existen TRABAJADORES para importar entre los datos introducidos"
                                : "No existen SUBCUENTAS para importar entre los datos introducidos"),
                Value::Text(" Proceso terminado"));
  }
}

void Refresh(AddressBook& book) {
  if (!book.browse) return;
  ResyncBrowse(*book.browse);
  if (book.browse->hWnd != 0) gui::SetFocus(book.browse->hWnd);
}

// The incremental search's state.
struct Search {
  const Source* kind = nullptr;
  db::WorkArea* area = nullptr;
  // The mode is shared with the radio group: 2 searches by code, 1 picks code or name from the
  // first character typed, and any other value searches by name.
  std::shared_ptr<Value> mode = std::make_shared<Value>(Value::Int(1));
  std::shared_ptr<std::string> text =
      std::make_shared<std::string>(static_cast<std::size_t>(kSearchWidth), ' ');
  std::shared_ptr<ui::TGet> field;
  std::shared_ptr<ui::TSay> label;
  // Read by the column label's block each time it refreshes; ShowColumn changes the text and
  // refreshes the label.
  Value label_text = Value::Text("NOMBRE");
  std::shared_ptr<ui::TWBrowse> browse;
};

void ShowColumn(Search& s, bool by_code) {
  s.label_text = Value::Text(by_code ? "CODIGO" : "NOMBRE");
  if (s.label) s.label->Refresh();
}

// CHGGETSUB: the mode changed.
void ChangeMode(Search& s) {
  // Mode 2 switches to order 1 and the code width; any other mode switches to order 2 and the
  // search width. The text is cleared to blanks of that width, and the browse goes to the top.
  const bool by_code = s.mode->AsNumber() == 2;
  *s.text = std::string(by_code ? kSubaccountCodeLength : kSearchWidth, ' ');
  if (s.field) s.field->SetValue(Value::Text(*s.text));
  ShowColumn(s, by_code);
  s.area->SetOrder(by_code ? 1 : 2);
  if (s.browse) {
    s.browse->GoTop();
    s.browse->Refresh();
  }
  if (s.field && s.field->hWnd != 0) gui::SetFocus(s.field->hWnd);
}

// LKEYPUSHSUB: a printable key typed in the search field; false refuses it.
bool KeyPush(Search& s, int key, ui::TGet& field) {
  // Keys at or below 31 pass through without a search.
  if (key <= 31) return true;
  const std::string& buffer = field.oGet->buffer();
  const std::size_t pos = std::min<std::size_t>(static_cast<std::size_t>(field.oGet->pos()),
                                                buffer.size());
  // The candidate is the text up to the cursor plus the new key: with buffer "GAR" and the cursor
  // at 3, typing 'C' searches for "GARC".
  const std::string candidate = buffer.substr(0, pos) + static_cast<char>(key);
  const int old_order = s.area->CurrentOrder();
  const db::WorkArea::Position old_place = s.area->Save();
  // Only the first character chooses the order. In mode 1, typing '4' switches to order 1 with the
  // label CODIGO, while a letter switches to order 2 with NOMBRE.
  if (candidate.size() == 1) {
    const int mode = static_cast<int>(s.mode->AsNumber());
    const bool by_code = mode == 2 || (mode == 1 && key >= '0' && key <= '9');
    s.area->SetOrder(by_code ? 1 : 2);
    ShowColumn(s, by_code);
  }
  // When found, the browse is resynced to the record and the key is accepted.
  if (s.area->Seek(Value::Text(ToUpper(candidate)), /*soft=*/false)) {
    if (s.browse) ResyncBrowse(*s.browse);
    return true;
  }
  // When nothing is found, the order and position are restored and the key is refused, so the
  // field keeps its previous text.
  s.area->SetOrder(old_order);
  s.area->Restore(old_place);
  return false;
}

}  // namespace contact_import

// With long_text true and workers false the text reads "Pulsar tecla (+) o hacer clic sobre la
// lupa para buscar códigos por subcuenta".
std::string CHELPMSG(bool long_text, bool workers) {
  std::string text(long_text ? "Pulsar tecla (+) o hacer clic sobre la lupa para buscar códigos"_w
                             : "Búsqueda"_w);
  return text + (workers ? " por trabajador" : " por subcuenta");
}

void IMPORTSUBCTA(AddressBook& book) {
  using namespace contact_import;
  RangeDialog(book, kSubaccounts);
  Refresh(book);
}

void IMPORTTRABAJA(AddressBook& book) {
  using namespace contact_import;
  RangeDialog(book, kWorkers);
  Refresh(book);
}

// Returns the code of the chosen record. It returns nullopt when the area is not open, when the
// dialog is left through Salir, or when the choice was made at end of file. The search starts on
// order 2 at the top.
std::optional<std::string> UDBLFSUBCTA(ui::TDialog* owner, std::string_view alias, bool workers) {
  using namespace contact_import;
  db::WorkArea* area = AreaNamed(alias);
  if (area == nullptr) return std::nullopt;
  KeepPlace kept(*area);
  Search s;
  s.kind = workers ? &kWorkers : &kSubaccounts;
  s.area = area;
  area->SetOrder(2);
  area->GoTop();

  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kSearchDialog);
  options.title = std::string(workers ? " Búsqueda incremental trabajadores"_w
                                      : " Búsqueda incremental subcuenta"_w);
  options.owner = owner;
  options.help_id = kSearchHelpId;
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  std::optional<std::string> chosen;
  const int code_field = area->FieldIndex(s.kind->code_field);
  const int name_field = area->FieldIndex(s.kind->name_field);
  // At end of file, or when the code field is missing, nothing is chosen, yet the dialog still
  // ends with 1.
  const auto choose = [&] {
    if (!area->Eof() && code_field >= 0) chosen = area->GetField(code_field).AsText();
    dlg->End(1);
  };

  s.label = ui::TSay::ReDefine(kColumnLabel, [&s] { return s.label_text; }, dlg, {},
                               kColumnLabelColour);
  s.field = TextField(*dlg, kSearchField, s.text.get(), /*secret=*/false);
  // The handler receives the key in a[0] and the get in a[2]; when there is no get object, the key
  // is accepted without a search.
  s.field->bChange = NativeBlock([&s](Args a) {
    auto* get = a.size() > 2 && a[2].IsObject() ? dynamic_cast<ui::TGet*>(a[2].object().get())
                                                : nullptr;
    if (get == nullptr) return Value::Logical(true);
    return Value::Logical(KeyPush(s, static_cast<int>(a[0].AsNumber()), *get));
  });
  const auto radios = AgendaRadioGroup(*dlg, s.mode, {kModeAutomatic, kModeCode, kModeName},
                                       [&s] { ChangeMode(s); });
  {
    std::vector<Value> args(24);
    args[0] = Value::Int(kSearchBrowse);
    // The browse row shows the current record's code and name; a missing field shows as empty
    // text.
    args[1] = NativeBlock([area, code_field, name_field](Args) {
      return Value::NewArray({code_field >= 0 ? area->GetField(code_field) : Value::Text(""),
                              name_field >= 0 ? area->GetField(name_field) : Value::Text("")});
    });
    args[2] = Value::FromObject(dialog);
    args[3] = Value::NewArray({Value::Text("Código"_w), Value::Text("Nombre")});
    args[4] = Value::NewArray({Value::Int(90), Value::Int(350)});
    args[9] = NativeBlock([&choose](Args) {
      choose();
      return Value();
    });
    args[11] = Value::FromObject(DialogFont());
    args[17] = Value::Text(area->alias());
    s.browse = ui::TWBrowse::ReDefine(Args(std::span<Value>(args)));
    s.browse->nLineStyle = static_cast<int>(ui::NLINESTYLE().AsNumber());
    s.browse->nXClrPane =
        Value::Int(gui::GetSysColor(ui::LCOLORBRW().AsLogical(false) ? 15 : 5));
    s.browse->LoadLook();
    s.browse->nClrBackFocus = static_cast<int>(gui::GetSysColor(13));
    s.browse->nClrForeFocus = static_cast<int>(gui::GetSysColor(14));
    // Only key code 13 chooses, and that key is swallowed; every other key passes through to the
    // browse.
    s.browse->bKeyChar = NativeBlock([&choose](Args a) {
      if (a[0].AsNumber() != 13) return Value::Logical(true);
      choose();
      return Value::Logical(false);
    });
  }
  std::vector<std::shared_ptr<ui::TButton>> buttons;
  buttons.push_back(ActionButton(*dlg, kSelect, choose));
  buttons.back()->cToolTip = "Seleccionar";
  buttons.push_back(ActionButton(*dlg, kFont, [&s] {
    if (s.browse) ui::SELFON(*s.browse);
  }));
  buttons.back()->cToolTip = "Fuente";
  buttons.push_back(ActionButton(*dlg, kExit, [dlg] { dlg->End(2); }, /*cancels=*/true));
  buttons.back()->cToolTip = "Salir";
  constexpr std::string_view kIdleTips[] = {"Añadir"_w, "Modificar", "Eliminar", "Localizar"};
  // The four extra buttons get empty actions and tooltips, and the init block disables them once
  // the dialog is active.
  for (std::size_t i = 0; i < std::size(kDisabledButtons); ++i) {
    buttons.push_back(ActionButton(*dlg, kDisabledButtons[i], [] {}));
    buttons.back()->cToolTip = std::string(kIdleTips[i]);
  }
  ui::TDialog::ActivateOptions activate;
  activate.init = [&](ui::TDialog&) {
    for (int id : kDisabledButtons) {
      if (gui::Hwnd b = dlg->GetItem(id)) gui::EnableWindow(b, false);
    }
    if (s.field->hWnd != 0) gui::SetFocus(s.field->hWnd);
    return false;
  };
  dlg->Activate(activate);
  return chosen;
}

bool LSCPUSH(int key, ui::TGet& field, ui::TDialog* dialog, std::string_view alias, bool move_on,
             bool workers) {
  // Every key except '+' passes through. '+' always returns false, even when the search is left
  // without a choice, so it is never typed into the field.
  if (key != '+') return true;
  if (const auto chosen = UDBLFSUBCTA(dialog, alias, workers)) {
    field.SetValue(Value::Text(*chosen));
    if (move_on && dialog != nullptr && field.hWnd != 0) {
      if (gui::Hwnd next = gui::GetNextDlgTabItem(dialog->hWnd, field.hWnd, false))
        gui::SetFocus(next);
    }
  }
  return false;
}

bool LEXISTES(const Value& code) {
  // The code is checked against the source of the currently open address book, not a passed area;
  // with no book or no area the stop message is shown and false is returned.
  const AddressBook* book = OpenAddressBook();
  db::WorkArea* area = book != nullptr ? AreaNamed(book->source) : nullptr;
  if (area != nullptr) {
    KeepPlace kept(*area);
    area->SetOrder(1);
    // An exact, non-soft seek on order 1.
    if (area->Seek(code, /*soft=*/false)) return true;
  }
  ui::MSGSTOP(Value::Text("La subcuenta no existe"), Value::Text(" Valor no aceptado"));
  return false;
}

void RegisterContactImportFunctions(FunctionTable& table) {
  // The registered wrappers read their arguments positionally. CHELPMSG reads its two flags with
  // false as the fallback, and the imports run only while an address book is open.
  table.Register("LEXISTES", [](Args a) { return Value::Logical(LEXISTES(a[0])); });
  table.Register("CHELPMSG", [](Args a) {
    return Value::Text(CHELPMSG(a[0].AsLogical(false), a[1].AsLogical(false)));
  });
  table.Register("IMPORTSUBCTA", [](Args) -> Value {
    if (AddressBook* book = OpenAddressBook()) IMPORTSUBCTA(*book);
    return {};
  });
  table.Register("IMPORTTRABAJA", [](Args) -> Value {
    if (AddressBook* book = OpenAddressBook()) IMPORTTRABAJA(*book);
    return {};
  });
}

}  // namespace xb::framework
