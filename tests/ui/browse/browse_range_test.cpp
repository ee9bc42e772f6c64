// The browse's key range as the screens set it (New's key-range arguments): the records it shows
// walking down, where Home and End land, its row count, for texts with "Ñ" and accented letters
// (which sort after "z"), decimal and date keys, an empty range and bounds of the wrong type; the
// range functions by name (BRWGOTO, BRWGOBOTTOM, BUILDSKIP); RecCount with nMaxFilter; the
// thumb jumping by key position; TWBrowseEx's count that stops one row past the rows it shows.
#include <gtest/gtest.h>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/browse/key_range.h"
#include "ui/browse/wbrowse_ex.h"

namespace xb::ui::test {
namespace {

Date Day(int y, int m, int d) { return Date::FromYmd(y, m, d); }

class BrowseRangeTest : public BrowseTest {
 protected:
  struct Row {
    std::string name;  // UTF-8
    double amount;
    Date day;
  };
  // "Clientes" (NOMBRE C 20, IMPORTE N 8 2, FECHA D) with `rows` in this order and the tags
  // NOMBRE, IMPORTE and FECHA; the order `tag` controls. Open exclusive as the current area.
  db::WorkArea& Clients(const std::vector<Row>& rows, const std::string& tag) {
    const std::string path = (dir_ / "Clientes.dbf").string();
    EXPECT_TRUE(db::Areas().Create(
        path, {{"NOMBRE", 'C', 20, 0}, {"IMPORTE", 'N', 8, 2}, {"FECHA", 'D', 8, 0}}));
    db::UseOptions o;
    o.new_area = true;
    EXPECT_TRUE(db::Areas().Use(path, o));
    db::WorkArea& area = *db::Areas().Current();
    for (const Row& r : rows) {
      area.Append();
      area.PutField(0, Value::Text(Cp1252FromUtf8(r.name)));
      area.PutField(1, Value::Num(r.amount, 8, 2));
      area.PutField(2, Value::FromDate(r.day));
    }
    for (const char* t : {"NOMBRE", "IMPORTE", "FECHA"}) {
      db::IndexOnSpec spec;
      spec.tag = t;
      spec.key = t;
      EXPECT_TRUE(db::IndexOn(area, spec).ok()) << t;
    }
    area.SetOrder(area.OrderByTag(tag));
    area.GoTop();
    return area;
  }

  static std::vector<Row> Sample() {
    return {{"NAVARRO", 6.0, Day(2011, 3, 1)},   {"MUÑOZ", 5.5, Day(2011, 1, 31)},
            {"ALONSO", 1.5, Day(2010, 12, 31)},  {"MURILLO", 5.5, Day(2011, 1, 1)},
            {"MÚGICA", 7.25, Day(2011, 2, 1)},   {"MARTIN", 5.49, Day(2011, 1, 15)},
            {"ÑANDÚ", 12, Day(2012, 1, 1)},      {"MU", 0.5, Day(2011, 2, 28)},
            {"MUÍÑOS", 7.5, Day(2011, 4, 1)}};
  }

  // Ready for the next case of a table: no browse, no window, no table.
  void NextCase() {
    browse_.reset();
    gui::DestroyAllWindows();
    driver_.Pump();
    db::Areas().CloseAll();
    std::filesystem::remove(dir_ / "Clientes.dbf");
    std::filesystem::remove(dir_ / "Clientes.cdx");
    MakeDialog();
  }

  // The names (UTF-8, trimmed) of the records the browse shows from its top, walking down.
  std::vector<std::string> Walk(TWBrowse& b, db::WorkArea& area) {
    std::vector<std::string> names;
    EvalIf(b.bGoTop);
    if (b.LogicLen() < 1) return names;
    do {
      names.push_back(Name(area));
    } while (b.Skip(1) == 1 && names.size() < 20);
    return names;
  }
  static std::string Name(db::WorkArea& area) {
    std::string n = Utf8FromCp1252(area.GetField(0).AsText());
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
  }
};

TEST_F(BrowseRangeTest, ARangeShowsItsRecordsAndHomeAndEndStayInside) {
  struct Case {
    const char* name;
    const char* tag;
    Value from, to;
    std::vector<std::string> shown;  // in key order
  };
  const Case cases[] = {
      {"a text: every key that begins with it, Í and Ñ after R", "NOMBRE", Value::Text("MU"),
       Value(), {"MU", "MURILLO", "MUÍÑOS", "MUÑOZ"}},
      {"from one text to another (MÚGICA begins otherwise)", "NOMBRE", Value::Text("B"),
       Value::Text("MU"), {"MARTIN", "MU", "MURILLO", "MUÍÑOS", "MUÑOZ"}},
      {"Ñ as a bound", "NOMBRE", Value::Text(Cp1252FromUtf8("Ñ")), Value(), {"ÑANDÚ"}},
      {"decimals: the keys equal to the bound (in record order), not the next one", "IMPORTE", Value::Num(1, 8, 2),
       Value::Num(5.5, 8, 2), {"ALONSO", "MARTIN", "MUÑOZ", "MURILLO"}},
      {"a decimal bound between keys", "IMPORTE", Value::Num(5.49, 8, 2), Value::Num(5.9, 8, 2),
       {"MARTIN", "MUÑOZ", "MURILLO"}},
      {"dates", "FECHA", Value::FromDate(Day(2011, 1, 1)), Value::FromDate(Day(2011, 1, 31)),
       {"MURILLO", "MARTIN", "MUÑOZ"}},
      {"one date", "FECHA", Value::FromDate(Day(2011, 2, 28)), Value(), {"MU"}},
      {"empty: a bound above every key", "NOMBRE", Value::Text("ZZ"), Value(), {}},
      {"empty: between two keys", "IMPORTE", Value::Num(8, 8, 2), Value::Num(11, 8, 2), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::WorkArea& area = Clients(Sample(), c.tag);
    auto b = MakeBrowse({{9, Value::Text(c.tag)}, {10, c.from}, {11, c.to}});
    Show();
    EXPECT_EQ(b->LogicLen(), static_cast<int>(c.shown.size()));
    EXPECT_EQ(Walk(*b, area), c.shown);
    if (!c.shown.empty()) {
      Focus();
      driver_.PressKey(gui::VK_END);
      EXPECT_EQ(Name(area), c.shown.back()) << "End";
      EXPECT_EQ(b->nRowPos, static_cast<int>(c.shown.size()));
      driver_.PressKey(gui::VK_DOWN);
      EXPECT_EQ(Name(area), c.shown.back()) << "Down at the end stays inside";
      driver_.PressKey(gui::VK_HOME);
      EXPECT_EQ(Name(area), c.shown.front()) << "Home";
      driver_.PressKey(gui::VK_UP);
      EXPECT_EQ(Name(area), c.shown.front()) << "Up at the top stays inside";
    }
    EXPECT_TRUE(driver_.boxes().empty());
    NextCase();
  }
}

TEST_F(BrowseRangeTest, BoundsOfTheWrongTypeAreToldAndShowNothing) {
  struct Case {
    const char* name;
    const char* tag;
    const char* expression;
    Value from, to;
  };
  const Case cases[] = {
      {"a number on a text key", "NOMBRE", "NOMBRE", Value::Int(5), Value()},
      {"a text on a number key", "IMPORTE", "IMPORTE", Value::Text("5"), Value()},
      {"a date bound with a text one", "FECHA", "FECHA", Value::FromDate(Day(2011, 1, 1)),
       Value::Text("2011")},
      {"an expression of another type than the key", "NOMBRE", "IMPORTE", Value::Num(1, 8, 2),
       Value::Num(9, 8, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::WorkArea& area = Clients(Sample(), c.tag);
    const std::size_t before = driver_.boxes().size();
    driver_.AnswerBox(1);
    auto b = MakeBrowse({{9, Value::Text(c.expression)}, {10, c.from}, {11, c.to}});
    Show();
    ASSERT_EQ(driver_.boxes().size(), before + 1);
    EXPECT_EQ(driver_.boxes().back().text, kRangeTypeAlert);
    EXPECT_EQ(b->LogicLen(), 0);
    EXPECT_EQ(b->Skip(1), 0);
    EvalIf(b->bGoBottom);
    EXPECT_TRUE(area.Eof());
    Focus();
    driver_.PressKey(gui::VK_END);
    driver_.PressKey(gui::VK_DOWN);
    EXPECT_EQ(b->nRowPos, 1);
    NextCase();
  }
}

TEST_F(BrowseRangeTest, TheRangeFunctionsByName) {
  db::WorkArea& area = Clients(Sample(), "NOMBRE");
  auto call = [](const char* name, std::vector<Value> args) {
    return CallRegisteredOrNil(name, std::move(args));
  };
  // BRWGOBOTTOM: the last key that begins with the bound.
  call("BRWGOBOTTOM", {Value::Text("MU")});
  EXPECT_EQ(Name(area), "MUÑOZ");
  call("BRWGOBOTTOM", {Value::Text("MT")});
  EXPECT_EQ(Name(area), "MARTIN") << "no key begins with it: the one before";
  // BRWGOTO with the condition of the range "MU".
  const Value in_mu = Value::FromBlock(expr::CompileBlock("SUBSTR(NOMBRE, 1, 2) == \"MU\""));
  area.Seek(Value::Text("MU"), true);
  EXPECT_EQ(call("BRWGOTO", {Value::Int(10), in_mu}).AsNumber(), 3) << "to the range's end";
  EXPECT_EQ(Name(area), "MUÑOZ");
  EXPECT_EQ(call("BRWGOTO", {Value::Int(-2), in_mu}).AsNumber(), -2);
  EXPECT_EQ(Name(area), "MURILLO");
  area.Seek(Value::Text("MARTIN"), false);
  EXPECT_EQ(call("BRWGOTO", {Value::Int(0), in_mu}).AsNumber(), 1)
      << "asked for 0 from outside the range: one forward";
  EXPECT_EQ(Name(area), "MU");
  // BUILDSKIP: the skipper of a range in another area than the current one.
  const Value skip = call("BUILDSKIP", {Value::Text("CLIENTES"), Value::Text("NOMBRE"),
                                        Value::Text("MU"), Value()});
  ASSERT_TRUE(skip.IsBlock());
  area.Seek(Value::Text("MURILLO"), false);
  EXPECT_EQ(EvalValue(skip, {Value::Int(5)}).AsNumber(), 2);
  EXPECT_EQ(Name(area), "MUÑOZ");
  EXPECT_EQ(EvalValue(skip, {Value::Int(-9)}).AsNumber(), -3);
  EXPECT_EQ(Name(area), "MU");
}

TEST_F(BrowseRangeTest, RecCountCountsFromItsBoundAndStopsAtnMaxFilter) {
  db::WorkArea& area = Clients(Sample(), "NOMBRE");
  auto b = MakeBrowse({{9, Value::Text("NOMBRE")}, {10, Value::Text("A")},
                       {11, Value::Text("MU")}});
  Show();
  EXPECT_EQ(b->Send("RecCount").AsNumber(), 6);
  std::vector<Value> from = {Value::Text("MU")};
  EXPECT_EQ(b->Send("RecCount", Args(std::span<Value>(from))).AsNumber(), 4);
  b->nMaxFilter = Value::Int(3);
  b->ForgetCount();
  EXPECT_EQ(b->LogicLen(), 3);
  (void)area;
}

// A range on another expression than the order's key (its first letter, in the order of the
// names): its records are counted by walking them, as no key positions stand for them, and the
// count agrees with the walk.
TEST_F(BrowseRangeTest, ARangeOffTheOrdersKeyIsCountedByWalking) {
  db::WorkArea& area = Clients(Sample(), "NOMBRE");
  auto b = MakeBrowse({{9, Value::Text("SUBSTR(NOMBRE, 1, 1)")}, {10, Value::Text("M")}});
  Show();
  EXPECT_EQ(b->LogicLen(), 6);
  EXPECT_EQ(Walk(*b, area).size(), 6u);
}

TEST_F(BrowseRangeTest, TheThumbLandsOnTheRangesRowByKeyPosition) {
  std::vector<Row> rows;
  for (int i = 1; i <= 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", i <= 100 ? "A" : (i <= 200 ? "B" : "C"), i);
    rows.push_back({name, static_cast<double>(i), Day(2011, 1, 1)});
  }
  db::WorkArea& area = Clients(rows, "NOMBRE");
  auto b = MakeBrowse({{9, Value::Text("NOMBRE")}, {10, Value::Text("B")}});
  Show();
  ASSERT_EQ(b->LogicLen(), 100);
  // The thumb dragged down the bar and let go.
  const gui::Hwnd h = b->hWnd;
  const gui::Rect client = gui::GetClientRect(h);
  const int arrow = gui::GetSystemMetrics(gui::SM_CXVSCROLL);
  const int x = client.right + arrow / 2;
  const int shaft_top = arrow, shaft = client.Height() - 2 * arrow;
  driver_.PressAt(h, {x, shaft_top + 3});
  const int to = shaft_top + static_cast<int>(shaft * 0.4);
  driver_.MoveTo(h, {x, to});
  driver_.ReleaseAt(h, {x, to});
  const int pos = gui::GetScrollPos(h, gui::SB_VERT);
  ASSERT_GT(pos, 10);
  ASSERT_LT(pos, 90);
  char expected[16];
  std::snprintf(expected, sizeof expected, "B%03d", 100 + pos);
  EXPECT_EQ(Name(area), expected) << "row " << pos << " of the range";
}

TEST_F(BrowseRangeTest, TWBrowseExCountsOnlyOneRowPastWhatItShows) {
  struct Case {
    const char* name;
    Value from, to;
    int answer;
  };
  // The range "A" holds the last two records, numbered past 1000.
  std::vector<Row> rows;
  for (int i = 1; i <= 1002; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%04d", i <= 28 ? "B" : (i <= 1000 ? "C" : "A"), i);
    rows.push_back({name, static_cast<double>(i), Day(2011, 1, 1)});
  }
  const Case cases[] = {
      {"a range of two records numbered past 1000", Value::Text("A"), Value(), 2},
      {"a range of 28 records, more than the rows shown", Value::Text("B"), Value(), kBeyondRows},
      {"no record", Value::Text("D"), Value(), 0},
      {"no range: 1002 records", Value(), Value(), kBeyondRows},
  };
  db::WorkArea& area = Clients(rows, "NOMBRE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Value> args = Positional(30, {{1, Value::Int(5)}, {2, Value::Int(5)},
                                              {3, Value::Int(400)}, {4, Value::Int(300)},
                                              {8, Value::FromObject(dialog_)},
                                              {9, Value::Text("NOMBRE")}, {10, c.from},
                                              {11, c.to}, {22, Value::Logical(true)}});
    const Value made = CallRegisteredOrNil("TWBROWSEEX");
    ASSERT_TRUE(made.IsObject());
    auto ex = std::static_pointer_cast<TWBrowseEx>(made.object());
    ex->Send("New", Args(std::span<Value>(args)));
    browse_ = ex;
    Show();
    const int rows_shown = ex->nRowCount();
    ASSERT_LT(rows_shown, 28);
    area.GoTo(40);
    EXPECT_EQ(ex->Send("nCuenta").AsNumber(), c.answer);
    EXPECT_EQ(area.RecNo(), 40u) << "the record stays";
    if (c.answer == 2) {
      Focus();
      driver_.PressKey(gui::VK_END);
      EXPECT_EQ(ex->nRowPos, 2) << "the highlight on the last row of data";
      EXPECT_EQ(area.RecNo(), 1002u);
    }
    gui::DestroyWindow(ex->hWnd);
    browse_.reset();
  }
}

}  // namespace
}  // namespace xb::ui::test
