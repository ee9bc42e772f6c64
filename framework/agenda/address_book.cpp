/*
 * Runs the address book window. AGENDA checks the menu option, builds the tables when any is
 * missing, and opens a view of the agenda, its three format tables, the fonts table and, when
 * asked, a subaccount or worker source table. It then stores the book in one function-local slot,
 * and BRWAGENDA builds an MDI child with a button bar and a browse. Bar actions, browse blocks and
 * window callbacks never capture the book. Each one looks it up again through OpenAddressBook, so
 * anything that runs after Closing has reset the slot does nothing. RegisterAddressBookFunctions
 * exposes the entry points to the runtime by name.
 */
#include "framework/agenda/address_book.h"
#include "framework/agenda/radio_group.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "framework/agenda/contact_card.h"
#include "framework/agenda/contact_import.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/mdi_area.h"
#include "framework/data/dialogs/record_dialogs.h"
#include "framework/data/locks.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/views.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "framework/menus/main_menu.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/bar_keys.h"
#include "ui/window/dialog.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace address_book {

using namespace xb::literals;

// Passed to LCHKMENU and CACCESOMENU; an access level of "2" for this option gives full access.
constexpr std::string_view kOption = "Agenda";
constexpr std::string_view kTitle = " Agenda";
// Shared by the window and the find dialog.
constexpr int kWindowHelpId = 999000001;
constexpr int kMargin = 20;  // the window's distance from each side of the MDI client
// Passed to the bar's New as the size of each button.
constexpr int kButtonWidth = 25, kButtonHeight = 27;

constexpr int kFindDialog = 20003;
// The radio ids follow the order numbers 1 to 3 that SEEFICHA receives, and kFindWidths below uses
// the same order.
constexpr int kFindByName = 101, kFindByKey = 102, kFindByPostCode = 103, kFindText = 104;
constexpr int kAccept = 550;

// The widths the find field takes for each order (name, key, postal code).
constexpr int kFindWidths[] = {35, 5, 5};

// Calls a function of another part of the program by name; a missing one is the runtime's
// "Undefined function" error, as a stored action calling it would raise.
Value CallNamed(std::string_view name, std::vector<Value> args = {}) {
  // CallIfRegistered yields an empty optional when no function has that name; only then is the
  // error built.
  if (std::optional<Value> answer = CallIfRegistered(name, std::move(args))) return *answer;
  Error e;
  e.gencode = kGenNoFunc;
  e.subcode = 1001;
  e.description = "Undefined function";
  e.operation = std::string(name);
  RaiseError(e);
  // If RaiseError returns, the caller gets an empty Value.
  return Value();
}

// The one book shared by every function here; an empty optional means no address book is open.
std::optional<AddressBook>& Book() {
  static std::optional<AddressBook> book;
  return book;
}

// Read and set through AgendaListingOrder and SetAgendaListingOrder; AGENDA puts it back to 1 on
// each call.
int& ListingOrder() {
  static int order = 1;
  return order;
}

// Yields null when the agenda alias names no open area.
db::WorkArea* AgendaArea(const AddressBook& book) { return AreaNamed(book.agenda); }

void FocusBrowse(const AddressBook& book) {
  // An hWnd of 0 means the browse has no live window to focus.
  if (book.browse && book.browse->hWnd != 0) gui::SetFocus(book.browse->hWnd);
}

// The host's item of the option (AGETMENU()[n]) checked or unchecked.
void CheckOption(int position, bool on) {
  // Positions are 1-based as in the host's array; a non-array or an out-of-range position, such as
  // 0 left by LCHKMENU, changes nothing.
  const Value items = AGETMENU();
  if (!items.IsArray() || position < 1 ||
      position > static_cast<int>(items.array()->items.size())) {
    return;
  }
  const Value& item = items.array()->items[static_cast<std::size_t>(position - 1)];
  if (!item.IsObject()) return;
  std::vector<Value> args = {Value::Logical(on)};
  item.object()->Send("SetCheck", Args(std::span<Value>(args)));
}

bool TablesComplete() {
  // Each table needs both its .dbf and an index in the start folder; the first one missing yields
  // false, and AGENDA then calls CREAAGENDA.
  for (std::string_view name : {"Agenda", "FmtAge1", "FmtAge2", "FmtAge3"}) {
    const std::string table = StartFile(std::string(name) + ".dbf");
    if (!WindowsFileExists(table) || !HasIndexFile(table)) return false;
  }
  return true;
}

// The view of the window; false (after the view's message) when a table did not open.
bool OpenTables(AddressBook& book) {
  // Each VIEWADD writes the opened alias into the book field it is given; NOPENVIEW yields 0 when
  // any table failed.
  VIEWBEGIN();
  const ViewAddOptions start = InFolder(CPATHSTART());
  VIEWADD("Agenda", &book.agenda, {}, "", start);
  for (int i = 0; i < 3; ++i)
    VIEWADD("FmtAge" + std::to_string(i + 1), &book.formats[static_cast<std::size_t>(i)], {}, "",
            start);
  VIEWADD("Fonts", &book.fonts, {}, "", InFolder(CPATHINFORME()));
  // AGENDA never sets both flags, so subaccounts win when a caller asks for both.
  if (book.from_subaccounts) {
    ViewAddOptions accounting;
    accounting.acc_data = true;
    // Only the subaccount table comes from the accounting data rather than the start folder.
    VIEWADD("SubCta", &book.source, {}, "", accounting);
  } else if (book.from_workers) {
    VIEWADD("Trabaja", &book.source, {}, "");
    VIEWADD("Munici", &book.towns, {}, "", start);
    VIEWADD("Provinc", &book.provinces, {}, "", start);
  }
  book.view = NOPENVIEW();
  // On failure the book is never stored, so no window opens.
  if (book.view == 0) return false;
  // The browse starts in name order on the first contact; the sources in code order.
  for (const std::string* alias : {&book.agenda, &book.source}) {
    if (db::WorkArea* area = AreaNamed(*alias)) {
      area->SetOrder(1);
      area->GoTop();
    }
  }
  return true;
}

// The action of a bar button: runs `fn` on the open book.
Value Action(void (*fn)()) {
  // The block ignores its arguments and captures only the plain function pointer.
  return NativeBlock([fn](Args) {
    fn();
    return Value();
  });
}

Value FullAccessWhen() {
  // Evaluated each time the bar asks, so it refuses once the book has closed.
  return NativeBlock([](Args) {
    const AddressBook* book = OpenAddressBook();
    return Value::Logical(book != nullptr && book->full_access);
  });
}

// Whether the browse stands on a contact (an empty or exhausted table has none).
bool OnContact(const AddressBook& book) {
  // The RecNo bounds also reject the phantom record past the end.
  db::WorkArea* area = AgendaArea(book);
  return area != nullptr && !area->Eof() && !area->Bof() && area->RecNo() > 0 &&
         area->RecNo() <= area->RecCount();
}

void AddContact() {
  // Each action looks the book up again, since a button can fire after the window has closed.
  if (AddressBook* book = OpenAddressBook()) ADDFICHA(*book);
}
void ModifyContact() {
  AddressBook* book = OpenAddressBook();
  if (book != nullptr && OnContact(*book)) MODFICHA(*book);
}
void ViewContact() {
  AddressBook* book = OpenAddressBook();
  if (book != nullptr && OnContact(*book)) ZOOFICHA(*book);
}
void ShowLabels() {
  AddressBook* book = OpenAddressBook();
  if (book == nullptr) return;
  // ETAGENDA receives the browse and the window as objects.
  CallNamed("ETAGENDA", {Value::FromObject(book->browse), Value::FromObject(book->window)});
}
void ChooseFont() {
  AddressBook* book = OpenAddressBook();
  if (book != nullptr && book->browse) ui::SELFON(*book->browse);
}
void ImportContacts() {
  AddressBook* book = OpenAddressBook();
  if (book == nullptr) return;
  if (book->from_subaccounts) {
    IMPORTSUBCTA(*book);
  } else if (book->from_workers) {
    IMPORTTRABAJA(*book);
  }
}
void CloseWindow() {
  AddressBook* book = OpenAddressBook();
  if (book != nullptr && book->window) book->window->End();
}

// letter is the key shortcut; full_access marks buttons that get the when block and start disabled
// without full access; group starts a new button group.
struct ButtonSpec {
  char letter;
  std::string_view bitmap;
  std::string_view tooltip;
  std::string_view caption;
  void (*action)();
  bool full_access;
  bool group;
};

std::vector<ButtonSpec> Buttons(const AddressBook& book) {
  // The order matters: AddButtons builds book.letters in this order, and the popup menu and key
  // handler match letters to buttons by position. That gives 8 buttons, plus Importar with a
  // source, plus Salir.
  std::vector<ButtonSpec> buttons = {
      {'A', "PBmpAdd1", "(A)ñadir ficha"_w, "Añadir"_w, AddContact, true, false},
      {'M', "PBmpMod1", "(M)odificar ficha", "Modificar", ModifyContact, true, false},
      {'E', "PBmpDel1", "(E)liminar ficha", "Eliminar", DELFICHA, true, false},
      {'Z', "PBmpZoo1", "(Z)oom, visualizar datos completos de la ficha", "Zoom", ViewContact,
       false, false},
      {'L', "PBmpFin1", "(L)ocalizar ficha", "Localizar", FINFICHA, false, false},
      {'I', "PBmpImp1", "(I)mprimir ficha", "Imprimir", IMPFICHA, true, false},
      {'T', "PBmpEti1", "Emitir e(T)iquetas de direcciones", "Etiquetas", ShowLabels, true, false},
      {'F', "PBmpFon1", "(F)uente, seleccionar fuente de trabajo", "Fuentes", ChooseFont, false,
       false},
  };
  // The import button exists only when a source table was opened.
  if (book.from_subaccounts || book.from_workers) {
    buttons.push_back({'P', "PBmpPor1",
                       book.from_subaccounts ? "(P), Importar datos de subcuentas"
                                             : "(P), Importar datos de trabajadores",
                       "Importar", ImportContacts, true, false});
  }
  // Salir always comes last and starts its own group.
  buttons.push_back(
      {'S', "PBmpEnd1", "(S)alir y cerrar ventana de agenda", "Salir", CloseWindow, false, true});
  return buttons;
}

// The bar's buttons through the host's NEWBAR2010; the key letters in book.letters.
void AddButtons(AddressBook& book) {
  const Value bar = Value::FromObject(book.bar);
  // Rebuilt so that the nth letter always matches the nth button.
  book.letters.clear();
  for (const ButtonSpec& b : Buttons(book)) {
    book.letters += b.letter;
    // NEWBAR2010 takes the bitmap, tooltip, action, group flag, bar, when block (empty for
    // unrestricted buttons) and the caption twice.
    const Value button = CallNamed(
        "NEWBAR2010", {Value::Text(std::string(b.bitmap)), Value::Text(std::string(b.tooltip)),
                       Action(b.action), Value::Logical(b.group), bar,
                       b.full_access ? FullAccessWhen() : Value(),
                       Value::Text(std::string(b.caption)), Value::Text(std::string(b.caption))});
    // Without full access the changing buttons show disabled (their when block refuses too).
    if (b.full_access && !book.full_access && button.IsObject()) {
      // A button is disabled only when the host returned a TControl.
      if (auto* control = dynamic_cast<ui::TControl*>(button.object().get())) control->Disable();
    }
  }
}

// The browse's columns: {header, field, width}; "Subcuenta" only when opened from subaccounts.
struct Column {
  std::string_view header;
  std::string_view field;
  int width;
};
// With subaccounts there are 7 columns, with Subcuenta between Clave and C.P.; otherwise 6.
std::vector<Column> Columns(const AddressBook& book) {
  std::vector<Column> columns = {{"Nombre", "cApellidos", 250},
                                 {"Teléfono"_w, "cTelefono1", 100},
                                 {"Fax", "cFax", 100},
                                 {"Clave", "cClave", 60}};
  if (book.from_subaccounts) columns.push_back({"Subcuenta", "cSubCta", 100});
  columns.push_back({"C.P.", "cCodPostal", 50});
  columns.push_back({"Domicilio", "cDomicilio", 250});
  return columns;
}

// Fills the 26 arguments CONFBRWNEW takes; the slots not set stay empty Values.
std::shared_ptr<ui::TWBrowse> MakeBrowse(AddressBook& book) {
  db::WorkArea* area = AgendaArea(book);
  std::vector<int> fields;
  std::vector<Value> headers, widths;
  for (const Column& c : Columns(book)) {
    // Field indices are resolved once here; -1 (no area or no such field) shows an empty cell.
    fields.push_back(area != nullptr ? area->FieldIndex(c.field) : -1);
    headers.push_back(Value::Text(std::string(c.header)));
    widths.push_back(Value::Int(c.width));
  }
  const std::string alias = book.agenda;
  std::vector<Value> args(26);
  // A placeholder rectangle; FitBrowse sizes the browse to the window later.
  args[0] = Value::Int(0);
  args[1] = Value::Int(0);
  args[2] = Value::Int(200);
  args[3] = Value::Int(100);
  // Builds a row from the current record of the area looked up by alias on every call.
  args[4] = NativeBlock([alias, fields](Args) {
    std::vector<Value> row;
    db::WorkArea* a = AreaNamed(alias);
    for (int f : fields) row.push_back(a != nullptr && f >= 0 ? a->GetField(f) : Value::Text(""));
    return Value::NewArray(std::move(row));
  });
  args[5] = Value::NewArray(std::move(headers));
  args[6] = Value::NewArray(std::move(widths));
  args[7] = Value::FromObject(book.window);
  // Opens the modify form only with full access.
  args[12] = NativeBlock([](Args) {
    const AddressBook* b = OpenAddressBook();
    if (b != nullptr && b->full_access) ModifyContact();
    return Value();
  });
  // a[1] and a[0] become the x and y of a point in the browse; it goes through screen coordinates
  // into the window's client coordinates.
  args[13] = NativeBlock([](Args a) {
    const AddressBook* b = OpenAddressBook();
    if (b == nullptr || !b->browse) return Value();
    // The menu belongs to the window (which measures and draws its items), at the point of the
    // click in the window's client area.
    const gui::Point at = gui::ScreenToClient(
        b->window->hWnd,
        gui::ClientToScreen(b->browse->hWnd, {static_cast<int>(a[1].AsNumber()),
                                              static_cast<int>(a[0].AsNumber())}));
    // POPUPMENU takes y before x; its items come from the bar, matched by book.letters.
    ui::POPUPMENU(at.y, at.x, b->window->hWnd, Value::FromObject(b->bar), b->letters);
    return Value();
  });
  args[14] = ui::OUSERFONT();
  args[20] = Value::Text(alias);
  args[21] = Value::Logical(true);
  auto browse = CONFBRWNEW(Args(std::span<Value>(args)));
  if (!browse) return browse;
  // The focused row's colours come from the system colour table.
  browse->nClrBackFocus = static_cast<int>(gui::GetSysColor(13));
  browse->nClrForeFocus = static_cast<int>(gui::GetSysColor(14));
  return browse;
}

// The browse takes the window's client area beside the bar, on whichever side the look put it.
void FitBrowse() {
  const AddressBook* book = OpenAddressBook();
  if (book == nullptr || !book->browse || !book->bar || book->window->hWnd == 0) return;
  // nMode tells SETBROWSE on which side the bar lies.
  ui::SETBROWSE(book->window->hWnd, *book->browse, book->bar.get(), book->bar->nMode);
}

// The window closes: layout saved, browse detached, view closed, check mark removed.
bool Closing() {
  std::optional<AddressBook>& book = Book();
  if (!book) return true;
  // The layout is saved while the browse still has its alias; clearing the alias then detaches it
  // before the view closes.
  if (book->window && book->browse) CONFBROWSE(*book->window, {book->browse.get()});
  if (book->browse) book->browse->cAlias.clear();
  RESTOREVIEW(book->view);
  CheckOption(book->menu_position, false);
  // From here on OpenAddressBook yields null for any late callback.
  book.reset();
  // Always true, so closing is never refused.
  return true;
}

void BRWAGENDA(AddressBook& book) {
  LayoutChildOptions o;
  // The window is inset by kMargin from each edge of the MDI client.
  o.top = NMDITOP() + kMargin;
  o.left = NMDILEFT() + kMargin;
  o.bottom = NMDIBOTTOM() - kMargin;
  o.right = NMDIRIGHT() - kMargin;
  o.title = std::string(kTitle);
  o.icon = gui::LoadIcon(gui::ResourceName("LIBRERIA_AGENDA"));
  o.pixel = true;
  book.window = CONFMDICHILDNEW(o);
  // When the window cannot be made, AGENDA's view and check mark are undone and the book is
  // dropped.
  if (!book.window) {
    RESTOREVIEW(book.view);
    CheckOption(book.menu_position, false);
    Book().reset();
    return;
  }
  book.window->nHelpId = kWindowHelpId;
  std::vector<Value> bar_args(10);
  bar_args[0] = Value::FromObject(book.window);
  bar_args[1] = Value::Int(kButtonWidth);
  bar_args[2] = Value::Int(kButtonHeight);
  // The bar must exist before AddButtons passes it to each button.
  book.bar = std::make_shared<ui::TBar>();
  book.bar->New(Args(std::span<Value>(bar_args)));
  AddButtons(book);
  book.browse = MakeBrowse(book);
  // When CONFBRWNEW fails, the window opens with only the bar and no resize or key blocks.
  if (book.browse) {
    book.window->bResized = NativeBlock([](Args) {
      FitBrowse();
      return Value();
    });
    book.browse->bKeyChar = NativeBlock([](Args a) {
      const AddressBook* b = OpenAddressBook();
      // ACTKEYS finds the pressed key's button by its position in b->letters.
      if (b != nullptr) ui::ACTKEYS(static_cast<int>(a[0].AsNumber()), Value::FromObject(b->bar),
                                    b->letters, "M");
      return Value();
    });
  }
  book.window->bValid = Closing;
  // On each activation the browse is refitted and refocused.
  CONFACTIVMDICHILD(*book.window, "NORMAL", [](ui::TWindow&) {
    FitBrowse();
    const AddressBook* b = OpenAddressBook();
    if (b != nullptr) FocusBrowse(*b);
  });
}

// The find dialog's order radios and text field.
struct FindState {
  // Shared pointers let the radio callback and the field's block keep the same state.
  std::shared_ptr<Value> order = std::make_shared<Value>(Value::Int(1));
  // 35 blanks, the width of the name order that starts selected.
  std::shared_ptr<std::string> text = std::make_shared<std::string>(35, ' ');
};

}  // namespace address_book

const std::array<ContactField, kContactFieldCount>& ContactFields() {
  // Each entry is field name, width, label and control id; the ids run 101 to 112 and then 117.
  static const std::array<ContactField, kContactFieldCount> fields = {{
      {"cApellidos", 35, "Nombre", 101},
      {"cNif", 15, "NIF", 102},
      {"cDomicilio", 35, "Domicilio", 103},
      {"cPoblacion", 30, "Población"_w, 104},
      {"cProvincia", 30, "Provincia", 105},
      {"cCodPostal", 5, "C.P.", 106},
      {"cTelefono1", 12, "Teléfono1"_w, 107},
      {"cTelefono2", 12, "Teléfono2"_w, 108},
      {"cFax", 12, "Fax", 109},
      {"cClave", 5, "Clave", 110},
      {"cObserva", 50, "Observaciones", 111},
      {"cSubCta", 12, "Subcuenta", 112},
      {"Email", 50, "Correo electrónico"_w, 117},
  }};
  return fields;
}

void ResyncBrowse(ui::TWBrowse& browse) {
  // The cached count goes first, so the browse sees records added or deleted before it repositions
  // and repaints.
  browse.ForgetCount();
  browse.UpStable();  // the current record stays current, on its row
  browse.Refresh();
}

AddressBook* OpenAddressBook() {
  std::optional<AddressBook>& book = address_book::Book();
  // A stored book with no window yet does not count as open.
  return book && book->window ? &*book : nullptr;
}

int AgendaListingOrder() { return address_book::ListingOrder(); }
void SetAgendaListingOrder(int order) { address_book::ListingOrder() = order; }

void AGENDA(bool from_subaccounts, const Value& key, bool from_workers) {
  using namespace address_book;
  ListingOrder() = 1;
  // DICTREINDEX runs only if it is registered.
  CallRegisteredOrNil("DICTREINDEX", {CPATHINFORME(), Value::Logical(false)});
  int position = 0;
  const AddressBook* open = OpenAddressBook();
  const Value window = open != nullptr ? Value::FromObject(open->window) : Value();
  // LCHKMENU receives any open window and fills in the menu position; a false answer opens
  // nothing.
  if (!LCHKMENU(kOption, &position, window)) return;
  if (!TablesComplete()) CallNamed("CREAAGENDA");
  AddressBook book;
  book.from_subaccounts = from_subaccounts;
  // Subaccounts take precedence when both flags are set.
  book.from_workers = !from_subaccounts && from_workers;
  book.menu_position = position;
  book.full_access = CACCESOMENU(kOption) == "2";
  if (!OpenTables(book)) return;
  CheckOption(position, true);
  // The first element of an array key, otherwise a single blank text.
  book.import_key = key.IsArray() && !key.array()->items.empty() ? key.array()->items[0]
                                                                 : Value::Text(" ");
  // The book must be stored before BRWAGENDA, because the window's callbacks and failure path
  // reach it through Book().
  Book() = std::move(book);
  BRWAGENDA(*Book());
}

void DELFICHA() {
  using namespace address_book;
  AddressBook* book = OpenAddressBook();
  if (book == nullptr || !OnContact(*book)) return;
  db::WorkArea* area = AgendaArea(*book);
  // LNETRECLOCK and LDELRECORD act on the selected area, so the agenda is selected and the
  // previous area restored afterwards.
  const int previous = db::Areas().Select(area->number());
  if (LNETRECLOCK()) {
    LDELRECORD(Value::FromObject(book->browse));
    area->Commit();
    area->Unlock();
    // The count has changed, so the cached one is dropped.
    book->browse->ForgetCount();
  }
  db::Areas().Select(previous);
  FocusBrowse(*book);
}

bool SEEFICHA(int order, std::string_view text) {
  using namespace address_book;
  AddressBook* book = OpenAddressBook();
  if (book == nullptr) return false;
  db::WorkArea* area = AgendaArea(*book);
  const int old_order = area->CurrentOrder();
  const db::WorkArea::Position old_place = area->Save();
  std::string key(TrimBlanks(text));
  // Only name-order keys are upper-cased; the others are sought as typed, minus blanks.
  if (order == 1) key = ToUpper(key);
  area->SetOrder(order);
  // Exact seek; a hit leaves the new order active, while a miss restores both the order and the
  // position.
  if (area->Seek(Value::Text(key), /*soft=*/false)) {
    ResyncBrowse(*book->browse);
    return true;
  }
  area->SetOrder(old_order);
  area->Restore(old_place);
  ui::MSGINFO(Value::Text("Registro no localizado"), Value::Text(" Información"_w));
  ResyncBrowse(*book->browse);
  return false;
}

void FINFICHA() {
  using namespace address_book;
  AddressBook* book = OpenAddressBook();
  if (book == nullptr) return;
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kFindDialog);
  options.title = std::string(" Localizar ficha");
  options.owner = book->window.get();
  options.help_id = kWindowHelpId;
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  FindState state;
  std::shared_ptr<ui::TGet> field;
  const auto radios = AgendaRadioGroup(
      *dlg, state.order, {kFindByName, kFindByKey, kFindByPostCode}, [&state, &field] {
        // Resets the text to the chosen order's width; choosing key (n 2) gives 5 blanks, and an
        // unexpected n gives 35.
        const int n = static_cast<int>(state.order->AsNumber());
        *state.text =
            std::string(static_cast<std::size_t>(kFindWidths[n >= 1 && n <= 3 ? n - 1 : 0]), ' ');
        if (field) field->SetValue(Value::Text(*state.text));
      });
  // The field takes the width of the chosen order's key, so a plain get/set block.
  field = std::make_shared<ui::TGet>();
  {
    std::vector<Value> args(14);
    args[0] = Value::Int(kFindText);
    // A get/set block: a text argument is stored, and the current text is always returned.
    args[1] = NativeBlock([text = state.text](Args a) {
      if (a.size() > 0 && a[0].IsText()) *text = a[0].text();
      return Value::Text(*text);
    });
    args[2] = Value::FromObject(dialog);
    field->ReDefine(Args(std::span<Value>(args)));
  }
  std::vector<std::shared_ptr<ui::TButton>> buttons = StandardButtons(*dlg, [&] {
    // Takes the pending typing first, so state.text holds it before the dialog ends.
    TakeTyping(field);
    dlg->End(1);
  });
  dlg->Activate({});
  // nResult is 1 only through the accept action.
  if (dlg->nResult == 1) SEEFICHA(static_cast<int>(state.order->AsNumber()), *state.text);
  FocusBrowse(*book);
}

void IMPFICHA() {
  using namespace address_book;
  AddressBook* book = OpenAddressBook();
  if (book == nullptr) return;
  CallNamed("INFORMES", {CPATHINFORME(), Value::Text("AGENDA1"), Value::Int(book->view)});
  // The book is looked up again, since the report can close the window.
  book = OpenAddressBook();
  if (book == nullptr) return;
  if (db::WorkArea* area = AgendaArea(*book)) area->GoTop();
  ResyncBrowse(*book->browse);
  FocusBrowse(*book);
}

void RegisterAddressBookFunctions(FunctionTable& table) {
  using runtime_internal::IntArg;
  table.Register("AGENDA", [](Args a) -> Value {
    AGENDA(a[0].AsLogical(false), a[1], a[2].AsLogical(false));
    return {};
  });
  table.Register("INIAGENDA",
                 [](Args a) -> Value { return INIAGENDA(static_cast<int>(IntArg(a[0], 0))); });
  table.Register("DELFICHA", [](Args) -> Value {
    DELFICHA();
    return {};
  });
  table.Register("FINFICHA", [](Args) -> Value {
    FINFICHA();
    return {};
  });
  table.Register("SEEFICHA", [](Args a) -> Value {
    // The order defaults to 1 (name).
    return Value::Logical(SEEFICHA(static_cast<int>(IntArg(a[0], 1)), a[1].AsText()));
  });
  table.Register("IMPFICHA", [](Args) -> Value {
    IMPFICHA();
    return {};
  });
  // IMPFICHA's CallNamed("INFORMES") reaches whatever is registered under this name.
  table.Register("INFORMES", [](Args a) { return AgendaInformes(a[0], a[1], a[2]); });
}

}  // namespace xb::framework
