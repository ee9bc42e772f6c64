#include "update/host_hooks.h"

#include "platform/gui/gdi_handles.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"

namespace xb::update {
namespace {

Value Nil(Args) { return Value(); }
Value False(Args) { return Value::Logical(false); }
Value Zero(Args) { return Value::Int(0); }
Value LswLogoFn(Args args) { return LSWLOGO(args[0], args[1]); }
Value WlListFn(Args) { return WL_AWLIST(); }
Value CodEmpresaFn(Args) { return CCODEMPRESA(); }
Value LValToLFn(Args args) { return TI_LVALTOL(args[0]); }
Value NValToNFn(Args args) { return TI_NVALTON(args[0]); }
Value FillSolidRectFn(Args args) { return FILLSOLIDRECT(args[0], args[1], args[2]); }

int Num(const Value& v) { return v.IsNumber() ? static_cast<int>(v.num()) : 0; }

}  // namespace

Value AINDEXCHAIN() { return Value(); }
Value LSWLOGO(const Value&, const Value&) { return Value(); }
Value QZ_ACONFIG() { return Value(); }
Value WL_AWLIST() { return Value::NewArray(); }
Value CCODEMPRES() { return Value(); }
Value CNOMEMPRES() { return Value(); }
Value QZ_USERCON() { return Value(); }
Value DICTREINDE() { return Value(); }
Value PTS2EUROS() { return Value(); }

Value OWND() { return Value(); }
Value LLOOK07() { return Value::Logical(false); }
Value LLOOK10() { return Value::Logical(false); }
Value OPANELLEFT() { return Value(); }
Value OSPLIT() { return Value(); }
Value IMPRESORA() { return Value(); }
Value SETUSER(const Value&) { return Value(); }
Value CCODEMPRESA() { return Value::Text(""); }
Value FLAGFILE() { return Value::Logical(false); }
Value QZFLAGC() { return Value(); }
Value NDESTINOLISTADO() { return Value::Int(0); }
Value NPAGINAL() { return Value::Int(0); }
Value TI_LVALTOL(const Value& value) { return Value::Logical(value.AsLogical(false)); }
Value TI_NVALTON(const Value& value) { return value.IsNumber() ? value : Value::Int(0); }

Value FILLSOLIDRECT(const Value& dc, const Value& rect, const Value& colour) {
  gui::Dc* target = gui::DcFrom(static_cast<gui::Hgdi>(Num(dc)));
  if (target == nullptr || !rect.IsArray() || rect.array()->items.size() < 4) return Value();
  const auto& r = rect.array()->items;
  gui::FillRect(*target, gui::Rect{Num(r[1]), Num(r[0]), Num(r[3]), Num(r[2])},
                *gui::CreateSolidBrush(static_cast<gui::ColorRef>(Num(colour))));
  return Value();
}

void RegisterHostHookFunctions(FunctionTable& table) {
  for (const char* name : {"AINDEXCHAIN", "QZ_ACONFIG", "CCODEMPRES", "CNOMEMPRES", "QZ_USERCON",
                           "DICTREINDE", "PTS2EUROS", "OWND", "OPANELLEFT", "OSPLIT", "IMPRESORA",
                           "SETUSER", "QZFLAGC"}) {
    table.Register(name, Nil);
  }
  table.Register("LSWLOGO", LswLogoFn);
  table.Register("WL_AWLIST", WlListFn);
  table.Register("LLOOK07", False);
  table.Register("FILLSOLIDRECT", FillSolidRectFn);
  table.Register("LLOOK10", False);
  table.Register("FLAGFILE", False);
  table.Register("CCODEMPRESA", CodEmpresaFn);
  table.Register("NDESTINOLISTADO", Zero);
  table.Register("NPAGINAL", Zero);
  table.Register("TI_LVALTOL", LValToLFn, Purity::kPure);
  table.Register("TI_NVALTON", NValToNFn, Purity::kPure);
}

}  // namespace xb::update
