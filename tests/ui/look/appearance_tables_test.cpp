// The appearance settings in their tables, on a generated data root: a user's ColorW row made at
// login, saved, reloaded and deleted; the report fonts mapped to Fonts rows; refused tables and
// locks that leave the rows as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/data/startup.h"
#include "framework/data/logged_user.h"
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

// A login with no ColorW row for user "01" appends one, copies the look in force into lClassLook
// and loads the new-row values the cases list.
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
  // The text and back colours come from system colours, so these expectations follow the machine;
  // the title colour is that of font 1's Fonts row, 0 here.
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
  // An empty argument reads a setting; the same functions set it when given a value, as later
  // tests do.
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
  // Rows counts every undeleted row, so a second append by the repeated login would show as 2.
  EXPECT_EQ(Rows("cCodigo").size(), 1u);
}

// Saves a working copy, a font description and live settings, reloads them into cleared settings,
// then deletes the row and checks that nothing is loaded.
TEST_F(AppearanceTablesTest, SavedSettingsComeBackAfterARestoreAndGoWithTheUser) {
  CARGACOLORES();
  {
    AppearanceTables tables(/*for_dialog=*/true);
    ASSERT_TRUE(tables.ok());
    WorkingCopies().desktop = Value::Int(255);
    // The description is {face, width, height, bold, italic}; the height is given negative, as the
    // login stores it.
    WorkingCopies().user_font = Value::NewArray({Value::Text("Courier New"), Value::Num(0),
                                                 Value::Int(-16), Value::Logical(true),
                                                 Value::Logical(true)});
    NCLRBHDR(Value::Int(4210752));
    NHLINE(Value::Int(9));
    LALTERCLR(Value::Logical(false));
    SAVECOLORS(tables.colorw());
  }
  // Clearing what is in memory first means every value checked below can only come from the row.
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
    // Deleting is done with the default AppearanceTables, not the dialog's.
    AppearanceTables tables;
    ASSERT_TRUE(tables.ok());
    DELCOLORES(Value::Text("01"), tables.colorw());
  }
  EXPECT_TRUE(Rows("cCodigo").empty());
  ForgetAppearanceSettings();
  RESTAURAFONTS(Value::Text("01"));
  EXPECT_TRUE(NCLRDESKTOP().IsNil()) << "a user without a row loads nothing";
}

// Sets a distinct value for every ColorW field but the code, checks that each field holds its own
// value, then checks that each setting reloads from its field.
TEST_F(AppearanceTablesTest, EveryFieldOfTheRowRoundTrips) {
  CARGACOLORES();
  // The fonts keep their rows: 4 is the one in 8388608, 1 the first black Arial.
  struct Field {
    const char* name;
    Value stored;                       // what the row holds after the save
    std::function<void()> set;          // the setting the dialogs change
    std::function<Value()> reloaded;    // the setting after a reload
  };
  // live binds a setter to its value for later; get binds a getter called with an empty argument.
  auto live = [](Value (*accessor)(const Value&), Value v) -> std::function<void()> {
    return [accessor, v] { accessor(v); };
  };
  auto get = [](Value (*accessor)(const Value&)) -> std::function<Value()> {
    return [accessor] { return accessor({}); };
  };
  // Titulo with colour 8388608 is written as font 4, the row in that colour; Linea and Total stay
  // on font 1. Rows whose set is null are filled by the cFaceName array.
  const Field fields[] = {
      {"DeskTop", Value::Int(1001), [] { WorkingCopies().desktop = Value::Int(1001); }, get(NCLRDESKTOP)},
      {"Enable1", Value::Int(1002), [] { WorkingCopies().ena1 = Value::Int(1002); }, get(NCLRENA1)},
      {"Enable2", Value::Int(1003), [] { WorkingCopies().ena2 = Value::Int(1003); }, get(NCLRENA2)},
      {"Disable1", Value::Int(1004), [] { WorkingCopies().disa1 = Value::Int(1004); }, get(NCLRDISA1)},
      {"Disable2", Value::Int(1005), [] { WorkingCopies().disa2 = Value::Int(1005); }, get(NCLRDISA2)},
      {"Say", Value::Int(1006), [] { WorkingCopies().say = Value::Int(1006); }, get(NCLRSAY)},
      {"Titulo", Value::Int(4),
       [] {
         NFONTTITULO(Value::Int(4));
         NCLRTITULO(Value::Int(8388608));
       },
       get(NFONTTITULO)},
      {"Linea", Value::Int(1), live(NFONTLINEA, Value::Int(1)), get(NFONTLINEA)},
      {"STotal", Value::Int(4),
       [] {
         NFONTSTOTAL(Value::Int(4));
         NCLRSTOTAL(Value::Int(8388608));
       },
       get(NFONTSTOTAL)},
      {"Total", Value::Int(1), live(NFONTTOTAL, Value::Int(1)), get(NFONTTOTAL)},
      {"cFaceName", Value::Text("Courier New"),
       [] {
         // The width is written as 7.5 but reads back negated after the reload, so the nWidth
         // getter negates it again.
         WorkingCopies().user_font = Value::NewArray({Value::Text("Courier New"), Value::Num(7.5, 3, 1),
                                                      Value::Int(-17), Value::Logical(true),
                                                      Value::Logical(true)});
       },
       [] { return Value::Text(std::string(TrimBlanks(WorkingCopies().user_font.array()->items[0].AsText()))); }},
      {"nWidth", Value::Num(7.5), nullptr, [] { return Value::Num(-WorkingCopies().user_font.array()->items[1].num()); }},
      {"nHeight", Value::Int(-17), nullptr, [] { return WorkingCopies().user_font.array()->items[2]; }},
      {"lBold", Value::Logical(true), nullptr, [] { return WorkingCopies().user_font.array()->items[3]; }},
      {"lItalic", Value::Logical(true), nullptr, [] { return WorkingCopies().user_font.array()->items[4]; }},
      {"LineStyle", Value::Int(4), live(NLINESTYLE, Value::Int(4)), get(NLINESTYLE)},
      {"ColorBrw", Value::Logical(true), live(LCOLORBRW, Value::Logical(true)), [] { return StoredColorBrw(); }},
      {"nClrLine", Value::Int(2001), live(NXCLRLINE, Value::Int(2001)), get(NXCLRLINE)},
      {"nClrForeHD", Value::Int(2002), live(NCLRFHDR, Value::Int(2002)), get(NCLRFHDR)},
      {"nClrBackHD", Value::Int(2003), live(NCLRBHDR, Value::Int(2003)), get(NCLRBHDR)},
      {"nClrText", Value::Int(2004), live(NCLRTEXT, Value::Int(2004)), get(NCLRTEXT)},
      {"nClrPane", Value::Int(2005), live(NCLRPANE, Value::Int(2005)), get(NCLRPANE)},
      {"nClrTRow1", Value::Int(2006), live(NCLRTROW1, Value::Int(2006)), get(NCLRTROW1)},
      {"nClrPRow1", Value::Int(2007), live(NCLRPROW1, Value::Int(2007)), get(NCLRPROW1)},
      {"nClrTRow2", Value::Int(2008), live(NCLRTROW2, Value::Int(2008)), get(NCLRTROW2)},
      {"nClrPRow2", Value::Int(2009), live(NCLRPROW2, Value::Int(2009)), get(NCLRPROW2)},
      {"lAlterClr", Value::Logical(false), live(LALTERCLR, Value::Logical(false)), get(LALTERCLR)},
      {"nHLine", Value::Int(11), live(NHLINE, Value::Int(11)), get(NHLINE)},
      {"nClrPFocus", Value::Int(2010), live(NCLRBACKFOCUS, Value::Int(2010)), get(NCLRBACKFOCUS)},
      {"nClrTFocus", Value::Int(2011), live(NCLRFOREFOCUS, Value::Int(2011)), get(NCLRFOREFOCUS)},
      {"lClassLook", Value::Logical(true), live(LCLASSIC, Value::Logical(true)), get(LCLASSIC)},
  };
  // Adding a field to ColorWStructure makes this fail until it has a case here.
  ASSERT_EQ(std::size(fields) + 1, ColorWStructure().size()) << "every field but the user's code";
  {
    AppearanceTables tables(/*for_dialog=*/true);
    ASSERT_TRUE(tables.ok());
    for (const Field& f : fields) {
      if (f.set) f.set();
    }
    SAVECOLORS(tables.colorw());
  }
  EXPECT_TRUE(messages_.shown.empty());
  for (const Field& f : fields) {
    const Value stored = Rows(f.name)[0].second;
    // The stored Value's kind picks the comparison: numbers by value, logicals with a default
    // opposite to the expected one so a non-logical fails, and texts after trimming the field's
    // padding.
    if (f.stored.IsNumber()) {
      EXPECT_EQ(stored.AsNumber(), f.stored.num()) << f.name << " written";
    } else if (f.stored.IsLogical()) {
      EXPECT_EQ(stored.AsLogical(!f.stored.logical()), f.stored.logical()) << f.name << " written";
    } else {
      EXPECT_EQ(TrimBlanks(stored.AsText()), f.stored.AsText()) << f.name << " written";
    }
  }
  ForgetAppearanceSettings();
  // Resetting the working copies too keeps their reloaded values from being leftovers of the set
  // step.
  WorkingCopies() = {};
  RESTAURAFONTS(Value::Text("01"));
  for (const Field& f : fields) {
    const Value back = f.reloaded();
    if (f.stored.IsNumber()) {
      // A default of -1 makes a non-number fail, since no field expects -1.
      EXPECT_EQ(back.AsNumber(-1), f.stored.num()) << f.name << " loaded";
    } else if (f.stored.IsLogical()) {
      EXPECT_EQ(back.AsLogical(!f.stored.logical()), f.stored.logical()) << f.name << " loaded";
    } else {
      EXPECT_EQ(back.AsText(), f.stored.AsText()) << f.name << " loaded";
    }
  }
  // ColorBrw is checked above through StoredColorBrw because LCOLORBRW answers false here although
  // the row holds true.
  LCLASSIC(Value::Logical(false));
  EXPECT_FALSE(LCOLORBRW().logical()) << "the stored flag does not change what the look answers";
}

// Values written straight into the row past what the loader accepts are replaced on reload by the
// new-row values.
TEST_F(AppearanceTablesTest, ValuesOutOfRangeLoadTheNewRowValues) {
  CARGACOLORES();
  struct Case {
    const char* field;
    Value stored;
    std::function<Value()> loaded;
    Value expected;
  };
  // 16777216 is replaced while 16777215 loads as stored, and nHLine 99 falls back to 5, the extra
  // height a new row gets.
  const Case cases[] = {
      {"DeskTop", Value::Int(-5), [] { return NCLRDESKTOP(); }, Value::Int(12632256)},
      {"nClrPane", Value::Int(99999999), [] { return NCLRPANE(); }, Value::Int(16777215)},
      {"nClrTFocus", Value::Int(16777216), [] { return NCLRFOREFOCUS(); }, Value::Int(16777215)},
      {"nHLine", Value::Int(99), [] { return NHLINE(); }, Value::Int(5)},
      {"Titulo", Value::Int(-3), [] { return NFONTTITULO(); }, Value::Int(1)},
      {"cFaceName", Value::Text("   "), [] { return WorkingCopies().user_font.array()->items[0]; },
       Value::Text(framework::CFONTNAME())},
      {"nHeight", Value::Int(0), [] { return WorkingCopies().user_font.array()->items[2]; },
       Value::Int(-std::abs(framework::NFONTHSIZE()))},
      // Values at the edges of their range stay as stored.
      {"nClrText", Value::Int(16777215), [] { return NCLRTEXT(); }, Value::Int(16777215)},
      {"nClrLine", Value::Int(0), [] { return NXCLRLINE(); }, Value::Int(0)},
      {"nClrBackHD", Value::Int(255), [] { return NCLRBHDR(); }, Value::Int(255)},
  };
  {
    // A separate alias opens ColorW; GoTop reaches the one row the login made, and the record lock
    // lets PutField write it.
    db::WorkArea& area = Open("C:\\root\\EMP\\ColorW.Dbf", "DAMAGE");
    area.GoTop();
    ASSERT_TRUE(area.RLock());
    for (const Case& c : cases) ASSERT_TRUE(area.PutField(area.FieldIndex(c.field), c.stored)) << c.field;
    // The row is unlocked and the area closed before RESTAURAFONTS reads the damaged row.
    area.Unlock();
    db::Areas().CloseCurrent();
  }
  ForgetAppearanceSettings();
  RESTAURAFONTS(Value::Text("01"));
  for (const Case& c : cases) {
    const Value got = c.loaded();
    if (c.expected.IsText()) {
      EXPECT_EQ(got.AsText(), c.expected.text()) << c.field;
    } else {
      EXPECT_EQ(got.AsNumber(-1), c.expected.num()) << c.field;
    }
  }
}

// A save with values too wide for their fields shows one message naming each refused field with
// its value and the table, leaves those fields as they were and writes the rest.
TEST_F(AppearanceTablesTest, AValueTooWideForItsFieldIsReportedAndTheOthersAreStored) {
  CARGACOLORES();
  {
    AppearanceTables tables(/*for_dialog=*/true);
    ASSERT_TRUE(tables.ok());
    // 100 is refused where 99 was written by the previous test, and 40 characters are more than
    // the face name field's 32.
    NHLINE(Value::Int(100));
    NXCLRLINE(Value::Int(3001));
    WorkingCopies().user_font = Value::NewArray({Value::Text(std::string(40, 'F')), Value::Int(0),
                                                 Value::Int(-13), Value::Logical(false),
                                                 Value::Logical(false)});
    SAVECOLORS(tables.colorw());
  }
  ASSERT_EQ(messages_.shown.size(), 1u);
  const std::string& text = messages_.shown[0].text;
  EXPECT_NE(text.find("nHLine (100)"), std::string::npos) << text;
  EXPECT_NE(text.find("cFaceName (" + std::string(40, 'F') + ")"), std::string::npos) << text;
  EXPECT_NE(text.find("ColorW"), std::string::npos) << text;
  // 5 is the extra height the login wrote.
  EXPECT_EQ(Rows("nHLine")[0].second.num(), 5) << "the field keeps what it had";
  EXPECT_EQ(TrimBlanks(Rows("cFaceName")[0].second.AsText()), framework::CFONTNAME());
  EXPECT_EQ(Rows("nClrLine")[0].second.num(), 3001) << "the others are stored";
  EXPECT_EQ(Rows("nHeight")[0].second.num(), -13);
}

// The face name's field holds 32 characters: a name of that length is stored whole, one
// character more is refused rather than cut.
TEST_F(AppearanceTablesTest, AFaceNameIsStoredUpToItsFieldsWidth) {
  struct Case {
    const char* name;
    std::size_t length;
    bool stored;
  };
  // Each case clears the messages and runs the login again, which finds the row, so the counts
  // below belong to that case alone.
  for (const Case& c : {Case{"as wide as the field", 32, true}, Case{"one more", 33, false}}) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    CARGACOLORES();
    const std::string face(c.length, 'G');
    {
      AppearanceTables tables(/*for_dialog=*/true);
      ASSERT_TRUE(tables.ok());
      WorkingCopies().user_font = Value::NewArray({Value::Text(face), Value::Int(0),
                                                   Value::Int(-13), Value::Logical(false),
                                                   Value::Logical(false)});
      SAVECOLORS(tables.colorw());
    }
    EXPECT_EQ(messages_.shown.size(), c.stored ? 0u : 1u);
    // The refused name leaves the field holding the previous case's 32-character name, which
    // differs from the 33-character one.
    EXPECT_EQ(TrimBlanks(Rows("cFaceName")[0].second.AsText()) == face, c.stored);
  }
}

// On save a report font is written as a Fonts row of the same face in the chosen colour, and a row
// is appended when none has that colour; the cases share one Fonts copy and run in order.
TEST_F(AppearanceTablesTest, ReportFontsAreMappedToARowOfTheirFaceInTheirColour) {
  CARGACOLORES();
  struct Case {
    const char* name;
    int font, colour;
    int saved;       // the font number written
    int fonts_rows;  // Fonts rows afterwards
  };
  // All four fixture fonts are Arial, so font 4 with colour 0 goes to 1, font 2 with 8388608 goes
  // to 4, and font 3 with 255 goes to a new row 5.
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
    // NCLRTITULO reads the colour back from the row just written, so it matches the colour set.
    EXPECT_EQ(NCLRTITULO().num(), c.colour) << c.name << ": reloaded from the row";
    EXPECT_EQ(FontsCount(), c.fonts_rows) << c.name;
  }
}

// A ColorW lacking its last column, lClassLook, is refused with a message naming the column and
// the table: the login still answers true, nothing is loaded and the table keeps its one row.
TEST_F(AppearanceTablesTest, TablesOfAnotherShapeAreRefusedAndKeepTheirRows) {
  // An older ColorW without the look column, holding a user's row.
  std::vector<db::FieldSpec> old_shape = ColorWStructure();
  old_shape.pop_back();
  MakeTable("C:\\root\\EMP\\OLD\\ColorW.Dbf", old_shape, {{Value::Text("07")}});
  // Pointing the start path at OLD makes the login use this table instead of the fixture's.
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

// Another alias holds a record lock on the user's row; both the save and the delete then show the
// locked-record message and leave the row as it was.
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
  // Only the last message shown is checked.
  EXPECT_EQ(messages_.shown.back().text, "El registro que se intenta procesar está bloqueado"_w);
  // 12632256 is the desktop value the login wrote.
  EXPECT_EQ(Rows("DeskTop")[0].second.num(), 12632256);

  messages_.shown.clear();
  {
    AppearanceTables tables;
    DELCOLORES(Value::Text("01"), tables.colorw());
  }
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "El registro que se intenta procesar está bloqueado"_w);
  EXPECT_EQ(Rows("cCodigo").size(), 1u) << "a row another program holds is not deleted";
  // The lock is released before the fixture tears the tables down.
  holder.Unlock();
}

// SELECTFONT answers a font number and puts its description in the label's caption; a missing or
// nil number falls back to font 1, and no case appends a row.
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
    // NGETCOLORFONT answers the colour of the numbered row in the tables' Fonts, and 0 for a
    // number with no row.
    EXPECT_EQ(NGETCOLORFONT(Value::Int(4), tables.fonts()), 8388608);
    EXPECT_EQ(NGETCOLORFONT(Value::Int(42), tables.fonts()), 0);
  }
}

// A Fonts table with no rows gets an Arial row from SELECTFONT, which then answers 1 for the asked
// 3.
TEST_F(AppearanceTablesTest, SelectFontAppendsArialToAnEmptyTable) {
  MakeTable("C:\\root\\INF\\NEW\\Fonts.dbf",
            {{"NFONT", 'N', 3, 0}, {"CFACENAME", 'C', 32, 0}, {"LBOLD", 'L', 1, 0},
             {"LITALIC", 'L', 1, 0}, {"NWIDTH", 'N', 4, 0}, {"NHEIGHT", 'N', 4, 0},
             {"NCOLOR", 'N', 10, 0}},
            {});
  // The table is opened exclusively to build its two tags: NFONT orders by number, and CFACENAME
  // by the upper-cased face padded to 25 followed by the colour.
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
  // Pointing the report path at NEW makes the tables open this table instead of the fixture's
  // copy.
  framework::CPATHINFORME(Value::Text("C:\\root\\INF\\NEW\\"));
  AppearanceTables tables(/*for_dialog=*/true);
  ASSERT_TRUE(tables.ok());
  EXPECT_EQ(SELECTFONT(Value::Int(3)), 1);
  // The row is read through the work area the tables object opened Fonts in; field 5 is NHEIGHT in
  // the spec above.
  db::WorkArea* fonts = db::Areas().At(db::Areas().AreaOf(tables.fonts()));
  fonts->GoTop();
  EXPECT_EQ(TrimBlanks(fonts->GetField(1).AsText()), "Arial");
  EXPECT_EQ(fonts->GetField(5).num(), 14);
}

// LCOMPARE trims and upper-cases texts, matches a number with its text in either order, and treats
// a number and a logical as different.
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
