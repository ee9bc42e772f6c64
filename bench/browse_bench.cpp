// The data browse over a journal of 1,000 and of 1,000,000 lines (one in ten deleted, hidden by
// SET DELETED ON as the start-up sets it, an index on the entry number): the time of a paint, of
// Down x1000, PgDn x100, End, Home and the thumb let go at 50 %, each key through the message
// loop on the off-screen display. A browse is what the user looks at all day, so each figure for
// the large journal must stay within twice the small one's: the exit code is 1 otherwise.
//
//   browse-bench [folder]        (default: a fresh folder under /tmp, removed at the end)
#include <unistd.h>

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
#include "platform/xbase/expression.h"
#include "platform/xbase/program.h"
#include "platform/xbase/sets.h"
#include "ui/browse/browse_module.h"
#include "ui/browse/wbrowse.h"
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

struct Figures {
  std::vector<std::pair<std::string, double>> millis;
};

// Opens the journal, indexes it, shows a browse over it and times the moves.
bool Measure(const std::string& folder, uint32_t n, Figures* out) {
  const std::string path = folder + "/Diario" + std::to_string(n) + ".dbf";
  if (!WriteJournal(path, n)) return false;
  xb::db::UseOptions use;
  use.new_area = true;
  use.alias = "DIARIO";
  if (!xb::db::Areas().Use(path, use)) return false;
  xb::expr::Evaluate("ORDCREATE('" + folder + "/Diario" + std::to_string(n) +
                     ".cdx', 'ASIENTO', 'ASIENTO')");
  xb::db::Areas().Current()->GoTop();

  xb::ui::TDialog::Options o;
  o.pixel = true;
  o.top = 10;
  o.left = 10;
  o.bottom = 610;
  o.right = 810;
  o.title = "Diario";
  auto dialog = xb::ui::TDialog::New(o);
  std::vector<xb::Value> args(30);
  args[0] = xb::Value::Int(0);
  args[1] = xb::Value::Int(0);
  args[2] = xb::Value::Int(780);
  args[3] = xb::Value::Int(560);
  args[7] = xb::Value::FromObject(dialog);
  args[20] = xb::Value::Text("DIARIO");
  args[21] = xb::Value::Logical(true);
  auto browse = std::make_shared<xb::ui::TWBrowse>();
  xb::ui::TWBrowse::New(xb::Args(std::span<xb::Value>(args)), browse);
  xb::ui::TDialog::ActivateOptions a;
  a.modal = false;
  xb::gui::TestDriver driver;
  auto start = Clock::now();
  dialog->Activate(a);
  driver.Pump();
  out->millis.push_back({"open and first paint", Millis(start)});
  xb::gui::SetFocus(browse->hWnd);
  driver.Pump();

  const auto timed = [&](const char* what, const std::function<void()>& act) {
    const auto t0 = Clock::now();
    act();
    driver.Pump();
    out->millis.push_back({what, Millis(t0)});
  };
  timed("paint", [&] { browse->Refresh(); });
  timed("Down x1000", [&] {
    for (int i = 0; i < 1000; ++i) driver.PressKey(xb::gui::VK_DOWN);
  });
  timed("PgDn x100", [&] {
    for (int i = 0; i < 100; ++i) driver.PressKey(xb::gui::VK_NEXT);
  });
  timed("End", [&] { driver.PressKey(xb::gui::VK_END); });
  timed("Home", [&] { driver.PressKey(xb::gui::VK_HOME); });
  timed("thumb to 50 %", [&] {
    const int half = std::max(1, browse->LogicLen() / 2);
    browse->VScroll(xb::gui::SB_THUMBPOSITION, half);
  });
  xb::gui::DestroyAllWindows();
  driver.Pump();
  browse.reset();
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
  Figures small, large;
  if (!Measure(folder, 1000, &small) || !Measure(folder, 1000000, &large)) {
    std::fprintf(stderr, "browse-bench: the journals could not be written or opened in %s\n",
                 folder.c_str());
    return 2;
  }
  std::printf("%-22s %14s %14s %8s\n", "", "1,000 lines", "1,000,000", "ratio");
  bool within = true;
  for (std::size_t i = 0; i < small.millis.size() && i < large.millis.size(); ++i) {
    const double s = small.millis[i].second, l = large.millis[i].second;
    // Below a millisecond the clock's noise decides: such figures pass.
    const double ratio = l / std::max(s, 1.0);
    const bool ok = l <= 1.0 || ratio <= 2.0;
    within = within && ok;
    std::printf("%-22s %11.2f ms %11.2f ms %7.1fx%s\n", small.millis[i].first.c_str(), s, l,
                ratio, ok ? "" : "  (over 2x)");
  }
  if (remove) std::filesystem::remove_all(folder);
  return within ? 0 : 1;
}
