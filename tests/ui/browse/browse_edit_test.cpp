// In-cell editing of a table browse through the message loop: a double click on the current row
// opens the editor over the cell, Enter writes the converted text; text that does not convert is
// refused with a message and the field is left as it was; a record locked by another process
// shows the lock message and writes nothing. LEDITLINE's when block.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/browse/edit_line.h"

namespace xb::ui::test {
namespace {

class BrowseEditTest : public BrowseTest {
 protected:
  // "Cobros": IMPORTE N 8 2, CONCEPTO C 20, FECHA D; three records, open shared, a browse on it
  // that edits on a double click.
  db::WorkArea& Open() {
    Sets().date_format = "dd-mm-yy";  // as the start-up procedure sets it
    path_ = (dir_ / "Cobros.dbf").string();
    EXPECT_TRUE(db::Areas().Create(
        path_, {{"IMPORTE", 'N', 8, 2}, {"CONCEPTO", 'C', 20, 0}, {"FECHA", 'D', 8, 0}}));
    db::UseOptions o;
    o.new_area = true;
    o.shared = true;
    EXPECT_TRUE(db::Areas().Use(path_, o));
    db::WorkArea& area = *db::Areas().Current();
    for (int i = 1; i <= 3; ++i) {
      area.Append();
      area.PutField(0, Value::Num(i * 10.5, 8, 2));
      area.PutField(1, Value::Text("Cobro " + std::to_string(i)));
      area.PutField(2, Value::FromDate(Date::FromYmd(2011, 3, i)));
    }
    area.Commit();
    area.Unlock();
    area.GoTop();
    auto b = MakeBrowse({{7, Widths({100, 150, 100})}});
    b->lAutoEdit = true;
    Show();
    return area;
  }
  // Double-clicks column `column` of the current row and, in the editor, clears the text and
  // types `text` then Enter. False when no editor opened.
  bool EditCell(int column, const std::string& text, std::function<void()> seen = {}) {
    const std::shared_ptr<bool> opened = TypeInNextEditor(text, std::move(seen));
    const int x = column == 1 ? 50 : column == 2 ? 150 : 300;
    driver_.DoubleClickAt(browse_->hWnd, {x, RowY(browse_->nRowPos)});
    return *opened;
  }
  std::string path_;
};

TEST_F(BrowseEditTest, AnEditedCellIsWrittenConvertedToItsField) {
  db::WorkArea& area = Open();
  struct Case {
    const char* name;
    int column;
    std::string typed;
    Value expected;
  };
  const Case cases[] = {
      {"text", 2, "Pago", Value::Text("Pago")},
      {"number", 1, "123.25", Value::Num(123.25)},
      {"date", 3, "15-04-11", Value::FromDate(Date::FromYmd(2011, 4, 15))},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(EditCell(c.column, c.typed)) << c.name;
    const Value got = area.GetField(c.column - 1);
    EXPECT_EQ(CVALTOCHAR(got).substr(0, CVALTOCHAR(c.expected).size()), CVALTOCHAR(c.expected))
        << c.name;
    EXPECT_FALSE(area.HoldsRecordLock(1)) << c.name << ": the lock is released";
  }
  EXPECT_TRUE(driver_.boxes().empty());
}

TEST_F(BrowseEditTest, TextThatDoesNotConvertIsRefusedAndTheFieldKept) {
  db::WorkArea& area = Open();
  struct Case {
    const char* name;
    int column;
    std::string typed;
  };
  const Case cases[] = {
      {"letters in a number", 1, "abc"},
      {"a number too wide for the field", 1, "123456789"},
      {"a day that does not exist", 3, "31-02-11"},
      {"letters in a date", 3, "ayer"},
  };
  for (const Case& c : cases) {
    const std::string before = CVALTOCHAR(area.GetField(c.column - 1));
    const std::size_t boxes = driver_.boxes().size();
    driver_.AnswerBox(1);
    ASSERT_TRUE(EditCell(c.column, c.typed)) << c.name;
    EXPECT_EQ(CVALTOCHAR(area.GetField(c.column - 1)), before) << c.name << ": the field is kept";
    ASSERT_EQ(driver_.boxes().size(), boxes + 1) << c.name << ": the user is told";
    EXPECT_EQ(driver_.boxes().back().title, "Valor no aceptado") << c.name;
  }
}

// Another user changes the text after the browse showed it; the editor opens under the lock on
// the record as stored, so the user starts from the other user's text, not the shown one.
TEST_F(BrowseEditTest, TheEditorStartsFromTheRecordAsStoredUnderTheLock) {
  db::WorkArea& area = Open();
  ChangeAsAnotherUser(path_, 1, 1, Value::Text("Cobro cambiado"), area.number());
  std::string started;
  ASSERT_TRUE(EditCell(2, "Pago", [&] {
    started = driver_.Text(driver_.FindByClass(driver_.CurrentDialog(), "Edit"));
  }));
  EXPECT_EQ(std::string(TrimBlanks(started)), "Cobro cambiado");
  EXPECT_EQ(std::string(TrimBlanks(CVALTOCHAR(area.GetField(1)))), "Pago");
}

TEST_F(BrowseEditTest, ARecordLockedByAnotherProcessShowsTheMessageAndWritesNothing) {
  db::WorkArea& area = Open();
  const RecordLockInChild other(path_, 1);
  ASSERT_TRUE(other.held());
  driver_.AnswerBox(1);
  EXPECT_FALSE(EditCell(2, "Otro")) << "no editor opens";
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text, "Record locked!");
  EXPECT_EQ(driver_.boxes()[0].title, "Please, try again");
  EXPECT_EQ(CVALTOCHAR(area.GetField(1)).substr(0, 7), "Cobro 1");
}

TEST_F(BrowseTest, EditLineWhoseWhenSaysNoShowsNothing) {
  auto b = ArrayBrowse(3);
  const std::size_t windows = driver_.opened().size();
  const Value no = Value::FromBlock(MakeNativeBlock([](Args) { return Value::Logical(false); }));
  EXPECT_FALSE(LEDITLINE(*b, Value::NewArray({Value::Text("a")}), Value(), Value(), Value(), no,
                         Value(), Value(), Value(), Value()));
  EXPECT_EQ(driver_.opened().size(), windows);
}

}  // namespace
}  // namespace xb::ui::test
