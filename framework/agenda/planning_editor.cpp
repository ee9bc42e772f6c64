/*
 * Edits one planning in a modal dialog holding a title field, a year field, the list of day types
 * from ConcPlan and a 12 by 31 grid drawn into an off-screen picture, which each paint copies onto
 * the dialog. Run loads the row under its record lock (or blanks for a new one) and builds the
 * controls; on init it measures the grid (LCOORDEN) and draws the picture (LPINTAR0). Clicks
 * arrive through LPINCHAR and paint cells with the day type current in the list, one cell at a
 * time or as a shift-clicked rectangle whose first corner blinks on a timer. Accept writes the row
 * through WriteRow, Run releases the lock when the dialog ends, and LBORRABIT stops the timer and
 * frees the picture as it closes.
 */
#include "framework/agenda/planning_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/agenda/planning.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/locks.h"
#include "framework/data/startup.h"
#include "framework/data/validators.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {

namespace planning_editor {

using namespace xb::literals;

constexpr int kEditorDialog = 20054, kNoticeDialog = 20016;
constexpr int kYear = 102, kTitle = 103, kDayTypes = 107, kGrid = 300;
// Markers 100 and 200 are dialog controls whose positions only say where the grid's vertical and
// horizontal lines begin (see LCOORDEN).
constexpr int kVerticalMarker = 100, kHorizontalMarker = 200;
constexpr int kFirstLegend = 400;
constexpr int kAccept = 550, kCancel = 551, kHelp = 540;
constexpr int kNoticePicture = 600, kNoticeText = 120;
// A single timer id drives the blinking; at most one range is pending at a time.
constexpr uintptr_t kBlinkTimer = 1;
constexpr uint32_t kBlinkMillis = 750;
constexpr gui::ColorRef kPictureBack = 12632256;
// A click counts for a range only when exactly the left button and shift are down; any other key
// held with them makes it a plain click.
constexpr gui::WParam kLeftWithShift = gui::MK_LBUTTON | gui::MK_SHIFT;

// The colours of the default types A to E, in key order; their swatches are the five legends.
constexpr std::array<gui::ColorRef, 5> kLegendColours = {128, 65535, 8421504, 16711680, 8388608};

Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

// Cuts the text to width or pads it with blanks: ("ab", 4) gives "ab  " and ("abcdef", 4) gives
// "abcd".
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// Digits only, at most four after trimming: " 2024" gives 2024, while "20a4", a blank text and
// "12345" give 0, so 0 means no year.
int YearOf(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.size() > 4) return 0;
  int year = 0;
  for (const char c : trimmed) {
    if (c < '0' || c > '9') return 0;
    year = year * 10 + (c - '0');
  }
  return year;
}

// A cell of the grid: month row and day column, 1-based.
struct Cell {
  int month = 0, day = 0;
};

// Holds one editing session: the record in memory, the lock, the controls and the picture. record_
// holds what is saved and picture_ what is shown; MARCARUNO keeps them in step, except for a
// pending range's first cell, which is shown on screen only.
class Editor {
 public:
  Editor(PlanningEditMode mode, db::WorkArea& plannings, db::WorkArea& day_types)
      : mode_(mode), plannings_(plannings), day_types_(day_types) {}

  bool Run(ui::TWindow* owner);

 private:
  bool viewing() const { return mode_ == PlanningEditMode::kView; }

  // ---- controls
  void MakeControls();
  void MakeDayTypeList();
  void RenameDayType();
  bool TitleValid();
  bool YearValid();
  bool ReadyToSave();
  bool TitleTaken(std::string_view title);

  // ---- the grid
  void LCOORDEN();
  void LPINTAR0();
  void DrawPicture();
  gui::Rect CellRect(int month, int day) const;  // relative to the grid
  void PaintCell(gui::Dc& dc, const gui::Rect& cell, gui::ColorRef colour, char letter,
                 const gui::FontPtr& font, bool with_letter = true);
  std::optional<Cell> CellAt(int y, int x) const;
  bool InsideGrid(int y, int x) const;
  void NUEVOANIO(int year);
  void MARCARUNO(int month, int day, bool store, bool into_picture);
  void LPINCHAR(int y, int x, gui::WParam keys);
  void StartRange(const Cell& cell);
  void EndRange(const Cell& end);
  void AbandonRange();
  void Blink();
  void RestoreFromPicture(const gui::Rect& cell);
  void CopyPicture(gui::Dc& dc);

  // ---- saving
  void ACTPLANN();
  bool WriteRow();
  void LBORRABIT();

  PlanningEditMode mode_;
  db::WorkArea& plannings_;
  db::WorkArea& day_types_;
  PlanningRecord record_;
  int filled_year_ = 0;  // the year whose days the month strings hold (0: none yet)
  // Set only once WriteRow succeeds; Run answers it.
  bool saved_ = false;
  uint32_t locked_ = 0;  // the row locked for a change or a view (0: a new planning)
  // Swatch bitmaps by colour, loaded once in Run for the day-type list's colour column.
  std::map<gui::ColorRef, Value> swatches_;

  std::shared_ptr<ui::TDialog> dialog_;
  std::shared_ptr<ui::TGet> title_get_, year_get_;
  // Shared with the gets' blocks, which update them as the user types. WriteRow takes the title
  // from title_ and the year from record_.year, which NUEVOANIO sets from year_.
  std::shared_ptr<Value> title_, year_;
  std::shared_ptr<ui::TWBrowse> list_;
  // Holds the legends and buttons made in MakeControls for the life of the dialog.
  std::vector<std::shared_ptr<ui::TControl>> keep_;

  // Grid geometry, in the dialog's client coordinates.
  int grid_left_ = 0, grid_top_ = 0, grid_width_ = 0, grid_height_ = 0;
  // The sizes are fractional so that 31 columns and 12 rows fill the grid exactly; each edge is
  // truncated where it is used.
  double cell_width_ = 1, cell_height_ = 1;
  int horizontal_offset_ = 0, vertical_offset_ = 0;
  gui::BitmapPtr picture_;
  std::optional<gui::Dc> picture_dc_;
  // True while NUEVOANIO rebuilds the picture, so that paints skip the copy meanwhile.
  bool suppress_copy_ = false;
  // picture_font_ is the dialog's font, used when the whole picture is drawn; mark_font_ is the
  // small bold Arial used for cells painted by clicks.
  gui::FontPtr picture_font_, mark_font_;

  // The pending range.
  bool range_pending_ = false;
  Cell range_start_;
  // In client coordinates, ready for the screen DC; the colour and letter below are the first
  // cell's, kept for Blink.
  gui::Rect range_rect_;
  gui::ColorRef range_colour_ = 0;
  char range_letter_ = ' ';
  int blink_phase_ = 0;
};

bool Editor::Run(ui::TWindow* owner) {
  KeepPlace keep(plannings_);
  plannings_.SetOrder(plannings_.OrderByTag("PlanWTit"));
  for (const PlanningSwatch& s : PlanningSwatches())
    swatches_[s.colour] = ui::XLOADBITMAP(Value(), Value::Text(std::string(s.resource)));

  if (mode_ == PlanningEditMode::kNew) {
    // A new planning starts all blank; its month strings are filled only once a year is entered
    // (YearValid).
    record_.title.assign(35, ' ');
    record_.year.assign(4, ' ');
    for (std::string& m : record_.months) m.assign(kPlanningDays, ' ');
  } else {
    // There is nothing to change or view at end of file or on a deleted row; Run then answers
    // false and opens no dialog.
    if (plannings_.Eof() || plannings_.Deleted()) return false;
    const int selected = db::Areas().current();
    // LNETRECLOCK locks in the selected area, so the planning's area is selected for it and the
    // caller's selection is put back at once.
    db::Areas().Select(plannings_.number());
    const bool got = LNETRECLOCK(1);
    db::Areas().Select(selected);
    if (!got) return false;
    locked_ = plannings_.RecNo();  // the lock read the row as stored now
    // Each field is padded to its width, so every month string has one character per day even when
    // the stored text is shorter.
    record_.title = Padded(FieldNamed(plannings_, "cTitulo").AsText(), 35);
    record_.year = Padded(FieldNamed(plannings_, "cAnio").AsText(), 4);
    for (int m = 1; m <= kPlanningMonths; ++m) {
      record_.months[static_cast<std::size_t>(m - 1)] =
          Padded(FieldNamed(plannings_, "Mes" + std::to_string(m)).AsText(), kPlanningDays);
    }
    // filled_year_ records the year the loaded month strings belong to, so YearValid does not
    // refill them.
    filled_year_ = YearOf(record_.year);
  }

  ui::TDialog::Options o;
  o.resource = gui::ResourceName(kEditorDialog);
  o.owner = owner;
  o.font = DialogFont();
  o.help_id = kPlanningHelpId;
  dialog_ = ui::TDialog::New(o);
  picture_font_ = o.font != nullptr ? o.font->hFont() : nullptr;
  mark_font_ = kit::TFont::New("Arial", 5, -11, /*bold=*/true)->hFont();
  MakeControls();

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  a.init = [this](ui::TDialog& d) {
    // The grid control is hidden: the picture is drawn in its place, and the control serves only
    // for its position.
    if (const gui::Hwnd grid = gui::GetDlgItem(d.hWnd, kGrid); grid != 0)
      gui::ShowWindow(grid, gui::SW_HIDE);
    // Title and year can be set only for a new planning; in the other modes the row keeps them.
    if (mode_ != PlanningEditMode::kNew) {
      gui::EnableWindow(gui::GetDlgItem(d.hWnd, kTitle), false);
      gui::EnableWindow(gui::GetDlgItem(d.hWnd, kYear), false);
    }
    // In view mode only Accept closes the dialog, and the day-type list cannot be used.
    if (viewing()) {
      gui::EnableWindow(gui::GetDlgItem(d.hWnd, kCancel), false);
      if (list_ != nullptr) gui::EnableWindow(list_->hWnd, false);
    }
    // Geometry comes first, because DrawPicture sizes its bitmap and lines from what LCOORDEN
    // measures.
    LCOORDEN();
    LPINTAR0();
    return true;
  };
  a.painted = [this](gui::Dc& dc, const gui::PaintStruct&) -> gui::LResult {
    // Each paint copies the picture onto the grid's place and refreshes the list.
    CopyPicture(dc);
    if (list_ != nullptr) list_->Refresh();
    return 0;
  };
  a.l_clicked = Block([this](Args args) {
    // The click's arguments come as y, x and the key flags, in that order.
    LPINCHAR(static_cast<int>(args[0].AsNumber(0)), static_cast<int>(args[1].AsNumber(0)),
             static_cast<gui::WParam>(args[2].AsNumber(0)));
    return Value();
  });
  a.valid = [this] {
    // Runs whenever the dialog closes, so the timer whose callback refers to this editor is
    // stopped before Run returns.
    LBORRABIT();
    return true;
  };
  dialog_->Activate(a);

  // The lock taken for a change or a view is released here; WriteRow already unlocked a new
  // planning's row.
  if (locked_ != 0) plannings_.UnlockRecord(locked_);
  return saved_;
}

// ---- controls

void Editor::MakeControls() {
  ui::TDialog& dlg = *dialog_;
  title_ = std::make_shared<Value>(Value::Text(record_.title));
  year_ = std::make_shared<Value>(Value::Text(record_.year));
  const bool is_new = mode_ == PlanningEditMode::kNew;

  // Each get's block stores a text it is given and answers the shared value. The block in slot 5
  // runs the given check, and the one in slot 12 answers is_new.
  auto make_get = [&](int id, std::shared_ptr<Value> var, std::string_view picture,
                      std::function<bool()> valid) {
    auto get = std::make_shared<ui::TGet>();
    std::vector<Value> args(14);
    args[0] = Value::Int(id);
    args[1] = Block([var](Args x) {
      if (x.size() > 0 && x[0].IsText()) *var = x[0];
      return *var;
    });
    args[2] = Value::FromObject(dialog_);
    args[3] = Value::Int(kPlanningHelpId);
    if (!picture.empty()) args[4] = Value::Text(std::string(picture));
    args[5] = Block([valid = std::move(valid)](Args) { return Value::Logical(valid()); });
    args[12] = Block([is_new](Args) { return Value::Logical(is_new); });
    get->ReDefine(Args(args));
    return get;
  };
  title_get_ = make_get(kTitle, title_, "", [this] { return TitleValid(); });
  // The year get uses the picture "9999"; YearOf still refuses anything that is not digits.
  year_get_ = make_get(kYear, year_, "9999", [this] { return YearValid(); });

  MakeDayTypeList();

  // The legends of the five fixed day types: the swatches of their colours.
  for (std::size_t i = 0; i < kLegendColours.size(); ++i) {
    keep_.push_back(ui::TBitmap::ReDefine(kFirstLegend + static_cast<int>(i),
                                          Value::Text(std::string(SwatchOf(kLegendColours[i]))),
                                          "", &dlg));
  }
  keep_.push_back(ActionButton(dlg, kAccept, [this] { ACTPLANN(); }));
  keep_.push_back(ActionButton(dlg, kCancel, [this] { dialog_->End(2); }, /*cancels=*/true));
  // The help button keeps the raw dialog pointer and sends it an F1 key-down.
  ui::TDialog* raw = dialog_.get();
  keep_.push_back(ActionButton(
      dlg, kHelp, [raw] { gui::SendMessage(raw->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); }, true));
}

void Editor::MakeDayTypeList() {
  // The line block captures pointers into the editor; the list belongs to the dialog, which ends
  // inside Run.
  db::WorkArea* types = &day_types_;
  auto* swatches = &swatches_;
  std::vector<Value> args(24);
  args[0] = Value::Int(kDayTypes);
  // Each line shows the swatch of the row's nColor and its description; a colour outside the
  // sixteen shows an empty text.
  args[1] = Block([types, swatches](Args) {
    const auto colour = static_cast<gui::ColorRef>(FieldNamed(*types, "nColor").AsNumber(0));
    const auto found = swatches->find(colour);
    return Value::NewArray({found != swatches->end() ? found->second : Value::Text(""),
                            FieldNamed(*types, "cConcep")});
  });
  args[2] = Value::FromObject(dialog_);
  args[3] = Value::NewArray({Value::Text("Color"), Value::Text("Descripción"_w)});
  args[4] = Value::NewArray({Value::Int(60), Value::Int(160)});
  // The block in slot 9 renames the current day type.
  args[9] = Block([this](Args) {
    RenameDayType();
    return Value();
  });
  args[17] = Value::Text(day_types_.alias());
  list_ = ui::TWBrowse::ReDefine(Args(std::span<Value>(args)));
  // The list starts on the first day type, which clicks paint with until another row is chosen.
  day_types_.GoTop();
}

// A double click on a day type from "H" on gives it a new name, stored under its lock.
void Editor::RenameDayType() {
  if (viewing() || list_ == nullptr || day_types_.Eof()) return;
  const std::string key(TrimBlanks(FieldNamed(day_types_, "cClave").AsText()));
  // A blank key is refused here, and so are keys A to E (DayTypeRenamable).
  if (key.empty() || !DayTypeRenamable(key[0])) return;
  Value name = FieldNamed(day_types_, "cConcep");
  // lEditCol edits column 2 in place; if it does not confirm, nothing is written.
  if (!list_->lEditCol(2, &name, {}, {}, ui::NCLRENA1(), ui::NCLRENA2())) return;
  const int selected = db::Areas().current();
  // Selected for LNETRECLOCK, which locks in the current area; a refused lock leaves the stored
  // name as it was.
  db::Areas().Select(day_types_.number());
  if (LNETRECLOCK(1)) {
    const uint32_t recno = day_types_.RecNo();
    // Padded to the 20 characters of cConcep.
    PutNamed(day_types_, "cConcep", Value::Text(Padded(name.AsText(), 20)));
    day_types_.Commit();
    day_types_.UnlockRecord(recno);
  }
  db::Areas().Select(selected);
  list_->Refresh();
}

// The trimmed title is padded to 35 and upper-cased to match the Upper( cTitulo ) tag:
// "vacaciones" is sought as "VACACIONES" followed by 25 blanks.
bool Editor::TitleTaken(std::string_view title) {
  KeepPlace keep(plannings_);
  plannings_.SetOrder(plannings_.OrderByTag("PlanWTit"));
  // Seek on the tag reads the index as it is now, so rows other users saved count.
  return plannings_.Seek(Value::Text(ToUpper(Padded(TrimBlanks(title), 35))), /*soft=*/false);
}

// Leaving the title: a title another planning has is refused. An empty one is refused at the
// save only, so that the user may go from field to field in any order.
bool Editor::TitleValid() {
  // Only a new planning's title is checked; in the other modes the field is disabled.
  if (mode_ != PlanningEditMode::kNew || TrimBlanks(title_->AsText()).empty()) return true;
  if (TitleTaken(title_->AsText())) {
    ui::MSGSTOP(Value::Text("Planning Duplicado"), Value::Text("Valor no aceptado"));
    return false;
  }
  return true;
}

// Leaving the year: the year's days filled in and the picture made again.
bool Editor::YearValid() {
  if (mode_ != PlanningEditMode::kNew || TrimBlanks(year_->AsText()).empty()) return true;
  const int year = YearOf(year_->AsText());
  // A 0 from YearOf, as for "20a4" or "0000", is refused.
  if (year < 1) {
    ui::MSGSTOP(Value::Text("Año no válido"_w), Value::Text("Valor no aceptado"));
    return false;
  }
  // Leaving the field again on the same year keeps the days already painted.
  if (year != filled_year_) NUEVOANIO(year);
  return true;
}

// Both fields are required; the title is checked again against the table as it is now.
bool Editor::ReadyToSave() {
  if (!LNOTEMPTY(*title_)) {
    // The focus goes to the first empty field, title before year.
    if (title_get_ != nullptr) title_get_->SetFocus();
    return false;
  }
  if (!LNOTEMPTY(*year_)) {
    if (year_get_ != nullptr) year_get_->SetFocus();
    return false;
  }
  // Both checks run again at the save: another user may have saved the same title meanwhile, and a
  // year typed into a field that was never left is filled in now.
  return TitleValid() && YearValid();
}

// ---- the grid

// LCOORDEN: the grid is control 300's place in the client area, less its right and bottom
// frame; the lines begin where the markers 200 (horizontal) and 100 (vertical) say.
void Editor::LCOORDEN() {
  const gui::Hwnd dlg = dialog_->hWnd;
  auto client_rect = [dlg](int id) {
    const gui::Hwnd h = gui::GetDlgItem(dlg, id);
    // GetWindowRect gives screen coordinates; mapping from the desktop (0) to the dialog gives
    // client ones. A missing control gives an empty rectangle.
    return h != 0 ? gui::MapWindowRect(0, dlg, gui::GetWindowRect(h)) : gui::Rect{};
  };
  const gui::Rect grid = client_rect(kGrid);
  grid_top_ = grid.top;
  grid_left_ = grid.left;
  // Never below 1, so the cell sizes are never zero. For example, a control 624 wide and 181 high
  // gives a grid 622 by 180, with cells of about 20.06 by 15 pixels.
  grid_height_ = std::max(1, grid.Height() - 1);
  grid_width_ = std::max(1, grid.Width() - 2);
  cell_width_ = grid_width_ / static_cast<double>(kPlanningDays);
  cell_height_ = grid_height_ / static_cast<double>(kPlanningMonths);
  // A marker left of or above the grid gives an offset of 0.
  horizontal_offset_ = std::max(0, client_rect(kHorizontalMarker).left - grid_left_);
  vertical_offset_ = std::max(0, client_rect(kVerticalMarker).top - grid_top_);
}

gui::Rect Editor::CellRect(int month, int day) const {
  // Relative to the grid. Edges are truncated multiples of the fractional sizes, so neighbours
  // share an edge: with cells 20.06 wide, day 1 runs from 0 to 20, day 2 from 20 to 40, and day 31
  // ends at 622.
  return {static_cast<int>((day - 1) * cell_width_), static_cast<int>((month - 1) * cell_height_),
          static_cast<int>(day * cell_width_), static_cast<int>(month * cell_height_)};
}

void Editor::PaintCell(gui::Dc& dc, const gui::Rect& cell, gui::ColorRef colour, char letter,
                       const gui::FontPtr& font, bool with_letter) {
  // The fill starts one pixel in from the left and top so the grid lines there stay; FillRect
  // leaves out the right and bottom edges, so those lines stay too.
  gui::Rect inner{cell.left + 1, cell.top + 1, cell.right, cell.bottom};
  gui::FillRect(dc, inner, *gui::CreateSolidBrush(colour));
  if (!with_letter) return;
  // The DC's font, background mode and text colour are restored afterwards, so the same DC serves
  // the next cell unchanged.
  const gui::FontPtr old = dc.SelectObject(font);
  const int mode = dc.SetBkMode(gui::kTransparent);
  const gui::ColorRef text = dc.SetTextColor(gui::kBlack);
  gui::DrawText(dc, std::string(1, letter), inner,
                gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine | gui::kDtNoPrefix);
  dc.SetTextColor(text);
  dc.SetBkMode(mode);
  dc.SelectObject(old);
}

// The colour of a day type's key, when ConcPlan has it.
std::optional<gui::ColorRef> ColourOfKey(db::WorkArea& types, char key) {
  KeepPlace keep(types);
  types.SetOrder(types.OrderByTag("PlanWCon"));
  // nullopt when no row of ConcPlan has the key; DrawPicture then leaves the cell in the
  // background colour.
  if (!types.Seek(Value::Text(std::string(1, key)), /*soft=*/false)) return std::nullopt;
  return static_cast<gui::ColorRef>(FieldNamed(types, "nColor").AsNumber(0));
}

// LPINTAR0: the picture of the whole year, made under the notice "Cargando planning...".
void Editor::LPINTAR0() {
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(kNoticeDialog);
  o.owner = dialog_.get();
  o.font = DialogFont();
  const auto notice = ui::TDialog::New(o);
  std::vector<std::shared_ptr<ui::TControl>> parts;
  parts.push_back(ui::TBitmap::ReDefine(kNoticePicture, Value::Text("BMP_INFORMACION"), "",
                                        notice.get()));
  parts.push_back(ui::TSay::ReDefine(kNoticeText, [] { return Value::Text("Cargando planning..."); },
                                     notice.get(), std::nullopt, gui::ColorRef{128}));
  ui::TDialog::ActivateOptions a;
  // Modeless, so that the drawing goes on while the notice is shown; the notice is ended once the
  // picture is done.
  a.modal = false;
  a.centered = true;
  notice->Activate(a);
  DrawPicture();
  notice->End();
  gui::SetFocus(dialog_->hWnd);
  // The whole client area is invalidated without erasing, so the next paint copies the new
  // picture.
  gui::InvalidateRect(dialog_->hWnd, nullptr, false);
}

void Editor::DrawPicture() {
  // One pixel larger each way than the grid, to fit the last lines at grid_width_ and
  // grid_height_. Each call starts from a new bitmap and DC, which replace the previous ones.
  picture_ = gui::CreateBitmap(grid_width_ + 1, grid_height_ + 1);
  picture_dc_.emplace(gui::Dc::CreateCompatible());
  gui::Dc& dc = *picture_dc_;
  dc.SelectObject(picture_);
  gui::FillRect(dc, {0, 0, grid_width_ + 1, grid_height_ + 1}, *gui::CreateSolidBrush(kPictureBack));
  dc.SelectObject(gui::GetStockPen(gui::kBlackPen));
  // Horizontal lines start at horizontal_offset_ and vertical lines at vertical_offset_, as the
  // markers place them.
  for (int m = 0; m <= kPlanningMonths; ++m) {
    const int y = static_cast<int>(m * cell_height_);
    gui::MoveTo(dc, horizontal_offset_, y);
    gui::LineTo(dc, grid_width_ + 1, y);
  }
  for (int d = 0; d <= kPlanningDays; ++d) {
    const int x = static_cast<int>(d * cell_width_);
    gui::MoveTo(dc, x, vertical_offset_);
    gui::LineTo(dc, x, grid_height_ + 1);
  }
  const int year = YearOf(record_.year);
  // Each key's colour is sought once per picture and kept, misses included, so a year costs one
  // seek per distinct key.
  std::map<char, std::optional<gui::ColorRef>> colours;
  for (int m = 1; m <= kPlanningMonths; ++m) {
    const std::string& text = record_.months[static_cast<std::size_t>(m - 1)];
    for (int d = 1; d <= kPlanningDays; ++d) {
      const char key = text[static_cast<std::size_t>(d - 1)];
      // Blank days and days that are not dates, such as 30 February, stay background whatever the
      // string holds.
      if (key == ' ' || !PlanningDayValid(year, m, d)) continue;
      auto [it, fresh] = colours.try_emplace(key);
      if (fresh) it->second = ColourOfKey(day_types_, key);
      if (!it->second) continue;
      PaintCell(dc, CellRect(m, d), *it->second, PlanningWeekdayLetter(year, m, d), picture_font_);
    }
  }
}

void Editor::CopyPicture(gui::Dc& dc) {
  if (suppress_copy_ || !picture_dc_) return;
  gui::BitBlt(dc, grid_left_, grid_top_, grid_width_ + 1, grid_height_ + 1, &*picture_dc_, 0, 0,
              gui::kSrcCopy);
}

bool Editor::InsideGrid(int y, int x) const {
  // The comparisons are strict, so a click exactly on the grid's outer edge is outside.
  return x > grid_left_ && x < grid_left_ + grid_width_ && y > grid_top_ &&
         y < grid_top_ + grid_height_;
}

std::optional<Cell> Editor::CellAt(int y, int x) const {
  if (!InsideGrid(y, x)) return std::nullopt;
  Cell c;
  // With cells of 20.06 by 15, a click 45 pixels right of and 20 below the grid's corner gives day
  // 2 + 1 = 3 and month 1 + 1 = 2.
  c.day = std::clamp(static_cast<int>((x - grid_left_) / cell_width_) + 1, 1, kPlanningDays);
  c.month = std::clamp(static_cast<int>((y - grid_top_) / cell_height_) + 1, 1, kPlanningMonths);
  return c;
}

// NUEVOANIO: the new year's days, a pending range dropped, the picture made again.
void Editor::NUEVOANIO(int year) {
  // The month strings are replaced by CREACAL's, so every day painted before is lost when the year
  // changes.
  record_.months = CREACAL(year);
  record_.year = Padded(std::to_string(year), 4);
  filled_year_ = year;
  const gui::Rect area{grid_left_, grid_top_, grid_left_ + grid_width_ + 1,
                       grid_top_ + grid_height_ + 1};
  gui::InvalidateRect(dialog_->hWnd, &area, false);
  // A pending range belongs to the old grid. Its timer is stopped and it is dropped without
  // restoring its cell, because the whole picture is drawn again.
  if (range_pending_) {
    gui::KillTimer(dialog_->hWnd, kBlinkTimer);
    range_pending_ = false;
  }
  suppress_copy_ = true;
  LPINTAR0();
  suppress_copy_ = false;
  // Once the picture is rebuilt and copying is allowed again, the grid is invalidated and updated
  // at once so the new year shows.
  gui::InvalidateRect(dialog_->hWnd, &area, false);
  gui::UpdateWindow(dialog_->hWnd);
}

// MARCARUNO: a valid day of the year painted with the current day type (and stored).
void Editor::MARCARUNO(int month, int day, bool store, bool into_picture) {
  const int year = YearOf(record_.year);
  // Nothing happens on a day that is not a date (31 April, 29 February 2023), at the end of the
  // day-type list, or for a type with a blank key.
  if (!PlanningDayValid(year, month, day) || day_types_.Eof()) return;
  const std::string key(TrimBlanks(FieldNamed(day_types_, "cClave").AsText()));
  if (key.empty()) return;
  const auto colour = static_cast<gui::ColorRef>(FieldNamed(day_types_, "nColor").AsNumber(0));
  const char letter = PlanningWeekdayLetter(year, month, day);
  // With store false record_ stays as it was; with into_picture false picture_ does too, so the
  // cell can later be restored from it.
  if (store) record_.months[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(day - 1)] = key[0];
  const gui::Rect cell = CellRect(month, day);
  gui::Dc screen = gui::GetDC(dialog_->hWnd);
  // The screen gets the cell at once, in client coordinates; the picture keeps it for later
  // paints.
  PaintCell(screen, cell.Offset(grid_left_, grid_top_), colour, letter, mark_font_);
  if (into_picture && picture_dc_) PaintCell(*picture_dc_, cell, colour, letter, mark_font_);
}

// LPINCHAR: the clicks on the grid.
void Editor::LPINCHAR(int y, int x, gui::WParam keys) {
  // In view mode clicks change nothing.
  if (viewing()) return;
  const std::optional<Cell> cell = CellAt(y, x);
  // With shift held: a first click on a cell starts a range, a second click on a cell ends it, and
  // a shift click outside the grid abandons it.
  if (keys == kLeftWithShift) {
    if (!range_pending_) {
      if (cell) StartRange(*cell);
    } else if (cell) {
      EndRange(*cell);
    } else {
      AbandonRange();
    }
    return;
  }
  // A plain click while a range is pending only abandons the range and marks nothing.
  if (range_pending_) {
    AbandonRange();
    return;
  }
  if (cell) MARCARUNO(cell->month, cell->day, /*store=*/true, /*into_picture=*/true);
}

void Editor::StartRange(const Cell& cell) {
  const int year = YearOf(record_.year);
  // The same checks as MARCARUNO, so a range starts only on a cell that can be painted.
  if (!PlanningDayValid(year, cell.month, cell.day) || day_types_.Eof()) return;
  const std::string key(TrimBlanks(FieldNamed(day_types_, "cClave").AsText()));
  if (key.empty()) return;
  // The first cell is shown on screen only; EndRange stores it with the rest.
  MARCARUNO(cell.month, cell.day, /*store=*/false, /*into_picture=*/false);
  range_pending_ = true;
  range_start_ = cell;
  range_rect_ = CellRect(cell.month, cell.day).Offset(grid_left_, grid_top_);
  range_colour_ = static_cast<gui::ColorRef>(FieldNamed(day_types_, "nColor").AsNumber(0));
  range_letter_ = PlanningWeekdayLetter(year, cell.month, cell.day);
  blink_phase_ = 0;
  // Every 750 ms Blink flips the first cell, until EndRange, AbandonRange, NUEVOANIO or LBORRABIT
  // stops the timer.
  gui::SetTimer(dialog_->hWnd, kBlinkTimer, kBlinkMillis,
                [this](gui::Hwnd, uintptr_t, uint64_t) { Blink(); });
}

// The range's cells: every month from the upper corner's to the lower one's, every day from the
// left corner's to the right one's, whichever corner was clicked first.
void Editor::EndRange(const Cell& end) {
  // The timer is stopped before anything is painted, so Blink cannot paint over the result.
  gui::KillTimer(dialog_->hWnd, kBlinkTimer);
  range_pending_ = false;
  // For example, a range from 10 March to 5 January covers months 1 to 3 and days 5 to 10: 18
  // cells, each sent through MARCARUNO, which skips any that is not a date.
  const int m1 = std::min(range_start_.month, end.month), m2 = std::max(range_start_.month, end.month);
  const int d1 = std::min(range_start_.day, end.day), d2 = std::max(range_start_.day, end.day);
  // The first cell may be showing its blink colour, so it is restored from the picture before
  // MARCARUNO paints it again.
  RestoreFromPicture(range_rect_);
  for (int m = m1; m <= m2; ++m) {
    for (int d = d1; d <= d2; ++d) MARCARUNO(m, d, /*store=*/true, /*into_picture=*/true);
  }
}

void Editor::AbandonRange() {
  gui::KillTimer(dialog_->hWnd, kBlinkTimer);
  range_pending_ = false;
  // Only the first cell needs restoring, since no other cell was painted.
  RestoreFromPicture(range_rect_);
}

void Editor::Blink() {
  if (!range_pending_) return;
  blink_phase_ ^= 1;
  gui::Dc screen = gui::GetDC(dialog_->hWnd);
  if (blink_phase_ == 1) {
    // The cell alternates between its own colour with its letter and a plain fill of white, or
    // black when its colour is white, so it always changes visibly.
    const gui::ColorRef other = range_colour_ == gui::kWhite ? gui::kBlack : gui::kWhite;
    PaintCell(screen, range_rect_, other, range_letter_, mark_font_, /*with_letter=*/false);
  } else {
    PaintCell(screen, range_rect_, range_colour_, range_letter_, mark_font_);
  }
}

void Editor::RestoreFromPicture(const gui::Rect& cell) {
  if (!picture_dc_) return;
  gui::Dc screen = gui::GetDC(dialog_->hWnd);
  // One pixel more each way brings the cell's right and bottom lines back too; the source point is
  // the same cell in grid coordinates.
  gui::BitBlt(screen, cell.left, cell.top, cell.Width() + 1, cell.Height() + 1, &*picture_dc_,
              cell.left - grid_left_, cell.top - grid_top_, gui::kSrcCopy);
}

// ---- saving

// ACTPLANN: the planning written (not in view mode); the editor closes once it is.
void Editor::ACTPLANN() {
  if (viewing()) {
    // In view mode Accept only closes; Run then answers false, because nothing was saved.
    dialog_->End(1);
    return;
  }
  // Only a new planning is checked here; a changed one has its title and year fields disabled and
  // its month strings loaded.
  if (mode_ == PlanningEditMode::kNew && !ReadyToSave()) return;
  // A refused add or lock keeps the dialog open, so the user may try again or cancel.
  if (!WriteRow()) return;
  saved_ = true;
  dialog_->End(1);
}

bool Editor::WriteRow() {
  const int selected = db::Areas().current();
  // The locks act on the selected area; the caller's selection comes back at the end whatever the
  // outcome.
  db::Areas().Select(plannings_.number());
  bool ok = false;
  if (mode_ == PlanningEditMode::kNew) {
    // When LNETRECADD is refused nothing is written, and the message reports the table as locked.
    if (!LNETRECADD(1)) {
      ui::MSGALERT(Value::Text("El fichero que se intenta procesar está bloqueado"_w),
                   Value::Text("Acceso denegado"));
    } else {
      ok = true;
    }
  } else {
    // The row the editor opened on, wherever the list has moved the area meanwhile.
    plannings_.GoTo(locked_);
    ok = LNETRECLOCK(1);
  }
  if (ok) {
    PutNamed(plannings_, "cTitulo", Value::Text(Padded(title_->AsText(), 35)));
    PutNamed(plannings_, "cAnio", Value::Text(record_.year));
    for (int m = 1; m <= kPlanningMonths; ++m)
      PutNamed(plannings_, "Mes" + std::to_string(m), Value::Text(record_.months[static_cast<std::size_t>(m - 1)]));
    plannings_.Commit();
    // The added row is unlocked at once; a changed row stays locked until Run ends.
    if (mode_ == PlanningEditMode::kNew) plannings_.UnlockRecord(plannings_.RecNo());
  }
  db::Areas().Select(selected);
  return ok;
}

// LBORRABIT: a pending range's timer stopped, the picture let go.
void Editor::LBORRABIT() {
  // The window may already be gone (hWnd 0); then only the flag and the picture are reset.
  if (dialog_ != nullptr && dialog_->hWnd != 0) gui::KillTimer(dialog_->hWnd, kBlinkTimer);
  range_pending_ = false;
  // The DC is released before the bitmap that was selected into it.
  picture_dc_.reset();
  picture_.reset();
}

}  // namespace planning_editor

// Runs one editor on the stack; true only when a row was written, so a view or a cancel answers
// false.
bool INSPLANNING(PlanningEditMode mode, db::WorkArea& plannings, db::WorkArea& day_types,
                 ui::TWindow* owner) {
  planning_editor::Editor editor(mode, plannings, day_types);
  return editor.Run(owner);
}

}  // namespace xb::framework
