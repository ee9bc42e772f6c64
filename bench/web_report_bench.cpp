// web-report-bench [pages]: the HTML report output's page generation. Lays out a listing of
// `pages` pages (1,000 unless told; 60 lines of 4 columns and 2 rules a page) in the work table of
// a TQZWeb a page at a time, as the report engine's device does, then writes its page files and
// navigator, and prints the pages a second of each step.
// The work folder lies in a temporary folder of its own, erased at the end.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/data/data_functions.h"
#include "framework/data/dialogs/data_dialogs.h"
#include "framework/data/handle_budget.h"
#include "framework/data/logged_user.h"
#include "framework/menus/dt_report.h"
#include "framework/menus/web_report.h"
#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "platform/os/paths.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/program.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/window/window_layer.h"

int main(int argc, char** argv) {
  using namespace xb;
  using Clock = std::chrono::steady_clock;
  const int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (pages <= 0) {
    std::fputs("usage: web-report-bench [pages]\n", stderr);
    return 2;
  }
  ::setenv("XB_DISPLAY", "offscreen", 1);
  SetUpProgramOrExit("web-report-bench",
                     {RuntimeModule(), expr::ExpressionModule(), db::TableEngineModule(),
                      framework::FrameworkDataModule(), kit::KitModule(), ui::UiKitModule(),
                      ui::LookModule(), ui::WindowLayerModule(), framework::DataDialogsModule(),
                      framework::MenusModule()});
  char folder[] = "/tmp/xb-web-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  framework::NHANDLERS(Value::Int(2000));
  framework::CCODUSER(Value::Text("01"));
  framework::CWEBPATHTMP(os::WindowsPathOf(folder));
  auto web = framework::TQZWeb::New("Listado de prueba");
  if (!web->Ok()) {
    std::fprintf(stderr, "web-report-bench: the work folder in %s is not usable\n", folder);
    return 1;
  }
  const int font = web->Select2Font(*kit::TFont::New("Arial", 0, -10), Value::Int(0)).id;
  const auto fill_start = Clock::now();
  std::vector<framework::WebItem> items;
  bool filled = true;
  for (int page = 1; page <= pages; ++page) {
    items.clear();
    for (int line = 0; line < 60; ++line) {
      for (int column = 0; column < 4; ++column) {
        framework::WebItem item;
        item.page = page;
        item.row = line;
        item.col = column;
        item.top = 20 + line * 4.2;
        item.left = 15 + column * 45;
        item.data = "Cliente " + std::to_string(page * 1000 + line) + " col " + std::to_string(column);
        item.font = font;
        items.push_back(item);
      }
    }
    for (int rule = 0; rule < 2; ++rule) {
      framework::WebItem item;
      item.page = page;
      item.kind = framework::kWebLine;
      item.row = 99 + rule;
      item.top = item.bottom = 18 + rule * 255;
      item.left = 15;
      item.right = 195;
      items.push_back(item);
    }
    // As the report engine's device writes: a page at a time, the index built at the end.
    filled = web->AppendItems(items) && filled;
  }
  filled = web->IndexItems() && filled;
  const double fill = std::chrono::duration<double>(Clock::now() - fill_start).count();
  const auto write_start = Clock::now();
  const bool written = filled && web->GeneratePages();
  const double write = std::chrono::duration<double>(Clock::now() - write_start).count();
  web->End();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!written) {
    std::fputs("web-report-bench: the pages were not written\n", stderr);
    return 1;
  }
  std::printf("web-report-bench: %d pages of 242 items\n", pages);
  std::printf("  work table filled:   %8.2f s  %10.0f pages/s\n", fill, pages / fill);
  std::printf("  pages written:       %8.2f s  %10.0f pages/s\n", write, pages / write);
  return 0;
}
