// The seam between expressions and tables. The expression runtime knows nothing of tables: a name
// in an expression that may be a field (`SUBCTA`, `Empresa->COD`, `FIELD->FECHA`) is resolved
// through the installed FieldHost, which the table engine provides. Work areas are numbered from 1;
// 0 means none.
#pragma once

#include <string_view>

#include "platform/xbase/value.h"

namespace xb {

class FieldHost {
 public:
  virtual ~FieldHost() = default;

  // The current work area, 0 when none is selected.
  virtual int CurrentArea() = 0;
  // The area open under `alias` (without regard to case), 0 when none.
  virtual int AreaOfAlias(std::string_view alias) = 0;
  // Makes `area` current and returns the area that was current (for alias->( expr )).
  virtual int SelectArea(int area) = 0;
  // The position (0-based) of field `name` in `area`, -1 when the area has no such field or no
  // table.
  virtual int FieldIndex(int area, std::string_view name) = 0;
  // A stamp that changes whenever the set of fields of `area` may have changed (a table was opened
  // or closed there), so that callers may cache FieldIndex answers.
  virtual unsigned FieldStamp(int area) = 0;
  // Reads or writes the field of the current record. Failures go through the error handler.
  virtual Value GetField(int area, int index) = 0;
  virtual void PutField(int area, int index, const Value& value) = 0;
};

// The installed host; nullptr until the table engine installs one (then no name is a field).
FieldHost* CurrentFieldHost();
void SetFieldHost(FieldHost* host);

}  // namespace xb
