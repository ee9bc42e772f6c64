// The browse listing as a screen meets it: TWBrowse:Report by name shows the rows of the browse
// in the report preview, whose Print button sends them to the machine's printer; the PDF pages
// are read back as text. A key range prints only its records, an array browse every element;
// numbers print, image references do not; the browse is left on the row it was on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/ini_file.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/platform/kit/pdf_tools.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/preview.h"
#include "ui/kit/tree_item.h"
#include "ui/look/tree_builder.h"
#include "ui/window/dialog.h"

// The embedded dialog resources that SetUp parses and installs as the executable's; declared at
// global scope.
const xb::gui::EmbeddedResources& MenusDialogs();

namespace xb::framework {
namespace {

using namespace xb::literals;

class BrowseListingTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::current_path(root_);
    MakeFolder("WINDOWS");
    MakeFolder("Impresos");
    os::SetWindowsFolder(Path("WINDOWS"));
    // The device line installs a PDF printer whose output goes to Impresos; ListThroughThePreview
    // reads the printed file back from there, and the no-printer test rewrites this file without
    // it.
    WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Ledgora PDF,pdf," + Path("Impresos") + "\r\n");
    auto parsed = gui::ResourceModule::FromEmbedded(MenusDialogs());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
    Sets().deleted = true;
    // Pixel coordinates; the title is what the listing prints as its heading when none is passed.
    ui::TDialog::Options o;
    o.top = 10;
    o.left = 10;
    o.bottom = 330;
    o.right = 530;
    o.title = "Clientes de la zona";
    o.pixel = true;
    dialog_ = ui::TDialog::New(o);
  }
  void TearDown() override {
    // The browse goes first, then the windows and their pending messages, then the tables; the
    // resources and Windows folder set in SetUp are cleared last.
    browse_.reset();
    gui::DestroyAllWindows();
    driver_.Pump();
    db::Areas().CloseAll();
    gui::SetExecutableResources(nullptr);
    os::SetWindowsFolder("");
    TempFolderTest::TearDown();
  }

  // A browse 500 x 300 on the dialog made by position as the screens make theirs, `set` over
  // the defaults (1-based positions), then the dialog shown.
  std::shared_ptr<ui::TWBrowse> MakeBrowse(std::initializer_list<std::pair<int, Value>> set) {
    // Thirty arguments, nil unless set: positions 1 to 4 place and size the browse, 8 names the
    // owner dialog, 22 is true. `set` writes over them by 1-based position, so {9, "NOMBRE"} lands
    // in args[8].
    std::vector<Value> args(30);
    args[0] = Value::Int(5);
    args[1] = Value::Int(5);
    args[2] = Value::Int(500);
    args[3] = Value::Int(300);
    args[7] = Value::FromObject(dialog_);
    args[21] = Value::Logical(true);
    for (const auto& [index, value] : set) args[index - 1] = value;
    browse_ = std::make_shared<ui::TWBrowse>();
    // New takes the object to build into, so browse_ is the browse the tests hold.
    ui::TWBrowse::New(Args(std::span<Value>(args)), browse_);
    ui::TDialog::ActivateOptions a;
    // Modeless so the call returns and the test drives the browse; Pump lets the dialog and browse
    // come up before anything is sent to them.
    a.modal = false;
    dialog_->Activate(a);
    driver_.Pump();
    return browse_;
  }

  // Runs the listing by name; in the preview presses Print and then closes it. The pages of the
  // printed PDF ({} when none was printed).
  std::vector<std::string> ListThroughThePreview(std::vector<Value> args = {}) {
    bool previewed = false;
    // A progress dialog opens before the preview; a window whose title lacks "Vista previa"
    // re-arms the handler for the next window instead of being driven.
    std::function<void(gui::Hwnd)> on_open = [&](gui::Hwnd window) {
      if (gui::GetWindowText(window).find("Vista previa") == std::string::npos) {
        driver_.WhenWindowOpens(on_open);  // the progress dialog
        return;
      }
      previewed = true;
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      // SavePng returns an empty string on success; the picture is kept under the test's name.
      EXPECT_EQ(driver_.SavePng(window, ::testing::TempDir() + "browse_listing_" + name + ".png"), "");
      // Print writes the PDF into Impresos before Cerrar closes the preview and lets Report
      // return.
      driver_.Click(gui::GetDlgItem(window, ui::kPreviewPrint));
      driver_.Click(driver_.FindByCaption(window, "Cerrar"));
    };
    driver_.WhenWindowOpens(on_open);
    EXPECT_TRUE(browse_->Send("Report", Args(std::span<Value>(args))).IsNil());
    EXPECT_TRUE(previewed) << "the listing goes to the preview";
    // The first file found in Impresos is taken as the printed PDF.
    for (const auto& entry : std::filesystem::directory_iterator(Path("Impresos"))) {
      return kit::testing::PdfPageTexts(entry.path().string());
    }
    return {};
  }

  // Creates `file` with NOMBRE C 20 and SALDO N 10.2 holding `rows` (names in UTF-8) and opens it
  // in a new area, the current one.
  struct Balance {
    const char* name;
    double saldo;
  };
  void OpenBalances(const char* file, std::initializer_list<Balance> rows) {
    const std::string path = Path(file);
    ASSERT_TRUE(db::Areas().Create(path, {{"NOMBRE", 'C', 20, 0}, {"SALDO", 'N', 10, 2}}));
    db::UseOptions use;
    use.new_area = true;
    ASSERT_TRUE(db::Areas().Use(path, use));
    db::WorkArea& area = *db::Areas().Current();
    for (const Balance& r : rows) {
      ASSERT_TRUE(area.Append());
      // Names are stored in CP1252, so UTF-8 literals such as MUÑOZ are converted first; the page
      // text is searched with the UTF-8 spelling.
      area.PutField(0, Value::Text(Cp1252FromUtf8(r.name)));
      // Ten wide with two decimals, matching SALDO.
      area.PutField(1, Value::Num(r.saldo, 10, 2));
    }
  }

  // Splits on '\n'; a trailing newline adds no empty line but two in a row do: "a\n\nb\n" gives
  // "a", "" and "b".
  static std::vector<std::string> Lines(const std::string& page) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < page.size()) {
      std::size_t end = page.find('\n', start);
      if (end == std::string::npos) end = page.size();
      lines.push_back(page.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  // The printed line holding `text`, "" when none does.
  static std::string LineWith(const std::string& page, const std::string& text) {
    // The first matching line is returned, so each searched name is expected once on the page.
    for (const std::string& line : Lines(page)) {
      if (line.find(text) != std::string::npos) return line;
    }
    return "";
  }

  gui::TestDriver driver_;
  std::shared_ptr<ui::TDialog> dialog_;
  std::shared_ptr<ui::TWBrowse> browse_;
};

TEST_F(BrowseListingTest, AKeyRangePrintsOnlyItsRecordsWithTheirNumbers) {
  ASSERT_NO_FATAL_FAILURE(OpenBalances(
      "Clientes.dbf",
      {{"NAVARRO", 5}, {"MUÑOZ", 1234.5}, {"ALONSO", 7}, {"MURILLO", 88.25}, {"MARTIN", 3}}));
  db::WorkArea& area = *db::Areas().Current();
  db::IndexOnSpec by_name;
  by_name.tag = "NOMBRE";
  by_name.key = "NOMBRE";
  ASSERT_TRUE(db::IndexOn(area, by_name).ok());
  // Position 6 gives the headings, 7 the widths, 9 the index tag and 10 the key value that keeps
  // only the MU names, MURILLO and MUÑOZ.
  auto b = MakeBrowse({{6, Value::NewArray({Value::Text("Nombre"), Value::Text("Saldo")})},
                       {7, Value::NewArray({Value::Int(160), Value::Int(100)})},
                       {9, Value::Text("NOMBRE")},
                       {10, Value::Text("MU")}});
  // bLine builds one row's cells from the current record, so each printed row depends on where the
  // area stands.
  b->bLine = Value::FromBlock(MakeNativeBlock([&area](Args) -> Value {
    return Value::NewArray({area.GetField(0), area.GetField(1)});
  }));
  // From the first row of the range, MURILLO, one step lands on MUÑOZ, record 2, since Ñ sorts
  // after R in CP1252.
  b->Skip(1);
  const uint32_t on = area.RecNo();
  ASSERT_EQ(on, 2u) << "MUÑOZ, after MURILLO in the key order";

  const std::vector<std::string> pages = ListThroughThePreview();
  // Two rows fit on one page.
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  EXPECT_NE(page.find("Clientes de la zona"), std::string::npos) << "the owner's title\n" << page;
  EXPECT_NE(page.find("Nombre"), std::string::npos) << page;
  EXPECT_NE(page.find("Saldo"), std::string::npos) << page;
  EXPECT_NE(LineWith(page, "MUÑOZ").find("1234.50"), std::string::npos) << page;
  EXPECT_NE(LineWith(page, "MURILLO").find("88.25"), std::string::npos) << page;
  for (const char* outside : {"NAVARRO", "ALONSO", "MARTIN"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside << " is outside the range\n" << page;
  }
  // Today's date goes through the registered DTOC and DATE so it matches the format the header
  // prints; the time is left unchecked.
  const std::string today(CallRegisteredOrNil("DTOC", {CallRegisteredOrNil("DATE")}).AsText());
  EXPECT_NE(page.find("Fecha: " + today + ", Hora: "), std::string::npos) << page;
  const std::string footer = LineWith(page, "Talvane QZ - Página");
  EXPECT_NE(footer, "") << page;
  EXPECT_NE(footer.find("1"), std::string::npos) << "the page number: " << footer;
  EXPECT_EQ(area.RecNo(), on) << "the browse stays on its record";
}

TEST_F(BrowseListingTest, AnArrayPrintsEveryElementAndStaysOnItsOwn) {
  std::vector<Value> rows;
  for (int i = 1; i <= 4; ++i) {
    // The third cell is a picture array rather than a printable value; position 7 below gives only
    // two widths.
    rows.push_back(Value::NewArray({Value::Text("Elemento " + std::to_string(i)),
                                    Value::Int(1000 + i),
                                    Value::NewArray({Value::Int(1), Value::Int(16), Value::Int(16)})}));
  }
  const Value array = Value::NewArray(rows);
  auto b = MakeBrowse({{6, Value::NewArray({Value::Text("Nombre"), Value::Text("Importe"),
                                            Value::Text("Estado")})},
                       {7, Value::NewArray({Value::Int(150), Value::Int(90)})}});
  b->SetArray(array);
  // A weak pointer keeps the block stored in the browse from owning the browse that holds it.
  std::weak_ptr<ui::TWBrowse> weak = b;
  b->bLine = Value::FromBlock(MakeNativeBlock([weak, array](Args) -> Value {
    auto self = weak.lock();
    // nAt is 1-based; below 1 the row is an empty array.
    if (self == nullptr || self->nAt < 1) return Value::NewArray();
    return array.array()->items[self->nAt - 1];
  }));
  // The listing walks every element and must come back to this one.
  b->nAt = 3;

  const std::vector<std::string> pages =
      ListThroughThePreview({Value::Text("Elementos"), Value::Logical(false)});
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  EXPECT_NE(page.find("Elementos"), std::string::npos) << "the title given\n" << page;
  for (int i = 1; i <= 4; ++i) {
    const std::string line = LineWith(page, "Elemento " + std::to_string(i));
    EXPECT_NE(line.find(std::to_string(1000 + i)), std::string::npos) << page;
  }
  EXPECT_EQ(page.find("Elemento 5"), std::string::npos);
  EXPECT_EQ(b->nAt, 3) << "the browse stays on its element";
  // Report widens aColSizes to the column count, giving the third column 80.
  ASSERT_EQ(b->aColSizes.array()->items.size(), 3u) << "a width is added for the third column";
  EXPECT_EQ(b->aColSizes.array()->items[2].AsNumber(), 80);
}

TEST_F(BrowseListingTest, ATreePrintsItsShownNodesWithoutItsPicturesAndStaysOnItsNode) {
  // TREEBEGIN and TREEEND pairs nest, so Dos.a is a child of Dos and is listed only when Dos is
  // open.
  auto tree = ui::TREEBEGIN();
  ui::_TREEITEM("Uno");
  ui::_TREEITEM("Dos");
  ui::TREEBEGIN();
  ui::_TREEITEM("Dos.a");
  ui::TREEEND();
  ui::_TREEITEM("Tres");
  ui::TREEEND();
  auto b = MakeBrowse({});
  b->SetTree(tree);
  // Cargo holds the current node; one step from Uno reaches Dos.
  b->Skip(1);
  ASSERT_TRUE(b->Cargo.IsObject());
  ASSERT_EQ(static_cast<ui::TTreeItem&>(*b->Cargo.object()).cPrompt, "Dos");

  const std::vector<std::string> pages = ListThroughThePreview({Value::Text(Cp1252FromUtf8("Árbol"))});
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  for (const char* node : {"Uno", "Dos", "Tres"}) {
    const std::string line = LineWith(page, node);
    EXPECT_NE(line, "") << node << "\n" << page;
    // Nodes carry picture handles, so any digit on a node line would be a handle printed.
    EXPECT_EQ(line.find_first_of("0123456789"), std::string::npos)
        << "a picture handle printed: " << line;
  }
  EXPECT_EQ(page.find("Dos.a"), std::string::npos) << "a closed node's children are not shown";
  ASSERT_TRUE(b->Cargo.IsObject());
  EXPECT_EQ(static_cast<ui::TTreeItem&>(*b->Cargo.object()).cPrompt, "Dos") << "the node stays";
  b->Skip(1);
  EXPECT_EQ(static_cast<ui::TTreeItem&>(*b->Cargo.object()).cPrompt, "Tres")
      << "and the browse goes on from it";
}

TEST_F(BrowseListingTest, WithoutAPrinterTheUserIsToldAndTheBrowseStays) {
  // A [windows] section without a device line counts as no printer.
  WriteFile("WINDOWS/win.ini", "[windows]\r\n");
  std::vector<Value> rows;
  for (int i = 1; i <= 3; ++i) rows.push_back(Value::NewArray({Value::Text("Fila " + std::to_string(i))}));
  const Value array = Value::NewArray(rows);
  auto b = MakeBrowse({{6, Value::NewArray({Value::Text("Nombre")})}});
  b->SetArray(array);
  b->nAt = 2;
  // Answers the expected message box with its first button.
  driver_.AnswerBox(1);
  bool opened = false;
  driver_.WhenWindowOpens([&](gui::Hwnd) { opened = true; });
  EXPECT_TRUE(b->Send("Report").IsNil());
  // Report returns nil after the box and opens no window.
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text, "No hay impresora instalada.");
  EXPECT_FALSE(opened) << "no progress dialog, no preview";
  EXPECT_EQ(b->nAt, 2);
}

TEST_F(BrowseListingTest, AnEmptyRangePrintsNoLine) {
  // A single record that the range ZZ below leaves out; the listing still produces one page.
  const std::string path = Path("Vacia.dbf");
  ASSERT_TRUE(db::Areas().Create(path, {{"NOMBRE", 'C', 20, 0}}));
  db::UseOptions use;
  use.new_area = true;
  ASSERT_TRUE(db::Areas().Use(path, use));
  db::WorkArea& area = *db::Areas().Current();
  ASSERT_TRUE(area.Append());
  area.PutField(0, Value::Text("ALONSO"));
  db::IndexOnSpec by_name;
  by_name.tag = "NOMBRE";
  by_name.key = "NOMBRE";
  ASSERT_TRUE(db::IndexOn(area, by_name).ok());
  auto b = MakeBrowse({{6, Value::NewArray({Value::Text("Nombre")})},
                       {9, Value::Text("NOMBRE")},
                       {10, Value::Text("ZZ")}});
  const std::vector<std::string> pages = ListThroughThePreview();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].find("ALONSO"), std::string::npos) << pages[0];
}

// The column browse prints its columns: headings, values through the column's picture, image
// columns blank; the browse stays on its record.
TEST_F(BrowseListingTest, AColumnBrowsePrintsItsColumns) {
  ASSERT_NO_FATAL_FAILURE(
      OpenBalances("Saldos.dbf", {{"ALONSO", 1234.5}, {"MUÑOZ", 7}, {"NAVARRO", 88.25}}));
  db::WorkArea& area = *db::Areas().Current();
  // Record 2, MUÑOZ, is where the browse must still stand after printing.
  area.GoTo(2);
  // Twenty-six arguments; position 21 names the area alias the columns read from.
  std::vector<Value> args(26);
  args[0] = Value::Int(5);
  args[1] = Value::Int(5);
  args[2] = Value::Int(500);
  args[3] = Value::Int(300);
  args[7] = Value::FromObject(dialog_);
  args[20] = Value::Text(area.alias());
  args[21] = Value::Logical(true);
  auto b = std::make_shared<ui::TCBrowse>();
  ui::TCBrowse::New(Args(std::span<Value>(args)), b);
  browse_ = b;
  // Column arguments by position: 1 heading, 2 data block, 3 picture, 7 width, 8 whether the cell
  // is an image.
  const auto column = [&](const char* heading, Value data, int width, Value picture, bool image) {
    std::vector<Value> c(16);
    c[0] = Value::Text(heading);
    c[1] = std::move(data);
    c[2] = std::move(picture);
    c[6] = Value::Int(width);
    c[7] = Value::Logical(image);
    b->AddColumn(ui::TCColumn::New(Args(std::span<Value>(c))));
  };
  column("Cliente", Value::FromBlock(MakeNativeBlock([&area](Args) { return area.GetField(0); })),
         160, Value(), false);
  // "@E" swaps the separators: 1234.5 prints as 1.234,50 and 7 as 7,00.
  column("Saldo", Value::FromBlock(MakeNativeBlock([&area](Args) { return area.GetField(1); })),
         100, Value::Text("@E 9,999.99"), false);
  // The image cell gives a picture array whose 16 must not appear on the printed line.
  column("Marca", Value::FromBlock(MakeNativeBlock([](Args) {
           return Value::NewArray({Value::Int(1), Value::Int(16), Value::Int(16)});
         })),
         40, Value(), true);
  ui::TDialog::ActivateOptions a;
  a.modal = false;
  dialog_->Activate(a);
  driver_.Pump();

  const std::vector<std::string> pages = ListThroughThePreview({Value::Text("Saldos")});
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  for (const char* heading : {"Saldos", "Cliente", "Saldo", "Marca"}) {
    EXPECT_NE(page.find(heading), std::string::npos) << heading << "\n" << page;
  }
  EXPECT_NE(LineWith(page, "ALONSO").find("1.234,50"), std::string::npos) << page;
  EXPECT_NE(LineWith(page, "MUÑOZ").find("7,00"), std::string::npos) << page;
  EXPECT_NE(LineWith(page, "NAVARRO").find("88,25"), std::string::npos) << page;
  EXPECT_EQ(LineWith(page, "ALONSO").find("16"), std::string::npos) << "the image prints blank";
  EXPECT_EQ(area.RecNo(), 2u) << "the browse stays on its record";
}

}  // namespace
}  // namespace xb::framework
