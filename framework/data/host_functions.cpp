#include "framework/data/host_functions.h"

#include <cmath>
#include <memory>

#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace host_functions {

// The host's colour object as a plain program has it.
class THostColor : public Object {
 public:
  const ClassInfo& Class() const override {
    static const ClassInfo info = ClassInfo("THOSTCOLOR")
                                      .Bind<&THostColor::nClrAccP1>("nClrAccP1")
                                      .Bind<&THostColor::lPorProducto>("lPorProducto")
                                      .Bind<&THostColor::nColorBase>("nColorBase");
    return info;
  }
  Value nClrAccP1 = Value::Int(10250812);
  Value lPorProducto = Value::Logical(false);
  Value nColorBase = Value::Int(6915072);
};

Value Nil(Args) { return Value(); }
Value False(Args) { return Value::Logical(false); }
Value Zero(Args) { return Value::Int(0); }

}  // namespace host_functions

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
Value ACTIVATECOLOR(const Value&) { return Value(); }
Value DASHBOARD(const Value&, const Value&) { return Value(); }
Value OCOLOR() { return Value::FromObject(std::make_shared<host_functions::THostColor>()); }
Value SHOWTECLADO(const Value&, const Value&) { return Value(); }

Value IMPRESORA() { return Value(); }
Value NDESTINOLISTADO() { return Value::Int(0); }
Value NPAGINAL() { return Value::Int(0); }
Value TI_SELDESTINO() { return Value(); }
Value TI_NSIZE(const Value& height) {
  return Value::Int(height.IsNumber() ? std::lround(std::fabs(height.num())) : 0);
}
Value TI_SELECFONT() { return Value(); }
Value TI_SHOWCOLORS() { return Value(); }
Value TI_LVALTOL(const Value& value) { return Value::Logical(value.AsLogical(false)); }
Value TI_NVALTON(const Value& value) { return value.IsNumber() ? value : Value::Int(0); }
Value TI_COMPARE(const Value& code, const Value& record_code) {
  if (code.IsText() && record_code.IsText()) {
    return Value::Logical(TrimBlanks(code.text()) == TrimBlanks(record_code.text()));
  }
  if (code.TypeLetter() != record_code.TypeLetter()) return Value::Logical(false);
  return Value::Logical(ExactEqual(code, record_code));
}
Value TI_LGRAFICOFROMDICT(const Value&, const Value&) { return Value(); }
Value INFORMES(const Value&, const Value&, const Value&) { return Value(); }

Value SETUSER(const Value&) { return Value(); }
Value QZ_USERCONFIG(const Value&) { return Value(); }
Value CCODEMPRESA() { return Value::Text(""); }
Value DICTREINDEX(const Value&, const Value&) { return Value(); }
Value NTXIMPRDBF() { return Value(); }
Value FLAGFILE() { return Value::Logical(false); }
Value QZFLAGC() { return Value(); }
Value CEXTRACTFILETMP(const Value&, const Value&) { return Value::Text(""); }
Value __NPRODUCT() { return Value::Int(0); }

Value CARGADLL() { return Value(); }
Value DBFCDX() { return Value(); }
Value GETDLGNAMES() { return Value(); }

void RegisterHostFunctions(FunctionTable& table) {
  using host_functions::False;
  using host_functions::Nil;
  using host_functions::Zero;
  for (const char* name :
       {"AINDEXCHAIN", "LSWLOGO", "QZ_ACONFIG", "CCODEMPRES", "CNOMEMPRES", "QZ_USERCON",
        "DICTREINDE", "PTS2EUROS", "OWND", "OPANELLEFT", "OSPLIT", "ACTIVATECOLOR", "DASHBOARD",
        "SHOWTECLADO", "IMPRESORA", "TI_SELDESTINO", "TI_SELECFONT", "TI_SHOWCOLORS",
        "TI_LGRAFICOFROMDICT", "INFORMES", "SETUSER", "QZ_USERCONFIG", "DICTREINDEX",
        "NTXIMPRDBF", "QZFLAGC", "CARGADLL", "DBFCDX", "GETDLGNAMES"}) {
    table.Register(name, Nil);
  }
  for (const char* name : {"LLOOK07", "LLOOK10", "FLAGFILE"}) table.Register(name, False);
  for (const char* name : {"NDESTINOLISTADO", "NPAGINAL", "__NPRODUCT"}) table.Register(name, Zero);
  table.Register("WL_AWLIST", [](Args) { return WL_AWLIST(); });
  table.Register("OCOLOR", [](Args) { return OCOLOR(); });
  table.Register("CCODEMPRESA", [](Args) { return CCODEMPRESA(); });
  table.Register("CEXTRACTFILETMP", [](Args a) { return CEXTRACTFILETMP(a[0], a[1]); });
  table.Register("TI_NSIZE", [](Args a) { return TI_NSIZE(a[0]); }, Purity::kPure);
  table.Register("TI_LVALTOL", [](Args a) { return TI_LVALTOL(a[0]); }, Purity::kPure);
  table.Register("TI_NVALTON", [](Args a) { return TI_NVALTON(a[0]); }, Purity::kPure);
  table.Register("TI_COMPARE", [](Args a) { return TI_COMPARE(a[0], a[1]); }, Purity::kPure);
}

}  // namespace xb::framework
