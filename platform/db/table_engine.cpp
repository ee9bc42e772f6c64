// The table engine as a module of a program: the work areas as the runtime's field host, the
// table and index functions by name, and the index layer's production-index opener. It stands
// above the work areas (workarea.cpp) and the index layer (index_order.cpp), which both use.
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"

namespace xb::db {

// The field host: how expressions reach fields.

namespace {

class AreaFieldHost final : public FieldHost {
 public:
  int CurrentArea() override { return Areas().current(); }
  int AreaOfAlias(std::string_view alias) override { return Areas().AreaOf(alias); }
  int SelectArea(int area) override { return Areas().Select(area); }
  int FieldIndex(int area, std::string_view name) override {
    WorkArea* a = Areas().At(area);
    return a == nullptr ? -1 : a->FieldIndex(name);
  }
  unsigned FieldStamp(int area) override {
    WorkArea* a = Areas().At(area);
    return a == nullptr ? 0 : a->field_stamp();
  }
  Value GetField(int area, int index) override {
    WorkArea* a = Areas().At(area);
    if (a == nullptr || index < 0 || index >= a->FieldCount()) {
      RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", "FIELDGET");
      return Value();
    }
    return a->GetField(index);
  }
  void PutField(int area, int index, const Value& value) override {
    WorkArea* a = Areas().At(area);
    if (a == nullptr || index < 0 || index >= a->FieldCount()) {
      RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", "FIELDPUT");
      return;
    }
    a->PutField(index, value);
  }
};

}  // namespace

void InstallFieldHost() {
  static AreaFieldHost host;
  SetFieldHost(&host);
}

Module TableEngineModule() {
  return {.name = "table engine",
          .needs = {"runtime", "expressions"},
          .register_functions =
              [](FunctionTable& table) {
                RegisterDbFunctions(table);
                // The index layer's ORD* functions.
                RegisterIndexFunctions(table);
              },
          .install_hooks =
              [] {
                InstallFieldHost();
                // The structural index opens with its table.
                InstallIndexEngine();
              }};
}

}  // namespace xb::db
