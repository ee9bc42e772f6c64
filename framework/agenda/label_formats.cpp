/*
 * Reads, writes and deletes label formats stored across three tables under one format code: a
 * header row, line rows and a layout row. LabelFormatTables finds each table's area already open
 * or opens it, and closes only the areas it opened. Saving and deleting first collect every row of
 * the code through its index tag and lock them all, lines before layouts. Any missing rows are
 * then appended locked, so a refused lock or append is undone before any field is written. Locks
 * are released only after a commit.
 */
#include "framework/agenda/label_formats.h"

#include <cmath>
#include <string_view>

#include "framework/agenda/agenda_tables.h"
#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/data/table_open.h"
#include "framework/menus/report_rights.h"
#include "framework/users/users_files.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace label_formats {

using namespace xb::literals;

// A non-numeric value gives 0, and a number is rounded, so 12.6 reads as 13.
int CodeOf(db::WorkArea& area) {
  const Value v = FieldNamed(area, "nCodFmt");
  return v.IsNumber() ? static_cast<int>(std::lround(v.num())) : 0;
}

// The records of `code` in `area`'s tag of the table's name, in key order (record order among
// equal keys). The area's order and place are kept.
std::vector<uint32_t> RowsOf(db::WorkArea& area, std::string_view tag, int code) {
  KeepPlace kept(area);
  std::vector<uint32_t> rows;
  area.SetOrder(area.OrderByTag(tag));
  // This is a hard seek, so when no key equals `code` the list stays empty instead of starting at
  // the next key.
  if (!area.Seek(Value::Int(code), /*soft=*/false)) return rows;
  // The tag is ordered by code, so the first row with another code ends the run.
  for (; !area.Eof() && CodeOf(area) == code; area.Skip()) rows.push_back(area.RecNo());
  return rows;
}

double Number(db::WorkArea& area, const char* field) { return FieldNamed(area, field).AsNumber(0); }

// All eight length fields of the layout row are written in this one Value::Num(v, 5, 1) form; the
// code and the two counts go as Int.
Value Tenths(double v) { return Value::Num(v, 5, 1); }

// Appends a locked blank row to `area` (LNETRECADD's retries), keeping the rows it holds, and
// remembers it in `added`.
bool AppendRow(db::WorkArea& area, std::vector<uint32_t>& added) {
  // keep_other_locks matters because ACTETIQ appends several rows to one area and must keep
  // holding the rows it already appended there.
  if (!AppendLockedRecord(area, 1, /*keep_other_locks=*/true)) return false;
  added.push_back(area.RecNo());
  return true;
}

// Takes back the rows appended for a write that was refused: deleted, and their locks released.
void DropAppended(db::WorkArea& area, const std::vector<uint32_t>& added) {
  for (const uint32_t recno : added) {
    area.GoTo(recno);
    area.Delete();
  }
  // Commits before unlocking, so the deletions are stored while the rows are still held.
  area.Commit();
  for (const uint32_t recno : added) area.UnlockRecord(recno);
}

// With an empty list this only commits.
void ReleaseRows(db::WorkArea& area, const std::vector<uint32_t>& rows) {
  area.Commit();
  for (const uint32_t recno : rows) area.UnlockRecord(recno);
}

// The caller positions and locks the row first; this writes the code and the ten layout values
// into the current row.
void WriteLayout(db::WorkArea& area, int code, const LabelLayout& l) {
  PutNamed(area, "nCodFmt", Value::Int(code));
  PutNamed(area, "nFilaIni", Tenths(l.nFilaIni));
  PutNamed(area, "nColIni", Tenths(l.nColIni));
  PutNamed(area, "nFilaMas", Tenths(l.nFilaMas));
  PutNamed(area, "nColMas", Tenths(l.nColMas));
  PutNamed(area, "nLabelRow", Value::Int(l.nLabelRow));
  PutNamed(area, "nRowsPage", Value::Int(l.nRowsPage));
  PutNamed(area, "nAlto", Tenths(l.nAlto));
  PutNamed(area, "nAncho", Tenths(l.nAncho));
  PutNamed(area, "nInter", Tenths(l.nInter));
  PutNamed(area, "nAltura", Tenths(l.nAltura));
}

}  // namespace label_formats

// Scans every area in use and compares upper-cased file names; the first match wins.
db::WorkArea* AreaOfTable(const std::string& windows_path) {
  for (db::WorkArea* area : db::Areas().InUse()) {
    if (ToUpper(area->file()) == ToUpper(windows_path)) return area;
  }
  return nullptr;
}

// Each table is reused when an area already has its file, else opened shared under the alias LABEL
// plus its name and recorded in opened_. The first refused open stops the loop, leaving that slot
// and later ones null so ok() is false. The area selected on entry is selected again at the end,
// because each open changes the current area.
LabelFormatTables::LabelFormatTables() {
  db::WorkArea** slots[] = {&headers_, &lines_, &layouts_};
  const std::string_view names[] = {kFormatHeaders, kFormatLines, kFormatLayouts};
  const int selected = db::Areas().current();
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string file = AgendaTableFile(names[i]);
    *slots[i] = AreaOfTable(file);
    if (*slots[i] != nullptr) continue;
    if (!LNETUSE(file, /*exclusive=*/false, 1, "LABEL" + std::string(names[i]))) break;
    *slots[i] = db::Areas().Current();
    opened_.push_back(db::Areas().current());
  }
  db::Areas().Select(selected);
}

// Closes only the areas this object opened; areas that were found already open stay open for their
// owner.
LabelFormatTables::~LabelFormatTables() {
  for (const int area : opened_) db::Areas().Close(area);
}

LabelFormat ReadLabelFormat(LabelFormatTables& tables, int code) {
  using namespace label_formats;
  LabelFormat f;
  f.nCodFmt = code;
  {
    db::WorkArea& area = tables.headers();
    KeepPlace kept(area);
    area.SetOrder(area.OrderByTag(kFormatHeaders));
    if (area.Seek(Value::Int(code), /*soft=*/false)) {
      f.cNombFmt = std::string(FieldNamed(area, "cNombFmt").AsText());
      const std::string font(FieldNamed(area, "cTipoLetra").AsText());
      // The font is the first byte's code read as unsigned, so a stored byte 200 gives 200 rather
      // than a negative number.
      f.nFont = font.empty() ? 0 : static_cast<unsigned char>(font[0]);
    }
  }
  {
    db::WorkArea& area = tables.lines();
    KeepPlace kept(area);
    // Every line row of the code becomes one entry, so a format with eight rows reads eight lines.
    for (const uint32_t recno : RowsOf(area, kFormatLines, code)) {
      area.GoTo(recno);
      f.aLines.emplace_back(FieldNamed(area, "cLinea").AsText());
    }
  }
  {
    db::WorkArea& area = tables.layouts();
    KeepPlace kept(area);
    area.SetOrder(area.OrderByTag(kFormatLayouts));
    if (area.Seek(Value::Int(code), /*soft=*/false)) {
      LabelLayout l;
      l.nFilaIni = Number(area, "nFilaIni");
      l.nColIni = Number(area, "nColIni");
      l.nFilaMas = Number(area, "nFilaMas");
      l.nColMas = Number(area, "nColMas");
      l.nLabelRow = static_cast<int>(Number(area, "nLabelRow"));
      l.nRowsPage = static_cast<int>(Number(area, "nRowsPage"));
      l.nAlto = Number(area, "nAlto");
      l.nAncho = Number(area, "nAncho");
      l.nInter = Number(area, "nInter");
      l.nAltura = Number(area, "nAltura");
      // Without a layout row, layout stays nullopt; DOPRINT and LABELPRINT treat that as a missing
      // format.
      f.layout = l;
    }
  }
  return f;
}

bool LabelFormatExists(LabelFormatTables& tables, int code) {
  db::WorkArea& area = tables.headers();
  KeepPlace kept(area);
  area.SetOrder(area.OrderByTag(kFormatHeaders));
  return area.Seek(Value::Int(code), /*soft=*/false);
}

// Example: an existing format with 4 line rows and kFormatLineCount of six gets two appended rows,
// and all six are rewritten in order; with 8 rows, rows 7 and 8 are deleted. An existing format's
// header is the current header row and is written without a lock of its own.
bool ACTETIQ(LabelFormatTables& tables, const LabelFormat& format, bool is_new) {
  using namespace label_formats;
  db::WorkArea& headers = tables.headers();
  db::WorkArea& lines = tables.lines();
  db::WorkArea& layouts = tables.layouts();
  const int code = format.nCodFmt;
  const LabelLayout layout = format.layout.value_or(LabelLayout{});

  // Every row the format has now, locked together before anything is written.
  const std::vector<uint32_t> line_rows = is_new ? std::vector<uint32_t>{} : RowsOf(lines, kFormatLines, code);
  std::vector<uint32_t> layout_rows = is_new ? std::vector<uint32_t>{} : RowsOf(layouts, kFormatLayouts, code);
  if (!LockRecordsForSave(lines, line_rows)) return false;
  // When the layout lock is refused, the line locks already taken are given back before returning.
  if (!LockRecordsForSave(layouts, layout_rows)) {
    ReleaseRows(lines, line_rows);
    return false;
  }
  // What it lacks is appended, locked; a refused append takes back what was appended.
  std::vector<uint32_t> added_headers, added_lines, added_layouts;
  bool appended = true;
  if (is_new) appended = AppendRow(headers, added_headers);
  // A layout row is appended only when the code has none; extra layout rows are deleted further
  // down.
  if (appended && layout_rows.empty()) appended = AppendRow(layouts, added_layouts);
  for (std::size_t i = line_rows.size(); appended && i < kFormatLineCount; ++i) {
    appended = AppendRow(lines, added_lines);
  }
  // Every list is unwound, even the empty ones, so a failed save leaves neither blank appended
  // rows nor held locks.
  if (!appended) {
    DropAppended(headers, added_headers);
    DropAppended(layouts, added_layouts);
    DropAppended(lines, added_lines);
    ReleaseRows(lines, line_rows);
    ReleaseRows(layouts, layout_rows);
    MSGALERT("El registro que se intenta procesar está bloqueado"_w, "Acceso denegado"_w);
    return false;
  }

  // Everything is held: the writes cannot be refused any more.
  if (is_new) headers.GoTo(added_headers.front());
  PutNamed(headers, "nCodFmt", Value::Int(code));
  PutNamed(headers, "cNombFmt", Value::Text(format.cNombFmt));
  // This is the reverse of ReadLabelFormat: the number is stored as one character whose code it
  // is.
  PutNamed(headers, "cTipoLetra", Value::Text(std::string(1, static_cast<char>(format.nFont))));

  std::vector<uint32_t> rows = line_rows;
  rows.insert(rows.end(), added_lines.begin(), added_lines.end());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    lines.GoTo(rows[i]);
    // Lines missing from aLines are written blank, so the format always ends with exactly
    // kFormatLineCount line rows.
    if (i < kFormatLineCount) {
      PutNamed(lines, "nCodFmt", Value::Int(code));
      PutNamed(lines, "cLinea",
               Value::Text(i < format.aLines.size() ? format.aLines[i] : std::string()));
    } else {
      lines.Delete();
    }
  }

  layout_rows.insert(layout_rows.end(), added_layouts.begin(), added_layouts.end());
  for (std::size_t i = 0; i < layout_rows.size(); ++i) {
    layouts.GoTo(layout_rows[i]);
    if (i == 0) {
      WriteLayout(layouts, code, layout);
    } else {
      layouts.Delete();  // a second layout of the code would never be read
    }
  }

  ReleaseRows(lines, rows);
  ReleaseRows(layouts, layout_rows);
  // Only an appended header's lock is released here; the existing header's lock stays with the
  // caller, and that row is only committed.
  if (is_new) ReleaseRows(headers, added_headers);
  headers.Commit();
  return true;
}

// The code comes from the current header row. The header is deleted last, after every row that
// refers to it, and its lock is left to the caller.
bool DeleteLabelFormat(LabelFormatTables& tables) {
  using namespace label_formats;
  db::WorkArea& headers = tables.headers();
  const int code = CodeOf(headers);
  const std::vector<uint32_t> line_rows = RowsOf(tables.lines(), kFormatLines, code);
  const std::vector<uint32_t> layout_rows = RowsOf(tables.layouts(), kFormatLayouts, code);
  if (!LockRecordsForSave(tables.lines(), line_rows)) return false;
  if (!LockRecordsForSave(tables.layouts(), layout_rows)) {
    ReleaseRows(tables.lines(), line_rows);
    return false;
  }
  for (const uint32_t recno : layout_rows) {
    tables.layouts().GoTo(recno);
    tables.layouts().Delete();
  }
  for (const uint32_t recno : line_rows) {
    tables.lines().GoTo(recno);
    tables.lines().Delete();
  }
  ReleaseRows(tables.layouts(), layout_rows);
  ReleaseRows(tables.lines(), line_rows);
  headers.Delete();
  headers.Commit();
  return true;
}

}  // namespace xb::framework
