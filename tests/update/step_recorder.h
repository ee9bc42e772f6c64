// Records the calls the update driver makes by name (the migration steps and QZCOPYFILE), in
// place of the registered functions, for as long as a ScopedStepRecorder lives.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::update::testing {

inline constexpr std::array<std::string_view, 26> kRecordedNames = {
    "KUDREL_INTEGRACION_TASA_CONVER_A_CERO",
    "KUDREL_INTEGRACION_CTAS_ESPECIALES",
    "KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL",
    "KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL",
    "QZCOPYFILE",
    "ACTM303_M390",
    "ACTVENCIMIENTOSR02",
    "ACTDIARIOR03",
    "ACTDIARIOR04",
    "ACTVENCIMIENTOS",
    "ACTHISTORICOBABEL",
    "BORRAPERIODICOSERROR",
    "ACTUALIZAPERIODICOS",
    "MODBABELTRA",
    "ACTINFORMESMASTER",
    "ACTINFORMESR02",
    "BORRARCONFIGURACION",
    "MODINFORMES",
    "MODINFORMESAMOR1",
    "MODINFORMESAMOR2",
    "MODINFORMESAMOR3",
    "ACTPREINMPRESO347_R04",
    "LISTMODELO349R04",
    "LISTEMPRESASR04",
    "MODDATAEMP",
    "MODLSIVAREP",
};

struct RecordedCall {
  std::string name;
  std::vector<std::string> args;  // each argument as text (numbers trimmed, nil as "NIL")
  std::string cod;                // Empresa->COD at the call ("" when Empresa is not open)
  uint32_t recno = 0;             // Empresa's record number at the call
};

class ScopedStepRecorder {
 public:
  // Names in `pass_through` are recorded and then run as registered before.
  explicit ScopedStepRecorder(std::set<std::string> pass_through = {})
      : pass_through_(std::move(pass_through)) {
    Register(std::make_index_sequence<kRecordedNames.size()>());
    Active() = this;
  }
  ~ScopedStepRecorder() {
    Active() = nullptr;
    for (auto& [name, info] : previous_) {
      if (info.fn != nullptr) Functions().Register(name, info.fn, info.purity);
    }
  }
  ScopedStepRecorder(const ScopedStepRecorder&) = delete;
  ScopedStepRecorder& operator=(const ScopedStepRecorder&) = delete;

  std::vector<RecordedCall> calls;
  // Run after a call named so has been recorded.
  std::map<std::string, std::function<void(const RecordedCall&)>> on_call;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.name);
    return names;
  }

 private:
  static ScopedStepRecorder*& Active() {
    static ScopedStepRecorder* active = nullptr;
    return active;
  }

  static std::string AsText(const Value& v) {
    if (v.IsText()) return v.text();
    if (v.IsNumber()) return std::to_string(static_cast<long long>(v.num()));
    if (v.IsLogical()) return v.logical() ? ".T." : ".F.";
    return "NIL";
  }

  template <std::size_t I>
  static Value Record(Args args) {
    ScopedStepRecorder* self = Active();
    if (self == nullptr) return Value();
    RecordedCall call;
    call.name = std::string(kRecordedNames[I]);
    for (const Value& v : args.all()) call.args.push_back(AsText(v));
    if (const int n = db::Areas().AreaOf("Empresa"); n != 0) {
      db::WorkArea* empresa = db::Areas().At(n);
      call.recno = empresa->RecNo();
      const int f = empresa->FieldIndex("COD");
      if (f >= 0) call.cod = AsText(empresa->GetField(f));
    }
    self->calls.push_back(call);
    if (auto it = self->on_call.find(call.name); it != self->on_call.end()) it->second(call);
    if (self->pass_through_.count(call.name) != 0) {
      const FunctionInfo& previous = self->previous_[call.name];
      if (previous.fn != nullptr) return previous.fn(args);
    }
    // A recorded copy succeeds, as the real one does on a sound disk.
    if (call.name == "QZCOPYFILE") return Value::Logical(true);
    return Value();
  }

  template <std::size_t... I>
  void Register(std::index_sequence<I...>) {
    (RegisterOne(kRecordedNames[I], &Record<I>), ...);
  }
  void RegisterOne(std::string_view name, NativeFunction fn) {
    const FunctionInfo* info = Functions().Find(name);
    previous_[std::string(name)] = info ? *info : FunctionInfo{};
    Functions().Register(name, fn);
  }

  std::set<std::string> pass_through_;
  std::map<std::string, FunctionInfo> previous_;
};

}  // namespace xb::update::testing
