// The table functions registered by name for stored expressions and for callers that go through
// the function table. Each takes the xBase arguments (field and order positions from 1) and works
// on the current work area. A function that moves or writes raises "Workarea not in use" when the
// current area has no table; one that only reads answers its empty value (0, "", .F.).
#include <string>
#include <vector>

#include "platform/db/db_errors.h"
#include "platform/db/table_commands.h"
#include "platform/db/workarea.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb::db {
namespace {

// Per-context values recorded by ADSSETSERVERTYPE and ADSSETFILETYPE. In this file only those two
// functions read or write them.
struct EngineChoices {
  int server_type = 1;  // ADSSETSERVERTYPE: 1 local engine
  int file_type = 2;    // ADSSETFILETYPE: 2 CDX tables
};
constinit ContextSlot<EngineChoices> kEngineChoices("ADSSETSERVERTYPE and ADSSETFILETYPE");
EngineChoices& Choices() { return CurrentContext().Get(kEngineChoices); }

WorkArea* Cur() { return Areas().Current(); }

// The handler may return after RaiseBaseError, so this can still return null. Every caller must
// check the result before using it.
WorkArea* NeedCur(const char* function) {
  WorkArea* area = Cur();
  if (area == nullptr) RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", function);
  return area;
}

// Raises a substitutable DBCMD argument error that carries a copy of every argument. Whatever
// RaiseSubstitutable returns becomes the calling function's result. The default subcode is 1014;
// DBGOTO passes 1068.
Value ArgError(const char* function, Args args, int subcode = 1014) {
  Error e;
  e.gencode = kGenArg;
  e.subsystem = "DBCMD";
  e.subcode = subcode;
  e.description = "Argument error";
  e.operation = function;
  return RaiseSubstitutable(e, std::vector<Value>(args.all().begin(), args.all().end()));
}

// A field position argument (1-based) as a 0-based index, -1 when out of range.
int FieldArg(WorkArea& area, const Value& v) {
  if (!v.IsNumber()) return -1;
  const int n = static_cast<int>(v.num());
  return (n >= 1 && n <= area.FieldCount()) ? n - 1 : -1;
}

// A non-array gives an empty list, and non-text items are skipped, so a nil field list reaches the
// commands as empty. Names are trimmed of blanks.
std::vector<std::string> NameList(const Value& v) {
  std::vector<std::string> out;
  if (!v.IsArray()) return out;
  for (const Value& item : v.array()->items) {
    if (item.IsText()) out.push_back(std::string(TrimBlanks(item.text())));
  }
  return out;
}

// An order argument: a number, or a tag name; -1 when it names nothing (nil gives the current).
int OrderArg(WorkArea& area, const Value& v) {
  if (v.IsNil()) return area.CurrentOrder();
  if (v.IsNumber()) {
    const int n = static_cast<int>(v.num());
    return (n >= 0 && n <= area.OrderCount()) ? n : -1;
  }
  if (v.IsText()) {
    if (std::string(TrimBlanks(v.text())).empty()) return 0;
    const int n = area.OrderByTag(v.text());
    return n == 0 ? -1 : n;
  }
  return -1;
}

// ---- Areas and aliases ----

Value Used(Args) { return Value::Logical(Cur() != nullptr); }

Value Alias(Args args) {
  // A non-number, or 0, means the current area. An area with no table answers "".
  int n = args[0].IsNumber() ? static_cast<int>(args[0].num()) : 0;
  if (n == 0) n = Areas().current();
  WorkArea* area = Areas().At(n);
  return Value::Text(area ? area->alias() : std::string());
}

Value Select(Args args) {
  // Text goes through AreaOf. A number is echoed truncated without checking that the area exists.
  if (args[0].IsText()) return Value::Int(Areas().AreaOf(args[0].text()));
  if (args[0].IsNumber()) return Value::Int(static_cast<int64_t>(args[0].num()));
  return Value::Int(Areas().current());
}

Value DbSelectArea(Args args) {
  if (args[0].IsNumber()) {
    Areas().Select(static_cast<int>(args[0].num()));
  } else if (args[0].IsText()) {
    // A number written as text selects that area, as the xBase command does.
    const std::string t(TrimBlanks(args[0].text()));
    // Only all-digit text counts as a number, after trimming. So " 3 " selects area 3, and "A3" is
    // taken as an alias.
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) {
      Areas().Select(std::stoi(t));
    } else {
      Areas().SelectAlias(t);
    }
  } else {
    return ArgError("DBSELECTAREA", args);
  }
  return Value();
}

Value DbUseArea(Args args) {
  // Only the file name (third argument) is required. The rest are new area, driver, alias, shared
  // and read-only. Shared defaults to the opposite of SET EXCLUSIVE when not logical.
  if (!args[2].IsText()) return ArgError("DBUSEAREA", args);
  UseOptions options;
  options.new_area = args[0].AsLogical(false);
  options.driver = std::string(args[1].AsText());
  options.alias = std::string(args[3].AsText());
  options.shared = args[4].IsLogical() ? args[4].logical() : !Sets().exclusive;
  options.read_only = args[5].AsLogical(false);
  Areas().Use(args[2].text(), options);
  return Value();
}

Value DbCloseArea(Args) {
  Areas().CloseCurrent();
  return Value();
}

Value DbCloseAll(Args) {
  Areas().CloseAll();
  return Value();
}

Value DbCreateFn(Args args) {
  if (!args[0].IsText() || !args[1].IsArray()) return ArgError("DBCREATE", args);
  bool ok = DbCreate(args[0].text(), args[1]);
  // The new table is opened only when creation succeeded and the fourth argument is logical. The
  // result then reports the open too, so a failed open answers .F. although the file was created.
  if (ok && args[3].IsLogical()) {
    UseOptions options;
    options.new_area = args[3].logical();
    options.driver = std::string(args[2].AsText());
    options.alias = std::string(args[4].AsText());
    options.shared = !Sets().exclusive;
    ok = Areas().Use(args[0].text(), options);
  }
  return Value::Logical(ok);
}

Value DbStruct(Args) {
  WorkArea* area = Cur();
  // With no table, the answer is an empty array rather than an error.
  return area ? area->Struct() : Value::NewArray();
}

// ---- Drivers and the engine ----

Value RddName(Args) {
  WorkArea* area = Cur();
  return Value::Text(area ? area->driver() : DefaultDriver());
}

Value RddSetDefault(Args args) {
  // The previous default is taken first and returned even when the new name is rejected. Blank or
  // non-text arguments only query.
  const std::string previous = DefaultDriver();
  if (args[0].IsText() && !std::string(TrimBlanks(args[0].text())).empty()) {
    if (!SetDefaultDriver(std::string(TrimBlanks(args[0].text())))) {
      RaiseBaseError(kGenArg, 1015, "Argument error", "RDDSETDEFAULT");
    }
  }
  return Value::Text(previous);
}

Value RddRegister(Args args) {
  if (!args[0].IsText()) return ArgError("RDDREGISTER", args);
  // This is read before RegisterDriver, because afterwards the name would always be known. For
  // example, a new "ADT" gives 0, and a second call gives 1.
  const bool known = IsDriverRegistered(std::string(TrimBlanks(args[0].text())));
  RegisterDriver(std::string(TrimBlanks(args[0].text())));
  // 0 when registered now, 1 when it already was.
  return Value::Int(known ? 1 : 0);
}

Value RddList(Args) {
  std::vector<Value> names;
  for (const std::string& n : RegisteredDrivers()) names.push_back(Value::Text(n));
  return Value::NewArray(std::move(names));
}

Value AdsSetServerType(Args args) {
  // Non-numbers leave the setting as it is. The answer is 0 whatever happens.
  if (args[0].IsNumber()) Choices().server_type = static_cast<int>(args[0].num());
  return Value::Int(0);  // the engine's success code
}

Value AdsSetFileType(Args args) {
  // Returns the setting as it was before this call, 2 in a fresh context.
  const int previous = Choices().file_type;
  if (args[0].IsNumber()) Choices().file_type = static_cast<int>(args[0].num());
  return Value::Int(previous);
}

Value AdsGetLastError(Args) { return Value::Int(LastEngineError()); }

// Filter option: 1 ignores filters, 2 (and 3, scopes too) respects them; nil respects them.
bool RespectFilters(const Value& v) { return !v.IsNumber() || static_cast<int>(v.num()) != 1; }

Value AdsKeyCount(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Int(0);
  const int order = OrderArg(*area, args[0]);
  if (order < 0) return Value::Int(0);
  // SetOrder returns the order it replaces, so the count is taken under the chosen order and focus
  // is then restored. An order that names nothing answers 0 without switching.
  const int previous = area->SetOrder(order);
  const uint32_t count = area->KeyCount(RespectFilters(args[2]));
  area->SetOrder(previous);
  return Value::Int(count);
}

Value AdsKeyNo(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Int(0);
  const int order = OrderArg(*area, args[0]);
  if (order < 0) return Value::Int(0);
  // Same switch-and-restore as ADSKEYCOUNT, but for the current record's position within the
  // chosen order.
  const int previous = area->SetOrder(order);
  const uint32_t n = area->KeyNo(RespectFilters(args[2]));
  area->SetOrder(previous);
  return Value::Int(n);
}

// ---- Navigation ----

Value DbGoTop(Args) {
  if (WorkArea* area = NeedCur("DBGOTOP")) area->GoTop();
  return Value();
}

Value DbGoBottom(Args) {
  if (WorkArea* area = NeedCur("DBGOBOTTOM")) area->GoBottom();
  return Value();
}

Value DbGoTo(Args args) {
  // The table check comes first, so with no table the no-table error is raised, not the argument
  // error.
  WorkArea* area = NeedCur("DBGOTO");
  if (area == nullptr) return Value();
  if (!args[0].IsNumber()) return ArgError("DBGOTO", args, 1068);
  area->GoTo(static_cast<int64_t>(args[0].num()));
  return Value();
}

Value DbSkip(Args args) {
  WorkArea* area = NeedCur("DBSKIP");
  if (area == nullptr) return Value();
  // A non-numeric count skips one record forward.
  area->Skip(args[0].IsNumber() ? static_cast<int64_t>(args[0].num()) : 1);
  return Value();
}

Value DbSeek(Args args) {
  WorkArea* area = NeedCur("DBSEEK");
  if (area == nullptr) return Value::Logical(false);
  // A logical second argument overrides SET SOFTSEEK. The third argument is passed as .F. unless
  // it is logical.
  const bool soft = args[1].IsLogical() ? args[1].logical() : Sets().softseek;
  return Value::Logical(area->Seek(args[0], soft, args[2].AsLogical(false)));
}

Value Bof(Args) {
  WorkArea* area = Cur();
  return Value::Logical(area ? area->Bof() : false);
}

Value Eof(Args) {
  WorkArea* area = Cur();
  return Value::Logical(area ? area->Eof() : false);
}

Value Found(Args) {
  WorkArea* area = Cur();
  return Value::Logical(area ? area->Found() : false);
}

Value RecNo(Args) {
  WorkArea* area = Cur();
  return Value::Int(area ? area->RecNo() : 0);
}

Value RecCount(Args) {
  WorkArea* area = Cur();
  return Value::Int(area ? area->RecCount() : 0);
}

Value DeletedFn(Args) {
  WorkArea* area = Cur();
  return Value::Logical(area ? area->Deleted() : false);
}

Value DbLocate(Args args) {
  WorkArea* area = NeedCur("__DBLOCATE");
  if (area == nullptr) return Value::Logical(false);
  // LOCATE needs a code block. Text conditions are rejected with an argument error.
  if (!args[0].IsBlock()) return ArgError("__DBLOCATE", args);
  return Value::Logical(area->Locate(args[0].block()));
}

Value DbContinue(Args) {
  WorkArea* area = NeedCur("__DBCONTINUE");
  return Value::Logical(area ? area->Continue() : false);
}

// ---- Records ----

Value DbDelete(Args) {
  if (WorkArea* area = NeedCur("DBDELETE")) area->Delete();
  return Value();
}

Value DbRecall(Args) {
  if (WorkArea* area = NeedCur("DBRECALL")) area->Recall();
  return Value();
}

Value DbAppend(Args args) {
  // The argument is passed as .T. unless it is logical.
  if (WorkArea* area = NeedCur("DBAPPEND")) area->Append(args[0].AsLogical(true));
  return Value();
}

Value DbCommit(Args) {
  if (WorkArea* area = NeedCur("DBCOMMIT")) area->Commit();
  return Value();
}

Value DbCommitAll(Args) {
  Areas().CommitAll();
  return Value();
}

Value DbSetFilter(Args args) {
  WorkArea* area = NeedCur("DBSETFILTER");
  if (area == nullptr) return Value();
  // A block, a non-empty text, or both are enough. With neither, the filter is left unchanged and
  // an argument error is raised.
  BlockRef block = args[0].IsBlock() ? args[0].block() : nullptr;
  std::string text(args[1].AsText());
  if (!block && text.empty()) return ArgError("DBSETFILTER", args);
  area->SetFilter(std::move(block), std::move(text));
  return Value();
}

Value DbClearFilter(Args) {
  if (WorkArea* area = NeedCur("DBCLEARFILTER")) area->ClearFilter();
  return Value();
}

Value DbFilter(Args) {
  WorkArea* area = Cur();
  return Value::Text(area ? area->FilterText() : std::string());
}

// ---- Relations ----

// DBSETRELATION(nArea | cAlias, bKey, cKey): the current area's child follows it by bKey (the
// text is compiled when no block is given).
Value DbSetRelation(Args args) {
  WorkArea* area = NeedCur("DBSETRELATION");
  if (area == nullptr) return Value();
  // The child comes from an alias, from a number, or is 0 otherwise. Area 0 fails the At check
  // below.
  const int child = args[0].IsText() ? Areas().AreaOf(args[0].text())
                    : args[0].IsNumber() ? static_cast<int>(args[0].num())
                                         : 0;
  std::string text(args[2].AsText());
  BlockRef block = args[1].IsBlock() ? args[1].block() : nullptr;
  // The text is compiled only when no block was given and it is not all blanks. Compilation is
  // restricted.
  if (!block && !TrimBlanks(text).empty()) {
    expr::CompileResult compiled = expr::Compile(text, {.restricted = true});
    if (!compiled.ok()) {
      // A compile error is raised as compiled and no relation is set; the argument error below is
      // not raised too.
      RaiseError(compiled.error);
      return Value();
    }
    expr::ExpressionRef expression = std::move(compiled.expression);
    // The block holds the compiled expression and evaluates it on each call, ignoring its
    // arguments.
    block = MakeNativeBlock([expression](Args) { return expression->Eval(); });
  }
  // An argument error is raised for any of these: no block, a child area with no table, or
  // SetRelation refusing.
  if (!block || Areas().At(child) == nullptr || !area->SetRelation(child, block, text)) {
    return ArgError("DBSETRELATION", args);
  }
  return Value();
}

Value DbClearRelation(Args) {
  if (WorkArea* area = Cur()) area->ClearRelations();
  return Value();
}

// DBRELATION(n): relation n's key text, "" when there is none. DBRSELECT(n): its child's area
// number, 0 when none.
Value DbRelation(Args args) {
  WorkArea* area = Cur();
  // n defaults to 1, and relations count from 1. For example, with two relations, n of 3 gives ""
  // and DBRSELECT(3) gives 0.
  const size_t n = static_cast<size_t>(args[0].AsNumber(1));
  if (area == nullptr || n < 1 || n > area->relations().size()) return Value::Text("");
  return Value::Text(area->relations()[n - 1].text);
}

Value DbRSelect(Args args) {
  WorkArea* area = Cur();
  const size_t n = static_cast<size_t>(args[0].AsNumber(1));
  if (area == nullptr || n < 1 || n > area->relations().size()) return Value::Int(0);
  return Value::Int(area->relations()[n - 1].child);
}

// ---- Fields ----

Value FieldGet(Args args) {
  WorkArea* area = Cur();
  // FIELDGET answers nil, not an error, for no table or a bad position.
  if (area == nullptr) return Value();
  const int i = FieldArg(*area, args[0]);
  return i < 0 ? Value() : area->GetField(i);
}

Value FieldPut(Args args) {
  WorkArea* area = NeedCur("FIELDPUT");
  if (area == nullptr) return Value();
  const int i = FieldArg(*area, args[0]);
  if (i < 0) return Value();
  // Returns the value written only when PutField accepts it; otherwise it returns nil.
  return area->PutField(i, args[1]) ? args[1] : Value();
}

Value FieldName(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Text("");
  const int i = FieldArg(*area, args[0]);
  return Value::Text(i < 0 ? std::string() : area->table().Field(i).name);
}

Value FieldPos(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr || !args[0].IsText()) return Value::Int(0);
  // Adds 1 to FieldIndex's 0-based answer to give the xBase position.
  return Value::Int(area->FieldIndex(std::string(TrimBlanks(args[0].text()))) + 1);
}

Value FCount(Args) {
  WorkArea* area = Cur();
  return Value::Int(area ? area->FieldCount() : 0);
}

Value Header(Args) {
  WorkArea* area = Cur();
  return Value::Int(area ? area->table().header_length() : 0);
}

Value RecSize(Args) {
  WorkArea* area = Cur();
  return Value::Int(area ? area->table().record_length() : 0);
}

Value LUpdate(Args) {
  WorkArea* area = Cur();
  return Value::FromDate(area ? area->table().LastUpdate() : Date());
}

// ---- Locks ----

Value RLockFn(Args) {
  WorkArea* area = NeedCur("RLOCK");
  return Value::Logical(area ? area->RLock() : false);
}

Value FLockFn(Args) {
  WorkArea* area = NeedCur("FLOCK");
  return Value::Logical(area ? area->FLock() : false);
}

Value DbRLock(Args args) {
  WorkArea* area = NeedCur("DBRLOCK");
  if (area == nullptr) return Value::Logical(false);
  // Nil locks the current record as RLOCK does. Otherwise the number names the record, and
  // non-numbers become 0.
  if (args[0].IsNil()) return Value::Logical(area->RLock());
  return Value::Logical(area->LockRecord(static_cast<uint32_t>(args[0].AsNumber(0))));
}

Value DbRUnlock(Args args) {
  // With no table, this does nothing and raises no error.
  if (WorkArea* area = Cur()) area->UnlockRecord(static_cast<uint32_t>(args[0].AsNumber(0)));
  return Value();
}

Value DbUnlock(Args) {
  if (WorkArea* area = Cur()) area->Unlock();
  return Value();
}

Value DbUnlockAll(Args) {
  Areas().UnlockAll();
  return Value();
}

// ---- Whole-table commands ----

Value DbZap(Args) {
  if (WorkArea* area = NeedCur("__DBZAP")) area->Zap();
  return Value();
}

Value DbPack(Args) {
  if (WorkArea* area = NeedCur("__DBPACK")) area->Pack();
  return Value();
}

Value DbApp(Args args) {
  WorkArea* area = NeedCur("__DBAPP");
  if (area == nullptr) return Value::Logical(false);
  // The file name is required. The field list is optional, and an empty list from NameList goes
  // through to AppendFrom.
  if (!args[0].IsText()) return ArgError("__DBAPP", args);
  return Value::Logical(AppendFrom(*area, args[0].text(), NameList(args[1])));
}

Value DbCopy(Args args) {
  WorkArea* area = NeedCur("__DBCOPY");
  if (area == nullptr) return Value::Logical(false);
  if (!args[0].IsText()) return ArgError("__DBCOPY", args);
  return Value::Logical(CopyTo(*area, args[0].text(), NameList(args[1])));
}

Value DbCopyStruct(Args args) {
  WorkArea* area = NeedCur("__DBCOPYSTRUCT");
  if (area == nullptr) return Value::Logical(false);
  if (!args[0].IsText()) return ArgError("__DBCOPYSTRUCT", args);
  return Value::Logical(CopyStructure(*area, args[0].text(), NameList(args[1])));
}

// ---- Orders ----

Value IndexOrd(Args) {
  WorkArea* area = Cur();
  return Value::Int(area ? area->CurrentOrder() : 0);
}

Value DbSetOrder(Args args) {
  WorkArea* area = NeedCur("DBSETORDER");
  if (area == nullptr) return Value();
  // The table check comes before the argument check, as in DBGOTO.
  if (!args[0].IsNumber()) return ArgError("DBSETORDER", args);
  area->SetOrder(static_cast<int>(args[0].num()));
  return Value();
}

Value OrdSetFocus(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Text("");
  Order* current = area->OrderAt(area->CurrentOrder());
  // The previous tag name is captured before any change. The natural order, or no order, gives "".
  Value previous = Value::Text(current ? std::string(current->TagName()) : std::string());
  if (!args[0].IsNil()) {
    const int n = OrderArg(*area, args[0]);
    // An unknown tag or out-of-range number falls back to order 0 instead of raising. Nil only
    // queries.
    area->SetOrder(n < 0 ? 0 : n);
  }
  return previous;
}

Value OrdName(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Text("");
  const int n = OrderArg(*area, args[0]);
  // Order 0 and unknown orders both answer "".
  Order* order = n > 0 ? area->OrderAt(n) : nullptr;
  return Value::Text(order ? std::string(order->TagName()) : std::string());
}

Value OrdKey(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Text("");
  const int n = OrderArg(*area, args[0]);
  Order* order = n > 0 ? area->OrderAt(n) : nullptr;
  return Value::Text(order ? std::string(order->KeyExpression()) : std::string());
}

Value OrdCount(Args) {
  WorkArea* area = Cur();
  return Value::Int(area ? area->OrderCount() : 0);
}

Value OrdKeyCount(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Int(0);
  const int n = OrderArg(*area, args[0]);
  if (n < 0) return Value::Int(0);
  const int previous = area->SetOrder(n);
  // Always counts with filters respected, unlike ADSKEYCOUNT, which lets the third argument
  // choose.
  const uint32_t count = area->KeyCount(true);
  area->SetOrder(previous);
  return Value::Int(count);
}

Value OrdKeyNo(Args args) {
  WorkArea* area = Cur();
  if (area == nullptr) return Value::Int(0);
  const int n = OrderArg(*area, args[0]);
  if (n < 0) return Value::Int(0);
  const int previous = area->SetOrder(n);
  const uint32_t no = area->KeyNo(true);
  area->SetOrder(previous);
  return Value::Int(no);
}

// ORDKEYGOTO(n): goes to the n-th visible record of the controlling order; whether it went.
Value OrdKeyGoto(Args args) {
  WorkArea* area = NeedCur("ORDKEYGOTO");
  if (area == nullptr || !args[0].IsNumber() || args[0].num() < 1) return Value::Logical(false);
  // The cap keeps the cast to uint32_t in range. For example, 5e9 becomes 4294967295 and 2.7
  // becomes 2, while values below 1 answered .F. above.
  return Value::Logical(area->GoToKeyNo(static_cast<uint32_t>(std::min(args[0].num(), 4294967295.0))));
}

}  // namespace

void RegisterDbFunctions(FunctionTable& table) {
  // Registers each entry under its name with its purity. LASTREC shares RecCount and FIELD shares
  // FieldName. ADSKEYCOUNT, ADSKEYNO, ORDKEYCOUNT and ORDKEYNO are marked impure, as they switch
  // the order while they run.
  constexpr Purity kPure = Purity::kPure;
  constexpr Purity kImpure = Purity::kImpure;
  struct Entry {
    const char* name;
    NativeFunction fn;
    Purity purity;
  };
  // Readers of the table state change nothing and may appear in keys and filters; movers and
  // writers may not.
  const Entry entries[] = {
      {"USED", Used, kPure},
      {"ALIAS", Alias, kPure},
      {"SELECT", Select, kPure},
      {"DBSELECTAREA", DbSelectArea, kImpure},
      {"DBUSEAREA", DbUseArea, kImpure},
      {"DBCLOSEAREA", DbCloseArea, kImpure},
      {"DBCLOSEALL", DbCloseAll, kImpure},
      {"DBCREATE", DbCreateFn, kImpure},
      {"DBSTRUCT", DbStruct, kPure},
      {"RDDNAME", RddName, kPure},
      {"RDDSETDEFAULT", RddSetDefault, kImpure},
      {"RDDREGISTER", RddRegister, kImpure},
      {"RDDLIST", RddList, kPure},
      {"ADSSETSERVERTYPE", AdsSetServerType, kImpure},
      {"ADSSETFILETYPE", AdsSetFileType, kImpure},
      {"ADSGETLASTERROR", AdsGetLastError, kPure},
      {"ADSKEYCOUNT", AdsKeyCount, kImpure},
      {"ADSKEYNO", AdsKeyNo, kImpure},
      {"DBGOTOP", DbGoTop, kImpure},
      {"DBGOBOTTOM", DbGoBottom, kImpure},
      {"DBGOTO", DbGoTo, kImpure},
      {"DBSKIP", DbSkip, kImpure},
      {"DBSEEK", DbSeek, kImpure},
      {"BOF", Bof, kPure},
      {"EOF", Eof, kPure},
      {"FOUND", Found, kPure},
      {"RECNO", RecNo, kPure},
      {"RECCOUNT", RecCount, kPure},
      {"LASTREC", RecCount, kPure},
      {"DELETED", DeletedFn, kPure},
      {"__DBLOCATE", DbLocate, kImpure},
      {"__DBCONTINUE", DbContinue, kImpure},
      {"DBDELETE", DbDelete, kImpure},
      {"DBRECALL", DbRecall, kImpure},
      {"DBAPPEND", DbAppend, kImpure},
      {"DBCOMMIT", DbCommit, kImpure},
      {"DBCOMMITALL", DbCommitAll, kImpure},
      {"DBSETFILTER", DbSetFilter, kImpure},
      {"DBCLEARFILTER", DbClearFilter, kImpure},
      {"DBFILTER", DbFilter, kPure},
      {"DBSETRELATION", DbSetRelation, kImpure},
      {"DBCLEARRELATION", DbClearRelation, kImpure},
      {"DBRELATION", DbRelation, kPure},
      {"DBRSELECT", DbRSelect, kPure},
      {"FIELDGET", FieldGet, kPure},
      {"FIELDPUT", FieldPut, kImpure},
      {"FIELDNAME", FieldName, kPure},
      {"FIELD", FieldName, kPure},
      {"FIELDPOS", FieldPos, kPure},
      {"FCOUNT", FCount, kPure},
      {"HEADER", Header, kPure},
      {"RECSIZE", RecSize, kPure},
      {"LUPDATE", LUpdate, kPure},
      {"RLOCK", RLockFn, kImpure},
      {"FLOCK", FLockFn, kImpure},
      {"DBRLOCK", DbRLock, kImpure},
      {"DBRUNLOCK", DbRUnlock, kImpure},
      {"DBUNLOCK", DbUnlock, kImpure},
      {"DBUNLOCKALL", DbUnlockAll, kImpure},
      {"__DBZAP", DbZap, kImpure},
      {"__DBPACK", DbPack, kImpure},
      {"__DBAPP", DbApp, kImpure},
      {"__DBCOPY", DbCopy, kImpure},
      {"__DBCOPYSTRUCT", DbCopyStruct, kImpure},
      {"INDEXORD", IndexOrd, kPure},
      {"DBSETORDER", DbSetOrder, kImpure},
      {"ORDSETFOCUS", OrdSetFocus, kImpure},
      {"ORDNAME", OrdName, kPure},
      {"ORDKEY", OrdKey, kPure},
      {"ORDCOUNT", OrdCount, kPure},
      {"ORDKEYCOUNT", OrdKeyCount, kImpure},
      {"ORDKEYNO", OrdKeyNo, kImpure},
      {"ORDKEYGOTO", OrdKeyGoto, kImpure},
  };
  for (const Entry& e : entries) table.Register(e.name, e.fn, e.purity);
}

}  // namespace xb::db
