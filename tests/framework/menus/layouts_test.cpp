// Window and browse layouts per user: an MDI child and its browse moved, sized and widened
// through the message loop, closed and opened again for the same user and for another one; the
// stored rows field by field; the whole-title lookup; the tables missing, damaged, read-only or
// locked; the environment reset.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/data/handle_budget.h"
#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/views.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "platform/db/workarea.h"
#include "platform/gui/font.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/ops.h"
#include "framework/data/record_arrays.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/mdi_window.h"

// Embedded resource sets declared at global scope. SetUp merges them into one module that serves
// as the program's resources.
const xb::gui::EmbeddedResources& MenusDialogs();
const xb::gui::EmbeddedResources& UsersDialogs();

namespace xb::framework::testing {
namespace {

using namespace xb::literals;

// A function-local static holds the MDI frame because the OWND lambda registered in SetUp captures
// nothing and can reach the frame only this way. TearDown resets it, so each test builds its own
// frame.
std::shared_ptr<ui::TMdiFrame>& Frame() {
  static std::shared_ptr<ui::TMdiFrame> frame;
  return frame;
}
// Same type and the same value (numbers by value, texts byte for byte).
bool Same(const Value& a, const Value& b) { return a.type() == b.type() && ExactEqual(a, b); }

// Records the argument pairs passed to the LSWLOGO replacement, whose lambda also captures
// nothing. SetUp clears the list so each test starts with no recorded calls.
std::vector<std::vector<Value>>& LogoCalls() {
  static std::vector<std::vector<Value>> calls;
  return calls;
}

// Fixture for the layout tests: the data path, user 07, the handler budget, a shown MDI frame
// reachable through OWND, and the merged dialog resources. Tests drive the windows through posted
// messages and the test driver's pump.
class LayoutsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    MakeFolder("DATA");
    // The layout tables are named after the user's code, so user 07 gets C:\DATA\CnfBrw07.dbf for
    // windows and C:\DATA\CnfLbx07.dbf for browses. Setting CCODUSER to 08 later switches to
    // another user's tables.
    CPATHSTART(Value::Text("C:\\DATA\\"));
    CCODUSER(Value::Text("07"));
    NHANDLERS(Value::Int(2000));  // the start-up's grant, which the views' budget needs
    Frame() = ui::TMdiFrame::New(0, 0, 600, 800, "Contabilidad", 0, nullptr, true);
    ASSERT_TRUE(Frame());
    // Place and the on-screen check measure every child against this frame's MDI client.
    gui::ShowWindow(Frame()->hWnd, gui::SW_SHOW);
    // Kept in an optional so TearDown can end the registration before the frame it returns is
    // released.
    main_window_.emplace("OWND", [](Args) { return Value::FromObject(Frame()); });
    // The menus' templates and the users' pictures (the environment reset shows BMP_LOGO_QZ).
    auto menus = gui::ResourceModule::FromEmbedded(MenusDialogs());
    auto users = gui::ResourceModule::FromEmbedded(UsersDialogs());
    ASSERT_TRUE(menus.ok()) << menus.error;
    ASSERT_TRUE(users.ok()) << users.error;
    // Both modules become one named module; each ASSERT prints the loader's error text if that
    // step fails.
    auto merged = gui::ResourceModule::Merge("program", {menus.module, users.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
    LogoCalls().clear();
  }
  void TearDown() override {
    // Windows are destroyed and the queue pumped first. Their close handlers save layouts, and
    // those need the tables, OWND and the frame still in place. The base TearDown runs last for
    // that reason.
    gui::DestroyAllWindows();
    driver_.Pump();
    main_window_.reset();
    Frame().reset();
    gui::SetExecutableResources(nullptr);
    TableTest::TearDown();
  }

  // The result of Open. widths is the same value handed to the browse as its column widths, so a
  // test can read what the restored layout wrote back into the caller's array.
  struct Opened {
    std::shared_ptr<ui::TMdiChild> child;
    std::shared_ptr<ui::TWBrowse> browse;
    Value widths;
  };

  // A window titled `title` at (20, 30)-(320, 530) with a browse of three columns of 100 pixels
  // over an array, made through the layout wrappers as the framework's windows make theirs.
  Opened Open(const std::string& title, std::shared_ptr<kit::TFont> font = nullptr) {
    // Options rectangle: top 20, left 30, bottom 320, right 530, in pixels. With no stored layout,
    // Place reports it as {30, 20, 531, 321}, one more on the right and bottom.
    Opened o;
    LayoutChildOptions c;
    c.top = 20, c.left = 30, c.bottom = 320, c.right = 530;
    c.title = title;
    c.pixel = true;
    o.child = CONFMDICHILDNEW(c);
    EXPECT_TRUE(o.child);
    // A failed child returns with a null browse, so the caller's ASSERT_TRUE on the browse stops
    // the test.
    if (!o.child) return o;
    std::vector<Value> rows;
    for (int i = 1; i <= 5; ++i)
      rows.push_back(Value::NewArray({Value::Text("Fila"), Value::Int(i), Value::Text("x")}));
    o.widths = Value::NewArray({Value::Int(100), Value::Int(100), Value::Int(100)});
    // Positional arguments as the browse constructor reads them: origin 0, 0, size 450 by 200,
    // headers, widths, parent and an optional font. Slots not set stay default values.
    std::vector<Value> args(26);
    args[0] = Value::Int(0);
    args[1] = Value::Int(0);
    args[2] = Value::Int(450);
    args[3] = Value::Int(200);
    args[5] = Value::NewArray({Value::Text("A"), Value::Text("B"), Value::Text("C")});
    args[6] = o.widths;
    args[7] = Value::FromObject(o.child);
    if (font) args[14] = Value::FromObject(font);
    args[21] = Value::Logical(true);
    o.browse = CONFBRWNEW(Args(std::span<Value>(args)));
    EXPECT_TRUE(o.browse);
    if (!o.browse) return o;
    // Five rows of three cells, enough to fill the three columns.
    o.browse->SetArray(Value::NewArray(rows));
    ui::TMdiChild* child = o.child.get();
    ui::TWBrowse* browse = o.browse.get();
    // The close handler saves the child's and browse's layout, then returns true so the close goes
    // ahead. It captures raw pointers, so the child's own handler holds no shared pointer back to
    // the child.
    o.child->bValid = [child, browse] {
      CONFBROWSE(*child, {browse});
      return true;
    };
    // Activating the child with NORMAL applies any stored layout. The pump lets the resulting
    // moves and sizes finish before the test measures.
    CONFACTIVMDICHILD(*o.child, "NORMAL");
    driver_.Pump();
    return o;
  }

  // The child's rectangle in its MDI client's coordinates.
  gui::Rect Place(const ui::TMdiChild& child) {
    // The window rectangle is in screen coordinates; mapping from window 0 (the screen) to the MDI
    // client makes it comparable with the caller's rectangle.
    const gui::Rect r = gui::GetWindowRect(child.hWnd);
    return gui::MapWindowRect(0, Frame()->oWndClient->hWnd, r);
  }

  // The system menu's Move or Size command run with arrow keys, as a keyboard user does it.
  void MoveOrSize(gui::Hwnd hwnd, bool size, int right_steps, int down_steps) {
    // Each arrow press moves or sizes by 8 pixels. Example: 3 right and 2 down move the window 24
    // and 16; Return ends the mode. The messages are only queued until the pump at the end runs
    // them in order.
    gui::PostMessage(hwnd, gui::WM_SYSCOMMAND, size ? gui::SC_SIZE : gui::SC_MOVE);
    for (int i = 0; i < right_steps; ++i) gui::PostMessage(hwnd, gui::WM_KEYDOWN, gui::VK_RIGHT);
    for (int i = 0; i < down_steps; ++i) gui::PostMessage(hwnd, gui::WM_KEYDOWN, gui::VK_DOWN);
    gui::PostMessage(hwnd, gui::WM_KEYDOWN, gui::VK_RETURN);
    driver_.Pump();
  }

  // The first column's right edge dragged `by` pixels on the header.
  void WidenFirstColumn(ui::TWBrowse& browse, int by) {
    // The first column's right edge lies at x equal to its width, at half the header's height.
    // Example: width 100 and by 37 press at 100, pass through 118 and release at 137. The width
    // becomes 137.
    const int edge = browse.GetColSizes()[0];
    const int y = browse.nHRow() / 2;
    driver_.PressAt(browse.hWnd, {edge, y});
    driver_.MoveTo(browse.hWnd, {edge + by / 2, y});
    driver_.MoveTo(browse.hWnd, {edge + by, y});
    driver_.ReleaseAt(browse.hWnd, {edge + by, y});
  }

  void Close(ui::TMdiChild& child) {
    // The close runs the child's bValid during the pump, so the layout is written by the time this
    // returns.
    gui::PostMessage(child.hWnd, gui::WM_CLOSE);
    driver_.Pump();
  }

  // The row of `key` in one of the user's tables, field name -> value.
  std::vector<std::pair<std::string, Value>> Row(const std::string& table, const std::string& key,
                                                 std::size_t key_width) {
    std::vector<std::pair<std::string, Value>> row;
    db::WorkArea& area = TableTest::Open(table, "READING");
    // Keys are compared padded with spaces to the key field's width. Example: " Proveedores" has
    // 12 characters plus 52 spaces, making 64.
    const std::string padded = key + std::string(key_width - key.size(), ' ');
    // Every matching record appends all its fields. A key stored twice therefore yields twice as
    // many pairs, which the tests' size checks would catch.
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      if (area.GetField(0).AsText() != padded) continue;
      const Value structure = area.Struct();
      // Struct() gives one array per field with the field name first, so the pairs keep the
      // table's field order.
      for (std::size_t i = 0; i < structure.array()->items.size(); ++i)
        row.emplace_back(std::string(structure.array()->items[i].array()->items[0].AsText()),
                         area.GetField(static_cast<int>(i)));
    }
    db::Areas().CloseCurrent();
    return row;
  }
  static Value FieldOf(const std::vector<std::pair<std::string, Value>>& row,
                       std::string_view name) {
    // Field names match regardless of case. A name the row lacks yields a default (nil) value,
    // which the sixty-column test relies on for nCol51.
    for (const auto& [n, v] : row)
      if (ToUpper(n) == ToUpper(name)) return v;
    return {};
  }
  int RowCount(const std::string& table) {
    db::WorkArea& area = TableTest::Open(table, "COUNTING");
    // RecCount counts every record in the table, so a second row for the same title would show
    // here.
    const int n = static_cast<int>(area.RecCount());
    db::Areas().CloseCurrent();
    return n;
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    // Texts of the message boxes shown so far, gathered by the base fixture.
    for (const auto& b : messages_.shown) texts.push_back(b.text);
    return texts;
  }

  gui::TestDriver driver_;
  std::optional<ScopedFunction> main_window_;
};

TEST_F(LayoutsTest, AWindowAndItsBrowseReopenAsTheUserLeftThemAndAnotherUserGetsTheDefaults) {
  Opened first = Open(" Clientes");
  ASSERT_TRUE(first.browse);
  const gui::Rect given = Place(*first.child);
  // No layout is stored for user 07 yet, so the caller's rectangle is used as is.
  EXPECT_EQ(given, (gui::Rect{30, 20, 531, 321})) << "no layout yet: the caller's rectangle";
  MoveOrSize(first.child->hWnd, /*size=*/false, 3, 2);
  MoveOrSize(first.child->hWnd, /*size=*/true, 2, 1);
  WidenFirstColumn(*first.browse, 37);
  const gui::Rect left_at = Place(*first.child);
  // 30 + 24 = 54 and 20 + 16 = 36 from the move. The size adds 16 and 8 on top of the move's
  // shift: 531 + 24 + 16 = 571 and 321 + 16 + 8 = 345. The drag makes the first column 100 + 37 =
  // 137.
  EXPECT_EQ(left_at, (gui::Rect{54, 36, 571, 345})) << "moved 24, 16 and grown 16, 8";
  EXPECT_EQ(first.browse->GetColSizes(), (std::vector<int>{137, 100, 100}));
  Close(*first.child);
  EXPECT_FALSE(gui::IsWindow(first.child->hWnd));

  // Opened and closed twice, so a layout saved from a restored window must come back unchanged
  // rather than drift.
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    Opened again = Open(" Clientes");
    ASSERT_TRUE(again.browse);
    EXPECT_EQ(Place(*again.child), left_at);
    EXPECT_EQ(again.browse->GetColSizes(), (std::vector<int>{137, 100, 100}));
    EXPECT_EQ(again.widths.array()->items[0].num(), 137) << "the caller's array receives them";
    Close(*again.child);
  }

  // Another user's code means other tables with no rows, so the defaults come back and no message
  // box is shown.
  CCODUSER(Value::Text("08"));
  Opened other = Open(" Clientes");
  ASSERT_TRUE(other.browse);
  EXPECT_EQ(Place(*other.child), given);
  EXPECT_EQ(other.browse->GetColSizes(), (std::vector<int>{100, 100, 100}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LayoutsTest, AMaximisedWindowReopensMaximised) {
  Opened first = Open(" Agenda");
  // Maximised through the system command. The stored layout must record the zoomed state and
  // reopen zoomed, not minimised.
  gui::PostMessage(first.child->hWnd, gui::WM_SYSCOMMAND, gui::SC_MAXIMIZE);
  driver_.Pump();
  ASSERT_TRUE(gui::IsZoomed(first.child->hWnd));
  Close(*first.child);
  Opened again = Open(" Agenda");
  EXPECT_TRUE(gui::IsZoomed(again.child->hWnd));
  EXPECT_FALSE(gui::IsIconic(again.child->hWnd));
}

TEST_F(LayoutsTest, EveryFieldOfTheStoredRowsHoldsTheWindowAndBrowseAsTheyWere) {
  // Every font field gets a value different from the others and from zero, so a column filled from
  // the wrong field would show.
  gui::LogFont lf;
  lf.face = "Courier New";
  lf.height = 15;  // stored as minus its absolute value
  lf.width = 7;
  lf.escapement = 10;
  lf.orientation = 20;
  lf.weight = 700;
  lf.italic = true;
  lf.underline = true;
  lf.strike_out = true;
  lf.char_set = 3;
  lf.out_precision = 4;
  lf.clip_precision = 5;
  lf.quality = 6;
  lf.pitch_and_family = 49;
  Opened o = Open(" Proveedores", kit::TFont::FromFont(gui::CreateFont(lf)));
  ASSERT_TRUE(o.browse);
  // Text colour 255; only the text colour is checked among the stored fields.
  o.browse->SetColor(255, 16777215);
  // Read before closing: the window row stores screen coordinates, with bottom and right one less
  // than GetWindowRect gives.
  const gui::Rect screen = gui::GetWindowRect(o.child->hWnd);
  Close(*o.child);

  // Window rows are keyed by the title padded to 64. The eight expected fields must be the whole
  // row.
  const auto window = Row("C:\\DATA\\CnfBrw07.dbf", " Proveedores", 64);
  const struct {
    const char* field;
    Value expected;
  } window_fields[] = {
      {"cTitulo", Value::Text(" Proveedores" + std::string(52, ' '))},
      {"nTop", Value::Int(screen.top)},
      {"nLeft", Value::Int(screen.left)},
      {"nBottom", Value::Int(screen.bottom - 1)},
      {"nRight", Value::Int(screen.right - 1)},
      {"lIconic", Value::Logical(false)},
      {"lZoomed", Value::Logical(false)},
      {"nListBox", Value::Int(1)},
  };
  ASSERT_EQ(window.size(), std::size(window_fields));
  for (const auto& f : window_fields)
    EXPECT_TRUE(Same(FieldOf(window, f.field), f.expected)) << f.field << ": "
        << FieldOf(window, f.field).AsText();

  // Browse rows are keyed by the title followed by " 1", padded to 66. The 67 fields are the key,
  // nCol1 to nCol50, and 16 font and colour fields.
  const auto browse = Row("C:\\DATA\\CnfLbx07.dbf", " Proveedores 1", 66);
  ASSERT_EQ(browse.size(), 67u);
  const struct {
    const char* field;
    Value expected;
  } browse_fields[] = {
      {"nCol1", Value::Int(100)},    {"nCol2", Value::Int(100)},     {"nCol3", Value::Int(100)},
      {"nCol4", Value::Int(0)},      {"nCol50", Value::Int(0)},
      {"cFaceName", Value::Text("Courier New" + std::string(21, ' '))},
      {"nWidth", Value::Int(-7)},    {"nHeight", Value::Int(-15)},   {"nEscapemen", Value::Int(10)},
      {"nOrientati", Value::Int(20)}, {"nWeight", Value::Int(700)},
      {"lBold", Value::Logical(true)},
      {"lItalic", Value::Logical(true)}, {"lUnderline", Value::Logical(true)},
      {"lStrikeOut", Value::Logical(true)}, {"nCharSet", Value::Int(3)},
      {"nOutPrecis", Value::Int(4)}, {"nClipPreci", Value::Int(5)},  {"nQuality", Value::Int(6)},
      {"nPitchFami", Value::Int(49)}, {"nColor", Value::Int(255)},
  };
  for (const auto& f : browse_fields) {
    const Value v = FieldOf(browse, f.field);
    // Numbers are compared by value alone, since a stored numeric field need not keep the integer
    // type it was given. Texts and logicals must match type and bytes.
    if (f.expected.IsNumber()) {
      EXPECT_TRUE(v.IsNumber() && v.num() == f.expected.num()) << f.field << ": " << v.AsText();
    } else {
      EXPECT_TRUE(Same(v, f.expected)) << f.field << ": " << v.AsText();
    }
  }

  // And they come back: the same font (height now a character height) and colour.
  Opened again = Open(" Proveedores");
  ASSERT_TRUE(again.browse && again.browse->oFont);
  gui::LogFont expected = lf;
  expected.height = -15;
  EXPECT_EQ(again.browse->oFont->hFont()->log_font(), expected);
  EXPECT_EQ(again.browse->nxClrText.AsNumber(), 255);
}

TEST_F(LayoutsTest, AWindowIsLookedUpByItsWholeTitleNeverByTheBeginningOfAnother) {
  // The longer title starts with " Clientes", so a prefix lookup would wrongly find its layout for
  // the shorter title.
  Opened longer = Open(" Clientes y proveedores");
  MoveOrSize(longer.child->hWnd, /*size=*/false, 5, 5);
  WidenFirstColumn(*longer.browse, 50);
  Close(*longer.child);

  Opened shorter = Open(" Clientes");
  EXPECT_FALSE(LayoutFound());
  EXPECT_EQ(Place(*shorter.child), (gui::Rect{30, 20, 531, 321}));
  EXPECT_EQ(shorter.browse->GetColSizes(), (std::vector<int>{100, 100, 100}));
  Close(*shorter.child);
  // Closing the shorter window saves its own row instead of overwriting the longer title's row.
  EXPECT_EQ(RowCount("C:\\DATA\\CnfBrw07.dbf"), 2) << "each title has its own row";
  EXPECT_EQ(RowCount("C:\\DATA\\CnfLbx07.dbf"), 2);
}

TEST_F(LayoutsTest, ATitleLongerThanTheKeyIsKeptUnderItsFirst64Characters) {
  // One space, 63 T's and -primera make 72 characters. Only the first 64 form the key, so the
  // -segunda title shares the same row.
  const std::string title(" " + std::string(63, 'T') + "-primera");
  Opened first = Open(title);
  MoveOrSize(first.child->hWnd, /*size=*/false, 1, 1);
  const gui::Rect left_at = Place(*first.child);
  Close(*first.child);
  Opened again = Open(title.substr(0, 64) + "-segunda");
  EXPECT_EQ(Place(*again.child), left_at);
}

TEST_F(LayoutsTest, MissingTablesAreCreatedAndMissingIndexesRebuiltWhenAWindowCloses) {
  Close(*Open(" Agenda").child);
  ASSERT_TRUE(WindowsFileExists("C:\\DATA\\CnfBrw07.dbf"));
  ASSERT_TRUE(WindowsFileExists("C:\\DATA\\CnfLbx07.cdx"));
  // Only the index files are removed; the table files and their rows stay.
  std::filesystem::remove(os::ResolvePath("C:\\DATA\\CnfBrw07.cdx").value());
  std::filesystem::remove(os::ResolvePath("C:\\DATA\\CnfLbx07.cdx").value());
  Opened o = Open(" Agenda");
  EXPECT_FALSE(LayoutFound()) << "no index: read as nothing saved";
  WidenFirstColumn(*o.browse, 20);
  Close(*o.child);
  EXPECT_TRUE(WindowsFileExists("C:\\DATA\\CnfBrw07.cdx"));
  EXPECT_TRUE(WindowsFileExists("C:\\DATA\\CnfLbx07.cdx"));
  // One row means the save found and updated the existing record through the rebuilt index instead
  // of appending. Its width is 100 + 20 = 120.
  EXPECT_EQ(RowCount("C:\\DATA\\CnfLbx07.dbf"), 1) << "the row found again through the new index";
  EXPECT_EQ(Open(" Agenda").browse->GetColSizes()[0], 120);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LayoutsTest, ALayoutTableThatCannotBeWrittenIsReportedAndTheWindowsStillOpen) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string message_start;
  };
  // Each case first creates both tables with a normal close, then spoils one. The window must
  // still open with default widths, and saving must show a message.
  const Case cases[] = {
      {"a field missing",
       [this] {
         std::filesystem::remove(os::ResolvePath("C:\\DATA\\CnfLbx07.dbf").value());
         std::filesystem::remove(os::ResolvePath("C:\\DATA\\CnfLbx07.cdx").value());
         // Rebuilt with only the key and nCol1, so the save finds nCol2 missing. The exclusive
         // open lets LIB_INDEXDATA build the key's index.
         MakeTable("C:\\DATA\\CnfLbx07.dbf", {{"cTitWndLB", 'C', 66, 0}, {"nCol1", 'N', 4, 0}}, {});
         TableTest::Open("C:\\DATA\\CnfLbx07.dbf", "SPOIL", /*exclusive=*/true);
         LIB_INDEXDATA("cTitWndLB", "cTitWndLB");
         db::Areas().CloseCurrent();
       },
       std::string("La tabla de posiciones de ventanas C:\\DATA\\CnfLbx07.dbf está dañada: falta el "
                   "campo nCol2. No se guarda la posición de la ventana."_w)},
      {"a read-only table",
       [] {
         // Only owner write is removed; this case checks that a message appears, not its text.
         std::filesystem::permissions(os::ResolvePath("C:\\DATA\\CnfBrw07.dbf").value(),
                                      std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Close(*Open(" Agenda").child);  // both tables made
    c.spoil();
    const std::size_t boxes_before = messages_.shown.size();
    Opened o = Open(" Agenda");
    ASSERT_TRUE(o.browse) << "the window opens";
    EXPECT_EQ(o.browse->GetColSizes(), (std::vector<int>{100, 100, 100}));
    WidenFirstColumn(*o.browse, 30);
    Close(*o.child);
    ASSERT_GT(messages_.shown.size(), boxes_before) << "the failure is reported";
    if (!c.message_start.empty())
      EXPECT_EQ(messages_.shown.back().text.substr(0, c.message_start.size()), c.message_start);
    EXPECT_TRUE(o.browse->cAlias.empty());
    // Write permission is restored in both cases so the next case and TearDown can change the
    // file. DELCONFBRW with the user's code clears the layouts before the next case.
    std::filesystem::permissions(os::ResolvePath("C:\\DATA\\CnfBrw07.dbf").value(),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    DELCONFBRW(Value::Text("07"));
  }
}

TEST_F(LayoutsTest, ARowLockedElsewhereIsLeftAsItWasAfterTheLockMessage) {
  Opened first = Open(" Agenda");
  Close(*first.child);
  const auto before = Row("C:\\DATA\\CnfBrw07.dbf", " Agenda", 64);
  // A second area holds a lock on the only window row, so the save of the window row meets the
  // lock.
  db::WorkArea& holder = TableTest::Open("C:\\DATA\\CnfBrw07.dbf", "HOLDER");
  holder.GoTop();
  ASSERT_TRUE(holder.RLock());
  db::Areas().Select(0);  // the browse below is over an array, not over the current table
  Opened o = Open(" Agenda");
  EXPECT_EQ(o.browse->GetColSizes()[0], 100);
  MoveOrSize(o.child->hWnd, /*size=*/false, 4, 4);
  // Moving the window leaves the browse's widths alone.
  EXPECT_EQ(o.browse->GetColSizes()[0], 100);
  WidenFirstColumn(*o.browse, 25);
  EXPECT_EQ(o.browse->GetColSizes()[0], 125);
  Close(*o.child);
  holder.Unlock();
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().text, "El registro que se intenta procesar está bloqueado"_w);
  const auto after = Row("C:\\DATA\\CnfBrw07.dbf", " Agenda", 64);
  // The locked window row must equal its earlier copy field by field, while the browse row in the
  // other table still receives the width of 125.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_TRUE(Same(after[i].second, before[i].second)) << after[i].first;
  EXPECT_EQ(FieldOf(Row("C:\\DATA\\CnfLbx07.dbf", " Agenda 1", 66), "nCol1").num(), 125)
      << "the browse's row, not locked, is written";
}

TEST_F(LayoutsTest, ABrowseOfSixtyColumnsKeepsOnlyTheFirstFiftyWidths) {
  // A window whose browse has 60 columns of 11, 12, ... 70 pixels; opened again with 60 columns
  // of 5: the first 50 come back, the other ten stay as the caller gave them.
  const auto open = [this](int width_of_column) {
    // The same steps as Open, but with sixty columns and one data row. A width of 0 means column i
    // gets 10 + i pixels; any other value gives every column that width.
    LayoutChildOptions c;
    c.top = 20, c.left = 30, c.bottom = 320, c.right = 530;
    c.title = " Diario";
    c.pixel = true;
    Opened o;
    o.child = CONFMDICHILDNEW(c);
    std::vector<Value> headers, widths, cells;
    for (int i = 1; i <= 60; ++i) {
      headers.push_back(Value::Text("C" + std::to_string(i)));
      widths.push_back(Value::Int(width_of_column > 0 ? width_of_column : 10 + i));
      cells.push_back(Value::Int(i));
    }
    o.widths = Value::NewArray(std::move(widths));
    std::vector<Value> args(26);
    args[2] = Value::Int(450);
    args[3] = Value::Int(200);
    args[5] = Value::NewArray(std::move(headers));
    args[6] = o.widths;
    args[7] = Value::FromObject(o.child);
    args[21] = Value::Logical(true);
    o.browse = CONFBRWNEW(Args(std::span<Value>(args)));
    o.browse->SetArray(Value::NewArray({Value::NewArray(std::move(cells))}));
    ui::TMdiChild* child = o.child.get();
    ui::TWBrowse* browse = o.browse.get();
    o.child->bValid = [child, browse] {
      CONFBROWSE(*child, {browse});
      return true;
    };
    CONFACTIVMDICHILD(*o.child, "NORMAL");
    driver_.Pump();
    return o;
  };
  Opened first = open(0);
  ASSERT_TRUE(first.browse);
  Close(*first.child);
  const auto row = Row("C:\\DATA\\CnfLbx07.dbf", " Diario 1", 66);
  ASSERT_EQ(row.size(), 67u) << "the table's fields, no more";
  // Column 1 is 10 + 1 = 11 and column 50 is 10 + 50 = 60. Columns 51 to 60 have no field to go
  // into.
  EXPECT_EQ(FieldOf(row, "nCol1").num(), 11);
  EXPECT_EQ(FieldOf(row, "nCol50").num(), 60);
  EXPECT_TRUE(FieldOf(row, "nCol51").IsNil()) << "no such field";
  EXPECT_TRUE(Boxes().empty());

  Opened again = open(5);
  ASSERT_TRUE(again.browse);
  std::vector<int> expected;
  // Reopened with widths of 5: columns 1 to 50 get 11 to 60 back, and columns 51 to 60 keep the 5
  // the caller gave.
  for (int i = 1; i <= 60; ++i) expected.push_back(i <= 50 ? 10 + i : 5);
  EXPECT_EQ(again.browse->GetColSizes(), expected);
}

TEST_F(LayoutsTest, AWindowClosedMinimisedReopensIconicAndIsRestoredOnScreen) {
  Opened first = Open(" Agenda");
  // Moved 24 by 24 before minimising. The restore below must still give the caller's rectangle,
  // not the moved one.
  MoveOrSize(first.child->hWnd, /*size=*/false, 3, 3);
  gui::PostMessage(first.child->hWnd, gui::WM_SYSCOMMAND, gui::SC_MINIMIZE);
  driver_.Pump();
  ASSERT_TRUE(gui::IsIconic(first.child->hWnd));
  Close(*first.child);
  EXPECT_TRUE(FieldOf(Row("C:\\DATA\\CnfBrw07.dbf", " Agenda", 64), "lIconic").logical());

  Opened again = Open(" Agenda");
  ASSERT_TRUE(again.child);
  EXPECT_TRUE(LayoutIconic());
  EXPECT_TRUE(gui::IsIconic(again.child->hWnd)) << "reopened as it was left";
  gui::PostMessage(again.child->hWnd, gui::WM_SYSCOMMAND, gui::SC_RESTORE);
  driver_.Pump();
  ASSERT_FALSE(gui::IsIconic(again.child->hWnd));
  const gui::Rect restored = Place(*again.child);
  EXPECT_EQ(restored, (gui::Rect{30, 20, 531, 321}))
      << "restored to the caller's rectangle, not to the icon's";
  const gui::Rect client = gui::GetClientRect(Frame()->oWndClient->hWnd);
  // Checked against the MDI client's own client rectangle, so the restored window lies wholly
  // inside it.
  EXPECT_TRUE(restored.left >= 0 && restored.top >= 0 && restored.right <= client.right &&
              restored.bottom <= client.bottom)
      << "on screen";
}

TEST_F(LayoutsTest, TheHostsTwoFixedWindowsHaveTheirRectanglesRememberedForNCoor) {
  const std::string entries = kEntriesWindowTitle, chart = kChartWindowTitle;
  // Calls the named function through the function table with a four-slot array prefilled with -1.
  // It returns the answer and the slots as filled; -9 stands in for an answer that is not a
  // number.
  const auto asked = [](const char* function) {
    Value rect = Value::NewArray({Value::Int(-1), Value::Int(-1), Value::Int(-1), Value::Int(-1)});
    std::vector<Value> args = {rect};
    const int answer = static_cast<int>(
        Functions().Find(function)->fn(Args(std::span<Value>(args))).AsNumber(-9));
    std::vector<int> r;
    for (const Value& v : rect.array()->items) r.push_back(static_cast<int>(v.AsNumber()));
    return std::make_pair(answer, r);
  };
  const std::vector<int> untouched = {-1, -1, -1, -1};
  EXPECT_EQ(asked("NCOORASIEN"), std::make_pair(0, untouched)) << "nothing known yet";
  EXPECT_EQ(asked("NCOORPGC"), std::make_pair(0, untouched));

  // Each fixed window moved and closed, then opened again: placed where the caller says (the
  // host places it), its rectangle given by NCOORASIEN / NCOORPGC.
  for (const std::string& title : {entries, chart}) {
    Opened o = Open(title);
    // The entries window moves 16 right and the chart window 24 right; both move 8 down.
    MoveOrSize(o.child->hWnd, /*size=*/false, 2 + (title == chart), 1);
    Close(*o.child);
  }
  gui::Rect left_at[2];
  int i = 0;
  for (const std::string& title : {entries, chart}) {
    SCOPED_TRACE(title);
    Opened o = Open(title);
    EXPECT_TRUE(LayoutIsFixedWindow());
    // For these two titles the stored rectangle is not applied on open, so the window keeps the
    // caller's rectangle.
    EXPECT_EQ(Place(*o.child), (gui::Rect{30, 20, 531, 321})) << "not applied";
    left_at[i++] = Place(*o.child);
    Close(*o.child);
  }
  const auto [entries_answer, entries_rect] = asked("NCOORASIEN");
  EXPECT_EQ(entries_answer, 1);
  // Top 20 + 8 = 28 and left 30 + 16 = 46. Width 530 - 30 = 500 becomes 501, and height 320 - 20 =
  // 300 becomes 301.
  EXPECT_EQ(entries_rect, (std::vector<int>{20 + 8, 30 + 16, 501, 301}))
      << "{top, left, width + 1, height + 1} in the MDI client, moved 16 right and 8 down";
  const auto [chart_answer, chart_rect] = asked("NCOORPGC");
  EXPECT_EQ(chart_answer, 1);
  EXPECT_EQ(chart_rect, (std::vector<int>{20 + 8, 30 + 24, 501, 301}));

  // Saved maximised: the entries window is laid over the whole client area and NCOORASIEN says 2.
  Opened zoomed = Open(entries);
  gui::PostMessage(zoomed.child->hWnd, gui::WM_SYSCOMMAND, gui::SC_MAXIMIZE);
  driver_.Pump();
  Close(*zoomed.child);
  Opened again = Open(entries);
  EXPECT_TRUE(gui::IsZoomed(again.child->hWnd));
  // Answer 2 marks the maximised state; the chart's rectangle from before is unaffected.
  EXPECT_EQ(asked("NCOORASIEN").first, 2);
  EXPECT_EQ(asked("NCOORPGC").first, 1) << "the chart's rectangle is still known";
  Close(*again.child);

  // A window without a saved layout forgets both; so does DELCONFBRW.
  Close(*Open(" Nueva").child);
  EXPECT_EQ(asked("NCOORASIEN").first, 0);
  EXPECT_EQ(asked("NCOORPGC").first, 0);
  Close(*Open(chart).child);
  EXPECT_EQ(asked("NCOORPGC").first, 1);
  DELCONFBRW(Value::Text("07"));
  EXPECT_EQ(asked("NCOORPGC").first, 0);
}

TEST_F(LayoutsTest, TheEnvironmentResetErasesTheUsersLayoutsAndCallsTheHostsLogo) {
  // The host's logo function is replaced so its calls can be recorded instead of drawing anything.
  ScopedFunction logo("LSWLOGO", [](Args a) {
    LogoCalls().push_back({a[0], a[1]});
    return Value();
  });
  Opened o = Open(" Agenda");
  MoveOrSize(o.child->hWnd, /*size=*/false, 2, 2);
  Close(*o.child);
  ASSERT_TRUE(WindowsFileExists("C:\\DATA\\CnfBrw07.dbf"));

  driver_.WhenWindowOpens([this](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), " Entorno");
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 90)),
              " ¿ Desea recuperar los valores originales de fuentes y tamaños de ventana ?"_w);
    // SavePng returns an empty string on success; the picture is written to the test's temporary
    // directory.
    EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + "environment_reset.png"), "");
    driver_.Click(driver_.FindById(dlg, 553));
  });
  ENTORNO();
  // gtest builds the streamed message only when the expectation fails, so Boxes()[0] exists
  // whenever it is read.
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  for (auto& e : fatal_) ADD_FAILURE() << e.description;
  for (auto& e : driver_.starved_loops()) ADD_FAILURE() << e;
  EXPECT_TRUE(WindowsFileExists("C:\\DATA\\CnfBrw07.dbf")) << "No keeps them";
  EXPECT_TRUE(LogoCalls().empty());

  // Control 552 accepts the reset. The user's four layout files go, and LSWLOGO is called once
  // with false and true.
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, 552)); });
  ENTORNO();
  for (const char* file : {"C:\\DATA\\CnfBrw07.dbf", "C:\\DATA\\CnfBrw07.cdx",
                           "C:\\DATA\\CnfLbx07.dbf", "C:\\DATA\\CnfLbx07.cdx"})
    EXPECT_FALSE(WindowsFileExists(file)) << file;
  ASSERT_EQ(LogoCalls().size(), 1u);
  EXPECT_TRUE(Same(LogoCalls()[0][0], Value::Logical(false)));
  EXPECT_TRUE(Same(LogoCalls()[0][1], Value::Logical(true)));
  Opened after = Open(" Agenda");
  // No rows remain, so the caller's rectangle is used again. The close then recreates the tables.
  EXPECT_EQ(Place(*after.child), (gui::Rect{30, 20, 531, 321})) << "the defaults again";
  Close(*after.child);
  EXPECT_TRUE(WindowsFileExists("C:\\DATA\\CnfBrw07.dbf")) << "and the next close makes them again";
}

}  // namespace
}  // namespace xb::framework::testing
