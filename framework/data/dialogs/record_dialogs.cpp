/*
 * Three template dialogs of the data layer, plus the hooks that connect framework/data to them.
 * LGOQUESTION asks whether to stop waiting for a lock, and LNETQSTLOCK retries record locks and
 * asks it after failures. LDELRECORD confirms a deletion and, when asked to delete, removes the
 * record in the browse's table, moves off it within the browse's range and refreshes the browse.
 * IntegrityWarningDialog asks before a table integrity check; InstallRecordDialogHooks hands it
 * and a wait-cursor switch to framework/data. Each dialog keeps its controls in a local vector and
 * records its answer in a local flag that the button actions set before End.
 */
#include "framework/data/dialogs/record_dialogs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/busy_cursor.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/integrity_check.h"
#include "framework/data/startup.h"
#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/look/bitmap.h"
#include "ui/look/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

// Resource ids of the dialog templates.
constexpr int kLockQuestion = 20048;
constexpr int kDeleteConfirmation = 20013;
constexpr int kDeleteConfirmationTouch = 20014;
constexpr int kIntegrityWarning = 20200;
// Help id of both delete dialogs.
constexpr int kDeleteHelpId = 999100000;

constexpr gui::ColorRef kDarkRed = gui::Rgb(128, 0, 0);

std::shared_ptr<ui::TDialog> TemplateDialog(int id, int help_id = 0) {
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(id);
  // Every template dialog uses the framework's dialog font.
  options.font = DialogFont();
  options.help_id = help_id;
  return ui::TDialog::New(options);
}

// A label of the dialog showing a fixed text.
std::shared_ptr<ui::TSay> Label(ui::TDialog& dialog, int id, const Value& text,
                                gui::ColorRef colour, std::shared_ptr<kit::TFont> font = nullptr) {
  // The label's get block always returns the captured value.
  return ui::TSay::ReDefine(
      id, [text] { return text; }, &dialog, std::nullopt, colour, std::nullopt, false,
      std::move(font));
}

void Centred(ui::TDialog& dialog) {
  ui::TDialog::ActivateOptions options;
  options.centered = true;
  dialog.Activate(options);
}

bool TouchScreen() {
  const FunctionInfo* fn = Functions().Find("LISTACTIL");
  // Looked up by name on each call: without LISTACTIL, or with a non-logical answer, the screen
  // counts as not a touch screen.
  if (fn == nullptr) return false;
  std::vector<Value> none;
  return fn->fn(Args(none)).AsLogical(false);
}

// The data of a browse by name (a browse without a range leaves its range members nil).
Value BrowseData(const ObjectRef& browse, std::string_view name) { return browse->GetData(name); }

// Nil and all-blank texts count as unset, so "   " gives no range.
bool IsSet(const Value& v) { return !v.IsNil() && !(v.IsText() && TrimBlanks(v.text()).empty()); }

// After the current record was deleted: the next record, else the previous, staying inside the
// range when there is one.
void MoveOffDeleted(db::WorkArea& area, const std::string& key, const Value& low,
                    const Value& high) {
  // An empty key means no range, so only the table's ends limit the move.
  const bool ranged = !key.empty();
  expr::ExpressionRef key_expr;
  if (ranged) key_expr = expr::CompileOrRaise(key);
  auto key_value = [&] { return key_expr ? key_expr->Eval() : Value(); };
  area.Skip(1);
  // Step forward; at the end, or past a set upper bound, step back. For example, in range 3..7
  // with next key 8, 8 > 7, so it steps back.
  if (area.Eof() || (ranged && !high.IsNil() && Compare(key_value(), high) > 0)) area.Skip(-1);
  // If that reached the start or fell below the lower bound, a soft seek goes to the first key not
  // below `low`; without a range it goes to the top.
  if (area.Bof() || (ranged && Compare(key_value(), low) < 0)) {
    if (ranged) {
      area.Seek(low, /*soft=*/true);
    } else {
      area.GoTop();
    }
  }
}

Value GoQuestionFn(Args args) { return Value::Logical(LGOQUESTION(args[0])); }
Value QstLockFn(Args args) { return Value::Logical(LNETQSTLOCK(args[0])); }
Value DelRecordFn(Args args) {
  return Value::Logical(LDELRECORD(args[0], args[1].AsLogical(true)));
}

}  // namespace

bool LGOQUESTION(const Value& texts) {
  bool give_up = false;
  auto dialog = TemplateDialog(kLockQuestion);
  // Holds the labels, bitmap and buttons while the dialog runs.
  std::vector<std::shared_ptr<ui::TControl>> controls;
  if (texts.IsArray()) {
    const std::vector<Value>& items = texts.array()->items;
    const int ids[] = {100, 110, 120};
    // Up to three texts fill labels 100, 110 and 120; nil entries and any beyond three are
    // skipped, and a non-array shows no text.
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) {
      if (!items[i].IsNil()) controls.push_back(Label(*dialog, ids[i], items[i], kDarkRed));
    }
  }
  // The pictures are drawn masked over the dialog's own colour (their corner colour left out).
  controls.push_back(ui::TBitmap::ReDefine(600, Value::Text("BMP_STOP"), "", dialog.get(),
                                           false, false, /*transparent=*/true));
  ui::TDialog* self = dialog.get();
  // Button 555 closes and keeps waiting (false); 556 closes and gives up (true).
  controls.push_back(ActionButton(*dialog, 555, [self] { self->End(1); }));
  controls.push_back(ActionButton(*dialog, 556, [self, &give_up] {
    give_up = true;
    self->End(1);
  }));
  Centred(*dialog);
  // The answer is read after Activate returns.
  return give_up;
}

bool LNETQSTLOCK(const Value& texts) {
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) {
    db::RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", "LNETQSTLOCK");
    return false;
  }
  // Two lock attempts run before the first question is asked; after each later failure, giving up
  // answers false.
  if (area->RLock()) return true;
  for (;;) {
    if (area->RLock()) return true;
    if (LGOQUESTION(texts)) return false;
    // The question may have let other code run; the area must still hold its table.
    area = db::Areas().Current();
    if (area == nullptr) return false;
  }
}

bool LDELRECORD(const Value& browse, bool delete_record) {
  // A non-object gives no alias and no range: the current area is used and no browse is refreshed.
  ObjectRef object = browse.IsObject() ? browse.object() : nullptr;
  std::string alias, key;
  Value low, high;
  if (object) {
    alias = std::string(TrimBlanks(BrowseData(object, "cAlias").AsText()));
    const Value field = BrowseData(object, "cField");
    low = BrowseData(object, "uValue1");
    high = BrowseData(object, "uValue2");
    // A range needs both the field and the low value set; a nil high is read by MoveOffDeleted as
    // no upper limit.
    if (IsSet(field) && IsSet(low)) key = std::string(TrimBlanks(field.AsText()));
  }
  bool confirmed = false;
  auto dialog =
      TemplateDialog(TouchScreen() ? kDeleteConfirmationTouch : kDeleteConfirmation, kDeleteHelpId);
  std::vector<std::shared_ptr<ui::TControl>> controls;
  controls.push_back(
      Label(*dialog, 100, Value::Text("Esta opción elimina el registro activo"_w), kDarkBlue));
  controls.push_back(
      Label(*dialog, 101, Value::Text("Si confirma se perderá definitivamente"_w), kDarkBlue));
  controls.push_back(
      Label(*dialog, 102, Value::Text("¿ Desea eliminar el registro activo ? "_w), kDarkRed));
  controls.push_back(Label(
      *dialog, 103, Value::Text("Ejecute la organización de ficheros cuando disponga de tiempo"_w),
      kDarkBlue, DialogFont()));
  controls.push_back(ui::TBitmap::ReDefine(600, Value::Text("BMP_BOMBA"), "", dialog.get(),
                                           false, false, /*transparent=*/true));
  ui::TDialog* self = dialog.get();
  controls.push_back(ActionButton(*dialog, 552, [self, &confirmed] {
    confirmed = true;
    self->End(1);
  }));
  controls.push_back(ActionButton(*dialog, 553, [self] { self->End(2); }));
  Centred(*dialog);
  // A cancel, or a confirmation alone (delete_record false), returns the answer without touching
  // any table.
  if (!confirmed || !delete_record) return confirmed;

  db::WorkArea* area = nullptr;
  if (!alias.empty()) {
    const int n = db::Areas().AreaOf(alias);
    // An unknown alias raises the error and returns true, with nothing deleted.
    if (n == 0) {
      db::RaiseBaseError(kGenNoAlias, 1002, "Alias does not exist", alias);
      return confirmed;
    }
    area = db::Areas().At(n);
  } else {
    area = db::Areas().Current();
  }
  if (area == nullptr) {
    db::RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", "LDELRECORD");
    return confirmed;
  }
  // Key expressions are evaluated with their own area current.
  const int previous = db::Areas().Select(area->number());
  area->Delete();
  MoveOffDeleted(*area, key, low, high);
  // Restores the caller's current area.
  db::Areas().Select(previous);
  if (object) {
    // The browse is restabilised and then fully refreshed on the record it was moved to.
    object->Send("UpStable");
    std::vector<Value> full{Value::Logical(true)};
    object->Send("Refresh", Args(full));
  }
  return confirmed;
}

bool IntegrityWarningDialog() {
  static constexpr std::string_view kParagraphs[] = {
      "Ha seleccionado la opción de Comprobación de Integridad de Tablas."_w,
      "Este es un proceso que comprueba la integridad física de las tablas de su empresa."_w,
      "Es un proceso irreversible que puede derivar en pérdida de información."_w,
      "Por ello, Talvane QZ le recomienda encarecidamente realizar copias de seguridad antes de "
      "continuar con el proceso. "_w,
      "Si aún no ha hecho copias, cancele este proceso para continuar con la organización de "
      "ficheros sin comprobar la integridad de las tablas."_w,
      "Una vez realizadas las copias de seguridad ya puede realizar el proceso de comprobación de "
      "tablas."_w,
  };
  bool accepted = false;
  auto dialog = TemplateDialog(kIntegrityWarning);
  const std::shared_ptr<kit::TFont> bold = DialogFont(/*bold_smaller=*/true);
  std::vector<std::shared_ptr<ui::TControl>> controls;
  // The six paragraphs fill labels 90 to 95 in order, in bold dark red.
  for (int i = 0; i < 6; ++i) {
    controls.push_back(Label(*dialog, 90 + i, Value::Text(kParagraphs[i]), kDarkRed, bold));
  }
  ui::TDialog* self = dialog.get();
  // Only 400 sets accepted; 401 closes with it left false.
  controls.push_back(ActionButton(*dialog, 400, [self, &accepted] {
    accepted = true;
    self->End(1);
  }));
  controls.push_back(ActionButton(*dialog, 401, [self] { self->End(2); }));
  Centred(*dialog);
  return accepted;
}

void InstallRecordDialogHooks() {
  // framework/data receives the user's answer to the warning.
  SetIntegrityWarningHook([] { return IntegrityWarningDialog(); });
  // Busy shows the wait cursor, otherwise the arrow.
  SetBusyCursorHook(
      [](bool busy) { gui::SetCursor(gui::LoadCursor(busy ? gui::IDC_WAIT : gui::IDC_ARROW)); });
}

void RegisterRecordDialogFunctions(FunctionTable& table) {
  // The wrappers read arguments by position; LDELRECORD's second argument means delete unless it
  // is a logical false.
  table.Register("LGOQUESTION", GoQuestionFn);
  table.Register("LNETQSTLOCK", QstLockFn);
  table.Register("LDELRECORD", DelRecordFn);
}

}  // namespace xb::framework
