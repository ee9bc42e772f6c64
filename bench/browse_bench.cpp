// The data browse over a journal of 1,000 and of 1,000,000 lines (one in ten deleted, hidden by
// SET DELETED ON as the start-up sets it, an index on the entry number), four ways: the whole
// journal in a TWBrowse, a key range in a TWBrowse (the 100,000 entries from 400,001 of the
// large journal; 500 entries from 401 of the small one) and the same range in a TWBrowseEx. For
// each: the time and the records read of the first paint, a paint, Down x300, PgDn x5 (moves
// that stay inside the small range), End, Home and the thumb let go at 50 %, each key through
// the message loop on the off-screen display, also per key press. The fourth: the column
// browse's incremental seek, invoices typed key by key (MeasureColumnSeek). A browse is what
// the user looks at all day, so each key press over the large journal must stay within twice
// the small one's, in time and in records read: the exit code is 1 otherwise. The first paint
// is printed and not judged: opening the table reads each record's deleted flag once.
//
//   browse-bench [folder]        (default: a fresh folder under /tmp, removed at the end)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/data/data_functions.h"
#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/io_counts.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/program.h"
#include "platform/xbase/sets.h"
#include "ui/browse/browse_module.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/wbrowse.h"
#include "ui/browse/wbrowse_ex.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/window/dialog.h"
#include "ui/window/window_layer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A journal of `n` lines, every tenth deleted.
bool WriteJournal(const std::string& path, uint32_t n) {
  auto created = xb::db::DbfTable::Create(
      path, {{"ASIENTO", 'N', 8}, {"FECHA", 'D'}, {"SUBCTA", 'C', 12}, {"CONCEPTO", 'C', 30},
             {"DEBE", 'N', 14, 2}, {"HABER", 'N', 14, 2}});
  if (!created.ok()) return false;
  auto& t = *created;
  std::string rec = t->BlankRecord();
  std::string block;
  for (uint32_t r = 1; r <= n; ++r) {
    t->SetValue(0, xb::Value::Num(r, 8, 0), rec);
    t->SetValue(1, xb::Value::FromDate(xb::Date::FromJulian(2455198 + r % 365)), rec);
    t->SetValue(2, xb::Value::Text("4300" + std::to_string(10000000 + r % 5000)), rec);
    t->SetValue(3, xb::Value::Text("Factura " + std::to_string(r)), rec);
    t->SetValue(4, xb::Value::Num((r % 1000) * 1.25, 14, 2), rec);
    rec[0] = r % 10 == 0 ? '*' : ' ';
    block += rec;
    if (block.size() >= (1u << 20) || r == n) {
      if (!t->AppendMany(block).ok()) return false;
      block.clear();
    }
  }
  return t->Close().ok();
}

uint64_t RecordsRead() { return xb::os::ProcessIoCounts().records_read.load(); }

struct Figure {
  std::string what;
  double millis = 0;
  uint64_t reads = 0;
  int presses = 1;      // key presses (or paints) the figure is made of
  bool judged = true;
};

// Times one move of a browse: runs it, lets the loop paint, and adds a figure of its time and
// the records it read.
struct MoveTimer {
  xb::gui::TestDriver& driver;
  std::vector<Figure>* out;

  void operator()(const char* what, int presses, bool judged,
                  const std::function<void()>& act) const {
    const uint64_t r = RecordsRead();
    const auto t0 = Clock::now();
    act();
    driver.Pump();
    out->push_back({what, Millis(t0), RecordsRead() - r, presses, judged});
  }
};

// The dialog a browse over the journal goes on.
std::shared_ptr<xb::ui::TDialog> JournalDialog() {
  xb::ui::TDialog::Options o;
  o.pixel = true;
  o.top = 10;
  o.left = 10;
  o.bottom = 610;
  o.right = 810;
  o.title = "Diario";
  return xb::ui::TDialog::New(o);
}

// New's arguments (`size` of them) of a browse filling the dialog, over the journal's alias.
std::vector<xb::Value> BrowseArgs(std::size_t size, const std::shared_ptr<xb::ui::TDialog>& dialog) {
  std::vector<xb::Value> args(size);
  args[0] = xb::Value::Int(0);
  args[1] = xb::Value::Int(0);
  args[2] = xb::Value::Int(780);
  args[3] = xb::Value::Int(560);
  args[7] = xb::Value::FromObject(dialog);
  args[20] = xb::Value::Text("DIARIO");
  args[21] = xb::Value::Logical(true);
  return args;
}

// The browses measured over each journal.
enum class Way { kWhole, kRange, kRangeEx, kColumnSeek };
const Way kWays[] = {Way::kWhole, Way::kRange, Way::kRangeEx, Way::kColumnSeek};
const char* WayName(Way w) {
  switch (w) {
    case Way::kWhole: return "TWBrowse, the whole journal";
    case Way::kRange: return "TWBrowse, a key range";
    case Way::kRangeEx: return "TWBrowseEx, the same key range";
    case Way::kColumnSeek: return "TCBrowse, incremental seek on the concept order";
  }
  return "";
}

// The column browse over the open journal, its concept column's order (UPPER(CONCEPTO)) active:
// invoices sought by typing "factura " and a number of three digits from 1 to 9, key by key
// (each key a soft seek and a repaint; every prefix names a live entry in both journals), an
// arrow key between two of them emptying the seek text. Per key press: the time and the records
// read.
void MeasureColumnSeek(uint32_t n, std::vector<Figure>* out) {
  xb::db::Areas().SelectAlias("DIARIO");
  xb::db::WorkArea& area = *xb::db::Areas().Current();
  xb::expr::Evaluate("ORDCREATE(, 'CONCEPTO', 'UPPER(CONCEPTO)')");
  area.GoTop();
  auto dialog = JournalDialog();
  std::vector<xb::Value> args = BrowseArgs(26, dialog);
  auto browse = std::make_shared<xb::ui::TCBrowse>();
  xb::ui::TCBrowse::New(xb::Args(std::span<xb::Value>(args)), browse);
  const int number = area.number();
  struct Shown {
    const char* heading;
    int field, width;
    const char* order;
  };
  for (const Shown& c : {Shown{"Asiento", 0, 80, nullptr}, Shown{"Subcuenta", 2, 120, nullptr},
                         Shown{"Concepto", 3, 260, "CONCEPTO"}, Shown{"Debe", 4, 120, nullptr}}) {
    std::vector<xb::Value> col(16);
    col[0] = xb::Value::Text(c.heading);
    const int field = c.field;
    col[1] = xb::Value::FromBlock(xb::MakeNativeBlock([number, field](xb::Args) {
      return xb::db::Areas().At(number)->GetField(field);
    }));
    col[6] = xb::Value::Int(c.width);
    if (c.order != nullptr) col[13] = xb::Value::Text(c.order);
    browse->AddColumn(xb::ui::TCColumn::New(xb::Args(std::span<xb::Value>(col))));
  }
  xb::gui::TestDriver driver;
  const MoveTimer timed{driver, out};
  timed("open and first paint", 1, false, [&] {
    xb::ui::TDialog::ActivateOptions a;
    a.modal = false;
    dialog->Activate(a);
  });
  xb::gui::SetFocus(browse->hWnd);
  driver.Pump();
  constexpr int kRounds = 30;
  timed("seek x330 keys", kRounds * 11, true, [&] {
    for (int i = 0; i < kRounds; ++i) {
      char typed[16];
      std::snprintf(typed, sizeof typed, "factura %d%d%d", 1 + i % 9, 1 + (i * 4) % 9,
                    1 + (i * 7) % 9);
      driver.Type(browse->hWnd, typed);
      driver.PressKey(i % 2 == 0 ? xb::gui::VK_DOWN : xb::gui::VK_UP);
    }
  });
  xb::gui::DestroyAllWindows();
  driver.Pump();
}

// Shows a browse over the open journal of `n` lines and times the moves.
void Measure(uint32_t n, Way way, std::vector<Figure>* out) {
  if (way == Way::kColumnSeek) {
    MeasureColumnSeek(n, out);
    return;
  }
  xb::db::Areas().SelectAlias("DIARIO");
  xb::db::Areas().Current()->GoTop();
  auto dialog = JournalDialog();
  std::vector<xb::Value> args = BrowseArgs(30, dialog);
  if (way != Way::kWhole) {
    // From 40 % of the journal on: 100,000 entries, or 500 of a small journal.
    const uint32_t keys = std::min<uint32_t>(100000, std::max<uint32_t>(500, n / 10));
    args[8] = xb::Value::Text("ASIENTO");
    args[9] = xb::Value::Num(n / 10 * 4 + 1, 8, 0);
    args[10] = xb::Value::Num(n / 10 * 4 + keys, 8, 0);
  }
  std::shared_ptr<xb::ui::TWBrowse> browse;
  if (way == Way::kRangeEx) {
    browse = std::make_shared<xb::ui::TWBrowseEx>();
  } else {
    browse = std::make_shared<xb::ui::TWBrowse>();
  }
  xb::gui::TestDriver driver;
  const MoveTimer timed{driver, out};
  timed("open and first paint", 1, false, [&] {
    xb::ui::TWBrowse::New(xb::Args(std::span<xb::Value>(args)), browse);
    xb::ui::TDialog::ActivateOptions a;
    a.modal = false;
    dialog->Activate(a);
  });
  xb::gui::SetFocus(browse->hWnd);
  driver.Pump();
  timed("paint", 1, true, [&] { browse->Refresh(); });
  timed("Down x300", 300, true, [&] {
    for (int i = 0; i < 300; ++i) driver.PressKey(xb::gui::VK_DOWN);
  });
  timed("PgDn x5", 5, true, [&] {
    for (int i = 0; i < 5; ++i) driver.PressKey(xb::gui::VK_NEXT);
  });
  timed("End", 1, true, [&] { driver.PressKey(xb::gui::VK_END); });
  timed("Home", 1, true, [&] { driver.PressKey(xb::gui::VK_HOME); });
  timed("thumb to 50 %", 1, true, [&] {
    const int half = std::max(1, browse->LogicLen() / 2);
    browse->VScroll(xb::gui::SB_THUMBPOSITION, half);
  });
  xb::gui::DestroyAllWindows();
  driver.Pump();
}

// Writes, opens and indexes the journal of `n` lines and measures every way over it.
bool MeasureJournal(const std::string& folder, uint32_t n, std::vector<std::vector<Figure>>* out) {
  const std::string path = folder + "/Diario" + std::to_string(n) + ".dbf";
  if (!WriteJournal(path, n)) return false;
  xb::db::UseOptions use;
  use.new_area = true;
  use.alias = "DIARIO";
  if (!xb::db::Areas().Use(path, use)) return false;
  xb::expr::Evaluate("ORDCREATE('" + folder + "/Diario" + std::to_string(n) +
                     ".cdx', 'ASIENTO', 'ASIENTO')");
  for (Way way : kWays) {
    out->emplace_back();
    Measure(n, way, &out->back());
  }
  xb::db::Areas().CloseAll();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit(
      "browse-bench",
      {xb::RuntimeModule(), xb::expr::ExpressionModule(), xb::db::TableEngineModule(),
       xb::kit::KitModule(), xb::framework::FrameworkDataModule(), xb::ui::UiKitModule(),
       xb::ui::LookModule(), xb::ui::WindowLayerModule(), xb::ui::BrowseModule()});
  xb::Sets().deleted = true;
  std::string folder;
  bool remove = false;
  if (argc > 1) {
    folder = argv[1];
  } else {
    char tmpl[] = "/tmp/browse_benchXXXXXX";
    folder = mkdtemp(tmpl);
    remove = true;
  }
  std::vector<std::vector<Figure>> small, large;
  if (!MeasureJournal(folder, 1000, &small) || !MeasureJournal(folder, 1000000, &large)) {
    std::fprintf(stderr, "browse-bench: the journals could not be written or opened in %s\n",
                 folder.c_str());
    return 2;
  }
  bool within = true;
  for (std::size_t w = 0; w < small.size() && w < large.size(); ++w) {
    std::printf("%s\n", WayName(kWays[w]));
    std::printf("  %-22s %21s %21s %8s %14s\n", "", "1,000 lines", "1,000,000", "ratio",
                "reads a press");
    for (std::size_t i = 0; i < small[w].size() && i < large[w].size(); ++i) {
      const Figure& s = small[w][i];
      const Figure& l = large[w][i];
      // Below a millisecond the clock's noise decides: such figures pass.
      const double ratio = l.millis / std::max(s.millis, 1.0);
      const double s_reads = static_cast<double>(s.reads) / s.presses;
      const double l_reads = static_cast<double>(l.reads) / l.presses;
      const bool time_ok = l.millis <= 1.0 || ratio <= 2.0;
      const bool reads_ok = l_reads <= 2 * std::max(s_reads, 1.0);
      const bool ok = !s.judged || (time_ok && reads_ok);
      within = within && ok;
      std::printf("  %-22s %9.2f ms %8llu r %9.2f ms %8llu r %7.1fx %6.1f / %-6.1f%s\n",
                  s.what.c_str(), s.millis, static_cast<unsigned long long>(s.reads), l.millis,
                  static_cast<unsigned long long>(l.reads), ratio, s_reads, l_reads,
                  !s.judged ? "  (not judged)"
                            : (ok ? "" : (time_ok ? "  (reads over 2x)" : "  (over 2x)")));
      if (s.presses > 1) {
        std::printf("  %-22s %9.3f ms %10s %9.3f ms\n", "  a key press", s.millis / s.presses,
                    "", l.millis / l.presses);
      }
    }
  }
  if (remove) std::filesystem::remove_all(folder);
  return within ? 0 : 1;
}
