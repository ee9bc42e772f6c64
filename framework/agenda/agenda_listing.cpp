// The listing range dialog (INIAGENDA) and the contact listing a program without a host's report
// generator prints for the report "AGENDA1".
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "framework/agenda/address_book.h"
#include "framework/agenda/radio_group.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/menus/dt_report.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/gui/resource.h"
#include "platform/kit/font.h"
#include "platform/kit/report.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace agenda_listing {

using namespace xb::literals;

// The range dialog's template and its help context.
constexpr int kRangeDialog = 20004, kRangeHelpId = 999000001;
// The radio ids are passed in this order to AgendaRadioGroup, so their position gives the listing
// order 1, 2 or 3.
constexpr int kByName = 105, kByKey = 106, kByPostCode = 107;
constexpr int kFromLabel = 113, kToLabel = 114, kFromField = 111, kToField = 112;

// What each listing order reads: its tag's place, its field, the field's name in the ranges, its
// width and the two labels.
struct ListingOrder {
  std::string_view field;
  std::string_view range_name;
  int width;
  std::string_view from_label;
  std::string_view to_label;
};
// Indexed by order minus one; each width equals its field's width in Agenda (35, 5, 5), so padded
// bounds match the stored keys.
constexpr ListingOrder kOrders[] = {
    {"cApellidos", "CAPELLIDOS", 35, "Nombre inicial:", "Nombre final :"},
    {"cClave", "CCLAVE", 5, "Clave inicial :", "Clave final :"},
    {"cCodPostal", "CCODPOSTAL", 5, "Cód.P. inicial:"_w, "Cód.P. final :"_w},
};

// Out-of-range orders fall back to the name order: 0 or 4 both give kOrders[0].
const ListingOrder& OrderAt(int order) {
  return kOrders[order >= 1 && order <= 3 ? order - 1 : 0];
}

// Agenda opened in a view that shares the tables of the caller's view; closed with the object.
class SharedAgenda {
 public:
  // VIEWADD is given the address of alias_ and the caller's view is passed to NOPENVIEW; view_
  // stays 0 when the view fails to open, and area() then returns nullptr.
  explicit SharedAgenda(int caller_view) {
    VIEWBEGIN();
    VIEWADD("Agenda", &alias_, {}, "", InFolder(CPATHSTART()));
    // A borrowed table keeps its owner's alias, which only the aliases array tells.
    const Value aliases = Value::NewArray({Value()});
    // NOPENVIEW fills the single slot of `aliases` with the alias the table is known by.
    view_ = NOPENVIEW(aliases, caller_view);
    if (view_ != 0) alias_ = std::string(aliases.array()->items[0].AsText());
  }
  // Only a view that actually opened is restored.
  ~SharedAgenda() {
    if (view_ != 0) RESTOREVIEW(view_);
  }
  // Copying is disabled because a copy would hold the same view_ and restore that view a second
  // time.
  SharedAgenda(const SharedAgenda&) = delete;
  SharedAgenda& operator=(const SharedAgenda&) = delete;
  db::WorkArea* area() const { return view_ != 0 ? AreaNamed(alias_) : nullptr; }

 private:
  std::string alias_;
  int view_ = 0;
};

// Builds {.T., ranges, filters}. For order 2 with bounds "A" and "B": ranges
// {{"AGENDA","CCLAVE","A","B"}} and filters {{"AGENDA","CCLAVE","A"},{"CCLAVE","A","B","C",2}}.
// The name order leaves filters as an empty array.
Value RangeResult(int order, const std::string& from, const std::string& to) {
  const ListingOrder& o = OrderAt(order);
  const Value field = Value::Text(std::string(o.range_name));
  const Value ranges = Value::NewArray(
      {Value::NewArray({Value::Text("AGENDA"), field, Value::Text(from), Value::Text(to)})});
  Value filters = Value::NewArray();
  if (order != 1) {
    filters = Value::NewArray(
        {Value::NewArray({Value::Text("AGENDA"), field, Value::Text("A")}),
         Value::NewArray({field, Value::Text(from), Value::Text(to), Value::Text("C"),
                          Value::Int(order)})});
  }
  return Value::NewArray({Value::Logical(true), ranges, filters});
}

// The contacts from `from` to `to` of the listing order, in the report preview.
void PrintContacts(int caller_view, int order, const std::string& from, const std::string& to) {
  // The shared view stays open for the whole listing and closes when this function returns.
  SharedAgenda agenda(caller_view);
  db::WorkArea* area = agenda.area();
  if (area == nullptr) return;
  TDTReport::NewOptions o;
  o.title = {Value::Text("Listado de agenda")};
  o.screen = true;
  o.name = "AGENDA1";
  o.fonts = {kit::TFont::New("Arial", 0, -8)};
  auto report = TDTReport::New(o);
  // A report that cannot be created gets the no-printer message, and nothing is listed.
  if (report == nullptr) {
    ui::MSGALERT(Value::Text(NoPrinterMessage()), Value::Text(" Agenda"));
    return;
  }
  struct Col {
    std::string_view title, field;
    int width;
  };
  constexpr Col kColumns[] = {{"Nombre", "cApellidos", 35},       {"Domicilio", "cDomicilio", 35},
                              {"Población"_w, "cPoblacion", 20}, {"C.P.", "cCodPostal", 5},
                              {"Teléfono"_w, "cTelefono1", 12},  {"Clave", "cClave", 5}};
  for (const Col& c : kColumns) {
    const int index = area->FieldIndex(c.field);
    auto column = std::make_shared<kit::TRColumn>();
    column->aTitle = {Value::Text(std::string(c.title))};
    // Each column's block reads its field from the area's current record; a field missing from the
    // table prints as empty text.
    column->aData = {Value::FromBlock(MakeNativeBlock([area, index](Args) {
      return index >= 0 ? area->GetField(index) : Value::Text("");
    }))};
    column->nWidth = c.width;
    report->aColumns.push_back(column);
  }
  const int field = area->FieldIndex(OrderAt(order).field);
  const bool by_name = order == 1;
  // The name order compares in upper case because its tag is keyed on Upper(cApellidos); keys and
  // bound are compared as whole texts.
  const std::string last = by_name ? ToUpper(to) : to;
  // The listing stops at end of file, when the order's field is missing, or at the first key above
  // the last bound.
  report->bWhile = Value::FromBlock(MakeNativeBlock([area, field, by_name, last](Args) {
    if (area->Eof() || field < 0) return Value::Logical(false);
    const std::string key(area->GetField(field).AsText());
    return Value::Logical((by_name ? ToUpper(key) : key) <= last);
  }));
  // The agenda's area is current while the report runs, and the earlier selection comes back
  // afterwards.
  const int previous = db::Areas().Select(area->number());
  // The order number is also the tag's place, because the tags are created as Agenda, AgeCla and
  // AgePos.
  area->SetOrder(order);
  // A soft seek lands on the first key not below `from`, so a start value that matches no contact
  // begins at the next one.
  area->Seek(Value::Text(by_name ? ToUpper(std::string(TrimBlanks(from)))
                                 : std::string(TrimBlanks(from))),
             /*soft=*/true);
  report->Activate();
  db::Areas().Select(previous);
}

}  // namespace agenda_listing

Value INIAGENDA(int view) {
  using namespace agenda_listing;
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kRangeDialog);
  options.title = " Listados de agenda";
  options.help_id = kRangeHelpId;
  options.owner = MainWindow().get();
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();

  // Starts from the last chosen order; the state sits in shared pointers because the controls'
  // blocks and `fill` read it for as long as the dialog lives.
  auto order = std::make_shared<Value>(Value::Int(AgendaListingOrder()));
  auto from = std::make_shared<std::string>();
  auto to = std::make_shared<std::string>();
  auto from_label = std::make_shared<Value>(Value::Text(""));
  auto to_label = std::make_shared<Value>(Value::Text(""));
  std::shared_ptr<ui::TGet> from_field, to_field;
  std::vector<std::shared_ptr<ui::TSay>> labels;
  // The order's labels, and its first and last values as the bounds.
  const auto fill = [&] {
    const ListingOrder& o = OrderAt(static_cast<int>(order->AsNumber()));
    *from_label = Value::Text(std::string(o.from_label));
    *to_label = Value::Text(std::string(o.to_label));
    *from = std::string(static_cast<std::size_t>(o.width), ' ');
    *to = *from;
    // Each fill opens and closes its own view; on an empty table both bounds stay as blanks of the
    // order's width.
    SharedAgenda agenda(view);
    if (db::WorkArea* area = agenda.area()) {
      area->SetOrder(static_cast<int>(order->AsNumber()));
      area->GoTop();
      if (!area->Eof()) *from = PadTo(FieldNamed(*area, o.field).AsText(), o.width);
      area->GoBottom();
      if (!area->Eof()) *to = PadTo(FieldNamed(*area, o.field).AsText(), o.width);
    }
    // The edits do not exist yet on the first call, at 475, so that call only sets the strings
    // they are later built on.
    if (from_field) from_field->SetValue(Value::Text(*from));
    if (to_field) to_field->SetValue(Value::Text(*to));
    for (const auto& label : labels) label->Refresh();
  };
  fill();
  const Value say_colour = ui::NCLRSAY();
  const std::optional<gui::ColorRef> colour =
      say_colour.IsNumber() ? std::optional<gui::ColorRef>(static_cast<gui::ColorRef>(say_colour.num()))
                            : std::nullopt;
  labels.push_back(ui::TSay::ReDefine(kFromLabel, [from_label] { return *from_label; }, dlg, {},
                                      colour));
  labels.push_back(ui::TSay::ReDefine(kToLabel, [to_label] { return *to_label; }, dlg, {},
                                      colour));
  from_field = TextField(*dlg, kFromField, from.get(), /*secret=*/false);
  to_field = TextField(*dlg, kToField, to.get(), /*secret=*/false);
  // Choosing another order runs `fill`, which resets both bounds to that order's first and last
  // keys and discards any typed bounds.
  const auto radios = AgendaRadioGroup(*dlg, order, {kByName, kByKey, kByPostCode}, fill);
  // Pending typing is taken into `from` and `to` before End(1), so the result holds what the user
  // typed.
  const auto buttons = StandardButtons(*dlg, [&] {
    TakeTyping(from_field);
    TakeTyping(to_field);
    dlg->End(1);
  });
  dlg->Activate({});
  // Any result other than 1 gives {.F.}, and the remembered order is left unchanged.
  if (dlg->nResult != 1) return Value::NewArray({Value::Logical(false)});
  const int chosen = static_cast<int>(order->AsNumber());
  // Saved so that AgendaInformes and the next opening of the dialog use this order.
  SetAgendaListingOrder(chosen);
  return RangeResult(chosen, *from, *to);
}

Value AgendaInformes(const Value& path, const Value& report, const Value& view) {
  using namespace agenda_listing;
  static_cast<void>(path);
  // Trimmed and upper-cased, so "agenda1 " also selects the contact listing.
  const std::string name = ToUpper(TrimBlanks(report.AsText()));
  if (name != "AGENDA1") {
    ui::MSGINFO(Value::Text("Este programa no tiene generador de informes: el informe " + name +
                            " no se puede imprimir."),
                Value::Text(" Información"_w));
    return {};
  }
  // A view that is not a number is treated as view 0.
  const int caller_view = view.IsNumber() ? static_cast<int>(view.num()) : 0;
  const Value chosen = INIAGENDA(caller_view);
  const std::vector<Value>& r = chosen.array()->items;
  // r[0] is false when the range dialog was cancelled or closed.
  if (!r[0].AsLogical(false)) return {};
  // The single range entry holds {"AGENDA", field, from, to}, so items 2 and 3 are the bounds.
  const std::vector<Value>& range = r[1].array()->items[0].array()->items;
  // The order comes from AgendaListingOrder, which INIAGENDA has just set on acceptance.
  PrintContacts(caller_view, AgendaListingOrder(), std::string(range[2].AsText()),
                std::string(range[3].AsText()));
  return {};
}

}  // namespace xb::framework
