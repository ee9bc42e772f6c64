// The appearance settings in their tables, on a generated data root: a user's ColorW row made at
// login, saved, reloaded and deleted; the report fonts mapped to Fonts rows; refused tables and
// locks that leave the rows as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/startup.h"
#include "framework/users/logged_user.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/xbase/text.h"
#include "sample/sample_data.h"
#include "tests/ui/look/appearance_fixture.h"
#include "ui/kit/control.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_tables.h"

namespace xb::ui {
namespace {

using namespace xb::literals;

TEST_F(AppearanceTablesTest, LoginWithoutARowCreatesOneWithTheNewRowValues) {
  LCLASSIC(Value::Logical(true));
  EXPECT_TRUE(CARGACOLORES());
  const auto rows = Rows("lClassLook");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "01");
  EXPECT_TRUE(rows[0].second.logical()) << "the look in force when the row was made";
  struct Case {
    const char* name;
    Value (*getter)(const Value&);
    double expected;
  };
  const Case cases[] = {
      {"desktop", NCLRDESKTOP, 12632256},
      {"enabled text", NCLRENA1, static_cast<double>(gui::GetSysColor(gui::kColorWindowText))},
      {"enabled back", NCLRENA2, 16777215},
      {"disabled text", NCLRDISA1, static_cast<double>(gui::GetSysColor(gui::kColorGrayText))},
      {"disabled back", NCLRDISA2, static_cast<double>(gui::GetSysColor(gui::kColorBtnFace))},
      {"title font", NFONTTITULO, 1},
      {"title colour (font 1's)", NCLRTITULO, 0},
      {"line colour", NXCLRLINE, 6842472},
      {"pane", NCLRPANE, 16777215},
      {"even rows", NCLRPROW2, 15396845},
      {"extra height", NHLINE, 5},
      {"focus back", NCLRBACKFOCUS, 8750724},
  };
  for (const Case& c : cases) EXPECT_EQ(c.getter({}).num(), c.expected) << c.name;
  EXPECT_TRUE(LCLASSIC().logical());
  const Value font = OUSERFONT({}, Value::Logical(false));
  EXPECT_TRUE(font.IsNil()) << "without the create flag nothing is made";
  // The description is stored with negated sizes.
  const Value stored = WorkingCopies().user_font;
  ASSERT_TRUE(stored.IsArray());
  EXPECT_EQ(stored.array()->items[0].text(), framework::CFONTNAME());
  EXPECT_EQ(stored.array()->items[2].num(), -std::abs(framework::NFONTHSIZE()));
  EXPECT_TRUE(messages_.shown.empty());

  // A second login finds the row and appends nothing.
  EXPECT_TRUE(CARGACOLORES());
  EXPECT_EQ(Rows("cCodigo").size(), 1u);
}

TEST_F(AppearanceTablesTest, SavedSettingsComeBackAfterARestoreAndGoWithTheUser) {
  CARGACOLORES();
  {
    AppearanceTables tables(/*for_dialog=*/true);
    ASSERT_TRUE(tables.ok());
    WorkingCopies().desktop = Value::Int(255);
    WorkingCopies().user_font = Value::NewArray({Value::Text("Courier New"), Value::Num(0),
                                                 Value::Int(-16), Value::Logical(true),
                                                 Value::Logical(true)});
    NCLRBHDR(Value::Int(4210752));
    NHLINE(Value::Int(9));
    LALTERCLR(Value::Logical(false));
    SAVECOLORS(tables.colorw());
  }
  ForgetAppearanceSettings();
  RESTAURAFONTS(Value::Text("01"));
  EXPECT_EQ(NCLRDESKTOP().num(), 255);
  EXPECT_EQ(NCLRBHDR().num(), 4210752);
  EXPECT_EQ(NHLINE().num(), 9);
  EXPECT_FALSE(LALTERCLR().logical());
  const Value font = WorkingCopies().user_font;
  EXPECT_EQ(font.array()->items[0].text(), "Courier New");
  EXPECT_EQ(font.array()->items[2].num(), -16);
  EXPECT_TRUE(font.array()->items[3].logical());

  {
    AppearanceTables tables;
    ASSERT_TRUE(tables.ok());
    DELCOLORES(Value::Text("01"), tables.colorw());
  }
  EXPECT_TRUE(Rows("cCodigo").empty());
  ForgetAppearanceSettings();
  RESTAURAFONTS(Value::Text("01"));
  EXPECT_TRUE(NCLRDESKTOP().IsNil()) << "a user without a row loads nothing";
}

TEST_F(AppearanceTablesTest, ReportFontsAreMappedToARowOfTheirFaceInTheirColour) {
  CARGACOLORES();
  struct Case {
    const char* name;
    int font, colour;
    int saved;       // the font number written
    int fonts_rows;  // Fonts rows afterwards
  };
  const Case cases[] = {
      {"colour 0 maps a coloured font to the first black row of its face", 4, 0, 1, 4},
      {"a colour of an existing row of the face takes that row", 2, 8388608, 4, 4},
      {"a colour no row of the face has appends one", 3, 255, 5, 5},
  };
  for (const Case& c : cases) {
    AppearanceTables tables(/*for_dialog=*/true);
    ASSERT_TRUE(tables.ok());
    NFONTTITULO(Value::Int(c.font));
    NCLRTITULO(Value::Int(c.colour));
    SAVECOLORS(tables.colorw());
    EXPECT_EQ(Rows("Titulo")[0].second.num(), c.saved) << c.name;
    EXPECT_EQ(NCLRTITULO().num(), c.colour) << c.name << ": reloaded from the row";
    EXPECT_EQ(FontsCount(), c.fonts_rows) << c.name;
  }
}

TEST_F(AppearanceTablesTest, TablesOfAnotherShapeAreRefusedAndKeepTheirRows) {
  // An older ColorW without the look column, holding a user's row.
  std::vector<db::FieldSpec> old_shape = ColorWStructure();
  old_shape.pop_back();
  MakeTable("C:\\root\\EMP\\OLD\\ColorW.Dbf", old_shape, {{Value::Text("07")}});
  framework::CPATHSTART(Value::Text("C:\\root\\EMP\\OLD\\"));
  EXPECT_TRUE(CARGACOLORES());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_NE(messages_.shown[0].text.find("lClassLook"), std::string::npos)
      << messages_.shown[0].text;
  EXPECT_NE(messages_.shown[0].text.find("ColorW"), std::string::npos);
  EXPECT_TRUE(NCLRDESKTOP().IsNil());
  db::WorkArea& area = Open("C:\\root\\EMP\\OLD\\ColorW.Dbf", "CHECK");
  EXPECT_EQ(area.RecCount(), 1u) << "no row appended to a refused table";
  db::Areas().CloseCurrent();
}

TEST_F(AppearanceTablesTest, ALockedRowIsLeftAsItWas) {
  CARGACOLORES();
  db::WorkArea& holder = Open("C:\\root\\EMP\\ColorW.Dbf", "HOLDER");
  holder.GoTop();
  ASSERT_TRUE(holder.RLock());
  {
    AppearanceTables tables(/*for_dialog=*/true);
    WorkingCopies().desktop = Value::Int(255);
    SAVECOLORS(tables.colorw());
  }
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().text, "El registro que se intenta procesar está bloqueado"_w);
  EXPECT_EQ(Rows("DeskTop")[0].second.num(), 12632256);

  messages_.shown.clear();
  {
    AppearanceTables tables;
    DELCOLORES(Value::Text("01"), tables.colorw());
  }
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "El registro que se intenta procesar está bloqueado"_w);
  EXPECT_EQ(Rows("cCodigo").size(), 1u) << "a row another program holds is not deleted";
  holder.Unlock();
}

TEST_F(AppearanceTablesTest, SelectFontShowsOrMakesARow) {
  struct Case {
    const char* name;
    Value font;
    int result;
    int fonts_rows;
    std::string label;
  };
  const Case cases[] = {
      {"an existing font", Value::Int(4), 4, 4, "Arial,   9 Negrita Cursiva"},
      {"a missing font shows font 1", Value::Int(9), 1, 4, "Arial,  12 Negrita"},
      {"no number means font 1", Value(), 1, 4, "Arial,  12 Negrita"},
  };
  for (const Case& c : cases) {
    AppearanceTables tables(/*for_dialog=*/true);
    ASSERT_TRUE(tables.ok());
    auto label = std::make_shared<TControl>();
    EXPECT_EQ(SELECTFONT(c.font, label.get()), c.result) << c.name;
    EXPECT_EQ(label->cCaption, c.label) << c.name;
    EXPECT_EQ(FontsCount(), c.fonts_rows) << c.name;
  }
  {
    AppearanceTables tables(/*for_dialog=*/true);
    EXPECT_EQ(NGETCOLORFONT(Value::Int(4), tables.fonts()), 8388608);
    EXPECT_EQ(NGETCOLORFONT(Value::Int(42), tables.fonts()), 0);
  }
}

TEST_F(AppearanceTablesTest, SelectFontAppendsArialToAnEmptyTable) {
  MakeTable("C:\\root\\INF\\NEW\\Fonts.dbf",
            {{"NFONT", 'N', 3, 0}, {"CFACENAME", 'C', 32, 0}, {"LBOLD", 'L', 1, 0},
             {"LITALIC", 'L', 1, 0}, {"NWIDTH", 'N', 4, 0}, {"NHEIGHT", 'N', 4, 0},
             {"NCOLOR", 'N', 10, 0}},
            {});
  db::WorkArea& area = Open("C:\\root\\INF\\NEW\\Fonts.dbf", "MAKING", /*exclusive=*/true);
  db::IndexOnSpec by_number;
  by_number.tag = "NFONT";
  by_number.key = "NFONT";
  ASSERT_TRUE(db::IndexOn(area, by_number).ok());
  db::IndexOnSpec by_face;
  by_face.tag = "CFACENAME";
  by_face.key = "UPPER(PADR(CFACENAME,25))+STR(NCOLOR,10)";
  ASSERT_TRUE(db::IndexOn(area, by_face).ok());
  db::Areas().CloseCurrent();
  framework::CPATHINFORME(Value::Text("C:\\root\\INF\\NEW\\"));
  AppearanceTables tables(/*for_dialog=*/true);
  ASSERT_TRUE(tables.ok());
  EXPECT_EQ(SELECTFONT(Value::Int(3)), 1);
  db::WorkArea* fonts = db::Areas().At(db::Areas().AreaOf(tables.fonts()));
  fonts->GoTop();
  EXPECT_EQ(TrimBlanks(fonts->GetField(1).AsText()), "Arial");
  EXPECT_EQ(fonts->GetField(5).num(), 14);
}

TEST(AppearanceCompareTest, TextsNumbersAndOthers) {
  struct Case {
    const char* name;
    Value a, b;
    bool equal;
  };
  const Case cases[] = {
      {"texts trimmed and upper-cased", Value::Text(" arial  "), Value::Text("ARIAL"), true},
      {"different texts", Value::Text("Arial"), Value::Text("Arial Black"), false},
      {"a number and its text", Value::Int(12), Value::Text(" 12 "), true},
      {"a text and a number", Value::Text("12"), Value::Int(12), true},
      {"logicals", Value::Logical(true), Value::Logical(true), true},
      {"a number and a logical", Value::Int(1), Value::Logical(true), false},
  };
  for (const Case& c : cases) EXPECT_EQ(LCOMPARE(c.a, c.b), c.equal) << c.name;
}

}  // namespace
}  // namespace xb::ui
