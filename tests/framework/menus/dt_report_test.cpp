// TDTReport as its callers meet it: a listing printed under its progress dialog to the machine's
// printer (PDF pages read back with pdftotext), turned to landscape when too wide, the question
// for a report wider than even that, cancelled from the dialog's button through the loop, written
// to a text file, and no report at all, told by the caller, on a machine without a printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "framework/data/dialogs/self_check.h"
#include "framework/menus/dt_report.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/brush.h"
#include "platform/kit/font.h"
#include "platform/os/ini_file.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "tests/platform/kit/pdf_tools.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "ui/kit/preview.h"
#include "ui/window/dialog.h"

// Dialog resources embedded in the menus module. SetUp parses them and installs them as the
// executable's resources, so the dialogs the report opens can be built from them.
const xb::gui::EmbeddedResources& MenusDialogs();

namespace xb::framework {
namespace {

using namespace xb::literals;

// Wraps a C++ callable as a block value. The report takes its column data, its while and skip
// tests and its event blocks in this form.
Value ReportBlock(std::function<Value(Args)> fn) {
  return Value::FromBlock(MakeNativeBlock(std::move(fn)));
}

// Each test runs in a fresh temporary folder that is also the current directory, with a WINDOWS
// folder as the Windows folder and the menus' resources installed. TearDown undoes these steps in
// reverse order.
class DTReportTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Relative paths, such as the name of a file report or the printer's port folder, resolve
    // inside the temporary folder because it is the current directory.
    std::filesystem::current_path(root_);
    MakeFolder("WINDOWS");
    // The folder starts empty, so there is no win.ini and therefore no printer until
    // InstallPrinter writes one.
    os::SetWindowsFolder(Path("WINDOWS"));
    auto parsed = gui::ResourceModule::FromEmbedded(MenusDialogs());
    // Stops the test if the embedded resources fail to parse, and shows the parser's error.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
  }
  void TearDown() override {
    // Windows are destroyed and the queue pumped while the resources and Windows folder still
    // exist, so messages left by the destruction are handled before those are removed.
    gui::DestroyAllWindows();
    driver_.Pump();
    gui::SetExecutableResources(nullptr);
    os::SetWindowsFolder("");
    TempFolderTest::TearDown();
  }
  // Declares a PDF printer in win.ini. Its device line has three comma fields: the device name,
  // the driver, and the port, which is the Impresos folder. Each printed report then appears as
  // Impresos/<name>.pdf.
  void InstallPrinter() {
    MakeFolder("Impresos");
    WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Ledgora PDF,pdf," + Path("Impresos") + "\r\n");
  }

  // `rows` numbered lines: code and name, the name `name_width` characters wide.
  void AddColumns(TDTReport& report, int rows, int name_width = 30) {
    auto code = std::make_shared<kit::TRColumn>();
    code->aTitle = {Value::Text("Código"_w)};
    // The blocks capture `this` and read record_ when they are called, so each line shows the
    // record current at that moment.
    code->aData = {ReportBlock([this](Args) { return Value::Int(record_); })};
    code->nWidth = 6;
    auto name = std::make_shared<kit::TRColumn>();
    name->aTitle = {Value::Text("Nombre")};
    name->aData = {ReportBlock([this](Args) {
      return Value::Text("Cliente " + std::to_string(record_));
    })};
    name->nWidth = name_width;
    // Replaces any columns the report already had with these two.
    report.aColumns = {code, name};
    // Starts at record 1. bWhile stays true while record_ <= rows and bSkip advances the record.
    // With rows = 3, the while test is true for 1, 2 and 3 and false after the third skip, so
    // there are three lines.
    record_ = 1;
    report.bWhile = ReportBlock([this, rows](Args) { return Value::Logical(record_ <= rows); });
    report.bSkip = ReportBlock([this](Args) {
      ++record_;
      return Value();
    });
  }

  // Pumps messages, records each message box shown, and answers the boxes the tests queue answers
  // for.
  gui::TestDriver driver_;
  // The current record number. The column blocks, bWhile and bSkip all share it.
  int record_ = 1;
};

TEST_F(DTReportTest, AListingIsPrintedAsPdfPagesUnderItsProgressDialog) {
  InstallPrinter();
  TDTReport::NewOptions o;
  o.title = {Value::Text("Listado de clientes")};
  o.printer = true;
  o.name = "Clientes";
  // With printer = true, New returns null when no printer is installed, so InstallPrinter must run
  // first.
  auto report = TDTReport::New(o);
  ASSERT_NE(report, nullptr);
  // cName takes the name given in the options. The file report below shows the default used when
  // no name is given.
  EXPECT_EQ(report->cName, "Clientes");
  AddColumns(*report, 120);
  bool ended = false;
  TDTReport::Blocks blocks;
  blocks.bEnd = ReportBlock([&](Args) {
    ended = true;
    return Value();
  });
  // Activate returns true once the listing is printed through to the end, and by then the bEnd
  // block has run.
  ASSERT_TRUE(report->Activate(blocks));
  EXPECT_TRUE(ended);
  const std::string pdf = Path("Impresos/Clientes.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const int pages = kit::testing::PdfPageCount(pdf);
  // A single page cannot hold 120 lines, so the listing must break into pages.
  EXPECT_GE(pages, 2) << "120 lines take more than a page";
  const auto texts = kit::testing::PdfPageTexts(pdf);
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts[0].find("Listado de clientes"), std::string::npos);
  EXPECT_NE(texts[0].find("Cliente 1"), std::string::npos);
  // Record 120 on the last page shows that the loop ran through every record and that the page
  // breaks kept their order.
  EXPECT_NE(texts.back().find("Cliente 120"), std::string::npos);
  // A4 is 210 by 297 mm, which is 595.276 by 841.89 points. Width comes first, so this is
  // portrait.
  EXPECT_EQ(kit::testing::PdfPageSize(pdf, 1), "595.276 x 841.89") << "portrait A4";
  // When oDlg is null, handle 0 is checked instead, so the expectation holds either way as long as
  // no dialog window is left alive.
  EXPECT_FALSE(gui::IsWindow(report->oDlg ? report->oDlg->hWnd : 0)) << "the dialog closed";
}

TEST_F(DTReportTest, AReportTooWideForAPortraitPageTurnsToLandscape) {
  InstallPrinter();
  TDTReport::NewOptions o;
  o.printer = true;
  o.name = "Ancho";
  auto report = TDTReport::New(o);
  ASSERT_NE(report, nullptr);
  // A 6-wide code column plus a 110-wide name column does not fit across a portrait page but fits
  // across a landscape one.
  AddColumns(*report, 3, 110);
  ASSERT_TRUE(report->Activate());
  EXPECT_TRUE(report->lNarrow);
  // Width and height are swapped compared with the portrait A4 size in the first test.
  EXPECT_EQ(kit::testing::PdfPageSize(Path("Impresos/Ancho.pdf"), 1), "841.89 x 595.276");
  EXPECT_TRUE(driver_.boxes().empty()) << "landscape was enough: no question";
}

TEST_F(DTReportTest, AReportWiderThanEvenLandscapeAsksFirst) {
  InstallPrinter();
  struct Case {
    const char* name;
    const char* answer;
    bool printed;
    const char* document;
  };
  // Each case prints under its own document name, so the PDF from the Yes case cannot satisfy the
  // No case's existence check.
  const Case cases[] = {{"No prints nothing", "No", false, "EnormeNo"},
                        {"Yes prints it all the same", "Sí", true, "EnormeSi"}};
  for (const Case& c : cases) {
    TDTReport::NewOptions o;
    o.printer = true;
    o.name = c.document;
    auto report = TDTReport::New(o);
    ASSERT_NE(report, nullptr);
    // 250 characters of name are wider than even a landscape page, which triggers the question.
    AddColumns(*report, 3, 250);
    // Queues the button caption to press, converted to CP1252 like the texts of the boxes, because
    // "Sí" has an accented letter.
    driver_.AnswerBox(Cp1252FromUtf8(c.answer));
    // Activate returns false when the answer is No and true when the report is printed anyway.
    EXPECT_EQ(report->Activate(), c.printed) << c.name;
    ASSERT_FALSE(driver_.boxes().empty()) << c.name;
    EXPECT_EQ(driver_.boxes().back().title, "Listado demasiado ancho") << c.name;
    EXPECT_EQ(driver_.boxes().back().text,
              Cp1252FromUtf8("El listado es más ancho que el papel. ¿Desea imprimirlo de todos modos?"))
        << c.name;
    // A PDF exists only in the case where the report was printed.
    EXPECT_EQ(std::filesystem::exists(Path("Impresos/" + o.name + ".pdf")), c.printed) << c.name;
  }
}

TEST_F(DTReportTest, TheProgressDialogsButtonCancelsThePrinting) {
  InstallPrinter();
  TDTReport::NewOptions o;
  o.printer = true;
  o.name = "Cancelado";
  auto report = TDTReport::New(o);
  ASSERT_NE(report, nullptr);
  // 400 lines span many pages, so a stop after the second page shows up in the page count.
  AddColumns(*report, 400);
  std::string page_label;
  bool ended = false;
  // Once the second page is under way the user presses the dialog's cancel button.
  report->bStartPage = ReportBlock([&](Args) {
    if (report->nPage == 2) {
      // The progress dialog is still open while a page starts, so its controls can be read and
      // clicked.
      const gui::Hwnd dialog = report->oDlg->hWnd;
      page_label = gui::GetWindowText(gui::GetDlgItem(dialog, kReportPageLabel));
      EXPECT_EQ(driver_.SavePng(dialog, ::testing::TempDir() + "report_progress.png"), "");
      const gui::Hwnd cancel = gui::GetDlgItem(dialog, kReportCancelButton);
      const gui::Rect r = gui::GetWindowRect(cancel);
      // The centre of the button's screen rectangle. For left 100 and right 180, x = (100 + 180) /
      // 2 = 140.
      const gui::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      // Only an injected press and release pair reaches the button. It is handled while Activate's
      // loop processes messages, so the report sees the cancellation between pages.
      gui::InjectMouse(gui::WM_LBUTTONDOWN, centre);
      gui::InjectMouse(gui::WM_LBUTTONUP, centre);
    }
    return Value();
  });
  TDTReport::Blocks blocks;
  blocks.bEnd = ReportBlock([&](Args) {
    ended = true;
    return Value();
  });
  // A cancelled report makes Activate return false and sets lCancelled.
  EXPECT_FALSE(report->Activate(blocks));
  EXPECT_EQ(page_label, "Página 2"_w) << "the dialog shows the page under way";
  EXPECT_TRUE(report->lCancelled);
  EXPECT_FALSE(ended) << "a cancelled report runs no end block";
  EXPECT_LT(kit::testing::PdfPageCount(Path("Impresos/Cancelado.pdf")), 4)
      << "the printing stopped: 400 lines take more pages";
}

TEST_F(DTReportTest, AFileReportWritesTheTextOfItsPages) {
  TDTReport::NewOptions o;
  o.title = {Value::Text("Clientes")};
  o.file = Path("clientes.txt");
  auto report = TDTReport::New(o);
  // A report that writes to a file opens without any printer installed; InstallPrinter is never
  // called here.
  ASSERT_NE(report, nullptr) << "a file needs no printer";
  // Without o.name, cName falls back to kDefaultReportName.
  EXPECT_EQ(report->cName, kDefaultReportName);
  AddColumns(*report, 3);
  ASSERT_TRUE(report->Activate());
  // Read in binary so the text is compared exactly as it was written, with its line ends
  // untouched.
  std::ifstream in(Path("clientes.txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Clientes"), std::string::npos);
  EXPECT_NE(text.find("Cliente 3"), std::string::npos);
}

TEST_F(DTReportTest, WithoutAPrinterThereIsNoReportAndTheCallerSaysSo) {
  TDTReport::NewOptions o;
  o.printer = true;
  // There is no win.ini, so a printed report cannot be created.
  EXPECT_EQ(TDTReport::New(o), nullptr);
  o.printer = false;
  o.screen = true;
  EXPECT_EQ(TDTReport::New(o), nullptr) << "nor a preview of the printer's pages";
  // The self-check's listing, printed by the report class the menus module installs.
  const SelfCheckReportHook hook = SetSelfCheckReportHook(nullptr);
  SetSelfCheckReportHook(hook);
  ASSERT_TRUE(hook);
  driver_.AnswerBox(1);
  SelfCheckReport r;
  r.alias = "AUTOCHK";
  // Called with only an alias. Without a printer it shows a single box and makes no report.
  hook(r);
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text, "No hay impresora instalada.");
  EXPECT_EQ(driver_.boxes()[0].title, "Autochequeo");
}

TEST_F(DTReportTest, AScreenReportShowsItsPagesInThePreviewOnceItsDialogIsGone) {
  InstallPrinter();
  TDTReport::NewOptions o;
  o.title = {Value::Text("Clientes por pantalla")};
  o.screen = true;
  o.name = "Pantalla";
  // A solid red pen 2 units wide. The pixel count below looks for the rules this pen draws.
  o.pens = {kit::TPen::New(gui::kPsSolid, 2, gui::Rgb(200, 0, 0))};
  auto report = TDTReport::New(o);
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->lScreen);
  AddColumns(*report, 120);
  std::string progress_title;
  // On page 1 the window under oDlg is the progress dialog, so its caption is captured here.
  report->bStartPage = ReportBlock([&](Args) {
    if (report->nPage == 1) progress_title = gui::GetWindowText(report->oDlg->hWnd);
    return Value();
  });
  std::vector<std::string> labels;
  int red = 0;
  bool dialog_gone = false;
  // The first window to open is the progress dialog. The handler then registers itself again, so
  // it also runs for the next window, the preview.
  std::function<void(gui::Hwnd)> on_open = [&](gui::Hwnd preview) {
    if (gui::GetWindowText(preview).find("Vista previa") == std::string::npos) {
      driver_.WhenWindowOpens(on_open);  // the progress dialog
      return;
    }
    // Checked at the moment the preview opens, which shows the progress dialog closed before the
    // preview appeared.
    dialog_gone = !gui::IsWindow(report->oDlg->hWnd);
    auto label = [&] { return gui::GetWindowText(gui::GetDlgItem(preview, ui::kPreviewPage)); };
    labels.push_back(label());
    // Page Down moves the preview to the next page. The label is read before and after the key
    // press.
    driver_.PressKey(gui::VK_NEXT);
    labels.push_back(label());
    // The rules under the heading are drawn with the report's red pen.
    const gui::Rect client = gui::GetClientRect(preview);
    // Samples every other column and counts reddish pixels: red above 150, green and blue below
    // 120. For example, (200, 0, 0) counts and grey (200, 200, 200) does not.
    for (int y = 0; y < client.bottom; ++y) {
      for (int x = 0; x < client.right; x += 2) {
        const gui::ColorRef c = driver_.Pixel(preview, x, y);
        red += gui::RedOf(c) > 150 && gui::GreenOf(c) < 120 && gui::BlueOf(c) < 120;
      }
    }
    EXPECT_EQ(driver_.SavePng(preview, ::testing::TempDir() + "dt_report_preview.png"), "");
    // Closing the preview is what lets Activate return.
    driver_.Click(driver_.FindByCaption(preview, "Cerrar"));
  };
  driver_.WhenWindowOpens(on_open);
  ASSERT_TRUE(report->Activate());
  EXPECT_EQ(progress_title, "Pantalla") << "the screen's progress dialog, titled with the name";
  EXPECT_TRUE(dialog_gone);
  // 120 lines make two pages, so the labels read 1 of 2 and then 2 of 2.
  EXPECT_EQ(labels, (std::vector<std::string>{std::string("Página 1 de 2"_w), std::string("Página 2 de 2"_w)}));
  EXPECT_GT(red, 20) << "no rule drawn with the red pen";
  EXPECT_TRUE(std::filesystem::is_empty(Path("Impresos"))) << "the screen prints nothing";
}

TEST_F(DTReportTest, NewByNameScalesThePensAndKeepsTheReportFileAndResourceNames) {
  InstallPrinter();
  struct Case {
    const char* name;
    Value pens;
    int width_points;
    gui::ColorRef color;
  };
  const Case cases[] = {
      {"no pen: solid, one point, black", Value::NewArray(), 1, 0},
      {"a pen of 2 points", Value::NewArray({Value::FromObject(kit::TPen::New(gui::kPsDot, 2, 255))}),
       2, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto report = std::make_shared<TDTReport>();
    // The nine positional arguments of New by name. The pens are fifth, a logical sixth, then the
    // report file name, the resource name and a final logical.
    std::vector<Value> args = {Value::NewArray(), Value::NewArray(), Value::NewArray(),
                               Value::NewArray(), c.pens, Value::Logical(false),
                               Value::Text("CLIENTES.RPT"), Value::Text("RPT_CLIENTES"),
                               Value::Logical(true)};
    ASSERT_TRUE(report->Send("New", Args(args)).IsObject());
    // Pen widths are scaled from points to device pixels as points × dpi / 72. At 300 dpi a
    // 2-point pen is 600 / 72 = 8 pixels, because integer division drops the 0.33.
    const int dpi = report->oDevice->nLogPixelY();
    // Both cases end with exactly one pen; an empty pen array still produces one default pen.
    ASSERT_EQ(report->aPen.size(), 1u);
    EXPECT_EQ(report->aPen[0]->nWidth(), c.width_points * dpi / 72);
    EXPECT_EQ(report->aPen[0]->nColor(), c.color);
    EXPECT_EQ(report->GetData("cRptFile").text(), "CLIENTES.RPT");
    EXPECT_EQ(report->GetData("cResName").text(), "RPT_CLIENTES");
  }
}

TEST_F(DTReportTest, ActivateByNameTakesEachBlockInItsPlace) {
  TDTReport::NewOptions o;
  o.file = Path("zonas.txt");
  auto report = TDTReport::New(o);
  ASSERT_NE(report, nullptr);
  AddColumns(*report, 3);
  // Cleared so that the bWhile given to Activate applies. bEndLine, below, shows that a block the
  // report already holds is kept instead of the one given.
  report->bWhile = Value();  // the one given is taken
  kit::ReportGroup group;
  // Records 1 and 2 fall in group A and record 3 in group B, so there is exactly one group change.
  group.bGroup = ReportBlock([this](Args) { return Value::Text(record_ < 3 ? "A" : "B"); });
  group.bFooter = Value::Text("Total zona");
  report->aGroups = {group};
  // The report has its own end-line block: the one given is not taken.
  std::vector<std::string> ran;
  report->bEndLine = ReportBlock([&](Args) {
    ran.push_back("own bEndLine");
    return Value();
  });
  // Listed in the order of Activate's positional arguments.
  const char* names[] = {"bFor",      "bWhile",    "bInit",      "bEnd",
                         "bStartPage", "bEndPage", "bStartGroup", "bEndGroup",
                         "bStartLine", "bEndLine", "bChange",    "bPostEnd",
                         "bPostPage",  "bPostGroup"};
  std::vector<Value> args;
  for (const char* name : names) {
    const std::string n = name;
    // Each block logs its name only when it differs from the last entry, so repeated calls such as
    // bStartLine on every line collapse into one entry. bFor accepts every record and bWhile stops
    // after record 3.
    args.push_back(ReportBlock([&ran, n, this](Args) {
      if (ran.empty() || ran.back() != n) ran.push_back(n);
      return n == "bFor" ? Value::Logical(true) : n == "bWhile" ? Value::Logical(record_ <= 3) : Value();
    }));
  }
  ASSERT_TRUE(report->Send("Activate", Args(args)).AsLogical(false));
  // Sorting and removing duplicates gives the set of block kinds that ran. This should be every
  // block given except bEndLine, plus the report's own bEndLine.
  std::vector<std::string> kinds = ran;
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  std::vector<std::string> expected = {"own bEndLine"};
  for (const char* name : names) {
    if (std::string(name) != "bEndLine") expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kinds, expected);
  // Each at its moment: the group A closes before B starts, the document ends last.
  const auto at = [&](const std::string& n) { return std::find(ran.begin(), ran.end(), n) - ran.begin(); };
  EXPECT_LT(at("bInit"), at("bStartPage"));
  EXPECT_LT(at("bEndGroup"), at("bPostGroup"));
  EXPECT_EQ(ran.back(), "bPostEnd");
  EXPECT_EQ(ran[ran.size() - 2], "bPostPage");
}

}  // namespace
}  // namespace xb::framework
