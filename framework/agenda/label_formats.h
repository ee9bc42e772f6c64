// Label formats as the labels read and write them: a header row in FmtAge1 (code, name, font), six
// line rows in FmtAge2 (in record order) and a layout row in FmtAge3, all under the format's code
// (agenda_tables.h). Every change is made under the rows' record locks or a locked append, with
// the usual timed retry and its message (locks.h); a refused lock or append writes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/workarea.h"

namespace xb::framework {

// The layout row, all lengths in millimetres, the fields' own names.
struct LabelLayout {
  double nFilaIni = 0;  // top of the first label row
  double nColIni = 0;   // left of the first label column
  double nFilaMas = 0;  // vertical gap between label rows
  double nColMas = 0;   // horizontal gap between labels
  int nLabelRow = 0;    // labels per row
  int nRowsPage = 0;    // label rows per page
  double nAlto = 0;     // label height
  double nAncho = 0;    // label width, also the most characters a printed line keeps
  double nInter = 0;    // distance between the lines of a label
  double nAltura = 0;   // usable page height
};

struct LabelFormat {
  int nCodFmt = 0;
  std::string cNombFmt;              // as stored (40 wide) or as typed
  int nFont = 1;                     // the Fonts number: the code of cTipoLetra's character
  std::vector<std::string> aLines;   // the line rows in order (six for a well-made format)
  std::optional<LabelLayout> layout;  // nullopt: the format has no layout row
};

// The three label-format tables the labels work on: the areas the address book's view opened
// (found by their files in CPATHSTART()), else opened here, shared, for the object's life. ok()
// is false (after the opener's message) when one cannot be opened.
class LabelFormatTables {
 public:
  LabelFormatTables();
  ~LabelFormatTables();
  LabelFormatTables(const LabelFormatTables&) = delete;
  LabelFormatTables& operator=(const LabelFormatTables&) = delete;

  bool ok() const { return headers_ && lines_ && layouts_; }
  db::WorkArea& headers() { return *headers_; }
  db::WorkArea& lines() { return *lines_; }
  db::WorkArea& layouts() { return *layouts_; }

 private:
  db::WorkArea* headers_ = nullptr;
  db::WorkArea* lines_ = nullptr;
  db::WorkArea* layouts_ = nullptr;
  std::vector<int> opened_;  // the areas this object opened and closes
};

// The open area of the table file `windows_path` (compared without regard to case), else nullptr.
db::WorkArea* AreaOfTable(const std::string& windows_path);

// Format `code` read from the three tables; their orders and places are kept. A format without a
// header row has an empty name and font 1.
LabelFormat ReadLabelFormat(LabelFormatTables& tables, int code);

// Whether a format row of `code` exists in FmtAge1 (its place kept).
bool LabelFormatExists(LabelFormatTables& tables, int code);

// Writes `format` (a new one when `is_new`, else the format whose header row is the current row
// of FmtAge1, whose lock the caller holds): the header's name and font, the six lines and the
// eleven layout fields. Every row it changes is locked first, all together; a new format's header
// and layout rows and the line rows it lacks are appended locked. The line rows are rewritten in
// place (rows beyond six deleted), never deleted and appended again, so a refusal half-way cannot
// leave a format without lines: when a lock or an append is refused, the rows it appended are
// deleted again, the message is shown and nothing else is written. Releases the locks it took;
// true when written.
bool ACTETIQ(LabelFormatTables& tables, const LabelFormat& format, bool is_new);

// Deletes the format whose header row is the current row of FmtAge1 (its lock held by the caller):
// the layout row and every line row of its code, then the header row, once all are locked.
// False, with the lock message and nothing deleted, when one is refused.
bool DeleteLabelFormat(LabelFormatTables& tables);

}  // namespace xb::framework
