// The colours dialog and the browse-look dialog on a generated data root, driven through the test
// driver: nothing opens without the report fonts table, a cancelled dialog leaves the stored look,
// restoring in the classic look keeps the browse look, and the newer-look layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "tests/ui/look/appearance_fixture.h"
#include "ui/kit/get.h"
#include "ui/kit/menu.h"
#include "ui/look/sample_browse.h"
#include "ui/window/mdi_window.h"
#include "ui/look/dialogs/colours.h"
#include "ui/window/dialog.h"

// The embedded resources that SetUp parses and installs as the executable's resources before each
// test.
const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::ui {
namespace colours_dialog {

// Fixture that layers the look dialogs' resources over the appearance tables of its base. SetUp
// installs them after the base's SetUp, and TearDown undoes the steps in reverse, so a test's
// windows are destroyed before the resources and tables they were built from go.
class ColoursDialogTest : public AppearanceTablesTest {
 protected:
  void SetUp() override {
    AppearanceTablesTest::SetUp();
    auto parsed = gui::ResourceModule::FromEmbedded(LookDialogs());
    // A fatal assertion here ends SetUp, so the test body does not run on a module that failed to
    // parse; the parse error is streamed into the message.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
  }
  void TearDown() override {
    // Resets the next-dialog hook to null before any window is destroyed, so a hook a test queued
    // but never used is not left behind.
    OnNextAppearanceDialog(nullptr);
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
    AppearanceTablesTest::TearDown();
  }
  // Clicks a dialog's control by its id. A failed ASSERT_NE returns from this helper only, not
  // from the calling test, so the caller goes on after an id with no control and relies on later
  // checks to fail.
  void Click(gui::Hwnd dialog, int id) {
    const gui::Hwnd control = gui::GetDlgItem(dialog, id);
    ASSERT_NE(control, 0) << id;
    driver_.Click(control);
  }
  // Saves the window's picture for a look when XB_LOOK_PNG names a folder.
  void KeepPng(gui::Hwnd hwnd, const std::string& name) {
    // Without the variable nothing is written; with it, the expectation requires SavePng to answer
    // an empty text.
    if (const char* folder = std::getenv("XB_LOOK_PNG")) {
      EXPECT_EQ(driver_.SavePng(hwnd, std::string(folder) + "/" + name + ".png"), "");
    }
  }
  gui::TestDriver driver_;
};

// Probes of a sample browse: the colour inside a cell of a row (0 the header) at the left edge of
// column 2, and the grid line between columns 1 and 2 on that row.
struct SampleProbe {
  gui::ColorRef cell, grid;
};
// x is the width of the first column, so the cell probe reads one pixel right of that edge and the
// grid probe one pixel left; y is the middle of the row. For example, rows 20 high and columns 50
// wide put row 2's probes at (51, 50) and (49, 50). Without a sample browse x stays 0 and the grid
// probe falls at -1.
SampleProbe ProbeSample(gui::TestDriver& driver, gui::Hwnd sample, int row) {
  const SampleBrowse* shown = SampleBrowseOf(sample);
  const int height = SampleBrowseRowHeight(sample);
  const int x = shown != nullptr ? shown->column_width : 0;
  const int y = row * height + height / 2;
  return {driver.Pixel(sample, x + 1, y), driver.Pixel(sample, x - 1, y)};
}

TEST_F(ColoursDialogTest, TheSampleBrowsesShowTheLookBeingEdited) {
  CARGACOLORES();
  ASSERT_FALSE(LCLASSIC().logical());
  // The probes are only collected inside the hooks; every expectation on them runs after COLORES
  // returns.
  std::vector<SampleProbe> colours_rows, look_rows, no_lines, classic;
  int colours_width = 0, look_width = 0;
  std::string classic_height;
  // The hooks are nested: the inner one is queued while the colours dialog is open, so it is used
  // by the browse-look dialog that the click on 411 opens.
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    const gui::Hwnd sample = gui::GetDlgItem(colours, 300);
    ASSERT_NE(SampleBrowseOf(sample), nullptr) << "our sample browse";
    colours_width = SampleBrowseOf(sample)->column_width;
    KeepPng(colours, "colours_dialog");
    // Rows 0 to 3 give the header, the current row, an even row and an odd row, in the order the
    // expectations below read them.
    for (int row = 0; row <= 3; ++row) colours_rows.push_back(ProbeSample(driver_, sample, row));
    OnNextAppearanceDialog([&](gui::Hwnd look) {
      const gui::Hwnd look_sample = gui::GetDlgItem(look, 300);
      look_width = SampleBrowseOf(look_sample)->column_width;
      for (int row = 0; row <= 3; ++row) look_rows.push_back(ProbeSample(driver_, look_sample, row));
      Click(look, 301);  // no lines
      no_lines.push_back(ProbeSample(driver_, look_sample, 2));
      // The second click on 301 undoes the first, so the classic look's probes below see grid
      // lines again.
      Click(look, 301);
      Click(look, 314);  // classic
      KeepPng(look, "browse_look_classic");
      classic.push_back(ProbeSample(driver_, look_sample, 0));
      classic.push_back(ProbeSample(driver_, look_sample, 2));
      classic_height = gui::GetWindowText(gui::GetDlgItem(look, 315));
      // Closes the browse-look dialog with 501, the same button the colours dialog is closed with
      // below.
      Click(look, 501);
    });
    Click(colours, 411);
    Click(colours, 501);
  });
  // Its answer is not checked: this test only reads what the hooks recorded.
  COLORES();
  // The two samples have different column widths, so ProbeSample's x differs between the two
  // dialogs.
  EXPECT_EQ(colours_width, 50);
  EXPECT_EQ(look_width, 100);
  struct Case {
    const char* name;
    const std::vector<SampleProbe>* rows;
  };
  // The same four rows and the grid line are checked for both dialogs, so both samples must show
  // the same stored look.
  for (const Case& c : {Case{"colours dialog", &colours_rows}, Case{"look dialog", &look_rows}}) {
    ASSERT_EQ(c.rows->size(), 4u) << c.name;
    const std::vector<SampleProbe>& r = *c.rows;
    EXPECT_EQ(r[0].cell, static_cast<gui::ColorRef>(kClrHeaderBack)) << c.name << ": header";
    EXPECT_EQ(r[1].cell, static_cast<gui::ColorRef>(kClrFocusBack)) << c.name << ": current row";
    EXPECT_EQ(r[2].cell, static_cast<gui::ColorRef>(kClrPaneFlat)) << c.name << ": even row";
    EXPECT_EQ(r[3].cell, static_cast<gui::ColorRef>(kClrWhite)) << c.name << ": odd row";
    // Only row 2 is checked for the grid line, and it is compared with a fixed colour value.
    EXPECT_EQ(r[2].grid, static_cast<gui::ColorRef>(6842472)) << c.name << ": grid line";
  }
  ASSERT_EQ(no_lines.size(), 1u);
  // With lines off, the pixel left of the column edge shows the even row's pane colour.
  EXPECT_EQ(no_lines[0].grid, static_cast<gui::ColorRef>(kClrPaneFlat)) << "no lines";
  ASSERT_EQ(classic.size(), 2u);
  EXPECT_EQ(classic[0].cell, static_cast<gui::ColorRef>(kClrPaneClassic)) << "classic header";
  EXPECT_EQ(classic[1].grid, 0u) << "classic: black grid lines";
  // Trimmed before comparing, so blanks around the height field's text do not matter.
  EXPECT_EQ(std::string(TrimBlanks(classic_height)), "0") << "the classic look has no extra row height";
}

// The rows of a label's client area that hold a pixel of `colour`: the height its text is drawn.
int InkRows(gui::TestDriver& driver, gui::Hwnd label, gui::ColorRef colour) {
  const gui::Rect r = gui::GetClientRect(label);
  int rows = 0;
  // Each row stops at its first pixel of the colour, so a row counts at most once. The result is
  // the number of rows holding any such pixel, not a span: ink on rows 3 to 14 of a 20-row label
  // gives 12.
  for (int y = 0; y < r.bottom; ++y) {
    for (int x = 0; x < r.right; ++x) {
      if (driver.Pixel(label, x, y) == colour) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

TEST_F(ColoursDialogTest, TheFontButtonsShowTheChosenFontsInTheirLabels) {
  CARGACOLORES();
  // The colour the title label's ink is counted in after the font dialog's colour choice.
  const gui::ColorRef red = gui::Rgb(255, 0, 0);
  struct Seen {
    std::string title_before, title_after, user_before, user_after;
    bool colour_list_shown = false;
    int line_rows = 0, title_rows = 0, title_room = 0;
  } seen;
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    const gui::Hwnd title = gui::GetDlgItem(colours, 91);
    const gui::Hwnd user = gui::GetDlgItem(colours, 95);
    seen.title_before = gui::GetWindowText(title);
    seen.user_before = gui::GetWindowText(user);
    // Colour 0 is black: the ink height of label 92 is the baseline that the large title must
    // exceed.
    seen.line_rows = InkRows(driver_, gui::GetDlgItem(colours, 92), 0);
    // The title font: 72 points in red, chosen in the font dialog with the keys and the mouse.
    driver_.WhenWindowOpens([&](gui::Hwnd font) {
      // Pumps messages so the font dialog is laid out before its controls are read.
      driver_.Pump();
      const gui::Hwnd colour_list = gui::GetDlgItem(font, gui::kFontColorList);
      seen.colour_list_shown = gui::IsWindowVisible(colour_list);
      driver_.Click(gui::GetDlgItem(font, gui::kFontSizeList));
      // End selects the last entry of the size list, which the later expectation reads as 72.
      driver_.PressKey(gui::VK_END);
      driver_.Click(colour_list);
      for (int i = 0; i < 9; ++i) driver_.PressKey(gui::VK_DOWN);  // "Rojo"
      driver_.PressKey(gui::VK_RETURN);
      KeepPng(font, "font_dialog_report_colour");
      driver_.Click(gui::GetDlgItem(font, gui::IDOK));
    });
    // The font dialog opened by this click is handled by the hook queued just above.
    Click(colours, 406);
    // Pumps so the label's new text and font are drawn before they are read.
    driver_.Pump();
    seen.title_after = gui::GetWindowText(title);
    seen.title_rows = InkRows(driver_, title, red);
    // The label's client height, an upper bound for the ink rows checked below.
    seen.title_room = gui::GetClientRect(title).Height();
    // The user font: bold, chosen the same way.
    driver_.WhenWindowOpens([&](gui::Hwnd font) {
      driver_.Pump();
      const gui::Hwnd styles = gui::GetDlgItem(font, gui::kFontStyleList);
      driver_.Click(styles);
      driver_.PressKey(gui::VK_HOME);
      driver_.PressKey(gui::VK_DOWN);
      // Home then two Downs selects the third entry of the style list.
      driver_.PressKey(gui::VK_DOWN);  // "Negrita"
      driver_.Click(gui::GetDlgItem(font, gui::IDOK));
    });
    // Opens the second font dialog, handled by the second hook in the same way as the first.
    Click(colours, 410);
    driver_.Pump();
    seen.user_after = gui::GetWindowText(user);
    KeepPng(colours, "colours_dialog_fonts");
    Click(colours, 501);
  });
  EXPECT_TRUE(COLORES());
  EXPECT_EQ(seen.title_before, "Arial,  12 Negrita") << "font 1, Arial 16 bold";
  EXPECT_TRUE(seen.colour_list_shown) << "a report font's colour is chosen with it";
  EXPECT_EQ(seen.title_after, "Arial,  72 Negrita");
  // More than four rows taller than the line label's ink, so the larger font has to show in the
  // drawing and not only in the text.
  EXPECT_GT(seen.title_rows, seen.line_rows + 4) << "the title label drawn in its large font";
  EXPECT_LE(seen.title_rows, seen.title_room) << "and whole within the label";
  // rfind(prefix, 0) == 0 checks that user_after begins with user_before up to its first newline;
  // without a newline, substr takes the whole text.
  EXPECT_EQ(seen.user_after.rfind(seen.user_before.substr(0, seen.user_before.find('\n')), 0), 0u)
      << seen.user_after;
  EXPECT_NE(seen.user_after.find("Negrita"), std::string::npos)
      << "the user font's description follows the choice: " << seen.user_after;
  EXPECT_EQ(seen.user_before.find("Negrita"), std::string::npos) << seen.user_before;
}

TEST_F(ColoursDialogTest, DottedLinesAreDrawnDotted) {
  CARGACOLORES();
  BrowseLook look = LiveBrowseLook();
  // The stored style before the dialog; the last expectation checks that it changed.
  ASSERT_EQ(look.line_style, 5);
  struct Line {
    int line = 0, pane = 0;  // pixels of the grid's colour and of the row's pane
  };
  // The vertical grid line between the first two columns along the data rows.
  auto grid = [&](gui::Hwnd sample) {
    const int height = SampleBrowseRowHeight(sample);
    const int x = SampleBrowseOf(sample)->column_width - 1;
    Line seen;
    for (int y = height + 1; y < 4 * height; ++y) {
      const gui::ColorRef c = driver_.Pixel(sample, x, y);
      if (c == 0 || c == static_cast<gui::ColorRef>(6842472)) ++seen.line;
      if (c == static_cast<gui::ColorRef>(kClrPaneFlat) || c == kClrWhite ||
          c == static_cast<gui::ColorRef>(kClrFocusBack)) {
        ++seen.pane;
      }
    }
    return seen;
  };
  Line solid, dotted;
  bool dotted_checked = false;
  OnNextAppearanceDialog([&](gui::Hwnd dialog) {
    const gui::Hwnd sample = gui::GetDlgItem(dialog, 300);
    solid = grid(sample);
    Click(dialog, 302);  // "Punteadas"
    dotted_checked = driver_.IsChecked(gui::GetDlgItem(dialog, 302));
    dotted = grid(sample);
    KeepPng(dialog, "browse_look_dotted");
    // 500 accepts the dialog, so CONFIGBRW writes the new style into look.
    Click(dialog, 500);
  });
  // CONFIGBRW gets the address of look so the accepted dialog can change its line_style.
  EXPECT_TRUE(CONFIGBRW(&look));
  EXPECT_TRUE(dotted_checked);
  EXPECT_EQ(solid.pane, 0) << "solid lines: the line is whole";
  EXPECT_GT(dotted.line, 5) << "dotted lines: dots";
  EXPECT_GT(dotted.pane, 5) << "dotted lines: and gaps between them";
  // Accepting changes line_style from 5 to 4.
  EXPECT_EQ(look.line_style, 4) << "accepted: the browse takes dotted lines";
}

// The host's main window and menu items, as OWND() and AGETMENU() answer them.
std::shared_ptr<TMdiFrame> host_main_window;
// The registered functions capture nothing and reach these globals instead; the test empties both
// at its end.
std::vector<std::shared_ptr<TMenuItem>> host_menu_items;

TEST_F(ColoursDialogTest, EntrySamplesTakeTheirColoursAndAcceptRecoloursTheDesktop) {
  CARGACOLORES();
  {
    // The block ends the AppearanceTables object before the frame and the dialog are made, after
    // SAVECOLORS has stored the edited working copies.
    AppearanceTables tables(/*for_dialog=*/true);
    WorkingCopies().ena2 = Value::Int(0x00FFFF);
    WorkingCopies().disa2 = Value::Int(0xFF8080);
    WorkingCopies().desktop = Value::Int(0x008000);
    SAVECOLORS(tables.colorw());
  }
  auto frame = TMdiFrame::New(0, 0, 400, 600, "Principal", 0, nullptr, /*pixel=*/true);
  ASSERT_NE(frame, nullptr);
  gui::ShowWindow(frame->hWnd, gui::SW_SHOW);
  // Sampled before the dialog opens, to show later that the desktop colour is new and not the
  // frame's own colour.
  const gui::ColorRef workspace = driver_.Pixel(frame->oWndClient->hWnd, 5, 5);
  host_main_window = frame;
  // OWND answers the frame, so the accepted dialog can find the main window it recolours.
  Functions().Register("OWND", [](Args) { return Value::FromObject(host_main_window); });
  // The host's menu: the option "Colores" is its third item.
  host_menu_items = {TMenuItem::New("Usuarios"), TMenuItem::New("Empresas"),
                     TMenuItem::New("Colores")};
  // Read in the hook and after the dialog to see the item's check mark.
  const std::vector<std::shared_ptr<TMenuItem>>& items = host_menu_items;
  // Writes 3 into the second argument and answers true; 3 is the position of the third item,
  // "Colores", which is the item expected to be checked.
  Functions().Register("LCHKMENU", [](Args args) {
    if (args.size() > 1) args.at(1) = Value::Int(3);
    return Value::Logical(true);
  });
  // A new array is built on each call, from the items held in the global.
  Functions().Register("AGETMENU", [](Args) {
    std::vector<Value> values;
    for (const auto& item : host_menu_items) values.push_back(Value::FromObject(item));
    return Value::NewArray(std::move(values));
  });
  struct Seen {
    gui::ColorRef active = 0, inactive = 0;
    bool checked_while_open = false, inactive_read_only = false;
    std::string active_text, inactive_text;
  } seen;
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    const gui::Hwnd active = gui::GetDlgItem(colours, 100);
    const gui::Hwnd inactive = gui::GetDlgItem(colours, 110);
    const gui::Rect r = gui::GetClientRect(active);
    // Three pixels from the right edge, halfway down, where the entry's back colour shows past the
    // text; the inactive entry is probed with the active entry's client size.
    seen.active = driver_.Pixel(active, r.Width() - 3, r.Height() / 2);
    seen.inactive = driver_.Pixel(inactive, r.Width() - 3, r.Height() / 2);
    seen.active_text = gui::GetWindowText(active);
    seen.inactive_text = gui::GetWindowText(inactive);
    seen.inactive_read_only =
        (gui::GetWindowLong(inactive, gui::GWL_STYLE) & gui::ES_READONLY) != 0;
    seen.checked_while_open = items[2]->lChecked;
    KeepPng(colours, "colours_dialog_samples");
    // 500 accepts, which is what makes the desktop colour reach the frame.
    Click(colours, 500);
  });
  EXPECT_TRUE(COLORES());
  EXPECT_EQ(seen.active_text, "Campo activo");
  EXPECT_EQ(seen.inactive_text, "Campo inactivo");
  EXPECT_EQ(seen.active, 0x00FFFFu) << "the enabled entry back";
  EXPECT_EQ(seen.inactive, 0xFF8080u) << "the disabled entry back";
  EXPECT_TRUE(seen.inactive_read_only) << "never editable";
  EXPECT_TRUE(seen.checked_while_open) << "the option's item is checked while the dialog is open";
  EXPECT_FALSE(items[2]->lChecked) << "and unchecked once it closed";
  EXPECT_FALSE(items[0]->lChecked);
  // Together with the expectation after it, shows that the client area changed to the saved
  // desktop colour.
  EXPECT_NE(workspace, 0x008000u);
  EXPECT_EQ(driver_.Pixel(frame->oWndClient->hWnd, 5, 5), 0x008000u)
      << "the main window's client area in the desktop colour";
  // Released so the registered functions hold no window or menu after this test.
  host_main_window.reset();
  host_menu_items.clear();
}

TEST_F(ColoursDialogTest, WithoutTheReportFontsTableNoDialogOpens) {
  // Removing the report fonts table before CARGACOLORES makes opening fail.
  std::filesystem::remove(Path("root/INF/Fonts.dbf"));
  bool opened = false;
  OnNextAppearanceDialog([&](gui::Hwnd) { opened = true; });
  // COLORES still answers true when no dialog opens; a message is shown.
  EXPECT_TRUE(COLORES());
  EXPECT_FALSE(opened);
  EXPECT_FALSE(messages_.shown.empty()) << "the open failure is reported";
}

TEST_F(ColoursDialogTest, CancellingKeepsTheStoredLookWhateverTheBrowseLookDialogDid) {
  CARGACOLORES();
  ASSERT_FALSE(LCLASSIC().logical());
  bool browse_dialog_seen = false;
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    OnNextAppearanceDialog([&](gui::Hwnd look) {
      browse_dialog_seen = true;
      Click(look, 314);  // classic
      Click(look, 501);  // cancel
    });
    Click(colours, 411);
    // Checked while the colours dialog is still open, after the browse-look dialog was cancelled.
    EXPECT_TRUE(LCLASSIC().logical()) << "the classic box sets the look, accepted or not";
    Click(colours, 501);
  });
  EXPECT_TRUE(COLORES());
  EXPECT_TRUE(browse_dialog_seen);
  // Both the live value and the stored row are false once COLORES returns.
  EXPECT_FALSE(LCLASSIC().logical()) << "reloaded after the dialog";
  EXPECT_FALSE(Rows("lClassLook")[0].second.logical());
}

TEST_F(ColoursDialogTest, RestoringInTheClassicLookKeepsTheBrowseLook) {
  // Set before CARGACOLORES, so the tables load with the classic look on.
  LCLASSIC(Value::Logical(true));
  CARGACOLORES();
  {
    AppearanceTables tables(/*for_dialog=*/true);
    // Stored as a browse-look value, which the restore button must not touch.
    NCLRBHDR(Value::Int(4210752));
    WorkingCopies().desktop = Value::Int(255);
    SAVECOLORS(tables.colorw());
  }
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    Click(colours, 510);  // restore colours
    Click(colours, 500);  // accept
  });
  EXPECT_TRUE(COLORES());
  // The restore button sets the stored desktop colour to the system window colour.
  EXPECT_EQ(Rows("DeskTop")[0].second.num(), gui::GetSysColor(gui::kColorWindow));
  EXPECT_EQ(Rows("nClrBackHD")[0].second.num(), 4210752) << "the browse look stays";
  // The live value keeps the browse look too, not only the stored row.
  EXPECT_EQ(NCLRBHDR().num(), 4210752);
}

TEST_F(ColoursDialogTest, TheNewerLookHidesTheSampleAndMovesTheRest) {
  // Registering LLOOK07 to answer true selects the newer-look layout for the dialog.
  Functions().Register("LLOOK07", [](Args) { return Value::Logical(true); });
  CARGACOLORES();
  struct Seen {
    bool sample_visible = true, configure_visible = true;
    int field_left = 0, colours_left = 0, accept_left = 0;
  } seen;
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    auto left = [&](int id) {
      // Window 0 as the source maps the control's screen rectangle into the dialog's client
      // coordinates.
      return gui::MapWindowRect(0, colours, gui::GetWindowRect(gui::GetDlgItem(colours, id))).left;
    };
    seen.sample_visible = gui::IsWindowVisible(gui::GetDlgItem(colours, 300));
    seen.configure_visible = gui::IsWindowVisible(gui::GetDlgItem(colours, 411));
    seen.field_left = left(100);
    seen.colours_left = left(510);
    seen.accept_left = left(500);
    Click(colours, 501);
  });
  COLORES();
  EXPECT_FALSE(seen.sample_visible);
  EXPECT_FALSE(seen.configure_visible);
  // The template is looked up by its numeric resource name.
  const gui::DialogTemplate* tpl = gui::FindDialogTemplate(gui::ResourceName(20010));
  ASSERT_NE(tpl, nullptr);
  auto template_left = [&](int id) {
    for (const auto& item : tpl->items) {
      // Template units are turned into pixels, widened by kTemplateWidening and truncated to int,
      // so the expected shifts of 110 and 160 pixels are measured from the same origin as the live
      // controls.
      if (item.id == id) return static_cast<int>(tpl->ToPixels(item.rect).left * kTemplateWidening);
    }
    // -1 for an id the template lacks, which makes the expectations below fail.
    return -1;
  };
  EXPECT_EQ(seen.field_left, template_left(100) + 110);
  EXPECT_EQ(seen.colours_left, template_left(510) + 160);
  EXPECT_EQ(seen.accept_left, template_left(500)) << "accept, cancel and help stay";
}

}  // namespace colours_dialog
}  // namespace xb::ui
