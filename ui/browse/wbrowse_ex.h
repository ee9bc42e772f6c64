// TWBrowseEx: the data browse for large tables and ranges. It never counts them: its row count
// (nCuenta) walks from the top of its source at most one row past the rows it shows, answering
// the count when the source ends sooner and kBeyondRows when it does not. Everything else is
// TWBrowse's (constructors, painting, moving; the thumb goes by the order's key positions).
#pragma once

#include <memory>

#include "ui/browse/wbrowse.h"

namespace xb::ui {

// nCuenta's answer for more rows than the browse shows.
inline constexpr int kBeyondRows = 100000000;

class TWBrowseEx : public TWBrowse {
 public:
  const ClassInfo& Class() const override;
  // The rows of the source from its top: 0 when it has none, the count when it has no more
  // than nRowCount, else kBeyondRows. The record stays where it was.
  int nCuenta();
  int CountArea(db::WorkArea& area) override;
  static bool lRegistered;
};

void RegisterBrowseExFunctions(FunctionTable& table);

}  // namespace xb::ui
