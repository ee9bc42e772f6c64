/*
 * Gives the neutral host answers as ordinary C++ functions and registers each one under its name.
 * ByName adapts a function of fixed arity to the table's Args convention by passing the call's
 * first N arguments in order. Two groups are registered: the answers without a purity flag, and
 * the four value converters marked pure. THostColor is the only object any answer builds: OCOLOR
 * returns a new one on each call.
 */
#include "framework/data/host_functions.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace host_functions {

// The host's colour object as a plain program has it.
class THostColor : public Object {
 public:
  // The class info is built once, as a function-local static, and binds the three fields by name
  // so program code can read and write them as fields of the object.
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

// The native function that calls `F` with the call's first arguments (nil for those missing).
template <typename Fn>
struct HostArity;
// Takes the parameter count from the function pointer type. Only functions returning Value match,
// so an answer with another signature fails to compile instead of being registered.
template <typename... Params>
struct HostArity<Value (*)(Params...)> : std::integral_constant<std::size_t, sizeof...(Params)> {};
template <auto F, std::size_t... I>
Value CallHostFunction(Args args, std::index_sequence<I...>) {
  // Expands to F(args[0], ..., args[N-1]); arguments beyond N are never read.
  return F(args[I]...);
}
template <auto F>
Value ByName(Args args) {
  // Example: TI_COMPARE has two parameters, so this builds index_sequence<0, 1> and calls
  // TI_COMPARE(args[0], args[1]).
  return CallHostFunction<F>(args, std::make_index_sequence<HostArity<decltype(F)>::value>{});
}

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
// Each call builds a fresh object, so values written into one result never show up in the next
// call's result.
Value OCOLOR() { return Value::FromObject(std::make_shared<host_functions::THostColor>()); }
Value SHOWTECLADO(const Value&, const Value&) { return Value(); }

Value IMPRESORA() { return Value(); }
Value NDESTINOLISTADO() { return Value::Int(0); }
Value NPAGINAL() { return Value::Int(0); }
Value TI_SELDESTINO() { return Value(); }
Value TI_NSIZE(const Value& height) {
  // Example: -12.6 becomes 12.6 through fabs and 13 through lround; a text or nil gives 0.
  return Value::Int(height.IsNumber() ? std::lround(std::fabs(height.num())) : 0);
}
Value TI_SELECFONT() { return Value(); }
Value TI_SHOWCOLORS() { return Value(); }
Value TI_LVALTOL(const Value& value) { return Value::Logical(value.AsLogical(false)); }
Value TI_NVALTON(const Value& value) { return value.IsNumber() ? value : Value::Int(0); }
Value TI_COMPARE(const Value& code, const Value& record_code) {
  // Both sides are trimmed before the exact compare, so "A1  " and "  A1" match.
  if (code.IsText() && record_code.IsText()) {
    return Value::Logical(TrimBlanks(code.text()) == TrimBlanks(record_code.text()));
  }
  // A type mismatch is settled before ExactEqual is reached, so the number 1 never matches the
  // text "1".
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
  using host_functions::ByName;
  struct Entry {
    const char* name;
    NativeFunction fn;
  };
  // Built at compile time. Each ByName instantiation is its own function, so every entry points to
  // a distinct adapter.
  static constexpr Entry kAnswers[] = {
      {"AINDEXCHAIN", ByName<AINDEXCHAIN>},
      {"LSWLOGO", ByName<LSWLOGO>},
      {"QZ_ACONFIG", ByName<QZ_ACONFIG>},
      {"WL_AWLIST", ByName<WL_AWLIST>},
      {"CCODEMPRES", ByName<CCODEMPRES>},
      {"CNOMEMPRES", ByName<CNOMEMPRES>},
      {"QZ_USERCON", ByName<QZ_USERCON>},
      {"DICTREINDE", ByName<DICTREINDE>},
      {"PTS2EUROS", ByName<PTS2EUROS>},
      {"OWND", ByName<OWND>},
      {"LLOOK07", ByName<LLOOK07>},
      {"LLOOK10", ByName<LLOOK10>},
      {"OPANELLEFT", ByName<OPANELLEFT>},
      {"OSPLIT", ByName<OSPLIT>},
      {"ACTIVATECOLOR", ByName<ACTIVATECOLOR>},
      {"DASHBOARD", ByName<DASHBOARD>},
      {"OCOLOR", ByName<OCOLOR>},
      {"SHOWTECLADO", ByName<SHOWTECLADO>},
      {"IMPRESORA", ByName<IMPRESORA>},
      {"NDESTINOLISTADO", ByName<NDESTINOLISTADO>},
      {"NPAGINAL", ByName<NPAGINAL>},
      {"TI_SELDESTINO", ByName<TI_SELDESTINO>},
      {"TI_SELECFONT", ByName<TI_SELECFONT>},
      {"TI_SHOWCOLORS", ByName<TI_SHOWCOLORS>},
      {"TI_LGRAFICOFROMDICT", ByName<TI_LGRAFICOFROMDICT>},
      {"INFORMES", ByName<INFORMES>},
      {"SETUSER", ByName<SETUSER>},
      {"QZ_USERCONFIG", ByName<QZ_USERCONFIG>},
      {"CCODEMPRESA", ByName<CCODEMPRESA>},
      {"DICTREINDEX", ByName<DICTREINDEX>},
      {"NTXIMPRDBF", ByName<NTXIMPRDBF>},
      {"FLAGFILE", ByName<FLAGFILE>},
      {"QZFLAGC", ByName<QZFLAGC>},
      {"CEXTRACTFILETMP", ByName<CEXTRACTFILETMP>},
      {"__NPRODUCT", ByName<__NPRODUCT>},
      {"CARGADLL", ByName<CARGADLL>},
      {"DBFCDX", ByName<DBFCDX>},
      {"GETDLGNAMES", ByName<GETDLGNAMES>},
  };
  // Registered in array order and without a purity flag.
  for (const Entry& e : kAnswers) table.Register(e.name, e.fn);
  static constexpr Entry kPure[] = {
      {"TI_NSIZE", ByName<TI_NSIZE>},
      {"TI_LVALTOL", ByName<TI_LVALTOL>},
      {"TI_NVALTON", ByName<TI_NVALTON>},
      {"TI_COMPARE", ByName<TI_COMPARE>},
  };
  // These four depend only on their arguments, so they are the only ones flagged pure.
  for (const Entry& e : kPure) table.Register(e.name, e.fn, Purity::kPure);
}

}  // namespace xb::framework
