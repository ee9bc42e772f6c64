/*
 * Builds series of test values (numbers, texts or dates) from three dialogs and returns them as
 * text, one value per line, each line ending in CR LF. EDITSTR shows a list box's items in a memo
 * dialog for editing. Its button can fill the memo with a generated series, and on acceptance it
 * refills the list from the edited lines. EDIT writes a text to a new file in a private temporary
 * folder made at its first call and opens it in a text viewer. The files and the folder are erased
 * at program exit or by EraseEditFiles. GENSERIES and EDIT are also registered by name for the
 * runtime.
 */
#include "tools/test_series.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tools/dialog_controls.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::tools {
namespace test_series {

using namespace xb::literals;

// Draws that bring no new value before a series without repeats gives up: far more than a
// generator that still has values to give needs between two of them.
constexpr int kFruitlessDraws = 2000;
// A range of at most this many values, asked for all of them or more, is given whole.
constexpr double kWholeRangeLimit = 1e6;

std::string NumberText(double v, int decimals) {
  return std::string(TrimBlanks(StrOf(v, 40, std::clamp(decimals, 0, 15))));
}

// Puts `values` in a random order (the runtime's generator).
template <class T>
void Shuffle(std::vector<T>& values) {
  for (size_t i = values.size(); i > 1; --i) {
    // A shuffle from the last place down. The drawn index is clamped to i - 1, so each swap stays
    // within the first i values whatever the generator returns.
    const size_t j = static_cast<size_t>(NRANDOM(static_cast<double>(i - 1)));
    std::swap(values[i - 1], values[std::min(j, i - 1)]);
  }
}

// Draws `count` values with `draw`; without repeats, until that many different ones came or
// draws stop bringing new ones.
template <class T, class Draw>
std::vector<T> Drawn(int count, bool no_repeats, Draw draw, bool* short_of_distinct) {
  std::vector<T> values;
  if (!no_repeats) {
    for (int i = 0; i < count; ++i) values.push_back(draw());
    return values;
  }
  // A value counts only when the set has not seen it. The bound on consecutive repeats ends the
  // loop for a generator that has no new values left. The flag is written only on this path and is
  // true when fewer than `count` values came.
  std::set<T> seen;
  int fruitless = 0;
  while (static_cast<int>(values.size()) < count && fruitless < kFruitlessDraws) {
    T v = draw();
    if (seen.insert(v).second) {
      values.push_back(std::move(v));
      fruitless = 0;
    } else {
      ++fruitless;
    }
  }
  *short_of_distinct = static_cast<int>(values.size()) < count;
  return values;
}

template <class T>
void SortIf(std::vector<T>& values, bool sorted, bool descending) {
  // Values are left in drawn order unless sorting was asked; descending is the ascending sort
  // reversed.
  if (!sorted) return;
  std::sort(values.begin(), values.end());
  if (descending) std::reverse(values.begin(), values.end());
}

// A restored setting on every way out.
template <class T>
class Restore {
 public:
  // Copies the setting now and writes the copy back in the destructor. Copying is deleted so the
  // restore happens exactly once.
  explicit Restore(T& setting) : setting_(setting), saved_(setting) {}
  ~Restore() { setting_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& setting_;
  T saved_;
};

}  // namespace test_series

Series NumberSeries(const NumberSeriesRequest& r) {
  using namespace test_series;
  // The runtime-wide decimals setting is changed for the draws below and restored on every return.
  Restore<int> decimals_setting(Sets().decimals);
  Sets().decimals = r.decimals;
  // From here on, values are counted in units of the last decimal place: with 2 decimals, 1.25
  // becomes 125.
  const double scale = std::pow(10.0, r.decimals);
  Series out;
  std::vector<double> values;
  if (r.random) {
    const double low = std::round(r.from * scale), high = std::round(r.to * scale);
    // The count of distinct values in the range. For example, 1 to 2 with 1 decimal gives low 10,
    // high 20 and capacity 11. A reversed range counts as 1.
    const double capacity = high >= low ? high - low + 1 : 1;
    out.range_size = capacity;
    // When repeats are forbidden and the range holds no more values than asked, every value is
    // listed and shuffled rather than drawn. The limit keeps the list of values bounded.
    if (r.no_repeats && capacity <= r.count && capacity <= kWholeRangeLimit) {
      // Every value of the range is asked for: all of them, in a random order.
      for (double v = low; v <= high; ++v) values.push_back(v / scale);
      // Only a reversed range (high below low) leaves the loop empty; then one value is drawn
      // instead.
      if (values.empty()) values.push_back(NUMERO(r.from, r.to, r.decimals).AsNumber(0));
      Shuffle(values);
      // The series comes up short only when the range is smaller than the count: capacity 11 for a
      // count of 15 gives 11 values.
      out.short_of_distinct = capacity < r.count;
    } else {
      values = Drawn<double>(r.count, r.no_repeats,
                             [&] { return NUMERO(r.from, r.to, r.decimals).AsNumber(0); },
                             &out.short_of_distinct);
    }
  } else if (r.step != 1) {
    // The step counts in units of the last decimal place and may go down; a step of 0 would
    // never get anywhere (the dialog refuses it).
    if (r.step != 0) {
      // Steps from `from` while the value has not passed `to`, in units of the last decimal. For
      // example, 1 to 2, 1 decimal, step 3 gives 10, 13, 16, 19, that is 1, 1.3, 1.6, 1.9. A
      // negative step with `from` below `to` yields nothing, and so does a positive one with
      // `from` above `to`.
      const double start = r.from * scale, end = r.to * scale;
      for (int64_t k = 0;; ++k) {
        const double v = start + static_cast<double>(k) * r.step;
        if (r.step > 0 ? v > end : v < end) break;
        values.push_back(v / scale);
      }
    }
  } else {
    const double start = r.from * scale;
    // A step of exactly 1 means `count` evenly spaced values from `from` with `to` itself left
    // out. For example, 0 to 10 with count 5 gives increment 2 and 0, 2, 4, 6, 8. A count of 0
    // gives none.
    const double increment = r.count > 0 ? (r.to * scale - start) / r.count : 0;
    for (int k = 0; k < r.count; ++k) values.push_back((start + k * increment) / scale);
  }
  SortIf(values, r.sorted, r.descending);
  for (double v : values) out.values.push_back(NumberText(v, r.decimals));
  return out;
}

Series TextSeries(const TextSeriesRequest& r) {
  using namespace test_series;
  Series out;
  std::vector<std::string> values = Drawn<std::string>(
      r.count, r.no_repeats,
      [&] {
        // Trailing blanks are trimmed before the repeat check, so two drawn texts that differ only
        // in trailing blanks count as one value.
        return std::string(TrimTrailingBlanks(CADENA(r.length, r.upper, r.lower, r.digits,
                                                     r.symbols, r.enye, r.cedilla, r.blanks,
                                                     r.accent)));
      },
      &out.short_of_distinct);
  SortIf(values, r.sorted, r.descending);
  out.values = std::move(values);
  return out;
}

Series DateSeries(const DateSeriesRequest& r) {
  using namespace test_series;
  Series out;
  std::vector<Date> values;
  // Julian day numbers make the range countable: the capacity is the number of days from `from` to
  // `to`, both included.
  const int32_t first = r.from.julian(), last = r.to.julian();
  const double capacity = last >= first ? static_cast<double>(last - first) + 1 : 1;
  out.range_size = capacity;
  // As with numbers, a range no larger than the count is given whole in a random order. Here there
  // is no size limit, and a reversed range is drawn instead.
  if (r.no_repeats && capacity <= r.count && last >= first) {
    for (int32_t d = first; d <= last; ++d) values.push_back(Date::FromJulian(d));
    Shuffle(values);
    out.short_of_distinct = capacity < r.count;
  } else {
    values = Drawn<Date>(r.count, r.no_repeats, [&] { return FECHA(r.from, r.to); },
                         &out.short_of_distinct);
  }
  SortIf(values, r.sorted, r.descending);
  for (Date d : values) {
    // The "dd-mm-yy" format is used only when two-digit years were chosen; otherwise the default
    // date format applies.
    out.values.push_back(r.two_digit_years ? DateToText(d, "dd-mm-yy") : DateToText(d));
  }
  return out;
}

std::string SeriesText(const std::vector<std::string>& values) {
  // Every value, the last included, is followed by CR LF; no values give "".
  std::string text;
  for (const std::string& v : values) text += v + "\r\n";
  return text;
}

namespace test_series {

Date Today() {
  // Today's date from the wall clock's year, month and day.
  const os::WallTime now = os::CurrentClock().Now();
  return Date::FromYmd(now.year, now.month, now.day);
}

ui::TDialog::Options TemplateOptions(const char* name) {
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(std::string(name));
  return o;
}

void ShowDialog(ui::TDialog& dialog) {
  ui::TDialog::ActivateOptions a;
  a.centered = true;
  dialog.Activate(a);
}

// Tells the user that fewer distinct values came than were asked, and why when it is known.
void SayShort(const Series& series, int asked) {
  const std::string got = std::to_string(series.values.size());
  // The range is named as the cause only when its size is known (above 0) and smaller than the
  // count asked; otherwise the message says no more distinct values came.
  const std::string why =
      series.range_size > 0 && series.range_size < asked
          ? std::string("El rango sólo tiene "_w) + got + " valores distintos"
          : std::string("No salen más valores distintos"_w);
  ui::MSGALERT(Value::Text(why + ": la serie tiene " + got + " de los " + std::to_string(asked) +
                           " pedidos."),
               Value::Text("Aviso"));
}

int CountOf(const Value& v) {
  const double n = v.AsNumber(0);
  // Negative or non-numeric counts become 0 (non-numeric through AsNumber's 0 default). Counts
  // above ten million are capped, and fractions are truncated.
  return n < 0 ? 0 : n > 1e7 ? 10000000 : static_cast<int>(n);
}

// The check box that a "sorted" box enables: cleared and enabled or disabled with it.
void FollowSorted(ui::TCheckBox& descending, bool sorted) {
  // The descending box is cleared, both on screen and in its variable, whenever "sorted" changes,
  // so no descending choice outlives its sort.
  descending.SetCheck(false);
  ui::EvalIf(descending.bSetGet, {Value::Logical(false)});
  sorted ? descending.Enable() : descending.Disable();
}

std::string NumbersDialog() {
  auto dialog = ui::TDialog::New(TemplateOptions("nserie"));
  auto count = std::make_shared<Value>(Value::Int(1));
  auto from = std::make_shared<Value>(Value::Num(0, 10, 3));
  auto to = std::make_shared<Value>(Value::Num(0, 10, 3));
  auto decimals = std::make_shared<Value>(Value::Int(0));
  auto step = std::make_shared<Value>(Value::Int(1));
  auto random = std::make_shared<bool>(false), sorted = std::make_shared<bool>(false);
  auto descending = std::make_shared<bool>(false), no_repeats = std::make_shared<bool>(false);
  // TakeTyping is called on these fields before the values are read, so text still being typed
  // counts.
  std::vector<std::shared_ptr<ui::TGet>> fields = {
      FieldOf(*dialog, 101, count, "99999"), FieldOf(*dialog, 102, from, "9999999999.999"),
      FieldOf(*dialog, 103, to, "9999999999.999"), FieldOf(*dialog, 104, decimals, "99"),
      FieldOf(*dialog, 105, step, "99999")};
  CheckOf(*dialog, 106, random);
  auto descending_box = CheckOf(*dialog, 108, descending);
  CheckOf(*dialog, 107, sorted, [&](bool on) { FollowSorted(*descending_box, on); });
  CheckOf(*dialog, 112, no_repeats);
  std::string result;
  ui::TDialog* dlg = dialog.get();
  // The handlers capture the locals by reference, so they must all run while ShowDialog is active.
  // `result` stays "" unless this accept handler completes.
  ButtonOf(*dialog, 109, [&] {
    for (const auto& f : fields) TakeTyping(f);
    // An equal `from` and `to` is refused before anything else, whatever the mode.
    if (from->AsNumber(0) == to->AsNumber(0)) {
      ui::MSGSTOP(Value::Text("Debe elegir un rango"));
      return;
    }
    NumberSeriesRequest r;
    r.count = CountOf(*count);
    r.from = from->AsNumber(0);
    r.to = to->AsNumber(0);
    r.decimals = std::clamp(static_cast<int>(decimals->AsNumber(0)), 0, 15);
    r.step = step->AsNumber(1);
    r.random = *random;
    r.sorted = *sorted;
    r.descending = *descending;
    r.no_repeats = *no_repeats;
    // A zero step is refused only in non-random mode, the only mode that uses the step.
    if (!r.random && r.step == 0) {
      ui::MSGSTOP(Value::Text("El incremento no puede ser 0"));
      return;
    }
    const Series series = NumberSeries(r);
    if (series.short_of_distinct) SayShort(series, r.count);
    result = SeriesText(series.values);
    dlg->End(1);
  });
  ButtonOf(*dialog, 110, [dlg] { dlg->End(2); }, /*cancels=*/true);
  ButtonOf(*dialog, 111, [] {}, /*cancels=*/true);
  // The descending box starts disabled because "sorted" starts cleared.
  dialog->bStart = [descending_box] { descending_box->Disable(); };
  ShowDialog(*dialog);
  return result;
}

std::string TextsDialog(int max_len) {
  auto dialog = ui::TDialog::New(TemplateOptions("cserie"));
  auto count = std::make_shared<Value>(Value::Int(1));
  auto length = std::make_shared<Value>(Value::Int(max_len));
  auto sorted = std::make_shared<bool>(false), descending = std::make_shared<bool>(false);
  auto upper = std::make_shared<bool>(false), lower = std::make_shared<bool>(false);
  auto digits = std::make_shared<bool>(false), symbols = std::make_shared<bool>(false);
  auto enye = std::make_shared<bool>(false), cedilla = std::make_shared<bool>(false);
  auto blanks = std::make_shared<bool>(false), accent = std::make_shared<bool>(false);
  auto no_repeats = std::make_shared<bool>(false);
  auto count_field = FieldOf(*dialog, 101, count, "99999");
  auto length_field = FieldOf(*dialog, 102, length, "9999");
  // The length field rejects anything longer than max_len. The accept handler checks again and
  // does nothing while the value is still too long.
  length_field->bValid =
      ToolBlock([length, max_len](Args) { return Value::Logical(length->AsNumber(0) <= max_len); });
  auto descending_box = CheckOf(*dialog, 104, descending);
  CheckOf(*dialog, 103, sorted, [&](bool on) { FollowSorted(*descending_box, on); });
  CheckOf(*dialog, 105, upper);
  CheckOf(*dialog, 106, lower);
  CheckOf(*dialog, 107, digits);
  CheckOf(*dialog, 112, symbols);
  CheckOf(*dialog, 108, enye);
  CheckOf(*dialog, 109, cedilla);
  CheckOf(*dialog, 110, blanks);
  CheckOf(*dialog, 111, accent);
  CheckOf(*dialog, 120, no_repeats);
  // The characters to pick from, and those picked: they take no part in the series.
  std::vector<std::string> characters;
  // One-character entries for codes 32 through 254. The two lists and their buttons only move
  // entries between themselves.
  for (int c = 32; c <= 254; ++c) characters.emplace_back(1, static_cast<char>(c));
  auto all = ListOf(*dialog, 113, std::move(characters));
  auto picked = ListOf(*dialog, 116, {});
  ButtonOf(*dialog, 114, [all, picked] {
    const std::string c = all->GetSelText();
    if (!c.empty()) picked->Add(c);
  });
  ButtonOf(*dialog, 115, [picked] {
    // Removes the selected entry; nAt of 0 means nothing is selected.
    if (picked->nAt > 0) picked->Del(picked->nAt);
  });
  std::string result;
  ui::TDialog* dlg = dialog.get();
  ButtonOf(*dialog, 117, [&] {
    TakeTyping(count_field);
    TakeTyping(length_field);
    if (length->AsNumber(0) > max_len) return;
    TextSeriesRequest r;
    r.count = CountOf(*count);
    r.length = std::max(0, static_cast<int>(length->AsNumber(0)));
    r.sorted = *sorted;
    r.descending = *descending;
    r.upper = *upper;
    r.lower = *lower;
    r.digits = *digits;
    r.symbols = *symbols;
    r.enye = *enye;
    r.cedilla = *cedilla;
    r.blanks = *blanks;
    r.accent = *accent;
    r.no_repeats = *no_repeats;
    const Series series = TextSeries(r);
    if (series.short_of_distinct) SayShort(series, r.count);
    result = SeriesText(series.values);
    dlg->End(1);
  });
  ButtonOf(*dialog, 118, [dlg] { dlg->End(2); }, /*cancels=*/true);
  ButtonOf(*dialog, 119, [] {}, /*cancels=*/true);
  dialog->bStart = [descending_box] { descending_box->Disable(); };
  ShowDialog(*dialog);
  return result;
}

std::string DatesDialog() {
  auto dialog = ui::TDialog::New(TemplateOptions("dserie"));
  auto count = std::make_shared<Value>(Value::Int(1));
  auto from = std::make_shared<Value>(Value::FromDate(Today()));
  auto to = std::make_shared<Value>(Value::FromDate(Today()));
  auto working_days = std::make_shared<bool>(false);
  auto sorted = std::make_shared<bool>(false), descending = std::make_shared<bool>(false);
  auto no_repeats = std::make_shared<bool>(false);
  // Format 2 is the default. Radio 111 sets it to 1, which asks for two-digit years.
  auto format = std::make_shared<Value>(Value::Int(2));
  std::vector<std::shared_ptr<ui::TGet>> fields = {FieldOf(*dialog, 101, count, "99999"),
                                                   FieldOf(*dialog, 102, from),
                                                   FieldOf(*dialog, 103, to)};
  CheckOf(*dialog, 104, working_days);
  auto descending_box = CheckOf(*dialog, 106, descending);
  CheckOf(*dialog, 105, sorted, [&](bool on) { FollowSorted(*descending_box, on); });
  CheckOf(*dialog, 110, no_repeats);
  const auto format_choice = RadiosOf(*dialog, {111, 112}, format);  // the radios point back at it
  std::string result;
  ui::TDialog* dlg = dialog.get();
  ButtonOf(*dialog, 107, [&] {
    for (const auto& f : fields) TakeTyping(f);
    DateSeriesRequest r;
    r.count = CountOf(*count);
    // A field that does not hold a date gives a default Date.
    r.from = from->IsDate() ? from->date() : Date();
    r.to = to->IsDate() ? to->date() : Date();
    r.sorted = *sorted;
    r.descending = *descending;
    r.no_repeats = *no_repeats;
    r.two_digit_years = format->AsNumber(2) == 1;
    const Series series = DateSeries(r);
    if (series.short_of_distinct) SayShort(series, r.count);
    result = SeriesText(series.values);
    dlg->End(1);
  });
  ButtonOf(*dialog, 108, [dlg] { dlg->End(2); }, /*cancels=*/true);
  ButtonOf(*dialog, 109, [] {}, /*cancels=*/true);
  dialog->bStart = [descending_box] { descending_box->Disable(); };
  ShowDialog(*dialog);
  return result;
}

}  // namespace test_series

// "N" is numbers and "C" texts; any other type opens the dates dialog. max_len is used only by the
// texts dialog.
std::string GENSERIES(std::string_view type, int max_len) {
  if (type == "N") return test_series::NumbersDialog();
  if (type == "C") return test_series::TextsDialog(max_len);
  return test_series::DatesDialog();
}

std::vector<std::string> EDITSTR(ui::TListBox& list, std::string_view type, int width) {
  using namespace test_series;
  // The width is at least 1, so the splitting below always moves forward.
  width = std::max(1, width);
  std::string shown;
  for (const std::string& item : list.aItems) {
    // Each item is shown with its trailing blanks removed, one per line.
    shown += std::string(TrimTrailingBlanks(item)) + "\r\n";
  }
  auto text = std::make_shared<Value>(Value::Text(shown));
  ui::TDialog::Options o = TemplateOptions("D8");
  o.title = std::string(type == "N"   ? "Edición de números"_w
                        : type == "C" ? "Edición de cadenas"_w
                                      : "Edición de fechas"_w);
  auto dialog = ui::TDialog::New(o);
  auto memo = MemoOf(*dialog, 101, text);
  ui::TDialog* dlg = dialog.get();
  ButtonOf(*dialog, 105, [&] {
    const std::string series = GENSERIES(type, width);
    // A generated series replaces the whole memo text. A cancelled series dialog returns "", which
    // leaves the memo as it was.
    if (!series.empty() && memo->hWnd != 0) memo->SetText(series);
  });
  bool accepted = false;
  ButtonOf(*dialog, 102, [&] {
    accepted = true;
    dlg->End(1);
  });
  ButtonOf(*dialog, 103, [dlg] { dlg->End(2); }, /*cancels=*/true);
  ui::TDialog::ActivateOptions a;
  a.centered = true;
  a.init = [memo](ui::TDialog&) {
    memo->SetFocus();
    return false;
  };
  // The text as the field shows it when the dialog ends (it keeps the typing until then).
  std::string typed = shown;
  // The memo's text is read when the dialog ends, since only then does it hold the final typing.
  a.valid = [&typed, memo] {
    if (memo->hWnd != 0) typed = memo->GetText();
    return true;
  };
  dialog->Activate(a);
  // Without acceptance, the list is left untouched and its items are returned.
  if (!accepted) return list.aItems;
  list.Reset();
  std::vector<std::string> values;
  // Outer whitespace is trimmed before splitting. An empty text leaves one empty piece, which adds
  // nothing and ends the loop.
  const std::string_view all = TrimWhiteSpace(typed);
  size_t start = 0;
  while (start <= all.size()) {
    // Lines split at CR or at LF. The empty piece between a CR and its LF is skipped by the inner
    // loop.
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    // A long line wraps: each piece of `width` characters is a value of its own.
    while (!line.empty()) {
      // With width 5, "abcdefgh" becomes "abcde" and "fgh". Pieces keep their blanks, but a piece
      // of blanks only is dropped.
      const std::string value(line.substr(0, static_cast<size_t>(width)));
      line.remove_prefix(value.size());
      if (TrimBlanks(value).empty()) continue;
      list.Add(value);
      values.push_back(value);
    }
    if (end >= all.size()) break;
    start = end + 1;
  }
  return values;
}

namespace test_series {

struct EditFiles {
  std::mutex mutex;
  std::string folder;  // Linux path, made at the first EDIT
  std::vector<std::string> files;
  int next = 0;
};
EditFiles& Edits() {
  // Allocated and never freed, so the exit handler can still reach it after static objects are
  // destroyed.
  static EditFiles* edits = new EditFiles();
  return *edits;
}

void EraseAtExit() { EraseEditFiles(); }

}  // namespace test_series

os::Status EDIT(std::string_view text) {
  using namespace test_series;
  EditFiles& edits = Edits();
  std::string path;
  {
    std::lock_guard lock(edits.mutex);
    // The folder is made and the exit handler registered on the first call. They are made again
    // after EraseEditFiles clears the folder.
    if (edits.folder.empty()) {
      os::Result<std::string> folder = os::MakePrivateTempFolder("ledgora-scripts-");
      if (!folder.ok()) return folder.status();
      edits.folder = *folder;
      // EraseAtExit only calls EraseEditFiles, which erases the recorded files and removes the
      // folder.
      std::atexit(EraseAtExit);
    }
    // A name of its own: the folder is this program's, and earlier files may still be shown.
    do {
      // The counter only grows, and any name already on disk is passed over, so each call writes a
      // new file.
      path = edits.folder + "/tmp" + std::to_string(++edits.next) + ".tmp";
    } while (os::CurrentEnv().FileExists(path));
    edits.files.push_back(path);
  }
  // The file is written outside the lock; a failed write is returned before any viewer opens.
  if (os::Status written = os::WriteFileAtomically(path, text); !written.ok()) return written;
  return os::OpenTextViewer(path);
}

void EraseEditFiles() {
  test_series::EditFiles& edits = test_series::Edits();
  std::lock_guard lock(edits.mutex);
  // Only files that still exist are erased. Failures are ignored, so every file gets its try.
  for (const std::string& file : edits.files) {
    if (os::CurrentEnv().FileExists(file)) (void)os::EraseFile(file);
  }
  edits.files.clear();
  // Clearing the folder makes the next EDIT start a fresh one.
  if (!edits.folder.empty()) (void)os::CurrentEnv().RemoveFolder(edits.folder);
  edits.folder.clear();
}

void RegisterSeriesFunctions(FunctionTable& table) {
  table.Register("GENSERIES", [](Args a) -> Value {
    // A non-text type means dates, and a non-numeric max_len falls back on AsNumber's default of
    // 10.
    return Value::Text(GENSERIES(a[0].IsText() ? a[0].text() : "D",
                                 static_cast<int>(a[1].AsNumber(10))));
  });
  table.Register("EDIT", [](Args a) -> Value {
    // A non-text argument opens an empty file. The result is true only when both the write and the
    // viewer succeed.
    return Value::Logical(EDIT(a[0].IsText() ? a[0].text() : std::string()).ok());
  });
}

}  // namespace xb::tools
