// TWBrowseEx (wbrowse_ex.h).
#include "ui/browse/wbrowse_ex.h"

#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {

bool TWBrowseEx::lRegistered = false;

int TWBrowseEx::nCuenta() {
  db::WorkArea* area = Area();
  if (area == nullptr) return 0;
  return CountArea(*area);
}

// Walks from the top of the source one row at a time and stops one past the rows shown: with 10
// rows, 7 records give 7 and 11 or more give kBeyondRows. A source whose first record fails
// RangeHolds counts 0. The place is restored either way.
int TWBrowseEx::CountArea(db::WorkArea& area) {
  const Place place = SavePlace();
  EvalIf(bGoTop);
  int count = 0;
  if (!area.Eof() && RangeHolds(area)) {
    const int rows = std::max(1, nRowCount());
    count = 1;
    while (count <= rows && Skip(1) == 1) ++count;
    if (count > rows) count = kBeyondRows;
  }
  RestorePlace(place);
  return count;
}

const ClassInfo& TWBrowseEx::Class() const {
  static const ClassInfo info =
      ClassInfo("TWBROWSEEX", &TWBrowse::BrowseClass())
          .Method("nCuenta", [](Object& self, Args) -> Value {
            return Value::Int(static_cast<TWBrowseEx&>(self).nCuenta());
          });
  return info;
}

void RegisterBrowseExFunctions(FunctionTable& table) {
  table.Register("TWBROWSEEX", [](Args) -> Value {
    RegisterBrowseClass();
    TWBrowseEx::lRegistered = true;
    return Value::FromObject(std::make_shared<TWBrowseEx>());
  });
}

}  // namespace xb::ui
