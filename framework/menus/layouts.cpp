/*
 * Stores each user's window and browse layouts in two per-user tables and reads them back in two
 * steps. A window step (ReadWindowStep) looks the title up and leaves its findings in the
 * per-context LayoutState. Each later browse step reads the next numbered browse row of that
 * title, so browse steps must follow their window step in the order the browses were made. Saving
 * (CONFBROWSE, then GUARDARDATOS and WriteBrowse) first creates or reindexes the tables, then
 * writes through LayoutTables, which opens both tables in one view and reselects the caller's area
 * when it goes away.
 */
#include "framework/menus/layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/data/locks.h"
#include "framework/data/logged_user.h"
#include "framework/data/message_hook.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/views.h"
#include "framework/users/users_files.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace layouts_table {

using namespace xb::literals;

// The module state: what the last window step found, for the browse steps after it and for the
// host's two fixed windows.
struct LayoutState {
  // Set by every window step: true only for a row found by an exact seek. The iconic and maximised
  // flags are cleared whenever no row is found.
  bool found = false, iconic = false, zoomed = false;
  std::string title;  // the title found, cut to the key's width
  // Reset to 1 by each window step that finds its row, and advanced by every browse step after it,
  // so the Nth browse step reads browse N.
  int browse = 1;     // the number of the next browse of that window
  bool is_entries = false, is_chart = false;
  // The last rectangle seen for each fixed window, kept across window steps until a lookup misses
  // or DELCONFBRW runs.
  struct Remembered {
    bool known = false;
    int top = 0, left = 0, width = 0, height = 0;
  } entries, chart;
};
// One state per execution context, so a window step and the browse steps that follow it must run
// in the same context.
constinit ContextSlot<LayoutState> kLayoutState("window layouts");
LayoutState& State() { return CurrentContext().Get(kLayoutState); }

// Keeps at most `width` characters; a shorter string comes back whole.
std::string Cut(std::string_view s, std::size_t width) {
  return std::string(s.substr(0, std::min(s.size(), width)));
}
// Pads with blanks or truncates to exactly `width`, so every key has the table's fixed width.
std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}
// The window table's key of a title: its first 64 characters, padded to the key's whole width.
std::string WindowKey(std::string_view title) {
  // "Clientes" becomes "Clientes" plus 56 blanks, so an exact seek cannot land on a longer title
  // that starts the same way.
  return Padded(Cut(title, kLayoutTitleWidth), kLayoutTitleWidth);
}
// The browse table's key: the trimmed title and the browse's number in two characters.
std::string BrowseKey(std::string_view title, int n) {
  // With title "Clientes" and n = 3 the key is "Clientes 3" padded to 66; with n = 12 it is
  // "Clientes12".
  std::string number = std::to_string(n);
  // One-digit numbers get a leading blank so that every number fills two characters.
  if (number.size() < 2) number.insert(0, 2 - number.size(), ' ');
  const std::string trimmed(TrimTrailingBlanks(Cut(title, kLayoutTitleWidth)));
  // A full 64-character title plus two digits fills the 66-character key exactly.
  return Padded(Cut(trimmed + number, kLayoutBrowseKeyWidth), kLayoutBrowseKeyWidth);
}

std::string UserCode(const Value& user) {
  // A text argument names the user. Any other value, nil by default, falls back to the logged
  // user's code. Blanks are trimmed from both ends.
  return std::string(TrimBlanks((user.IsText() ? user : CCODUSER()).AsText()));
}
std::string LayoutFolder() {
  std::string folder(TrimBlanks(CPATHSTART().AsText()));
  // Adds a backslash unless the folder is empty or already ends in a backslash or a drive colon.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != ':') folder += '\\';
  return folder;
}

int IntField(db::WorkArea& area, std::string_view name) {
  const Value v = FieldNamed(area, name);
  // Rounds to the nearest whole number. A value that is not a number reads as 0.
  return v.IsNumber() ? static_cast<int>(std::lround(v.num())) : 0;
}
bool LogicalField(db::WorkArea& area, std::string_view name) {
  const Value v = FieldNamed(area, name);
  return v.IsLogical() && v.logical();
}
// A whole number for a numeric field of `width` digits; a value the field cannot hold is stored
// as 0 rather than as a field of asterisks.
void PutInt(db::WorkArea& area, std::string_view name, int64_t v, int width = 4) {
  // `high` is 10^width. For width 4 that is 10000 and `low` is -999, because a minus sign takes
  // one digit. So 12345 and -1000 are stored as 0, while -999 is kept.
  int64_t high = 1;
  for (int i = 0; i < width; ++i) high *= 10;
  const int64_t low = -(high / 10) + 1;
  PutNamed(area, name, Value::Int(v >= high || v < low ? 0 : v));
}

// The first field the table lacks (or holds with another type), "" when none.
std::string MissingField(db::WorkArea& area, const std::vector<db::FieldSpec>& fields) {
  // Compares only each field's presence and the first letter of its type. Field lengths are not
  // checked.
  const Value structure = area.Struct();
  for (const db::FieldSpec& f : fields) {
    const int index = area.FieldIndex(f.name);
    if (index < 0) return f.name;
    // Each row of the structure array carries the type letter in its second element.
    const std::vector<Value>& row = structure.array()->items[index].array()->items;
    const std::string type = row.size() > 1 ? std::string(row[1].AsText()) : std::string();
    if (type.empty() || type[0] != f.type) return f.name;
  }
  return {};
}

// Whether the table has the fields and the tag the layouts need; when `report`, says what is
// wrong with it.
bool Usable(db::WorkArea& area, const std::vector<db::FieldSpec>& fields, std::string_view tag,
            bool report) {
  std::string missing = MissingField(area, fields);
  // Usable only when every field is present and the tag exists. A missing field is reported in
  // preference to a missing tag.
  if (missing.empty() && area.OrderByTag(tag) > 0) return true;
  if (report) {
    const std::string what =
        missing.empty() ? std::string("el índice "_w) + std::string(tag) : "el campo " + missing;
    MSGSTOP(std::string("La tabla de posiciones de ventanas "_w) + area.file() +
                std::string(" está dañada: falta "_w) + what +
                std::string(". No se guarda la posición de la ventana."_w),
            std::string("Atención"_w));
  }
  return false;
}

// Both tables of the current user opened through one view (order of their tag), the selected
// area put back when it closes. ok() is false when they could not be opened (after the view's
// message unless quiet) or are not usable.
class LayoutTables {
 public:
  // Both tables are named after the user code and added to one view in the start folder. The
  // aliases come back through the out-parameters.
  LayoutTables(bool quiet, bool report_damage, bool exclusive = false)
      : selected_(db::Areas().current()) {
    ViewAddOptions in_start;
    in_start.path = LayoutFolder();
    const std::string user = UserCode({});
    VIEWBEGIN(quiet);
    VIEWADD("CnfBrw" + user, &windows_alias_, {}, exclusive ? "EXCLUSIVE" : "", in_start);
    VIEWADD("CnfLbx" + user, &browses_alias_, {}, exclusive ? "EXCLUSIVE" : "", in_start);
    view_ = NOPENVIEW();
    // When the view did not open, ok_ stays false. The destructor then skips RESTOREVIEW but still
    // reselects the caller's area.
    if (view_ == 0) return;
    windows_ = AreaNamed(windows_alias_);
    browses_ = AreaNamed(browses_alias_);
    if (windows_ == nullptr || browses_ == nullptr) return;
    // The exclusive open exists only to build the tags, so the tag check, which fails before
    // indexing, is skipped.
    if (exclusive) {
      ok_ = true;
      return;
    }
    ok_ = Usable(*windows_, CnfBrwStructure(), "cTitulo", report_damage) &&
          Usable(*browses_, CnfLbxStructure(), "cTitWndLB", report_damage);
    // Each table is ordered by its key tag so that Seek on WindowKey and BrowseKey finds the rows.
    if (ok_) {
      windows_->SetOrder(windows_->OrderByTag("cTitulo"));
      browses_->SetOrder(browses_->OrderByTag("cTitWndLB"));
    }
  }
  ~LayoutTables() {
    if (view_ != 0) RESTOREVIEW(view_);
    db::Areas().Select(selected_);
  }
  // Copying is deleted: a copy would restore the same view twice.
  LayoutTables(const LayoutTables&) = delete;
  LayoutTables& operator=(const LayoutTables&) = delete;

  bool ok() const { return ok_; }
  db::WorkArea& windows() { return *windows_; }
  db::WorkArea& browses() { return *browses_; }

 private:
  // The area current at construction, selected again by the destructor.
  int selected_;
  int view_ = 0;
  std::string windows_alias_, browses_alias_;
  db::WorkArea* windows_ = nullptr;
  db::WorkArea* browses_ = nullptr;
  bool ok_ = false;
};

// Reading needs both tables and both index files. A read never creates or rebuilds anything; only
// saving does.
bool AllFourFilesExist() {
  const std::string brw = CnfBrwFile(), lbx = CnfLbxFile();
  return WindowsFileExists(brw) && WindowsFileExists(lbx) &&
         WindowsFileExists(IndexFileOf(brw)) && WindowsFileExists(IndexFileOf(lbx));
}

// Ignores a value that is not an array and any index past its end, so a short caller array keeps
// what it has.
void SetElement(const Value& array, std::size_t i, Value v) {
  if (!array.IsArray()) return;
  std::vector<Value>& items = array.array()->items;
  if (i < items.size()) items[i] = std::move(v);
}

// A number is taken as a handle, and a TWindow object gives its hWnd. Anything else gives 0, which
// means no coordinate conversion.
gui::Hwnd HwndOf(const Value& window) {
  if (window.IsNumber()) return static_cast<gui::Hwnd>(window.num());
  if (window.IsObject()) {
    if (auto* w = dynamic_cast<ui::TWindow*>(window.object().get())) return w->hWnd;
  }
  return 0;
}

void ReadWindowStep(std::string_view title, const Value& rect, const Value& ref_window) {
  LayoutState& s = State();
  // Cleared on every call, so LayoutIsFixedWindow describes only this lookup.
  s.is_entries = s.is_chart = false;
  // Missing or unopenable tables clear the found flags but keep the remembered fixed-window
  // rectangles.
  if (!AllFourFilesExist()) {
    s.found = s.iconic = s.zoomed = false;
    return;
  }
  LayoutTables tables(/*quiet=*/true, /*report_damage=*/false);
  if (!tables.ok()) {
    s.found = s.iconic = s.zoomed = false;
    return;
  }
  db::WorkArea& t = tables.windows();
  // A miss also forgets both remembered rectangles, so NCOORASIEN and NCOORPGC then answer 0.
  if (!t.Seek(Value::Text(WindowKey(title)), /*soft=*/false)) {
    s.found = s.iconic = s.zoomed = false;
    s.entries.known = s.chart.known = false;
    return;
  }
  s.found = true;
  s.iconic = LogicalField(t, "lIconic");
  s.zoomed = LogicalField(t, "lZoomed");
  s.title = Cut(title, kLayoutTitleWidth);
  s.browse = 1;
  const std::string trimmed(TrimBlanks(title));
  s.is_entries = trimmed == kEntriesWindowTitle;
  s.is_chart = trimmed == kChartWindowTitle;
  // For an iconic or maximised window the caller's rectangle is left alone, and a fixed window's
  // remembered rectangle is not updated.
  if (s.iconic || s.zoomed) return;
  int top = IntField(t, "nTop"), left = IntField(t, "nLeft");
  // Stored right and bottom are one less than the edges. With left 100 and right 499, for example,
  // width is 399, and the rectangle returned below gets right = left + 399.
  const int width = IntField(t, "nRight") - left;
  const int height = IntField(t, "nBottom") - top;
  // Only the top-left corner is converted to the reference window's client coordinates; the size
  // is kept.
  if (const gui::Hwnd ref = HwndOf(ref_window); ref != 0) {
    const gui::Point p = gui::ScreenToClient(ref, {left, top});
    left = p.x;
    top = p.y;
  }
  // The fixed windows are placed by the host, which asks for their rectangle itself.
  if (title == kEntriesWindowTitle || title == kChartWindowTitle) {
    // Width and height get one added back, so a window saved from 100 to 499 is remembered as 400
    // wide.
    LayoutState::Remembered& r = title == kEntriesWindowTitle ? s.entries : s.chart;
    r = {true, top, left, width + 1, height + 1};
    return;
  }
  // The caller's array is taken as {top, left, bottom, right}.
  SetElement(rect, 0, Value::Int(top));
  SetElement(rect, 1, Value::Int(left));
  SetElement(rect, 2, Value::Int(top + height));
  SetElement(rect, 3, Value::Int(left + width));
}

bool ReadBrowseStep(const Value& widths, const Value& font) {
  LayoutState& s = State();
  if (!s.found) return false;
  // The number is used up before any check. A browse whose row is missing still advances the
  // counter, so later browses keep the numbers they were saved under.
  const int n = s.browse++;
  // If the window step found nothing, the counter does not move at all.
  if (!AllFourFilesExist()) return false;
  LayoutTables tables(/*quiet=*/true, /*report_damage=*/false);
  if (!tables.ok()) return false;
  db::WorkArea& t = tables.browses();
  if (!t.Seek(Value::Text(BrowseKey(s.title, n)), /*soft=*/false)) return false;
  // Fills only as many widths as the caller's array holds, at most 50. Elements past 50 keep their
  // values.
  if (widths.IsArray()) {
    std::vector<Value>& items = widths.array()->items;
    for (std::size_t i = 0; i < items.size() && i < kLayoutColumns; ++i)
      items[i] = Value::Int(IntField(t, "nCol" + std::to_string(i + 1)));
  }
  if (font.IsArray()) {
    std::vector<Value>& f = font.array()->items;
    // The whole font array is replaced by 16 elements, whatever it held before. The face has its
    // trailing blanks trimmed, and the colour comes last.
    f = {Value::Text(TrimTrailingBlanks(FieldNamed(t, "cFaceName").AsText())),
         Value::Int(IntField(t, "nWidth")),
         Value::Int(IntField(t, "nHeight")),
         Value::Logical(LogicalField(t, "lBold")),
         Value::Int(IntField(t, "nEscapemen")),
         Value::Int(IntField(t, "nOrientati")),
         Value::Int(IntField(t, "nWeight")),
         Value::Logical(LogicalField(t, "lItalic")),
         Value::Logical(LogicalField(t, "lUnderline")),
         Value::Logical(LogicalField(t, "lStrikeOut")),
         Value::Int(IntField(t, "nCharSet")),
         Value::Int(IntField(t, "nOutPrecis")),
         Value::Int(IntField(t, "nClipPreci")),
         Value::Int(IntField(t, "nQuality")),
         Value::Int(IntField(t, "nPitchFami")),
         Value::Int(IntField(t, "nColor"))};
  }
  return true;
}

// Goes to the row of `key`, appending it when missing, and locks it; false (after the lock
// message) when the row cannot be locked or appended.
bool RowFor(db::WorkArea& t, const std::string& key) {
  // LNETRECLOCK and LNETRECADD act on the current area, hence the scoped selection of `t`. A found
  // row is locked; otherwise a new row is appended for the caller to fill.
  db::ScopedCurrent current(t.number());
  if (t.Seek(Value::Text(key), /*soft=*/false)) return LNETRECLOCK();
  if (!LNETRECADD()) {
    MSGALERT(std::string("No se puede añadir un registro a "_w) + t.file(),
             std::string("Acceso denegado"_w));
    return false;
  }
  return true;
}

void WriteBrowse(db::WorkArea& t, const std::string& key, ui::TWBrowse& browse) {
  // When the row cannot be locked or added, nothing is written and nothing needs unlocking.
  if (!RowFor(t, key)) return;
  PutNamed(t, "cTitWndLB", Value::Text(key));
  const std::vector<int> widths = browse.GetColSizes();
  // All 50 columns are written, with 0 for columns the browse lacks, so a narrower browse clears
  // widths left from an earlier save.
  for (int i = 0; i < kLayoutColumns; ++i) {
    const int w = i < static_cast<int>(widths.size()) ? widths[i] : 0;
    // PutInt's four-digit limit also turns any width from 10000 up into 0.
    PutInt(t, "nCol" + std::to_string(i + 1), w > 32767 ? 0 : w);
  }
  // Uses the browse's own font, else the font it paints with. Without either, a
  // default-constructed LogFont is stored.
  gui::FontPtr font = browse.oFont ? browse.oFont->hFont() : browse.PaintFont();
  gui::LogFont lf;
  if (font) lf = font->log_font();
  PutNamed(t, "cFaceName", Value::Text(lf.face));
  // nWidth is written as a 12,6 number directly, without PutInt's range check.
  PutNamed(t, "nWidth", Value::Num(-std::abs(lf.width), 12, 6));
  PutInt(t, "nHeight", -std::abs(lf.height));
  PutInt(t, "nEscapemen", lf.escapement);
  PutInt(t, "nOrientati", lf.orientation);
  PutInt(t, "nWeight", lf.weight);
  // Bold is derived from the weight, so a weight equal to normal is stored as not bold.
  PutNamed(t, "lBold", Value::Logical(lf.weight > gui::kFwNormal));
  PutNamed(t, "lItalic", Value::Logical(lf.italic));
  PutNamed(t, "lUnderline", Value::Logical(lf.underline));
  PutNamed(t, "lStrikeOut", Value::Logical(lf.strike_out));
  PutInt(t, "nCharSet", lf.char_set);
  PutInt(t, "nOutPrecis", lf.out_precision);
  PutInt(t, "nClipPreci", lf.clip_precision);
  PutInt(t, "nQuality", lf.quality);
  // Pitch and family, and the colour, use twelve digits, so larger values fit.
  PutInt(t, "nPitchFami", lf.pitch_and_family, 12);
  // While the rows alternate their colours nClrText is the stripes' block; the browse's own
  // text colour is then nxClrText.
  const Value& colour = browse.nClrText.IsNumber() ? browse.nClrText : browse.nxClrText;
  // A non-numeric colour is stored as 0. A numeric one is truncated, not rounded.
  PutInt(t, "nColor", colour.IsNumber() ? static_cast<int64_t>(colour.num()) : 0, 12);
  t.Unlock();
}

// Accepts one browse or an array of them. Elements that are not browses are dropped, which shifts
// the numbers of the browses after them.
std::vector<ui::TWBrowse*> BrowsesOf(const Value& v) {
  std::vector<ui::TWBrowse*> out;
  auto add = [&out](const Value& one) {
    if (!one.IsObject()) return;
    if (auto* b = dynamic_cast<ui::TWBrowse*>(one.object().get())) out.push_back(b);
  };
  if (v.IsArray()) {
    for (const Value& one : v.array()->items) add(one);
  } else {
    add(v);
  }
  return out;
}

ui::TWindow* WindowOf(const Value& v) {
  return v.IsObject() ? dynamic_cast<ui::TWindow*>(v.object().get()) : nullptr;
}

// Elements 2 and 3 receive the width and height, not bottom and right. The result is 1 when a
// rectangle is known, else 0 with the array untouched.
int Coordinates(const LayoutState::Remembered& r, const Value& rect) {
  if (!r.known) return 0;
  SetElement(rect, 0, Value::Int(r.top));
  SetElement(rect, 1, Value::Int(r.left));
  SetElement(rect, 2, Value::Int(r.width));
  SetElement(rect, 3, Value::Int(r.height));
  return 1;
}

void ReportNoIndex(const std::string& table) {
  MSGSTOP(std::string("No se pueden crear los índices de la tabla de posiciones de ventanas "_w) +
              table + std::string(". No se guarda la posición de la ventana."_w),
          std::string("Atención"_w));
}

}  // namespace layouts_table

// cTitulo's width must equal kLayoutTitleWidth for WindowKey's padded seek to match.
std::vector<db::FieldSpec> CnfBrwStructure() {
  return {{"cTitulo", 'C', 64, 0}, {"nTop", 'N', 4, 0},    {"nLeft", 'N', 4, 0},
          {"nBottom", 'N', 4, 0},  {"nRight", 'N', 4, 0},  {"lIconic", 'L', 1, 0},
          {"lZoomed", 'L', 1, 0},  {"nListBox", 'N', 2, 0}};
}

std::vector<db::FieldSpec> CnfLbxStructure() {
  // The key's width equals kLayoutBrowseKeyWidth. MissingField checks only names and type letters,
  // so a table built with other widths still passes Usable.
  std::vector<db::FieldSpec> fields = {{"cTitWndLB", 'C', 66, 0}};
  for (int i = 1; i <= kLayoutColumns; ++i)
    fields.push_back({"nCol" + std::to_string(i), 'N', 4, 0});
  const std::vector<db::FieldSpec> font = {
      {"cFaceName", 'C', 32, 0}, {"nWidth", 'N', 12, 6},     {"nHeight", 'N', 4, 0},
      {"nEscapemen", 'N', 4, 0}, {"nOrientati", 'N', 4, 0},  {"nWeight", 'N', 4, 0},
      {"lBold", 'L', 1, 0},      {"lItalic", 'L', 1, 0},     {"lUnderline", 'L', 1, 0},
      {"lStrikeOut", 'L', 1, 0}, {"nCharSet", 'N', 4, 0},    {"nOutPrecis", 'N', 4, 0},
      {"nClipPreci", 'N', 4, 0}, {"nQuality", 'N', 4, 0},    {"nPitchFami", 'N', 12, 0},
      {"nColor", 'N', 12, 0}};
  fields.insert(fields.end(), font.begin(), font.end());
  return fields;
}

std::string CnfBrwFile(const Value& user) {
  // No extension is added for the index; IndexFileOf derives it from this name.
  return layouts_table::LayoutFolder() + "CnfBrw" + layouts_table::UserCode(user) + ".Dbf";
}
std::string CnfLbxFile(const Value& user) {
  return layouts_table::LayoutFolder() + "CnfLbx" + layouts_table::UserCode(user) + ".Dbf";
}

bool LEERCONFBROWSE(std::string_view title, const Value& rect, int step, const Value& font,
                    const Value& ref_window) {
  using namespace layouts_table;
  // Step 1 returns whether the title was found; step 2 returns whether the next browse row was
  // found.
  if (step == 1) {
    ReadWindowStep(title, rect, ref_window);
    return State().found;
  }
  if (step == 2) return ReadBrowseStep(rect, font);
  // Any other step does nothing and changes no state.
  return false;
}

bool LayoutFound() { return layouts_table::State().found; }
// Guarded by the found flag, so a failed lookup reads as neither iconic nor maximised.
bool LayoutIconic() { return LayoutFound() && layouts_table::State().iconic; }
bool LayoutZoomed() { return LayoutFound() && layouts_table::State().zoomed; }
// Both flags are true only after a found row whose trimmed title is a fixed window's.
bool LayoutIsFixedWindow() {
  return layouts_table::State().is_entries || layouts_table::State().is_chart;
}

void GUARDARDATOS(ui::TWindow& window, const std::vector<ui::TWBrowse*>& browses,
                  db::WorkArea& windows, db::WorkArea& browses_table) {
  using namespace layouts_table;
  // A window without a handle is not saved.
  if (window.hWnd == 0) return;
  const std::string title = Cut(window.GetText(), kLayoutTitleWidth);
  const gui::Rect r = gui::GetWindowRect(window.hWnd);
  // When the window's top is above the screen, nothing is written, neither the window row nor its
  // browses.
  if (r.top < 0) return;
  const std::string key = WindowKey(title);
  if (RowFor(windows, key)) {
    PutNamed(windows, "cTitulo", Value::Text(key));
    PutInt(windows, "nTop", r.top);
    PutInt(windows, "nLeft", r.left);
    // Stored as one less than the rectangle's edges; ReadWindowStep and NCOORASIEN add the one
    // back.
    PutInt(windows, "nBottom", r.bottom - 1);
    PutInt(windows, "nRight", r.right - 1);
    PutNamed(windows, "lIconic", Value::Logical(gui::IsIconic(window.hWnd)));
    PutNamed(windows, "lZoomed", Value::Logical(gui::IsZoomed(window.hWnd)));
    // At least 1 even when no browses are given. Two digits make any count above 99 store as 0.
    PutInt(windows, "nListBox", std::max<int64_t>(1, static_cast<int64_t>(browses.size())), 2);
    windows.Unlock();
  }
  // Browses are numbered by their position in the vector. A null entry is skipped but keeps its
  // number, so the numbers match ReadBrowseStep's counting.
  for (std::size_t i = 0; i < browses.size(); ++i) {
    if (browses[i] != nullptr)
      WriteBrowse(browses_table, BrowseKey(title, static_cast<int>(i + 1)), *browses[i]);
  }
}

bool CONFBROWSE(ui::TWindow& window, const std::vector<ui::TWBrowse*>& browses) {
  using namespace layouts_table;
  const std::string brw = CnfBrwFile(), lbx = CnfLbxFile();
  bool saved = false;
  bool ready = true;
  // A missing table goes through CREARBASEDEDATOS, which also builds indexes. Existing tables with
  // a missing index only get NTXCONFBRW.
  if (!WindowsFileExists(brw) || !WindowsFileExists(lbx)) {
    ready = CREARBASEDEDATOS();
  } else if (!WindowsFileExists(IndexFileOf(brw)) || !WindowsFileExists(IndexFileOf(lbx))) {
    ready = NTXCONFBRW();
    if (!ready) ReportNoIndex(brw);
  }
  if (ready) {
    LayoutTables tables(/*quiet=*/false, /*report_damage=*/true);
    if (tables.ok()) {
      GUARDARDATOS(window, browses, tables.windows(), tables.browses());
      saved = true;
    }
  }
  // The first bar checked is oBar, else oTop, followed by left, right and bottom.
  const std::shared_ptr<ui::TControl> bars[] = {window.oBar ? window.oBar : window.oTop,
                                                window.oLeft, window.oRight, window.oBottom};
  for (std::size_t i = 0; i < std::size(bars); ++i) {
    const auto& bar = bars[i];
    if (!bar) continue;
    // Side bars count only when they are TBAR objects.
    if ((i == 1 || i == 2) && !bar->IsKindOf("TBAR")) continue;
    // Only the first qualifying bar is handled; the loop stops there.
    OCURSORHAND(bar->aControls, /*remove=*/true);
    break;
  }
  // Browses are detached even when nothing was saved.
  for (ui::TWBrowse* b : browses)
    if (b != nullptr) b->cAlias.clear();
  // True once the tables opened and GUARDARDATOS ran, even if a row's lock was refused.
  return saved;
}

bool CREARBASEDEDATOS() {
  using namespace layouts_table;
  const std::string brw = CnfBrwFile(), lbx = CnfLbxFile();
  const std::pair<std::string, std::vector<db::FieldSpec>> tables[] = {
      {brw, CnfBrwStructure()}, {lbx, CnfLbxStructure()}};
  // An existing table keeps its rows. The first table that cannot be created stops the function
  // before the other is tried.
  for (const auto& [file, structure] : tables) {
    if (WindowsFileExists(file)) continue;
    // An index left from an earlier table would describe other rows.
    if (const auto path = os::ResolvePath(IndexFileOf(file)); path.ok())
      os::EraseFile(path.value());
    // A failed creation returns false without building any index.
    if (!db::Areas().Create(file, structure)) {
      MSGSTOP(std::string("No se puede crear la tabla de posiciones de ventanas "_w) + file,
              std::string("Atención"_w));
      return false;
    }
  }
  // Indexes both tables, including one that already existed.
  if (NTXCONFBRW()) return true;
  ReportNoIndex(brw);
  return false;
}

bool NTXCONFBRW() {
  using namespace layouts_table;
  const std::string brw = CnfBrwFile(), lbx = CnfLbxFile();
  // Does nothing and returns false unless both tables exist.
  if (!WindowsFileExists(brw) || !WindowsFileExists(lbx)) return false;
  // Without its index file a table marked as having one would not open.
  CHECKMDX(brw);
  CHECKMDX(lbx);
  // Exclusive and quiet. LayoutTables skips the tag check in this mode because the tags are built
  // here.
  LayoutTables tables(/*quiet=*/true, /*report_damage=*/false, /*exclusive=*/true);
  if (!tables.ok()) return false;
  {
    // LIB_INDEXDATA works on the current area, so each table is selected in turn.
    db::ScopedCurrent current(tables.windows().number());
    LIB_INDEXDATA("cTitulo", "cTitulo");
  }
  {
    db::ScopedCurrent current(tables.browses().number());
    LIB_INDEXDATA("cTitWndLB", "cTitWndLB");
  }
  // Succeeds only when both tags can be found afterwards.
  return tables.windows().OrderByTag("cTitulo") > 0 && tables.browses().OrderByTag("cTitWndLB") > 0;
}

void DELCONFBRW(const Value& user) {
  using namespace layouts_table;
  // For each user table, the table itself and then its index are erased. A path that cannot be
  // resolved is skipped.
  for (const std::string& table : {CnfBrwFile(user), CnfLbxFile(user)}) {
    for (const std::string& file : {table, IndexFileOf(table)}) {
      if (const auto path = os::ResolvePath(file); path.ok()) os::EraseFile(path.value());
    }
  }
  // The remembered rectangles are forgotten whichever user's tables were erased. The found flags
  // of the last lookup stay.
  State().entries.known = State().chart.known = false;
}

int NCOORASIEN(const Value& rect) {
  using namespace layouts_table;
  const LayoutState& s = State();
  // 0 until some window step has remembered the entries window's rectangle.
  if (!s.entries.known) return 0;
  // 2 only when the last lookup was of the entries window itself and it was saved iconic or
  // maximised. The rectangle from an earlier lookup is then not handed out.
  if (s.found && s.is_entries && (s.iconic || s.zoomed)) return 2;
  return Coordinates(s.entries, rect);
}

int NCOORPGC(const Value& rect) {
  // Unlike NCOORASIEN, no iconic or maximised check: a known rectangle always gives 1.
  return layouts_table::Coordinates(layouts_table::State().chart, rect);
}

void RegisterLayoutFunctions(FunctionTable& table) {
  using namespace layouts_table;
  table.Register("LEERCONFBROWSE", [](Args a) {
    // The step defaults to 1 when the third argument is not given as a number.
    const int step = static_cast<int>(runtime_internal::IntArg(a[2], 1));
    // A non-text title becomes empty and is padded into an all-blank key.
    const std::string_view title = a[0].IsText() ? std::string_view(a[0].text()) : "";
    return Value::Logical(LEERCONFBROWSE(title, a[1], step, a[3], a[4]));
  });
  table.Register("CONFBROWSE", [](Args a) -> Value {
    // A first argument that is not a window returns false without touching bars or browses.
    if (ui::TWindow* window = WindowOf(a[0]))
      return Value::Logical(CONFBROWSE(*window, BrowsesOf(a[1])));
    return Value::Logical(false);
  });
  table.Register("CREARBASEDEDATOS", [](Args) { return Value::Logical(CREARBASEDEDATOS()); });
  table.Register("NTXCONFBRW", [](Args) { return Value::Logical(NTXCONFBRW()); });
  table.Register("DELCONFBRW", [](Args a) -> Value {
    DELCONFBRW(a[0]);
    return {};
  });
  table.Register("NCOORASIEN", [](Args a) { return Value::Int(NCOORASIEN(a[0])); });
  table.Register("NCOORPGC", [](Args a) { return Value::Int(NCOORPGC(a[0])); });
}

}  // namespace xb::framework
