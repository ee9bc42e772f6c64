// The update run's progress dialog DLGINS: its layout from the template (pixels from dialog
// units, widened), the banner, the two meters bound to the run's meters, the start action and
// the refusal to close before the run is done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/data/locks.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"
#include "update/entry.h"
#include "update/progress_dialog_dlgins.h"
#include "update/run_state.h"
#include "update_fixture.h"

namespace xb::update {
namespace {

class DlginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::LCLASSIC(Value::Logical(false));
    // SetPendingMessagesHook hands back the hook it replaces, so the test runs with no hook and
    // TearDown can put the saved one back.
    previous_hook_ = framework::SetPendingMessagesHook(nullptr);
    // An empty string means the DLGINS dialog was installed as the progress-dialog factory, so
    // CreateProgressDialog in the tests below yields a DlginsProgressDialog.
    ASSERT_EQ(InstallDlginsProgressDialog(), "");
    spec_.font_name = "MS Sans Serif";
    // A negative height follows the Windows font convention of giving the character height rather
    // than the cell height.
    spec_.font_height = -11;
    // The dialog binds its two meter controls to these fixture meters, so a SetValue on first_ or
    // second_ is what repaints the dialog.
    spec_.first_meter = &first_;
    spec_.second_meter = &second_;
  }
  void TearDown() override {
    // Clears the factory so later tests do not get this dialog.
    SetProgressDialogFactory(nullptr);
    framework::SetPendingMessagesHook(std::move(previous_hook_));
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
  }

  gui::TestDriver driver_;
  UpdateMeter first_{std::string("PROCESO TOTAL ACTUALIZACION"_w)};
  UpdateMeter second_{std::string("PROCESO PARCIAL"_w)};
  ProgressDialogSpec spec_;
  framework::PendingMessagesHook previous_hook_;
};

TEST_F(DlginsTest, ControlsArePlacedAsTheTemplateSaysWidened) {
  const gui::DialogTemplate* tpl = gui::FindDialogTemplate("DLGINS");
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(tpl->font_face, "Arial");
  EXPECT_EQ(tpl->font_points, 8);
  // WS_CAPTION is WS_BORDER together with WS_DLGFRAME, so masking with it and finding only
  // WS_DLGFRAME means the frame is there and the title bar is not.
  EXPECT_EQ(tpl->style & gui::WS_CAPTION, gui::WS_DLGFRAME) << "a dialog frame, no caption";
  EXPECT_EQ(tpl->style & gui::WS_SYSMENU, 0u);
  struct Row {
    std::string_view name;
    int id;
    // In dialog units, converted to pixels with the template's base units.
    gui::Rect units;  // x, y, x + width, y + height
  };
  const Row rows[] = {
      {"first meter", 120, {6, 41, 286, 50}},
      {"banner", 160, {-3, -3, 296, 19}},
      {"second meter", 121, {6, 63, 286, 72}},
  };
  DlginsProgressDialog dialog(spec_);
  std::vector<gui::Rect> placed;
  gui::Rect window;
  std::string title_text;
  // The first callback is the run and does all measuring while the dialog is up, then ends it; the
  // second says the run is done, so ending is allowed.
  dialog.Activate(
      [&] {
        const gui::Hwnd dlg = dialog.dialog().hWnd;
        window = gui::GetWindowRect(dlg);
        for (const Row& row : rows) {
          // Window 0 stands for the screen, so each control's screen rectangle is turned into
          // dialog client coordinates.
          placed.push_back(
              gui::MapWindowRect(0, dlg, gui::GetWindowRect(gui::GetDlgItem(dlg, row.id))));
        }
        // The dialog has no title bar, so the text "Proceso de Revisión" is looked for among its
        // controls.
        const gui::Hwnd title = driver_.FindByCaption(dlg, "Proceso de Revisión"_w);
        if (title != 0) title_text = gui::GetWindowText(title);
        // Setting XB_DLGINS_PNG saves a picture of the dialog to that file for inspection.
        if (const char* png = std::getenv("XB_DLGINS_PNG")) driver_.SavePng(dlg, png);
        dialog.End();
      },
      [] { return true; });
  ASSERT_EQ(placed.size(), std::size(rows));
  const gui::Size base = tpl->BaseUnits();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const gui::Rect px = gui::MapDialogRect(rows[i].units, base);
    // Only the horizontal values are widened by kTemplateWidening, truncated toward zero by the
    // cast; top and height must match the plain conversion.
    EXPECT_EQ(placed[i].left, static_cast<int>(px.left * ui::kTemplateWidening)) << rows[i].name;
    EXPECT_EQ(placed[i].Width(), static_cast<int>(px.Width() * ui::kTemplateWidening))
        << rows[i].name;
    EXPECT_EQ(placed[i].top, px.top) << rows[i].name;
    EXPECT_EQ(placed[i].Height(), px.Height()) << rows[i].name;
  }
  EXPECT_EQ(title_text, "Proceso de Revisión"_w);
  // Integer halves, so an odd width or height can be one pixel off the screen centre, hence the
  // tolerance of 1.
  const int centre_x = (window.left + window.right) / 2;
  const int centre_y = (window.top + window.bottom) / 2;
  EXPECT_NEAR(centre_x, gui::GetSystemMetrics(gui::SM_CXSCREEN) / 2, 1) << "centred";
  EXPECT_NEAR(centre_y, gui::GetSystemMetrics(gui::SM_CYSCREEN) / 2, 1) << "centred";
}

TEST_F(DlginsTest, BannerIsTheActuaBitmap) {
  const gui::BitmapPtr actua = gui::LoadBitmap("ACTUA");
  ASSERT_NE(actua, nullptr);
  // The banner control is 299 dialog units wide, and the bitmap is drawn at its own 550 by 40
  // size.
  EXPECT_EQ(actua->width(), 550);
  EXPECT_EQ(actua->height(), 40);
  EXPECT_NE(gui::LoadIcon(1), nullptr);
  auto dialog = CreateProgressDialog(spec_);
  auto* dlgins = dynamic_cast<DlginsProgressDialog*>(dialog.get());
  ASSERT_NE(dlgins, nullptr) << "the installed factory gives the DLGINS dialog";
  std::vector<std::pair<gui::ColorRef, gui::ColorRef>> probes;
  dialog->Activate(
      [&] {
        const gui::Hwnd banner = gui::GetDlgItem(dlgins->dialog().hWnd, 160);
        // All three points lie inside the 550 by 40 bitmap, and each is compared with the bitmap
        // at the same coordinates, so the bitmap must be drawn at the control's origin without
        // scaling.
        for (const gui::Point p : {gui::Point{10, 10}, gui::Point{300, 20}, gui::Point{480, 20}}) {
          probes.emplace_back(driver_.Pixel(banner, p.x, p.y), actua->Pixel(p.x, p.y));
        }
        dialog->End();
      },
      [] { return true; });
  for (const auto& [shown, drawn] : probes) EXPECT_EQ(shown, drawn);
}

TEST_F(DlginsTest, MetersShowTheRunsMetersAndTheDialogWaitsForTheRun) {
  auto dialog = CreateProgressDialog(spec_);
  auto& dlgins = dynamic_cast<DlginsProgressDialog&>(*dialog);
  bool done = false;
  int runs = 0;
  std::string first_caption, second_caption, running_caption;
  gui::ColorRef bar = 0, pane = 0;
  bool open_after_esc = false;
  dialog->Activate(
      [&] {
        ++runs;
        first_caption = dlgins.first_meter().cText;
        second_caption = dlgins.second_meter().cText;
        second_.SetCaption("Empresa 0001"_w);
        second_.SetTotal(4);
        // Two of four is 50%, which should show as "Empresa 0001 50%".
        second_.SetValue(2);  // 50%: repaints and lets messages run
        running_caption = dlgins.second_meter().ShownText();
        const gui::Hwnd meter = dlgins.second_meter().hWnd;
        const int width = gui::GetClientRect(meter).Width();
        // With the bar half filled, x = 1 falls in the filled part (blue) and width - 2 in the
        // empty pane (grey).
        bar = driver_.Pixel(meter, 1, 0);
        pane = driver_.Pixel(meter, width - 2, 0);
        // done is still false here, so the second callback refuses to let Escape end the dialog.
        driver_.PressKey(gui::VK_ESCAPE);
        open_after_esc = !gui::DialogEnded(dlgins.dialog().hWnd);
        // Set before End so that the done callback lets the dialog close.
        done = true;
        dialog->End();
      },
      [&] { return done; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(first_caption, "PROCESO TOTAL ACTUALIZACION");
  EXPECT_EQ(second_caption, "PROCESO PARCIAL");
  EXPECT_EQ(running_caption, "Empresa 0001 50%");
  EXPECT_EQ(bar, gui::Rgb(0, 0, 255));
  EXPECT_EQ(pane, gui::Rgb(192, 192, 192));
  EXPECT_TRUE(open_after_esc) << "Escape while the run is going leaves the dialog open";
  // Even when ended from the run, the dialog's result is IDCANCEL.
  EXPECT_EQ(dlgins.dialog().nResult, gui::IDCANCEL);
}

TEST_F(DlginsTest, MetersAreUnboundWhenTheDialogGoes) {
  {
    auto dialog = CreateProgressDialog(spec_);
    // Creating the dialog binds the meters to it, and leaving the block destroys it.
    EXPECT_NE(first_.display(), nullptr);
  }
  EXPECT_EQ(first_.display(), nullptr);
  EXPECT_EQ(second_.display(), nullptr);
  first_.SetTotal(1);
  // The meter is unbound, so SetValue must have no display to paint.
  first_.SetValue(1);  // no display: nothing to paint, no crash
}


// With the terminal display, the same meters come out as text lines "caption: percent", with a
// colon, unlike the GUI's "caption percent".
TEST_F(DlginsTest, TerminalShowsTheMetersAsLines) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The display and the dialog both live only inside this block, so everything has been written
    // when the file is read back.
    gui::ScopedDisplay terminal(gui::MakeTerminalDisplay(out, false, -1, false));
    auto dialog = CreateProgressDialog(spec_);
    dialog->Activate(
        [&] {
          second_.SetCaption("Empresa 0001"_w);
          second_.SetTotal(4);
          second_.SetValue(2);
          dialog->End();
        },
        [] { return true; });
  }
  // The temporary file was just written, so it is rewound before reading.
  std::rewind(out);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  std::fclose(out);
  EXPECT_NE(text.find("Empresa 0001: 50%"), std::string::npos) << text;
  EXPECT_NE(text.find("PROCESO TOTAL ACTUALIZACION"), std::string::npos) << text;
}

}  // namespace

namespace {

// The whole run under the real dialog: the driver starts on the first paint and ends the dialog.
class DlginsRunTest : public testing::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    previous_hook_ = framework::SetPendingMessagesHook(nullptr);
    ASSERT_EQ(InstallDlginsProgressDialog(), "");
  }
  void TearDown() override {
    SetProgressDialogFactory(nullptr);
    framework::SetPendingMessagesHook(std::move(previous_hook_));
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
    UpdateTest::TearDown();
  }
  framework::PendingMessagesHook previous_hook_;
};

TEST_F(DlginsRunTest, FullRunEndsTheDialogItself) {
  WriteVersionTable("Versiont.dbf", "Ledgora 2011", Date::FromYmd(2011, 4, 25), "7",
                    "c:\\ledgora\\emp\\");
  WriteCompanies({{"0001"}, {"0002"}});
  MakeTable("emp/babeltra.dbf",
            {{"COD_EX", 'C', 2, 0}, {"DESCRIP", 'C', 80, 0}, {"COD_INT", 'C', 2, 0},
             {"OPBIEN", 'C', 1, 0}},
            {});
  gui::TestDriver driver;
  MAIN(Value::Text(root()));
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(update::Run().done);
  // With two companies written, the first meter ends at 2, one step per company.
  EXPECT_EQ(FirstMeter().value(), 2);
  EXPECT_EQ(FirstMeter().display(), nullptr) << "the dialog is gone";
  // No dialog is still nested once MAIN returns.
  EXPECT_EQ(ui::TDialog::NestingCount(), 0);
  EXPECT_TRUE(driver.starved_loops().empty());
}

}  // namespace
}  // namespace xb::update
