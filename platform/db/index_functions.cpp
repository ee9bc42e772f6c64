// The index functions registered by name: they work on the current work area, take an order as a
// number or a tag name, and raise failures through the runtime's error handler.
#include <string>

#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::db {
namespace {

// ORDCONDSET's settings, used by the next ORDCREATE.
struct PendingCondition {
  std::string for_condition;
  bool descending = false;
};
constinit ContextSlot<PendingCondition> kPendingCondition("ORDCONDSET's condition");
PendingCondition& Condition() { return CurrentContext().Get(kPendingCondition); }

WorkArea* NeedArea(const char* function) {
  WorkArea* area = Areas().Current();
  if (area == nullptr) RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", function);
  return area;
}

// The order number named by `v` (number, tag name, nil = current); -1 for none.
int OrderOf(WorkArea& area, const Value& v) {
  if (v.IsNil()) return area.CurrentOrder();
  if (v.IsNumber()) {
    const int n = static_cast<int>(v.num());
    return n >= 0 && n <= area.OrderCount() ? n : -1;
  }
  if (v.IsText()) {
    const int n = area.OrderByTag(std::string(TrimBlanks(v.text())));
    return n == 0 ? -1 : n;
  }
  return -1;
}

// A Windows path of an index file as a Linux path, with ".cdx" added when it has no extension.
std::string BagPath(std::string_view windows_path) {
  std::string p(TrimBlanks(windows_path));
  const std::size_t sep = p.find_last_of("\\/");
  if (p.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos) p += ".cdx";
  auto resolved = os::ResolvePath(p);
  return resolved.ok() ? resolved.value() : p;
}

bool Check(const Status& s, WorkArea& area, int gencode, const char* operation) {
  if (s.ok()) return true;
  RaiseTableError(gencode, s, area.driver(), operation);
  return false;
}

Value OrdListAdd(Args args) {
  WorkArea* area = NeedArea("ORDLISTADD");
  if (!area || !args[0].IsText()) return Value();
  Check(AddIndexBag(*area, BagPath(args[0].text())), *area, kGenOpen, "ORDLISTADD");
  return Value();
}

Value OrdListClear(Args) {
  WorkArea* area = NeedArea("ORDLISTCLEAR");
  if (area) Check(ClearIndexBags(*area), *area, kGenClose, "ORDLISTCLEAR");
  return Value();
}

Value OrdListRebuild(Args) {
  WorkArea* area = NeedArea("ORDLISTREBUILD");
  if (!area) return Value();
  Check(Reindex(*area), *area, kGenWrite, "ORDLISTREBUILD");
  area->GoTop();
  return Value();
}

// ORDCONDSET( cFor, bFor, lAll, bWhile, bEval, nInterval, nStart, nNext, nRecord, lRest, lDescend )
Value OrdCondSet(Args args) {
  Condition().for_condition = args[0].IsText() ? std::string(TrimBlanks(args[0].text())) : std::string();
  Condition().descending = args[10].AsLogical(false);
  return Value::Logical(true);
}

// ORDCREATE( cBag, cTag, cKey, bKey, lUnique ): INDEX ON cKey TAG cTag [OF cBag].
Value OrdCreate(Args args) {
  WorkArea* area = NeedArea("ORDCREATE");
  const PendingCondition cond = Condition();
  Condition() = {};
  if (!area || !args[2].IsText()) return Value();
  IndexOnSpec spec;
  spec.bag = args[0].IsText() && !std::string(TrimBlanks(args[0].text())).empty() ? BagPath(args[0].text()) : std::string();
  spec.tag = args[1].IsText() ? std::string(TrimBlanks(args[1].text())) : std::string();
  spec.key = std::string(TrimBlanks(args[2].text()));
  spec.unique = args[4].AsLogical(false);
  spec.for_condition = cond.for_condition;
  spec.descending = cond.descending;
  if (spec.tag.empty()) {
    // INDEX ON ... TO file: the tag takes the file's name.
    std::string name = spec.bag.substr(spec.bag.find_last_of('/') + 1);
    spec.tag = name.substr(0, name.find('.'));
  }
  if (Check(IndexOn(*area, spec), *area, kGenCreate, "ORDCREATE")) area->GoTop();
  return Value();
}

Value OrdDestroy(Args args) {
  WorkArea* area = NeedArea("ORDDESTROY");
  if (!area || !args[0].IsText()) return Value();
  Check(DestroyOrder(*area, std::string(TrimBlanks(args[0].text()))), *area, kGenWrite, "ORDDESTROY");
  return Value();
}

Value OrdFor(Args args) {
  WorkArea* area = Areas().Current();
  if (!area) return Value::Text("");
  const int n = OrderOf(*area, args[0]);
  Order* o = n > 0 ? area->OrderAt(n) : nullptr;
  return Value::Text(o ? std::string(o->ForExpression()) : std::string());
}

Value OrdNumber(Args args) {
  WorkArea* area = Areas().Current();
  if (!area) return Value::Int(0);
  if (args[0].IsNil()) return Value::Int(area->CurrentOrder());
  return Value::Int(args[0].IsText() ? area->OrderByTag(std::string(TrimBlanks(args[0].text()))) : 0);
}

Value OrdBagName(Args args) {
  WorkArea* area = Areas().Current();
  if (!area) return Value::Text("");
  const int n = OrderOf(*area, args[0]);
  auto* o = n > 0 ? dynamic_cast<CdxOrder*>(area->OrderAt(n)) : nullptr;
  if (!o) return Value::Text("");
  const std::string& p = o->bag()->path;
  return Value::Text(p.substr(p.find_last_of('/') + 1));
}

// ORDSCOPE( nScope, xValue ): nScope 0 top, 1 bottom; nil value clears. Returns the former value.
Value ScopeOf(int which, bool set, const Value& value) {
  WorkArea* area = Areas().Current();
  CdxOrder* o = area ? ControllingCdxOrder(*area) : nullptr;
  if (!o || which < 0 || which > 1) return Value();
  const Value old = o->Scope(which == 0);
  if (set) o->SetScope(which == 0, value);
  return old;
}

Value OrdScope(Args args) {
  return ScopeOf(static_cast<int>(args[0].AsNumber(0)), args.size() > 1, args[1]);
}

// ADSSETSCOPE( nScope, xValue ): nScope 1 top, 2 bottom.
Value AdsSetScope(Args args) {
  ScopeOf(static_cast<int>(args[0].AsNumber(0)) - 1, true, args[1]);
  return Value::Int(0);
}

Value AdsClearScope(Args args) {
  ScopeOf(static_cast<int>(args[0].AsNumber(0)) - 1, true, Value());
  return Value::Int(0);
}

}  // namespace

void RegisterIndexFunctions(FunctionTable& table) {
  const Purity kPure = Purity::kPure, kImpure = Purity::kImpure;
  table.Register("ORDLISTADD", OrdListAdd, kImpure);
  table.Register("ORDLISTCLEAR", OrdListClear, kImpure);
  table.Register("ORDLISTREBUILD", OrdListRebuild, kImpure);
  table.Register("DBREINDEX", OrdListRebuild, kImpure);
  table.Register("ORDCONDSET", OrdCondSet, kImpure);
  table.Register("ORDCREATE", OrdCreate, kImpure);
  table.Register("ORDDESTROY", OrdDestroy, kImpure);
  table.Register("ORDFOR", OrdFor, kPure);
  table.Register("ORDNUMBER", OrdNumber, kPure);
  table.Register("ORDBAGNAME", OrdBagName, kPure);
  table.Register("ORDSCOPE", OrdScope, kImpure);
  table.Register("ADSSETSCOPE", AdsSetScope, kImpure);
  table.Register("ADSCLEARSCOPE", AdsClearScope, kImpure);
}

void InstallIndexEngine() { SetProductionIndexOpener(OpenProductionIndex); }

}  // namespace xb::db
