// The column browse over a table, as a user meets it through the message loop: the incremental
// seek by typed keys on the ordered column, a column edge dragged to a new width and a column
// dragged to a new place, and editing a cell under the record's lock (another process holding
// the record: no editor, nothing written; another user's change made before the editor opened
// kept).
#include <gtest/gtest.h>

#include "platform/db/index_order.h"
#include "platform/gui/message.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tests/ui/browse/cbrowse_fixture.h"

namespace xb::ui::test {
namespace cbrowse_table_test {

const char* const kNames[] = {"ALBA",   "ALBERTO", "ALICIA", "BEATRIZ", "BENITO",
                              "CARLOS", "CARMEN",  "DAVID",  "ELENA",   "FELIPE",
                              "GLORIA", "HUGO",    "IRENE",  "JAVIER",  "LUCIA",
                              "MANUEL", "NURIA",   "OSCAR",  "PILAR",   "RAUL"};

}  // namespace cbrowse_table_test

namespace {

class ColumnTableTest : public ColumnBrowseTest {
 protected:
  // "Clientes" (NOMBRE C 20, CODIGO N 5, FECHA D) with the twenty names, CODIGO = 10 x record
  // number, stored in reverse order of name so that the name order is not the record order;
  // tags NOMBRE, CODIGO and FECHA; open shared; a column browse with one column per field, each
  // ordered by its tag (Nombre and Codigo editable), shown with the name order active.
  db::WorkArea& Clientes() {
    Sets().date_format = "dd-mm-yy";  // as the start-up procedure sets them
    Sets().epoch = 1920;
    path_ = (dir_ / "Clientes.dbf").string();
    EXPECT_TRUE(db::Areas().Create(
        path_, {{"NOMBRE", 'C', 20, 0}, {"CODIGO", 'N', 5, 0}, {"FECHA", 'D', 8, 0}}));
    db::UseOptions o;
    o.new_area = true;
    o.shared = true;
    EXPECT_TRUE(db::Areas().Use(path_, o));
    db::WorkArea& area = *db::Areas().Current();
    const int n = static_cast<int>(std::size(cbrowse_table_test::kNames));
    for (int i = 1; i <= n; ++i) {
      area.Append();
      area.PutField(0, Value::Text(cbrowse_table_test::kNames[n - i]));
      area.PutField(1, Value::Int(10 * i));
      area.PutField(2, Value::FromDate(Date::FromYmd(2011, 1, i)));
    }
    area.Commit();
    area.Unlock();
    for (const char* tag : {"NOMBRE", "CODIGO", "FECHA"}) {
      db::IndexOnSpec spec;
      spec.tag = tag;
      spec.key = tag;
      EXPECT_TRUE(db::IndexOn(area, spec).ok()) << tag;
    }
    area.GoTop();
    auto b = MakeColumnBrowse({{21, Value::Text(area.alias())}});
    b->AddColumn(Col("Nombre", FieldBlock(area, 0), 150,
                     {{9, Value::Logical(true)}, {14, Value::Text("NOMBRE")}}));
    b->AddColumn(Col("Codigo", FieldBlock(area, 1), 80,
                     {{6, Value::Text("RIGHT")}, {9, Value::Logical(true)},
                      {14, Value::Text("CODIGO")}}));
    b->AddColumn(Col("Fecha", FieldBlock(area, 2), 100, {{14, Value::Text("FECHA")}}));
    Show();
    Focus();
    driver_.PressKey(gui::VK_HOME);  // the first name
    return area;
  }

  static Value FieldBlock(db::WorkArea& area, int field) {
    const int number = area.number();
    return Value::FromBlock(MakeNativeBlock([number, field](Args a) -> Value {
      db::WorkArea* w = db::Areas().At(number);
      if (w == nullptr) return Value();
      if (a.size() > 0 && !a[0].IsNil()) w->PutField(field, a[0]);
      return w->GetField(field);
    }));
  }

  static std::string Name(db::WorkArea& area) {
    return std::string(TrimBlanks(CVALTOCHAR(area.GetField(0))));
  }

  // Double-clicks the current row's cell of column `column` and, when an editor opens, replaces
  // its text with `text` and presses Enter. `seen` runs while the editor is open. False when no
  // editor opened.
  bool EditCell(int column, const std::string& text, const std::function<void()>& seen = {}) {
    const std::shared_ptr<bool> opened = TypeInNextEditor(text, seen);
    driver_.DoubleClickAt(cbrowse_->hWnd, {CellX(column), RowY(cbrowse_->nRowPos)});
    return *opened;
  }

  std::string path_;
};

// Each case starts on the first record with an empty seek text and types its keys.
TEST_F(ColumnTableTest, TypedKeysSeekTheOrderedColumn) {
  db::WorkArea& area = Clientes();
  auto b = cbrowse_;
  Focus();
  ASSERT_EQ(b->nColOrder, 1) << "the first column with an order tag is active";
  struct Case {
    const char* name;
    std::string typed;
    const char* found;
    const char* seek;
    bool tone;  // a seek that finds nothing sounds the seek's tone
  };
  const Case cases[] = {
      {"one letter", "b", "BEATRIZ", "B", false},
      {"two letters", "ca", "CARLOS", "CA", false},
      {"a third narrows it", "car", "CARLOS", "CAR", false},
      {"and a fourth", "carm", "CARMEN", "CARM", false},
      {"no name goes on so: the last letter is dropped", "alix", "ALICIA", "ALI", true},
      {"no name begins so: the record stays", "z", "ALBA", "", true},
      {"backspace seeks the shorter text", "ali\b", "ALBA", "AL", false},
  };
  for (const Case& c : cases) {
    driver_.PressKey(gui::VK_HOME);
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_UP);  // a move empties the seek text
    ASSERT_EQ(b->cSeek, "") << c.name;
    ASSERT_EQ(Name(area), "ALBA") << c.name;
    gui::Beep(0, 0);
    driver_.Type(b->hWnd, c.typed);
    EXPECT_EQ(Name(area), c.found) << c.name;
    EXPECT_EQ(b->cSeek, c.seek) << c.name;
    EXPECT_EQ(gui::LastBeep(), c.tone ? (gui::Tone{500, 55}) : (gui::Tone{0, 0})) << c.name;
    // The record found is the highlighted row, and the bar shows its place in the order.
    EXPECT_EQ(driver_.Pixel(b->hWnd, 140, RowY(b->nRowPos)), 8750724u) << c.name;
    EXPECT_EQ(gui::GetScrollPos(b->hWnd, gui::SB_VERT), static_cast<int>(area.KeyNo(true)))
        << c.name;
  }
}

TEST_F(ColumnTableTest, ADoubleClickOnAHeaderSeeksByItsColumnFromThen) {
  db::WorkArea& area = Clientes();
  auto b = cbrowse_;
  Focus();
  driver_.DoubleClickAt(b->hWnd, {CellX(2), b->nHRow() / 2});
  EXPECT_EQ(b->nColOrder, 2);
  EXPECT_EQ(b->cOrderType, "N");
  EXPECT_EQ(area.CurrentOrder(), area.OrderByTag("CODIGO"));
  struct Case {
    const char* name;
    std::string typed;
    int code;
    const char* seek;
  };
  const Case cases[] = {
      {"a code that exists", "70", 70, "70"},
      {"between two codes: the next", "15", 20, "15"},
      {"letters are not digits", "x", 10, ""},
      {"past the last code: the record \"99\" found stays", "999", 100, "99"},
  };
  for (const Case& c : cases) {
    driver_.PressKey(gui::VK_HOME);
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_UP);
    driver_.Type(b->hWnd, c.typed);
    EXPECT_EQ(area.GetField(1).num(), c.code) << c.name;
    EXPECT_EQ(b->cSeek, c.seek) << c.name;
  }
  // A date is typed into the date format's mask and sought once it is whole.
  driver_.DoubleClickAt(b->hWnd, {CellX(3), b->nHRow() / 2});
  ASSERT_EQ(b->cOrderType, "D");
  EXPECT_EQ(b->cSeek, "  -  -  ");
  driver_.PressKey(gui::VK_HOME);
  driver_.Type(b->hWnd, "1501");
  EXPECT_EQ(b->cSeek, "15-01-  ");
  EXPECT_EQ(area.GetField(1).num(), 10) << "not sought while partial";
  driver_.Type(b->hWnd, "11");
  EXPECT_EQ(area.GetField(2).date(), Date::FromYmd(2011, 1, 15));
  driver_.Type(b->hWnd, "\b");
  EXPECT_EQ(b->cSeek, "15-01-1 ");
}

TEST_F(ColumnTableTest, AnEdgeDraggedOnTheHeaderGivesItsColumnANewWidth) {
  Clientes();
  auto b = cbrowse_;
  const int y = b->nHRow() / 2;
  driver_.PressAt(b->hWnd, {151, y});  // column 1 ends at 150
  driver_.MoveTo(b->hWnd, {190, y});
  driver_.ReleaseAt(b->hWnd, {190, y});
  EXPECT_EQ(b->GetColumn(1)->nWidth, 190);
  EXPECT_EQ(b->GetColSizes()[0], 190);
  EXPECT_EQ(driver_.Pixel(b->hWnd, 189, RowY(3)), gui::kBlack) << "the grid line moved";
  EXPECT_EQ(driver_.Pixel(b->hWnd, 149, RowY(3)), 16777215u) << "none where it was";
  SavePicture("edge.png");
}

TEST_F(ColumnTableTest, AColumnDraggedOverAnotherHeaderChangesPlaces) {
  Clientes();
  auto b = cbrowse_;
  const int y = b->nHRow() / 2;
  const auto drag = [&](int from_x, int to_x) {
    driver_.PressAt(b->hWnd, {from_x, y});
    driver_.MoveTo(b->hWnd, {to_x, y});
    driver_.ReleaseAt(b->hWnd, {to_x, y});
  };
  const auto headings = [&] {
    std::string h;
    for (int c = 1; c <= b->ColumnCount(); ++c) h += CVALTOCHAR(b->GetColumn(c)->cHeading) + " ";
    return h;
  };
  drag(60, 260);
  EXPECT_EQ(headings(), "Fecha Codigo Nombre ");
  EXPECT_EQ(b->nColOrder, 3) << "the active order follows its column";
  EXPECT_EQ(b->GetColSizes()[0], 100);
  const int right = gui::GetClientRect(b->hWnd).right;
  // Each press a few pixels from the last, so that two presses are not a double click.
  drag(64, right - 5);
  EXPECT_EQ(headings(), "Fecha Codigo Nombre ") << "dropped over the last 16 pixels: no move";
  drag(68, 68);
  EXPECT_EQ(headings(), "Fecha Codigo Nombre ") << "dropped on itself";
  b->nFreeze = 1;
  drag(130, 30);
  EXPECT_EQ(headings(), "Fecha Codigo Nombre ") << "a frozen column stays";
  SavePicture("dragged.png");
}

TEST_F(ColumnTableTest, AnEditedCellIsWrittenUnderTheRecordsLock) {
  db::WorkArea& area = Clientes();
  const uint32_t recno = area.RecNo();
  bool locked_while_editing = false;
  ASSERT_TRUE(EditCell(2, "555", [&] { locked_while_editing = area.HoldsRecordLock(recno); }));
  EXPECT_TRUE(locked_while_editing) << "the lock is taken before the editor opens";
  EXPECT_FALSE(area.HoldsRecordLock(recno)) << "and released after the write";
  EXPECT_EQ(area.GetField(1).num(), 555);
  // Stored in the file: another handle reads it.
  auto other = db::DbfTable::Open(path_);
  ASSERT_TRUE(other.ok());
  std::string record;
  ASSERT_TRUE((*other)->ReadRecord(recno, record, true).ok());
  EXPECT_NE(record.find("  555"), std::string::npos);
  EXPECT_TRUE(driver_.boxes().empty());
}

// Another user renames the record after the browse showed it; then this user edits its code:
// the editor is opened under the lock on the record as stored, so the new name is kept.
TEST_F(ColumnTableTest, AnotherUsersChangeMadeBeforeTheEditorOpenedIsKept) {
  db::WorkArea& area = Clientes();
  const uint32_t recno = area.RecNo();
  ChangeAsAnotherUser(path_, recno, 0, Value::Text("ALBA MARIA"), area.number());
  std::string editor_started;
  ASSERT_TRUE(EditCell(1, "ALBA MARIA LUISA", [&] {
    editor_started = driver_.Text(driver_.FindByClass(driver_.CurrentDialog(), "Edit"));
  }));
  EXPECT_EQ(std::string(TrimBlanks(editor_started)), "ALBA MARIA")
      << "the editor starts from the stored record";
  EXPECT_EQ(Name(area), "ALBA MARIA LUISA");
  ASSERT_TRUE(EditCell(2, "42"));
  EXPECT_EQ(Name(area), "ALBA MARIA LUISA") << "editing the code keeps the name";
}

TEST_F(ColumnTableTest, ARecordHeldByAnotherProcessOpensNoEditorAndWritesNothing) {
  db::WorkArea& area = Clientes();
  const uint32_t recno = area.RecNo();
  const RecordLockInChild other(path_, recno);
  ASSERT_TRUE(other.held());
  driver_.AnswerBox(1);
  EXPECT_FALSE(EditCell(2, "777")) << "no editor opens";
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text, "Record in use");
  EXPECT_EQ(driver_.boxes()[0].title, "Please, try again");
  EXPECT_EQ(area.GetField(1).num(), 10 * static_cast<int>(recno));
  EXPECT_FALSE(area.HoldsRecordLock(recno));
}

TEST_F(ColumnTableTest, AMemoIsEditedInAWindowTitledByItsHeading) {
  const std::string path = (dir_ / "Notas.dbf").string();
  ASSERT_TRUE(db::Areas().Create(path, {{"TITULO", 'C', 10, 0}, {"NOTA", 'M', 10, 0}}));
  db::UseOptions o;
  o.new_area = true;
  o.shared = true;
  ASSERT_TRUE(db::Areas().Use(path, o));
  db::WorkArea& area = *db::Areas().Current();
  area.Append();
  area.PutField(0, Value::Text("Uno"));
  area.PutField(1, Value::Text("primera"));
  area.Commit();
  area.Unlock();
  area.GoTop();
  auto b = MakeColumnBrowse({{21, Value::Text(area.alias())}});
  b->AddColumn(Col("Titulo", FieldBlock(area, 0), 100));
  b->AddColumn(Col("Nota", FieldBlock(area, 1), 200, {{9, Value::Logical(true)}}));
  Show();
  struct Case {
    const char* name;
    const char* typed;
    const char* button;
    const char* stored;
  };
  const Case cases[] = {
      {"accepted", "segunda", "&Aceptar", "segunda"},
      {"cancelled", "tercera", "&Cancelar", "segunda"},
  };
  for (const Case& c : cases) {
    std::string title;
    bool locked = false;
    driver_.WhenWindowOpens([&](gui::Hwnd editor) {
      title = driver_.Text(editor);
      locked = area.HoldsRecordLock(1);
      const gui::Hwnd get = driver_.FindByClass(editor, "Edit");
      ASSERT_NE(get, 0u);
      gui::SetFocus(get);
      gui::SendMessage(get, gui::EM_SETSEL, 0, -1);
      driver_.PressKey(gui::VK_DELETE);
      driver_.Type(get, c.typed);
      SavePicture("memo.png", editor);
      driver_.Click(driver_.FindByCaption(editor, c.button));
    });
    driver_.DoubleClickAt(b->hWnd, {CellX(2), RowY(1)});
    EXPECT_EQ(title, "Editing: Nota") << c.name;
    EXPECT_TRUE(locked) << c.name;
    EXPECT_EQ(std::string(area.GetField(1).AsText()), c.stored) << c.name;
    EXPECT_FALSE(area.HoldsRecordLock(1)) << c.name;
  }
}

}  // namespace
}  // namespace xb::ui::test
