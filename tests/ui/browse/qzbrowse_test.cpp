// The editing browse over a shared table, driven through the message loop: Enter and a double
// click open the editor exactly over the current cell; typed values are written and read back
// field by field; the cell moves in the column's direction; the look-up, the memo editor, the
// "Si" / "No" choice; the record lock taken before the editor opens (another process holding
// it: no editor, the message, nothing written); cells that may not be edited; the row editor.
#include "ui/browse/qzbrowse.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tests/ui/browse/cbrowse_fixture.h"
#include "ui/browse/cell_paint.h"
#include "ui/browse/get2.h"
#include "ui/kit/get.h"
#include "ui/look/bitmap.h"

// Declared at global scope; Open parses these embedded resources and installs them as the
// executable's resources before the browse is made.
const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::ui::test {
namespace {

// Wraps a native lambda as a code-block value. The tests use it for every block they hand to the
// browse and its columns: bWhen, bChange, bPostGet, bPicture and bLDblClick.
Value Fn(std::function<Value(Args)> f) { return Value::FromBlock(MakeNativeBlock(std::move(f))); }

// Field positions of "Cobros".
enum Field { kImporte = 0, kConcepto, kFecha, kPagado, kNotas, kFieldCount };

// Each test calls Open first, because Open sets path_, area_ and qz_, which every helper below
// reads.
class QZBrowseTest : public ColumnBrowseTest {
 protected:
  // "Cobros" (IMPORTE N 8 2, CONCEPTO C 20, FECHA D, PAGADO L, NOTAS M) with four records, open
  // shared; an editing browse in cell mode over it, one editable column per field, each read and
  // written through the current work area (so the browse must select its own).
  db::WorkArea& Open() {
    auto parsed = gui::ResourceModule::FromEmbedded(LookDialogs());
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
    // With this format the date field reads back as dd-mm-yy, so a typed "15-04-11" and record 2's
    // "02-03-11" compare as text.
    Sets().date_format = "dd-mm-yy";
    path_ = (dir_ / "Cobros.dbf").string();
    EXPECT_TRUE(db::Areas().Create(path_, {{"IMPORTE", 'N', 8, 2},
                                           {"CONCEPTO", 'C', 20, 0},
                                           {"FECHA", 'D', 8, 0},
                                           {"PAGADO", 'L', 1, 0},
                                           {"NOTAS", 'M', 10, 0}}));
    db::UseOptions o;
    o.new_area = true;
    // The table is opened shared, so a write needs a record lock; the tests use HoldsRecordLock to
    // check that the browse holds it only while an editor is open.
    o.shared = true;
    EXPECT_TRUE(db::Areas().Use(path_, o));
    db::WorkArea& area = *db::Areas().Current();
    // Record i holds i × 10.5, "Cobro i", a date that differs per record, PAGADO true for odd i,
    // and the memo "Nota i". Record 2 therefore reads back with 21 and false.
    for (int i = 1; i <= 4; ++i) {
      area.Append();
      area.PutField(kImporte, Value::Num(i * 10.5, 8, 2));
      area.PutField(kConcepto, Value::Text("Cobro " + std::to_string(i)));
      area.PutField(kFecha, Value::FromDate(Date::FromYmd(2011, 3, i)));
      area.PutField(kPagado, Value::Logical(i % 2 == 1));
      area.PutField(kNotas, Value::Memo("Nota " + std::to_string(i)));
    }
    // The table is committed and unlocked after the appends, so every test starts with no record
    // lock held.
    area.Commit();
    area.Unlock();
    area.GoTop();
    // The area's number is kept because the current area changes below; Area() finds the table by
    // this number.
    area_ = area.number();
    qz_ = std::make_shared<TQZBrowse>();
    MakeColumnBrowse({{26, Value::Logical(true)}}, qz_);
    const char* headings[] = {"Importe", "Concepto", "Fecha", "Pagado", "Notas"};
    const int widths[] = {70, 110, 70, 56, 60};
    // Column k shows field k - 1, so column 2 is CONCEPTO and column 5 is NOTAS. bWhen reads when_
    // at each call, so a test may refuse a field after Open.
    for (int f = 0; f < kFieldCount; ++f) {
      auto c = Col(headings[f], FieldBlock(f), widths[f]);
      c->lEdit = true;
      c->bWhen = Fn([this, f](Args) { return Value::Logical(when_[f]); });
      qz_->AddColumn(c);
    }
    Show();
    // Another area is current meanwhile, as on a screen with several tables.
    db::Areas().Select(0);
    return area;
  }

  // Reads or writes field `f` of the current work area.
  static Value FieldBlock(int f) {
    // With a non-nil first argument the block writes that value, then reads the field back; with
    // no argument or nil it only reads. With no current area it answers the text "no area" and
    // writes nothing.
    return Fn([f](Args a) -> Value {
      db::WorkArea* area = db::Areas().Current();
      if (area == nullptr) return Value::Text("no area");
      if (a.size() > 0 && !a[0].IsNil()) area->PutField(f, a[0]);
      return area->GetField(f);
    });
  }
  db::WorkArea& Area() { return *db::Areas().At(area_); }

  // An x in the middle of shown column `column`.
  int MidX(int column) {
    // Answers -1 when the column is not among the shown ones. For example, a column shown from
    // left 70 with width 110 gives x = 125.
    for (const TCBrowse::Shown& s : qz_->ShownColumns()) {
      if (s.column == column) return s.left + qz_->Column(column)->nWidth / 2;
    }
    return -1;
  }
  // Makes column `column` of the current row the current cell by a click.
  void ClickCell(int column) { driver_.ClickAt(qz_->hWnd, {MidX(column), RowY(qz_->nRowPos)}); }
  // Opens the editor on column `column` of the current row by Enter (or a double click) and lets
  // `act` work it. False when no editor opened.
  bool Edit(int column, bool by_key, std::function<void(gui::Hwnd)> act) {
    // The hook is set before the key or double click, because the editor opens and is worked
    // inside that call. opened is set only from the hook, so false means no window opened.
    bool opened = false;
    driver_.WhenWindowOpens([&](gui::Hwnd editor) {
      opened = true;
      act(editor);
    });
    if (by_key) {
      // The click first makes the column the current cell, so Enter edits that cell rather than
      // whichever one was current.
      ClickCell(column);
      driver_.PressKey(gui::VK_RETURN);
    } else {
      driver_.DoubleClickAt(qz_->hWnd, {MidX(column), RowY(qz_->nRowPos)});
    }
    if (!opened) driver_.WhenWindowOpens([](gui::Hwnd) {});  // the hook is not left for later
    return opened;
  }
  // Retypes the editor's field and presses `key`.
  void Retype(gui::Hwnd editor, const std::string& text, int key = gui::VK_RETURN) {
    const gui::Hwnd get = driver_.FindByClass(editor, "Edit");
    ASSERT_NE(get, 0u);
    // Selecting everything (0 to -1) and then deleting makes the typed text replace the old value
    // instead of joining it.
    gui::SendMessage(get, gui::EM_SETSEL, 0, -1);
    driver_.PressKey(gui::VK_DELETE);
    driver_.Type(get, text);
    driver_.PressKey(key);
  }
  // Every field of record `recno` as another handle reads it from the disk.
  std::vector<std::string> OnDisk(uint32_t recno) {
    // A failed open or read gives an empty vector, which then fails any comparison. A field that
    // cannot be decoded shows as "?".
    auto t = db::DbfTable::Open(path_);
    EXPECT_TRUE(t.ok());
    std::vector<std::string> fields;
    std::string record;
    if (!t.ok() || !(*t)->ReadRecord(recno, record, /*fresh=*/true).ok()) return fields;
    for (int f = 0; f < kFieldCount; ++f) {
      auto v = (*t)->GetValue(f, record);
      // CVALTOCHAR gives the forms the tests compare: a character field padded to its width, and a
      // logical as ".t." or ".f.".
      fields.push_back(v.ok() ? CVALTOCHAR(*v) : "?");
    }
    return fields;
  }
  std::shared_ptr<TQZBrowse> qz_;
  std::string path_;
  int area_ = 0;
  bool when_[kFieldCount] = {true, true, true, true, true};
};

TEST_F(QZBrowseTest, EnterAndADoubleClickOpenTheEditorExactlyOverTheCurrentCell) {
  Open();
  struct Case {
    const char* name;
    bool by_key;
    int row, column;
  };
  const Case cases[] = {{"Enter", true, 1, 2}, {"double click", false, 3, 3}};
  for (const Case& c : cases) {
    // The click on column 1 of the wanted row makes that row current; the case's own column is
    // chosen inside Edit.
    driver_.ClickAt(qz_->hWnd, {MidX(1), RowY(c.row)});
    ASSERT_EQ(qz_->nRowPos, c.row) << c.name;
    gui::Rect editor_rect;
    ASSERT_TRUE(Edit(c.column, c.by_key, [&](gui::Hwnd editor) {
      editor_rect = gui::GetWindowRect(editor);
      KeepPng(editor, std::string("qzbrowse_editor_") + (c.by_key ? "enter" : "double_click"));
      // Escape closes the editor, so nothing is written and the next case starts from the same
      // record.
      driver_.PressKey(gui::VK_ESCAPE);
    })) << c.name;
    // The cell: its left edge within the browse, the row's top from the window's top.
    const gui::Rect window = gui::GetWindowRect(qz_->hWnd);
    const int h = CellRowHeight(qz_->hWnd, qz_->PaintFont(), 0);
    int left = 0;
    // Worked example: column 2 follows column 1's 70 pixels, so it starts at window.left + 71.
    // Column 3 on row 3 starts at window.left + 181, its top is window.top + 3h + 2, and its width
    // is 70.
    for (int k = 1; k < c.column; ++k) left += qz_->Column(k)->nWidth;
    EXPECT_EQ(editor_rect.left, window.left + left + 1) << c.name;
    EXPECT_EQ(editor_rect.top, window.top + c.row * h + 2) << c.name;
    EXPECT_EQ(editor_rect.Width(), qz_->Column(c.column)->nWidth) << c.name;
    EXPECT_EQ(editor_rect.Height(), h) << c.name;
  }
}

TEST_F(QZBrowseTest, ATypedValueIsWrittenAndTheRecordReadsBackFieldByField) {
  db::WorkArea& area = Open();
  struct Case {
    const char* name;
    int column;
    std::string typed;
    Field field;
    std::string expected;  // CVALTOCHAR of the field once written
  };
  // The text is padded to CONCEPTO's 20 characters: "Pago parcial" is 12 characters plus 8 blanks.
  // The date is typed and read back in the dd-mm-yy form set in Open.
  const Case cases[] = {
      {"text", 2, "Pago parcial", kConcepto, "Pago parcial        "},
      {"number", 1, "123.25", kImporte, "123.25"},
      {"date", 3, "15-04-11", kFecha, "15-04-11"},
  };
  // The expectation starts from record 1 as it is on disk and keeps each case's change. A later
  // case therefore also checks that the earlier writes stayed.
  std::vector<std::string> expected = OnDisk(1);
  for (const Case& c : cases) {
    ASSERT_TRUE(Edit(c.column, true, [&](gui::Hwnd editor) {
      // This is checked from inside the editor, because the record lock must already be held while
      // the editor is open.
      EXPECT_TRUE(Area().HoldsRecordLock(1)) << c.name << ": locked while the editor is open";
      Retype(editor, c.typed);
    })) << c.name;
    expected[c.field] = c.expected;
    EXPECT_EQ(OnDisk(1), expected) << c.name;
    EXPECT_FALSE(Area().HoldsRecordLock(1)) << c.name << ": the lock is released";
    // After each edit the record pointer is still on record 1.
    EXPECT_EQ(area.RecNo(), 1u) << c.name;
  }
  EXPECT_TRUE(driver_.boxes().empty());
  // Record 2 holds 2 × 10.5 = 21, and PAGADO is false for an even record.
  EXPECT_EQ(OnDisk(2),
            (std::vector<std::string>{"21", "Cobro 2             ", "02-03-11", ".f.", "Nota 2"}))
      << "the next record is untouched";
}

TEST_F(QZBrowseTest, TheCurrentCellMovesInTheColumnsDirectionAfterAnEdit) {
  Open();
  struct Case {
    const char* name;
    int move;
    int row, cell;  // after editing the cell of row 2, column 2
  };
  // Move codes 0 to 4 mean none, right, down, left and up, starting from row 2, column 2. For
  // example, "down" leaves the browse on row 3, cell 2.
  const Case cases[] = {
      {"none", 0, 2, 2}, {"right", 1, 2, 3}, {"down", 2, 3, 2}, {"left", 3, 2, 1}, {"up", 4, 1, 2}};
  for (const Case& c : cases) {
    // Each case clicks back to row 2, column 2, because the previous case moved the cell.
    driver_.ClickAt(qz_->hWnd, {MidX(2), RowY(2)});
    ASSERT_EQ(qz_->nRowPos, 2);
    ASSERT_EQ(qz_->nCell, 2);
    qz_->Column(2)->nEditMove = c.move;
    ASSERT_TRUE(Edit(2, true, [&](gui::Hwnd editor) { Retype(editor, c.name); })) << c.name;
    EXPECT_EQ(qz_->nRowPos, c.row) << c.name;
    EXPECT_EQ(qz_->nCell, c.cell) << c.name;
    // The case's name was typed, so this also shows the value went to record 2, even when the cell
    // then moved to another row.
    EXPECT_EQ(std::string(TrimBlanks(OnDisk(2)[kConcepto])), c.name) << c.name;
  }
}

TEST_F(QZBrowseTest, ACancelledEditWritesNothingAndDoesNotMove) {
  Open();
  // A down move is set so that any move after a cancel would show as row 2; the check below
  // expects the row to stay 1.
  qz_->Column(2)->nEditMove = 2;
  const std::vector<std::string> before = OnDisk(1);
  ASSERT_TRUE(Edit(2, true, [&](gui::Hwnd editor) { Retype(editor, "Otro", gui::VK_ESCAPE); }));
  EXPECT_EQ(OnDisk(1), before);
  EXPECT_EQ(qz_->nRowPos, 1);
  EXPECT_FALSE(Area().HoldsRecordLock(1));
}

TEST_F(QZBrowseTest, CellsThatMayNotBeEditedOpenNoEditor) {
  Open();
  struct Case {
    const char* name;
    bool by_key;
    bool when, edit, double_click_block;
  };
  // A refusing bWhen blocks both Enter and a double click. lEdit false blocks Enter. A
  // double-click block on the browse runs once in place of the editor.
  const Case cases[] = {
      {"bWhen says no, Enter", true, false, true, false},
      {"bWhen says no, double click", false, false, true, false},
      {"not editable, Enter", true, true, false, false},
      {"a double-click block of the browse", false, true, true, true},
  };
  for (const Case& c : cases) {
    // Both values are set in every case, so a case never inherits the previous case's settings.
    when_[kConcepto] = c.when;
    qz_->Column(2)->lEdit = c.edit;
    int told = 0;
    // A nil value clears the block in the cases that have none.
    qz_->bLDblClick = c.double_click_block ? Fn([&](Args) {
      ++told;
      return Value();
    })
                                           : Value();
    // Escape closes any editor that opens wrongly, so the loop can go on.
    EXPECT_FALSE(Edit(2, c.by_key, [&](gui::Hwnd) { driver_.PressKey(gui::VK_ESCAPE); })) << c.name;
    EXPECT_EQ(told, c.double_click_block ? 1 : 0) << c.name;
  }
  // The refused attempts leave no lock on record 1.
  EXPECT_FALSE(Area().HoldsRecordLock(1));
}

TEST_F(QZBrowseTest, ARecordHeldByAnotherProcessOpensNoEditorAndWritesNothing) {
  Open();
  // Another process holds record 1's lock for the whole test; held() must confirm this, or the
  // attempts below prove nothing.
  const RecordLockInChild other(path_, 1);
  ASSERT_TRUE(other.held());
  const std::vector<std::string> before = OnDisk(1);
  struct Case {
    const char* name;
    bool by_key;
  };
  for (const Case& k : {Case{"Enter", true}, Case{"double click", false}}) {
    const std::size_t boxes = driver_.boxes().size();
    // Called before each attempt, because the refusal shows a message box, which is counted below.
    driver_.AnswerBox(1);
    // Retype runs only if an editor opened; it would then change CONCEPTO, which OnDisk below
    // would show.
    EXPECT_FALSE(Edit(2, k.by_key, [&](gui::Hwnd editor) { Retype(editor, "Otro"); })) << k.name;
    ASSERT_EQ(driver_.boxes().size(), boxes + 1) << k.name;
    EXPECT_EQ(driver_.boxes().back().text, "Registro en uso") << k.name;
    EXPECT_EQ(driver_.boxes().back().title, "Reintente") << k.name;
    EXPECT_EQ(OnDisk(1), before) << k.name;
  }
}

TEST_F(QZBrowseTest, TheLockIsHeldFromTheEditorsOpeningSoAnotherProcessCannotTakeIt) {
  Open();
  // While the editor is open, another process tries the record's lock.
  char tried = 0;
  ASSERT_TRUE(Edit(2, true, [&](gui::Hwnd editor) {
    // The child opens its own handle and tries record 1's lock. It exits 1 if it got the lock and
    // 0 if it was refused. _exit skips the atexit handlers and stdio flushing the child inherited
    // from the test process.
    const pid_t pid = fork();
    if (pid == 0) {
      auto t = db::DbfTable::Open(path_);
      _exit(t.ok() && (*t)->LockRecord(1).ok() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit 0 maps to 'r' (refused); an abnormal end or exit 1 maps to 'l'.
    tried = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 'r' : 'l';
    // Writing after the probe shows that the editor still saves once the other process has tried
    // the lock.
    Retype(editor, "Mio");
  }));
  EXPECT_EQ(tried, 'r') << "the other process was refused the lock";
  EXPECT_EQ(std::string(TrimBlanks(OnDisk(1)[kConcepto])), "Mio");
}

TEST_F(QZBrowseTest, ALogicalCellChosenAsSiOrNoIsStored) {
  Open();
  // With lLogicDrop set, the logical cell's editor holds a ComboBox, which each case finds and
  // reads.
  qz_->lLogicDrop = true;
  struct Case {
    const char* name;
    int key;
    std::string shown, stored;
  };
  // Record 1 starts true: Down chooses No; then Up chooses Si again.
  const Case cases[] = {{"Si to No", gui::VK_DOWN, "Si", ".f."},
                        {"No to Si", gui::VK_UP, "No", ".t."}};
  // The cases run in order, and the second starts from the false value the first stored.
  for (const Case& c : cases) {
    std::string shown;
    ASSERT_TRUE(Edit(4, true, [&](gui::Hwnd editor) {
      const gui::Hwnd combo = driver_.FindByClass(editor, "ComboBox");
      ASSERT_NE(combo, 0u);
      shown = driver_.Text(combo);
      KeepPng(editor, "qzbrowse_si_no");
      driver_.PressKey(c.key);
      driver_.PressKey(gui::VK_RETURN);
    })) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(OnDisk(1)[kPagado], c.stored) << c.name;
  }
}

TEST_F(QZBrowseTest, TheLookupRunsTheColumnsLookupAndItsValueIsWritten) {
  Open();
  std::vector<Value> told;
  // The column's bChange is the look-up. It records its arguments and, when the first is 43 and
  // the third is an editor, puts "Cliente 43" into that editor.
  qz_->Column(2)->bChange = Fn([&](Args a) -> Value {
    told.assign(a.all().begin(), a.all().end());
    if (a.size() > 2 && a[2].IsObject() && a[0].IsNumber() && a[0].num() == 43) {
      if (auto* get = dynamic_cast<TGet*>(a[2].object().get()))
        get->SetValue(Value::Text("Cliente 43"));
    }
    return Value();
  });
  Value post_get;
  // bPostGet keeps its first argument so the test can check that it was an object.
  qz_->Column(2)->bPostGet = Fn([&](Args a) {
    post_get = a[0];
    return Value();
  });
  ASSERT_TRUE(Edit(2, true, [&](gui::Hwnd editor) {
    KeepPng(editor, "qzbrowse_lookup");
    // A click on the editor's bitmap button starts the look-up; Enter then writes the value it put
    // in.
    driver_.Click(driver_.FindByClass(editor, kBitmapClass));
    driver_.PressKey(gui::VK_RETURN);
  }));
  // The look-up got three arguments: 43, nil and the editor.
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].num(), 43);
  EXPECT_TRUE(told[1].IsNil());
  EXPECT_TRUE(post_get.IsObject()) << "bPostGet was told the editor";
  EXPECT_EQ(std::string(TrimBlanks(OnDisk(1)[kConcepto])), "Cliente 43");
}

TEST_F(QZBrowseTest, AMemoCellOpensTheMemoEditorAndTheMemoIsWrittenWhole) {
  db::WorkArea& area = Open();
  // A memo longer than one block of the memo file, lines and all.
  std::string long_memo;
  // Forty lines, each ending in CR LF, are written under a record lock, then committed and
  // unlocked. The browse is refreshed so it shows the new memo.
  for (int i = 1; i <= 40; ++i) long_memo += "Linea " + std::to_string(i) + " de la nota\r\n";
  area.LockRecord(1);
  area.PutField(kNotas, Value::Memo(long_memo));
  area.Commit();
  area.UnlockRecord(1);
  qz_->Refresh();
  std::string title;
  ASSERT_TRUE(Edit(5, true, [&](gui::Hwnd editor) {
    title = gui::GetWindowText(editor);
    // The text goes after the last CR LF, so the written memo is the old one followed directly by
    // "Fin".
    TypeAtEnd(editor, "Fin");
    KeepPng(editor, "qzbrowse_memo");
    driver_.Click(driver_.FindByCaption(editor, "Aceptar"));
  }));
  // The editor's title is built from the column heading "Notas".
  EXPECT_EQ(title, "Editar: Notas");
  EXPECT_EQ(OnDisk(1)[kNotas], long_memo + "Fin");
}

TEST_F(QZBrowseTest, AValueTheCellCannotHoldIsRefusedAndTheFieldKept) {
  Open();
  struct Case {
    const char* name;
    int column;
    Value picture;  // bPicture's answer
    Value lookup;   // what the look-up puts in the editor
    std::string typed;
  };
  // IMPORTE is N 8 2: eight characters, with the point and two decimals, leave five integer digits
  // (at most 99999.99). The nine digits of 123456789 therefore do not fit. The second case puts a
  // text into a number's editor through the look-up.
  const Case cases[] = {
      {"a number wider than its field", 1, Value::Text("999999999.99"), Value(), "123456789"},
      {"a text in a number's cell", 1, Value(), Value::Text("mucho"), ""},
  };
  for (const Case& c : cases) {
    TCColumn* col = qz_->Column(c.column);
    // A nil value leaves the block empty, so neither case's block carries over to the other. The
    // lambdas keep their own copies of the case's values.
    col->bPicture = c.picture.IsNil() ? Value() : Fn([p = c.picture](Args) { return p; });
    col->bChange = c.lookup.IsNil() ? Value() : Fn([v = c.lookup](Args a) -> Value {
      if (a.size() > 2 && a[2].IsObject() && a[0].IsNumber() && a[0].num() == 43) {
        // VarPut sets the editor's variable directly, under the same 43 check as the look-up test.
        if (auto* get = dynamic_cast<TGet*>(a[2].object().get())) get->oGet->VarPut(v);
      }
      return Value();
    });
    const std::vector<std::string> before = OnDisk(1);
    const std::size_t boxes = driver_.boxes().size();
    driver_.AnswerBox(1);
    ASSERT_TRUE(Edit(c.column, true, [&](gui::Hwnd editor) {
      if (c.lookup.IsNil()) {
        Retype(editor, c.typed);
      } else {
        driver_.Click(driver_.FindByClass(editor, kBitmapClass));
        driver_.PressKey(gui::VK_RETURN);
      }
    })) << c.name;
    // The value is refused: the record is unchanged, one more box shows with this title, and the
    // lock taken for the editor is released.
    EXPECT_EQ(OnDisk(1), before) << c.name;
    ASSERT_EQ(driver_.boxes().size(), boxes + 1) << c.name;
    EXPECT_EQ(driver_.boxes().back().title, "Valor no aceptado") << c.name;
    EXPECT_FALSE(Area().HoldsRecordLock(1)) << c.name;
  }
}

TEST_F(QZBrowseTest, LeftNeverEntersTheFrozenColumnsAndMovesTellBChange) {
  Open();
  // One column is frozen, and the browse is refreshed so it draws with it.
  qz_->nFreeze = 1;
  qz_->Refresh();
  int changes = 0;
  qz_->bChange = Fn([&](Args) {
    ++changes;
    return Value();
  });
  ClickCell(3);
  ASSERT_EQ(qz_->nCell, 3);
  // The count is reset after the click, since the click itself may tell bChange.
  changes = 0;
  driver_.PressKey(gui::VK_LEFT);
  EXPECT_EQ(qz_->nCell, 2);
  EXPECT_EQ(changes, 1);
  // At cell 2, Left finds only the frozen column 1, so the cell stays and bChange is not told.
  driver_.PressKey(gui::VK_LEFT);
  EXPECT_EQ(qz_->nCell, 2) << "the frozen first column is not entered";
  EXPECT_EQ(changes, 1);
  driver_.PressKey(gui::VK_RIGHT);
  EXPECT_EQ(qz_->nCell, 3);
  EXPECT_EQ(changes, 2);
  // A click on another cell of the same row tells bChange too.
  ClickCell(4);
  EXPECT_EQ(changes, 3);
}

TEST_F(QZBrowseTest, TheLastFrozenColumnOfTheCurrentRowShowsWhiteText) {
  Open();
  qz_->lCellBrw = qz_->lCellStyle = false;  // the whole row highlighted
  qz_->nClrForeFocus = 0;                   // the other highlighted cells show black text
  struct Case {
    const char* name;
    int freeze;
    bool first_white, second_white;
  };
  const Case cases[] = {{"one frozen column", 1, true, false}, {"none frozen", 0, false, false}};
  for (const Case& c : cases) {
    // Focus, refresh and pumping come before reading pixels, so the row is painted in the focus
    // colours.
    qz_->nFreeze = c.freeze;
    gui::SetFocus(qz_->hWnd);
    qz_->Refresh();
    driver_.Pump();
    // White text pixels along the middle of each cell of the current row.
    auto white_in = [&](int column) {
      const int left = MidX(column) - qz_->Column(column)->nWidth / 2;
      for (int x = left + 2; x < left + qz_->Column(column)->nWidth - 2; ++x) {
        for (int dy = -1; dy <= 1; ++dy) {
          if (driver_.Pixel(qz_->hWnd, x, RowY(qz_->nRowPos) + dy) == 16777215u) return true;
        }
      }
      return false;
    };
    // With one frozen column only column 1's text is white; with none frozen, no cell of the row
    // shows white text.
    EXPECT_EQ(white_in(1), c.first_white) << c.name;
    EXPECT_EQ(white_in(2), c.second_white) << c.name;
    KeepPng(dialog_->hWnd, std::string("qzbrowse_frozen_") + std::to_string(c.freeze));
  }
}

TEST_F(QZBrowseTest, AnEmptyBrowseOpensNoEditor) {
  db::WorkArea& area = Open();
  // Each record is locked, deleted and unlocked in turn, because the shared table needs a lock for
  // each write.
  for (uint32_t r = 1; r <= 4; ++r) {
    area.GoTo(r);
    area.LockRecord(r);
    area.Delete();
    area.UnlockRecord(r);
  }
  area.Commit();
  area.GoTop();
  // ForgetCount and Refresh make the browse count its rows again, so LogicLen reads 0 after the
  // deletions.
  qz_->ForgetCount();
  qz_->Refresh();
  driver_.Pump();
  ASSERT_EQ(qz_->LogicLen(), 0);
  EXPECT_FALSE(Edit(2, true, [&](gui::Hwnd) { driver_.PressKey(gui::VK_ESCAPE); }));
  Value v = Value::Text("x");
  // lEditCol itself also refuses on the empty browse, not only the Enter key.
  EXPECT_FALSE(qz_->lEditCol(2, &v));
}

TEST_F(QZBrowseTest, TheRowEditorByNameLiesOverTheCurrentRow) {
  Open();
  // Column 3 is FECHA, and it may not be edited in the row editor.
  qz_->Column(3)->lEdit = false;
  Value gets;
  // The make block gets the editor as a[0] and an array of slots as a[1]. It fills each slot with
  // a get made by RowEditorGet over a block that answers "abc".
  const Value make = Fn([&](Args a) -> Value {
    gets = a[1];
    auto& slots = a[1].array()->items;
    const Value abc = Fn([](Args) { return Value::Text("abc"); });
    for (Value& slot : slots) slot = RowEditorGet(a[0], abc);
    return Value();
  });
  gui::Rect rect;
  bool third_enabled = true;
  driver_.WhenWindowOpens([&](gui::Hwnd editor) {
    rect = gui::GetWindowRect(editor);
    const gui::Hwnd first = driver_.FindByClass(editor, "Edit");
    // The third Edit is found as the second next sibling of the first, so the gets must be
    // consecutive windows.
    third_enabled = driver_.IsEnabled(
        gui::GetWindow(gui::GetWindow(first, gui::GW_HWNDNEXT), gui::GW_HWNDNEXT));
    KeepPng(editor, "qzbrowse_row_editor");
    driver_.PressKey('A', false, false, true);
  });
  const Value columns = Value::NewArray({Value::Int(1), Value::Int(2), Value::Int(3)});
  // The arguments are the columns to edit and the make block, followed by four nils.
  std::vector<Value> args = {columns, make, Value(), Value(), Value(), Value()};
  const Value ok = qz_->Send("lEditLine", Args(std::span<Value>(args)));
  EXPECT_TRUE(ok.AsLogical(false));
  const gui::Rect window = gui::GetWindowRect(qz_->hWnd);
  const int h = CellRowHeight(qz_->hWnd, qz_->PaintFont(), 0);
  // The editor lies over row 1 of the browse. Its left is one pixel in and its top is one row
  // height plus 2 down. Its width is the three columns' 70 + 110 + 70 = 250 plus one row height,
  // and its height is one row.
  EXPECT_EQ(rect.left, window.left + 1);
  EXPECT_EQ(rect.top, window.top + h + 2);
  EXPECT_EQ(rect.Width(), 70 + 110 + 70 + h);
  EXPECT_EQ(rect.Height(), h);
  EXPECT_FALSE(third_enabled) << "the date column may not be edited";
}

TEST_F(ColumnBrowseTest, StoredExpressionsMakeTheEditingBrowseAndItsGet) {
  Show();
  // ODLG holds the test dialog so the expression's owner argument finds it; Memvars is cleared at
  // the end so ODLG does not reach other tests.
  Memvars().Set("ODLG", Value::FromObject(dialog_));
  struct Case {
    const char* name;
    const char* text;
    std::string class_name;
  };
  const Case cases[] = {
      {"the browse, made with the column browse's New in cell mode",
       "TQZBROWSE():New(5, 5, 400, 300, , , , ODLG, , , , , , , , , , , , , , .T., , , , .T.)",
       "TQZBROWSE"},
      {"the cell editor's get", "TGET2()", "TGET2"},
  };
  for (const Case& c : cases) {
    // Each text is evaluated as an expression. The browse must come out in cell mode with its
    // window made, and the other must come out as a TGet2.
    const Value v = expr::Evaluate(c.text);
    ASSERT_TRUE(v.IsObject()) << c.name;
    EXPECT_EQ(v.object()->Class().name(), c.class_name) << c.name;
    if (auto* b = dynamic_cast<TQZBrowse*>(v.object().get())) {
      EXPECT_TRUE(b->lCellBrw) << c.name;
      EXPECT_NE(b->hWnd, 0u) << c.name;
    } else {
      EXPECT_NE(dynamic_cast<TGet2*>(v.object().get()), nullptr) << c.name;
    }
  }
  Memvars().Clear();
}

}  // namespace
}  // namespace xb::ui::test
