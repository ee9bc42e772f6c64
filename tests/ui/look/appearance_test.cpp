/*
 * Tests the look settings: functions that answer a fallback colour, line style, flag or font until
 * a value is stored, the conversion of font heights to point sizes, the user font built through a
 * replaceable font maker, the registration of every look function in a function table, and the
 * colours a resource dialog paints its entry fields with. The setting functions read when given a
 * nil value or no argument, and store when given a value. SetUp and TearDown both forget stored
 * settings, so each test sees the fallbacks first.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/message.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/function_table.h"
#include "ui/look/appearance.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace {

// Short builders keep the table of expected values readable.
Value N(double v) { return Value::Num(v); }
Value L(bool b) { return Value::Logical(b); }

class AppearanceTest : public ::testing::Test {
 protected:
  // Settings live beyond a single test, so clearing them here keeps a value stored by an earlier
  // test from hiding a fallback.
  void SetUp() override { ForgetAppearanceSettings(); }
  void TearDown() override { ForgetAppearanceSettings(); }
};

TEST_F(AppearanceTest, UpdateRunAnswersTheFallbacks) {
  LCLASSIC(L(false));  // what the update tool does at start
  struct Case {
    const char* name;
    Value (*getter)(const Value&);
    Value expected;  // nil: unset
  };
  // A nil expected value means the getter must answer nil; then only the type letters are
  // compared, since nil has no number or logical to read.
  const Case cases[] = {
      {"LCLASSIC", LCLASSIC, L(false)},          {"NCLRPANE", NCLRPANE, N(15396845)},
      {"NCLRBHDR", NCLRBHDR, N(13292503)},       {"NCLRBACKFOCUS", NCLRBACKFOCUS, N(8750724)},
      {"NCLRFOREFOCUS", NCLRFOREFOCUS, N(16777215)}, {"NLINESTYLE", NLINESTYLE, N(5)},
      {"NHLINE", NHLINE, N(5)},                  {"LALTERCLR", LALTERCLR, L(true)},
      {"NCLRPROW1", NCLRPROW1, N(16777215)},     {"NCLRPROW2", NCLRPROW2, N(15396845)},
      {"NCLRTEXT", NCLRTEXT, N(0)},              {"NCLRTITULO", NCLRTITULO, N(0)},
      {"NCLRDESKTOP", NCLRDESKTOP, Value()},     {"NCLRENA1", NCLRENA1, Value()},
      {"NCLRENA2", NCLRENA2, Value()},           {"NCLRDISA1", NCLRDISA1, Value()},
      {"NCLRDISA2", NCLRDISA2, Value()},         {"NCLRSAY", NCLRSAY, Value()},
      {"NFONTTITULO", NFONTTITULO, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passing a nil Value reads the setting without storing anything.
    const Value v = c.getter(Value());
    // ASSERT stops the case on a type mismatch before num() or logical() is read from a value of
    // the wrong type.
    ASSERT_EQ(v.TypeLetter(), c.expected.TypeLetter());
    if (v.IsNumber()) {
      EXPECT_EQ(v.num(), c.expected.num());
    } else if (v.IsLogical()) {
      EXPECT_EQ(v.logical(), c.expected.logical());
    }
  }
}

// The pane colour follows LCLASSIC only while unset: 12632256 in the classic look and 15396845 in
// the flat one. Once 255 is stored, switching back to classic still answers 255.
TEST_F(AppearanceTest, PaneColourFollowsTheLookUntilSet) {
  LCLASSIC(L(true));
  EXPECT_EQ(NCLRPANE().num(), 12632256);
  LCLASSIC(L(false));
  EXPECT_EQ(NCLRPANE().num(), 15396845);
  NCLRPANE(N(255));
  EXPECT_EQ(NCLRPANE().num(), 255);
  LCLASSIC(L(true));
  EXPECT_EQ(NCLRPANE().num(), 255);
}

// In both cases the answer matches the look, not the argument: true is passed in the flat look and
// answers false, and false is passed in the classic look and answers true.
TEST_F(AppearanceTest, BrowseColourFlagAnswersTheLook) {
  EXPECT_FALSE(LCOLORBRW(L(true)).logical());
  LCLASSIC(L(true));
  EXPECT_TRUE(LCOLORBRW(L(false)).logical());
}

TEST_F(AppearanceTest, PointSizeOfFontHeights) {
  const struct {
    double height;
    double points;
  } cases[] = {{-11, 8}, {-12, 9}, {-13, 10}, {-14, 10.75}, {-15, 11}, {-16, 12}, {13, 9.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_DOUBLE_EQ(NSIZE(c.height), c.points);
  }
}

TEST_F(AppearanceTest, UserFontSizesMadePositiveOnlyWhenBothNegative) {
  std::vector<Value> made;
  // The recording maker lets the test see the description OUSERFONT hands on after adjusting its
  // sizes. SetFontMaker returns the maker it replaces, which is put back at the end so later tests
  // still find the kit's maker.
  FontMaker previous = SetFontMaker([&](const Value& d) {
    made.push_back(d);
    return Value::Text("font");
  });
  struct Case {
    const char* name;
    double width, height;
    double made_width, made_height;
  };
  // Only a pair of negative sizes is flipped: width 0 with height -13 is passed on unchanged,
  // while -6 and -13 become 6 and 13.
  const Case cases[] = {
      {"width 0 keeps the negative height", 0, -13, 0, -13},
      {"both negative become positive", -6, -13, 6, 13},
      {"positive stay", 6, 13, 6, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    made.clear();
    // Description slots are face name, width, height, bold flag and italic flag, as the kit-font
    // test below reads them.
    const Value description = Value::NewArray(
        {Value::Text("Arial"), N(c.width), N(c.height), L(false), L(false)});
    EXPECT_EQ(OUSERFONT(description).text(), "font");
    // A description with the create flag left nil makes exactly one call to the maker.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].array()->items[1].num(), c.made_width);
    EXPECT_EQ(made[0].array()->items[2].num(), c.made_height);
  }
  const Value stored_only =
      Value::NewArray({Value::Text("Arial"), N(-5), N(-11), L(true), L(false)});
  // With the create flag false, the description is stored and the maker is not called.
  EXPECT_TRUE(OUSERFONT(stored_only, L(false)).IsNil()) << "without the create flag";
  EXPECT_EQ(stored_only.array()->items[2].num(), -11) << "nothing changed without creating";
  SetFontMaker(nullptr);
  // With no argument OUSERFONT builds from the stored description, and with no maker installed it
  // answers nil.
  EXPECT_TRUE(OUSERFONT().IsNil()) << "no font maker, no font";
  SetFontMaker(std::move(previous));
}

TEST_F(AppearanceTest, TheProgramsSetUpInstallsTheKitsFontMaker) {
  // The description is stored without creating a font. The argument-less call then makes one with
  // whatever maker the look module installed; the test does not install a maker of its own.
  OUSERFONT(Value::NewArray({Value::Text("Arial"), N(0), N(-13), L(true), L(false)}), L(false));
  const Value font = OUSERFONT();
  ASSERT_TRUE(font.IsObject()) << "the look module installs a maker of kit fonts";
  auto* made = dynamic_cast<kit::TFont*>(font.object().get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->cFaceName(), "Arial");
  EXPECT_TRUE(made->lBold());
  EXPECT_FALSE(made->lItalic());
}

TEST_F(AppearanceTest, EveryFunctionIsRegistered) {
  FunctionTable table;
  RegisterUiLookFunctions(table);
  for (const char* name :
       {"LCLASSIC", "NCLRDESKTOP", "NCLRENA1", "NCLRENA2", "NCLRDISA1", "NCLRDISA2", "NCLRSAY",
        "OUSERFONT", "NFONTTITULO", "NFONTLINEA", "NFONTSTOTAL", "NFONTTOTAL", "NCLRTITULO",
        "NCLRLINEA", "NCLRSTOTAL", "NCLRTOTAL", "NLINESTYLE", "LCOLORBRW", "NXCLRLINE",
        "NCLRFHDR", "NCLRBHDR", "NCLRTEXT", "NCLRPANE", "NCLRTROW1", "NCLRPROW1", "NCLRTROW2",
        "NCLRPROW2", "LALTERCLR", "NHLINE", "NCLRBACKFOCUS", "NCLRFOREFOCUS", "NSIZE"}) {
    EXPECT_NE(table.Find(name), nullptr) << name;
  }
  std::vector<Value> args = {N(-11)};
  // Calling NSIZE through the table's entry with -11 must give the same 8 points as the direct
  // call above.
  EXPECT_EQ(table.Find("NSIZE")->fn(Args(std::span<Value>(args))).num(), 8);
}

// A framework dialog's entry fields and combo boxes in the user's entry colours: the enabled
// ones in NCLRENA1 on NCLRENA2, the disabled and read-only ones in NCLRDISA1 on NCLRDISA2, in the
// flat look; the classic look keeps the system's colours.
TEST_F(AppearanceTest, FrameworkDialogsDrawTheirEntryFieldsInTheUsersColours) {
  // Dialog 300 holds a plain field (101), a read-only field (102), a disabled field (103) and a
  // drop-down list combo box (104).
  auto parsed = gui::ResourceModule::Parse("entries.xrc", R"(
300 DIALOG 10, 10, 160, 80
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Datos"
FONT 8, "MS Sans Serif"
BEGIN
  EDITTEXT 101, 6, 6, 100, 12, ES_AUTOHSCROLL
  EDITTEXT 102, 6, 22, 100, 12, ES_AUTOHSCROLL | ES_READONLY
  EDITTEXT 103, 6, 38, 100, 12, ES_AUTOHSCROLL | WS_DISABLED
  COMBOBOX 104, 6, 54, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
END
)", nullptr);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // TDialog finds resource 300 through the executable's resources; they are cleared at the end so
  // later tests do not see this dialog.
  gui::SetExecutableResources(parsed.module);
  // The two background colours differ, so each field's pixel tells whether the enabled or the
  // disabled pair was used.
  const gui::ColorRef ena2 = gui::Rgb(255, 255, 200), disa2 = gui::Rgb(200, 220, 255);
  NCLRENA1(N(gui::Rgb(0, 0, 160)));
  NCLRENA2(N(ena2));
  NCLRDISA1(N(gui::Rgb(90, 90, 90)));
  NCLRDISA2(N(disa2));
  struct Case {
    const char* name;
    bool classic;
    gui::ColorRef field, read_only, disabled, combo;
  };
  // In the classic look the expected backgrounds are the system window and button-face colours,
  // read at run time.
  const gui::ColorRef window = gui::GetSysColor(gui::kColorWindow);
  const gui::ColorRef face = gui::GetSysColor(gui::kColorBtnFace);
  const Case cases[] = {
      {"flat look", false, ena2, disa2, disa2, ena2},
      {"classic look", true, window, face, face, window},
  };
  gui::TestDriver driver;
  for (const Case& c : cases) {
    // The look is set before the dialog is built, so the dialog is created and painted under that
    // look.
    LCLASSIC(L(c.classic));
    TDialog::Options options;
    options.resource = gui::ResourceName(300);
    auto dialog = TDialog::New(options);
    TDialog::ActivateOptions activate;
    // Activated modeless, so the test keeps control and delivers the messages itself with
    // driver.Pump.
    activate.modal = false;
    dialog->Activate(activate);
    ASSERT_TRUE(gui::IsWindow(dialog->hWnd)) << c.name;
    // Pumping lets the dialog and its controls paint before any pixel is read.
    driver.Pump();
    // The back colour at the right end of each field, clear of its text.
    auto back = [&](int id) {
      const gui::Hwnd control = gui::GetDlgItem(dialog->hWnd, id);
      const gui::Rect r = gui::GetClientRect(control);
      // The combo box is sampled 24 pixels in from its right end instead of 4, keeping the sample
      // left of its drop-down button.
      return driver.Pixel(control, r.right - (id == 104 ? 24 : 4), r.bottom / 2);
    };
    EXPECT_EQ(back(101), c.field) << c.name << ": an entry field";
    EXPECT_EQ(back(102), c.read_only) << c.name << ": a read-only field";
    EXPECT_EQ(back(103), c.disabled) << c.name << ": a disabled field";
    EXPECT_EQ(back(104), c.combo) << c.name << ": a combo box";
    // When XB_LOOK_PNG names a folder, each look's dialog is also saved as a picture; the checks
    // do not depend on it.
    if (const char* keep = std::getenv("XB_LOOK_PNG")) {
      driver.SavePng(dialog->hWnd, std::string(keep) + "/entries-" + (c.classic ? "classic" : "flat") + ".png");
    }
    // Ending the dialog and destroying every window makes the next case build a new dialog under
    // its own look.
    dialog->End(2);
    gui::DestroyAllWindows();
  }
  gui::SetExecutableResources(nullptr);
}

}  // namespace
}  // namespace xb::ui
