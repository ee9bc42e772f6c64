// The HTML report output as its users meet it: a report laid out into the work table becomes page
// files and a navigator (read back with python3's html.parser), placed where the destination
// dialog says, mailed through the management panel (the panel stand-in), or, in document mode,
// mailed document by document and erased when the panel answers. Failures: a page that cannot
// be written, a move that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/data/handle_budget.h"
#include "framework/data/logged_user.h"
#include "framework/data/working_date.h"
#include "framework/menus/dt_report.h"
#include "framework/menus/web_destination.h"
#include "framework/menus/web_report.h"
#include "framework/menus/web_text.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/dll_call.h"
#include "platform/kit/font.h"
#include "platform/db/index_order.h"
#include "platform/os/fault_env.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/platform/kit/lz_sample.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "tests/platform/xbase/runtime_fixture.h"
#include "tests/stand_in/stand_in.h"
#include "ui/kit/meter.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

// Runs the HTML report writer end to end. Each test builds a TQZWeb, fills its work table through
// AddItem or a columnar TDTReport, and lets Activate or GeneratePages write page files and a
// navigator into the work folder under CWEBPATHTMP. The TestDriver answers the destination dialog
// and message boxes, and those answers decide whether the files are moved, mailed or erased.
// Written pages are read back through python3's html.parser or node, and mails through the records
// the panel process received. Other tests reach the class and its helpers by name through
// expr::Evaluate. The embedded resources declared here are parsed in SetUp, and every dialog needs
// them.
const xb::gui::EmbeddedResources& MenusDialogs();

namespace xb::framework {
namespace {

using namespace xb::literals;
namespace fs = std::filesystem;

// Each <P> of a page as python3's html.parser reads it: class, top, left, text (markup met
// inside a paragraph shows as [tag]); the page's title first.
constexpr const char* kPageReader = R"PY(
import sys, html.parser
class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title, self.in_title, self.cur, self.items = '', False, None, []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'title':
            self.in_title = True
        elif tag == 'p' and 'style' in a:
            style = dict(kv.split(':', 1) for kv in a['style'].split(';') if kv)
            self.cur = [a.get('class', ''), style.get('top', ''), style.get('left', ''), '']
            self.items.append(self.cur)
        elif tag == 'p':
            self.cur = None
        elif self.cur is not None:
            self.cur[3] += '[' + tag + ']'
    def handle_endtag(self, tag):
        if tag == 'title':
            self.in_title = False
        elif tag == 'p':
            self.cur = None
    def handle_data(self, data):
        if self.in_title:
            self.title += data
        elif self.cur is not None:
            self.cur[3] += data
for name in sys.argv[1:]:
    r = Reader()
    r.feed(open(name, encoding='cp1252').read())
    r.close()
    print('PAGE|' + r.title)
    for item in r.items:
        print('|'.join(item))
)PY";

// html.parser runs with convert_charrefs and the reader prints UTF-8, so each &nbsp; the writer
// puts in place of a blank comes back as one U+00A0; for example "Total  neto" reads as Total +
// Nbsp(2) + neto.
std::string Nbsp(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\u00a0";
  return out;
}

// Each test runs inside its own temporary folder. Relative paths, the base setting and the reader
// script all point there, so the work folder is always base/~HTML07.
class WebReportTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Relative paths that the writer or the tests open resolve inside the temporary folder.
    std::filesystem::current_path(root_);
    auto parsed = gui::ResourceModule::FromEmbedded(MenusDialogs());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // Resources must be installed before any dialog opens; TearDown clears them only after every
    // window is gone.
    gui::SetExecutableResources(parsed.module);
    // User code "07" is what makes the work folder ~HTML07 in every test here.
    CCODUSER(Value::Text("07"));
    NHANDLERS(Value::Int(2000));  // the start-up's grant, which the views' budget needs
    // Points the base setting into the temporary folder; Win gives the backslash form that the
    // writer expects.
    CWEBPATHTMP(Win("base"));
    MakeFolder("dest");
    // Written once per test so that ReadPages can pass page files to it.
    std::ofstream(Path("reader.py")) << kPageReader;
  }
  void TearDown() override {
    // Replaces OWND with one that answers an empty value, so nothing that runs while ending the
    // mail system can reach this test's main window.
    Functions().Register("OWND", [](Args) { return Value(); });
    // Only tests that called INITMAILSYSTEM have something to end; CallIfRegistered skips the call
    // when no such function exists.
    CallIfRegistered("ENDMAILSYSTEM");
    // Windows are destroyed and their messages pumped before the resources and the base setting
    // are cleared, because closing a dialog may still use them.
    gui::DestroyAllWindows();
    driver_.Pump();
    // An empty value restores the default work path, as
    // TheWorkFolderIsTheUsersNeverTheProgramsFolder shows.
    CWEBPATHTMP(std::string());
    gui::SetExecutableResources(nullptr);
    TempFolderTest::TearDown();
  }

  // The Windows form of a path in the temporary folder.
  std::string Win(std::string_view relative) const { return os::WindowsPathOf(Path(relative)); }

  // A report of three pages whose PAGE values start at 5, in two fonts (the first chosen twice).
  void FillThreePages(TQZWeb& web) {
    // Heights are negative, as the font kit takes them. Selecting the same regular font twice must
    // return one id, so the page stylesheet holds exactly the classes FNT_1 and FNT_2 that the
    // first test expects.
    auto regular = kit::TFont::New("Arial", 0, -10);
    auto bold = kit::TFont::New("Times New Roman", 0, -12, true);
    const int f1 = web.Select2Font(*regular, Value::Int(0)).id;
    EXPECT_EQ(web.Select2Font(*regular, Value::Int(0)).id, f1) << "one class per font";
    const int f2 = web.Select2Font(*bold, Value::Int(0)).id;
    // Row and top share one value, and col and left share another, so the item is both sorted and
    // placed by them. An ASSERT inside the lambda only leaves the lambda, not the test.
    auto text = [&](int page, double top, double left, std::string data, int font) {
      WebItem item;
      item.page = page;
      item.row = top;
      item.col = left;
      item.top = top;
      item.left = left;
      item.data = std::move(data);
      item.font = font;
      item.color = 0x0000FF;
      ASSERT_TRUE(web.AddItem(item));
    };
    text(5, 10, 20, "Listado de clientes", f2);
    // The markup is plain data and must come out as visible text; the expected output shows <b>
    // read back as characters, not as a tag.
    text(5, 20, 20, std::string("<b>Cliente</b> & Cía"_w), f1);
    text(5, 30, 25.5, "Total  neto", f1);
    // A line of width 0 at row 40. The first test expects an empty DEFAULT paragraph at 41 mm for
    // it, plus a 1px border.
    WebItem line;
    line.page = 5;
    line.kind = kWebLine;
    line.row = 40;
    line.top = line.bottom = 40;
    line.left = 20;
    line.right = 190;
    line.grosor = 0;
    ASSERT_TRUE(web.AddItem(line));
    // A filled box with border 2. It reads back as an empty DEFAULT paragraph at its top of 50 mm.
    WebItem box;
    box.page = 5;
    box.kind = kWebBox;
    box.row = 50;
    box.top = 50, box.left = 20, box.bottom = 60, box.right = 100;
    box.fill = true;
    box.grosor = 2;
    ASSERT_TRUE(web.AddItem(box));
    // PAGE values 6 and 7 follow 5, so they become the second and third page files, P0000002.HTM
    // and P0000003.HTM; numbering starts at 1 whatever the first PAGE value is.
    text(6, 10, 20, std::string("Página 2"_w), f1);
    text(7, 10, 20, std::string("Página 3"_w), f1);
  }

  // The paragraphs of the pages, through python3's html.parser.
  std::string ReadPages(const std::vector<std::string>& files) {
    // PYTHONIOENCODING makes the reader print UTF-8, so no-break spaces and accents compare byte
    // for byte with the literals. Each file name is passed in single quotes.
    std::string command = "PYTHONIOENCODING=utf-8 python3 " + Path("reader.py");
    for (const std::string& f : files) command += " '" + f + "'";
    std::string out;
    // If popen fails, out stays empty and the caller's comparison fails. A nonzero pclose means
    // python3 stopped on a page it could not read.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      EXPECT_EQ(::pclose(pipe), 0) << "python3 read the pages";
    }
    return out;
  }

  // The host's main window (OWND): the panel's answers go to it.
  void MakeMainWindow() {
    // The panel's answers need a window that OWND can return, so this one is created and activated
    // before INITMAILSYSTEM.
    main_ = ui::TWindow::New(0, 0, 200, 300, "Principal", 0, true);
    main_->Activate("NORMAL");
    // The registered lambda captures nothing, so it reaches the window through a static weak_ptr.
    // Once main_ is released, lock gives null and OWND answers an empty value.
    static std::weak_ptr<ui::TWindow> registered;
    registered = main_;
    Functions().Register("OWND", [](Args) {
      auto w = registered.lock();
      return w != nullptr ? Value::FromObject(w) : Value();
    });
  }

  // The destination dialog: the folder typed in, then what `then` does, then Aceptar.
  void WhenDestinationOpens(std::function<void(gui::Hwnd)> then, bool accept = true) {
    // WhenWindowOpens serves a single window. When the window that opens is not the destination
    // dialog (the progress popup opens first), the handler re-arms itself for the next one.
    driver_.WhenWindowOpens([this, then = std::move(then), accept](gui::Hwnd dlg) {
      if (gui::GetWindowText(dlg) != "Destino del Listado/Informe.") {
        WhenDestinationOpens(then, accept);  // the progress popup
        return;
      }
      destination_shown_ = true;
      // The folder is typed before then runs, so then may still change any field. With accept
      // false, closing the dialog is left to then.
      SetField(dlg, kWebFolderField, Win("dest"));
      if (then) then(dlg);
      if (accept) driver_.Click(gui::GetDlgItem(dlg, kWebAcceptButton));
    });
  }
  // Home, then Shift+End, then Delete selects and removes the whole field, so the typed text
  // replaces the proposed value instead of being appended to it.
  void SetField(gui::Hwnd dlg, int id, const std::string& text) {
    const gui::Hwnd field = gui::GetDlgItem(dlg, id);
    gui::SetFocus(field);
    driver_.PressKey(gui::VK_HOME);
    driver_.PressKey(gui::VK_END, /*shift=*/true);
    driver_.PressKey(gui::VK_DELETE);
    driver_.Type(field, text);
  }
  std::string FieldText(gui::Hwnd dlg, int id) {
    // Fields are compared after TrimBlanks, so padding the dialog keeps does not count.
    return std::string(TrimBlanks(driver_.Text(gui::GetDlgItem(dlg, id))));
  }

  std::string LastBoxText() const {
    // Message boxes the driver has shown, in order; an empty text when none has been shown.
    return driver_.boxes().empty() ? std::string() : driver_.boxes().back().text;
  }

  gui::TestDriver driver_;
  std::shared_ptr<ui::TWindow> main_;
  // Set only once the destination dialog itself has opened; tests check it to tell whether the
  // report got that far.
  bool destination_shown_ = false;
};

TEST_F(WebReportTest, AThreePageReportBecomesThreePagesAndANavigatorPlacedWhereTheUserSays) {
  auto web = TQZWeb::New("Clientes");
  ASSERT_TRUE(web->Ok());
  // The work folder must exist as soon as New returns, before any item is added.
  const std::string work = Path("base/~HTML07");
  EXPECT_TRUE(fs::is_directory(work)) << "the work folder under the base setting";
  FillThreePages(*web);
  std::string listing_before_move;
  // The listing is taken inside the dialog handler, that is, after the pages are generated and
  // before they are moved. The proposed sub folder and navigator names both come from the title;
  // the navigator is then renamed Indice.
  WhenDestinationOpens([&](gui::Hwnd dlg) {
    listing_before_move = Listing("base/~HTML07");
    EXPECT_EQ(FieldText(dlg, kWebSubFolderField), "Clientes");
    EXPECT_EQ(FieldText(dlg, kWebNavigatorField), "Clientes");
    SetField(dlg, kWebNavigatorField, "Indice");
  });
  web->Activate();
  ASSERT_TRUE(destination_shown_);
  // In the work folder the navigator is called Navega00.htm; it takes the typed name only when it
  // is moved.
  EXPECT_NE(listing_before_move.find("Navega00.htm,P0000001.HTM,P0000002.HTM,P0000003.HTM"),
            std::string::npos)
      << listing_before_move;
  EXPECT_EQ(Listing("dest/Clientes"), "Indice.htm,P0000001.HTM,P0000002.HTM,P0000003.HTM");
  const std::string pages = ReadPages({Path("dest/Clientes/P0000001.HTM"),
                                       Path("dest/Clientes/P0000002.HTM"),
                                       Path("dest/Clientes/P0000003.HTM")});
  // Every page title is the report title. Top and left are printed with six decimals in mm, and
  // each blank becomes one no-break space (two in "Total  neto"). The line and the box come out as
  // empty DEFAULT paragraphs, the line at 41 mm although its row is 40.
  const std::string expected =
      "PAGE|Clientes\n"
      "FNT_2|10.000000mm|20.000000mm|Listado" + Nbsp(1) + "de" + Nbsp(1) + "clientes\n"
      "FNT_1|20.000000mm|20.000000mm|<b>Cliente</b>" + Nbsp(1) + "&" + Nbsp(1) + "Cía\n"
      "FNT_1|30.000000mm|25.500000mm|Total" + Nbsp(2) + "neto\n"
      "DEFAULT|41.000000mm|20.000000mm|\n"
      "DEFAULT|50.000000mm|20.000000mm|\n"
      "PAGE|Clientes\n"
      "FNT_1|10.000000mm|20.000000mm|Página" + Nbsp(1) + "2\n"
      "PAGE|Clientes\n"
      "FNT_1|10.000000mm|20.000000mm|Página" + Nbsp(1) + "3\n";
  EXPECT_EQ(pages, expected);
  const std::string page1 = ReadFile("dest/Clientes/P0000001.HTM");
  EXPECT_NE(page1.find("border-width:1px;"), std::string::npos) << "a line of width 0";
  // Portrait sheet size. ALandscapeReportTurnsTheSheet expects the same two values swapped.
  EXPECT_NE(page1.find(" Width : 19.75cm; \r\n height: 28.70cm; "), std::string::npos);
  EXPECT_NE(page1.find(" .FNT_2\r\n { \r\n font-family:Times New Roman;\r\n font-size:        "
                       "12pt;\r\n font-weight:bold;"),
            std::string::npos);
  const std::string navigator = ReadFile("dest/Clientes/Indice.htm");
  // The navigator counts three pages and first shows page 1.
  EXPECT_NE(navigator.find("var nPaginas = 3; "), std::string::npos);
  EXPECT_NE(navigator.find("SRC='P0000001.HTM'"), std::string::npos);
  // The script builds page names from a prefix and a number, so its names have to match the files
  // that were written.
  EXPECT_NE(navigator.find("return cName + cNum + '.HTM'; "), std::string::npos)
      << "the navigator names the pages as they are written";
  // End erases the work table, and the work folder is removed once it is empty.
  web->End();
  EXPECT_FALSE(fs::exists(work)) << "the work table erased and the empty folder removed";
}

TEST_F(WebReportTest, AColumnarReportWritesItsPagesAsHtml) {
  auto web = TQZWeb::New("Clientes");
  ASSERT_TRUE(web->Ok());
  TDTReport::NewOptions o;
  // The report is laid out into web rather than printed, because o.web is set.
  o.title = {Value::Text("Listado de clientes")};
  o.web = web;
  auto report = TDTReport::New(o);
  ASSERT_NE(report, nullptr);
  int record = 1;
  auto code = std::make_shared<kit::TRColumn>();
  code->aTitle = {Value::Text("Nombre")};
  // The data block reads record by reference, so each line shows the current record number.
  code->aData = {Value::FromBlock(MakeNativeBlock(
      [&](Args) { return Value::Text("Cliente " + std::to_string(record)); }))};
  code->nWidth = 20;
  report->aColumns = {code};
  // bWhile stops after record 120, and bSkip only advances the counter. That gives 120 lines,
  // which have to spill onto a second page.
  report->bWhile = Value::FromBlock(MakeNativeBlock([&](Args) { return Value::Logical(record <= 120); }));
  report->bSkip = Value::FromBlock(MakeNativeBlock([&](Args) {
    ++record;
    return Value();
  }));
  ASSERT_TRUE(report->Activate());
  ASSERT_GE(web->nPage, 2) << "120 lines take more than a page";
  WhenDestinationOpens({});
  // Activate receives the report, so pages are generated from what the report laid out.
  web->Activate(report.get());
  std::vector<std::string> files;
  for (int page = 1; page <= web->nPage; ++page) {
    // cPage(0, page) names the page files of a report without documents, P0000001.HTM onward.
    files.push_back(Path("dest/Clientes/" + web->cPage(0, page)));
  }
  const std::string pages = ReadPages(files);
  EXPECT_NE(pages.find("|Listado" + Nbsp(1) + "de" + Nbsp(1) + "clientes\n"), std::string::npos);
  EXPECT_NE(pages.find("|Cliente" + Nbsp(1) + "1\n"), std::string::npos);
  EXPECT_NE(pages.find("|Cliente" + Nbsp(1) + "120\n"), std::string::npos);
  // Lines one text line apart (Arial 10: about 4 mm), inside the sheet.
  auto top_of = [&](const std::string& text) {
    const size_t end = pages.find("|" + text + "\n");
    const size_t start = pages.rfind('\n', end) + 1;
    const size_t top = pages.find('|', start) + 1;
    return std::stod(pages.substr(top, pages.find("mm", top) - top));
  };
  // Two consecutive lines must be one text line apart: more than 3.5 mm and less than 5.5 mm.
  const double step = top_of("Cliente" + Nbsp(1) + "2") - top_of("Cliente" + Nbsp(1) + "1");
  EXPECT_GT(step, 3.5);
  EXPECT_LT(step, 5.5);
  EXPECT_GT(top_of("Cliente" + Nbsp(1) + "1"), 5.0) << "below the top margin";
  EXPECT_LT(top_of("Cliente" + Nbsp(1) + "1"), 60.0);
  EXPECT_NE(ReadFile("dest/Clientes/P0000001.HTM").find("font-family:Arial;\r\n font-size:        10pt;"),
            std::string::npos);
  web->End();
}

TEST_F(WebReportTest, TextsTitlesFontsAndImageNamesCannotCarryMarkup) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"markup in the data", "<script>alert(1)</script>",
       "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"quotes and blanks", "a \"b\" 'c'", "a&nbsp;&quot;b&quot;&nbsp;&#39;c&#39;"},
      {"accents beyond ASCII", std::string("Año€"_w), "A&#241;o&#8364;"},
  };
  // Angle brackets and both quote kinds become entities, blanks become &nbsp;, and characters
  // beyond ASCII become numeric references: ñ gives &#241; and € gives &#8364;.
  for (const Case& c : cases) EXPECT_EQ(HtmlEscapeBlanks(c.text), c.written) << c.name;
  EXPECT_EQ(CssName("Times New Roman"), "Times New Roman");
  // CSS hex escapes end with a space: ; becomes \3B, } becomes \7D and { becomes \7B, so the name
  // cannot close the rule. In "3 of 9" both digits come out as \33 and \39.
  EXPECT_EQ(CssName("x;}body{"), "x\\3B \\7D body\\7B ");
  EXPECT_EQ(CssName("3 of 9"), "\\33  of \\39 ");
  // A single quote is escaped as \27, so the text cannot end the quoted CSS string it is placed
  // in.
  EXPECT_EQ(CssString("a')b"), "a\\27 )b");

  // The title, font face, text and image name each carry markup or CSS, and none of it may reach
  // the written page unescaped.
  auto web = TQZWeb::New("</title><script>x()</script>");
  ASSERT_TRUE(web->Ok());
  auto face = kit::TFont::New("Arial;}</style><script>y()</script>", 0, -10);
  WebItem text;
  text.data = "<img src=x onerror=z()>";
  text.font = web->Select2Font(*face, Value::Int(0)).id;
  ASSERT_TRUE(web->AddItem(text));
  WebItem image;
  image.kind = kWebImage;
  image.row = 2;
  image.data = "a\"');background:url('http://x.test/";
  ASSERT_TRUE(web->AddItem(image));
  // The sub folder and navigator are typed as "seguro" so the page's path is known whatever folder
  // name the title would have given.
  WhenDestinationOpens([this](gui::Hwnd dlg) {
    SetField(dlg, kWebSubFolderField, "seguro");
    SetField(dlg, kWebNavigatorField, "seguro");
  });
  web->Activate();
  const std::string page = ReadFile("dest/seguro/P0000001.HTM");
  // ReadFile answers "<missing>" for a file that is absent; the listing of dest then shows where
  // the pages went.
  ASSERT_NE(page, "<missing>") << Listing("dest");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("</style><"), std::string::npos);
  EXPECT_EQ(page.find("url('http"), std::string::npos);
  // The text is still on the page, escaped.
  EXPECT_NE(page.find("&lt;img&nbsp;src=x&nbsp;onerror=z()&gt;"), std::string::npos);
  web->End();
}

TEST_F(WebReportTest, ALandscapeReportTurnsTheSheet) {
  // The landscape flag swaps the sheet's width and height on every page.
  auto web = TQZWeb::New("Ancho", /*landscape=*/true);
  WebItem item;
  item.data = "x";
  ASSERT_TRUE(web->AddItem(item));
  WhenDestinationOpens({});
  web->Activate();
  EXPECT_NE(ReadFile("dest/Ancho/P0000001.HTM").find(" Width : 28.70cm; \r\n height: 19.75cm; "),
            std::string::npos);
  web->End();
}

TEST_F(WebReportTest, CancellingTheDestinationErasesTheReport) {
  auto web = TQZWeb::New("Clientes");
  FillThreePages(*web);
  // Cancel is clicked inside then, and accept is false, so Aceptar is not also clicked after the
  // dialog has closed.
  WhenDestinationOpens(
      [this](gui::Hwnd dlg) { driver_.Click(gui::GetDlgItem(dlg, kWebCancelButton)); },
      /*accept=*/false);
  web->Activate();
  // Cancelling erases the generated pages and the navigator, but the work folder itself stays
  // until End.
  EXPECT_EQ(Listing("base/~HTML07").find(".HTM"), std::string::npos) << Listing("base/~HTML07");
  EXPECT_EQ(Listing("base/~HTML07").find("Navega"), std::string::npos);
  EXPECT_EQ(Listing("dest"), "");
  web->End();
  EXPECT_FALSE(Exists("base/~HTML07"));
}

TEST_F(WebReportTest, ATitleWithACommaASlashAndAccentsIsPlacedRefusedAndMailedWhole) {
  // The runtime folder and the panel process have to exist before INITMAILSYSTEM, and the main
  // window before it too, since the panel answers to OWND.
  stand_in::PrivateRuntimeFolder runtime;
  auto panel = stand_in::StandIn::Start();
  ASSERT_NE(panel, nullptr);
  MakeMainWindow();
  CallIfRegistered("INITMAILSYSTEM");
  // Fixes the working date that the date-and-time suffix is derived from.
  DSETDATE(Value::FromDate(DateFromText("17-12-26", "dd-mm-yy")));
  const std::string title = std::string("Ventas, 2011/12 Año"_w);
  // The slash becomes an underscore, as PARSEDIR does in TheKernelHelpersAndNamesByName; the comma
  // and the accent are kept.
  const std::string proposed = std::string("Ventas, 2011_12 Año"_w);
  // The proposed folder already exists, so the first Aceptar has to be refused. The name goes
  // through Utf8FromCp1252 because the title is CP1252 text.
  MakeFolder(Utf8FromCp1252("dest/" + proposed));  // taken already
  auto web = TQZWeb::New(title);
  FillThreePages(*web);
  std::string stamped;
  WhenDestinationOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(FieldText(dlg, kWebSubFolderField), proposed);
    EXPECT_EQ(FieldText(dlg, kWebNavigatorField), proposed);
    // The box answer is queued before the click, because the refusal box opens during the click.
    driver_.AnswerBox(1);
    driver_.Click(gui::GetDlgItem(dlg, kWebAcceptButton));
    EXPECT_EQ(LastBoxText(), "El directorio ya existe, por favor, seleccione otro");
    ASSERT_TRUE(gui::IsWindow(dlg)) << "the dialog stays open";
    // Date and time: ticked, unticked, ticked again: one suffix.
    const gui::Hwnd date_time = gui::GetDlgItem(dlg, kWebDateTimeCheck);
    driver_.Click(date_time);
    stamped = FieldText(dlg, kWebSubFolderField);
    EXPECT_EQ(stamped.rfind(proposed + "_", 0), 0u) << stamped;
    driver_.Click(date_time);
    EXPECT_EQ(FieldText(dlg, kWebSubFolderField), proposed);
    driver_.Click(date_time);
    stamped = FieldText(dlg, kWebSubFolderField);
    // The next underscore after the first suffix character sits 9 places past the proposed name,
    // so the first part of the suffix is 8 characters long.
    EXPECT_EQ(stamped.find('_', proposed.size() + 1) - proposed.size(), 9u) << stamped;
    // A second tick must not append a second suffix, so the proposed name appears only at the
    // start.
    EXPECT_EQ(stamped.find(proposed + "_", 1), std::string::npos) << "one suffix: " << stamped;
    // E-mail and opening exclude each other.
    driver_.Click(gui::GetDlgItem(dlg, kWebMailCheck));
    EXPECT_FALSE(driver_.IsEnabled(gui::GetDlgItem(dlg, kWebOpenCheck)));
    driver_.SavePng(dlg, Path("destination.png"));
  });
  web->Activate();
  ASSERT_FALSE(stamped.empty());
  // The folder is the stamped name passed through PARSEDIR, and converted to UTF-8 for the file
  // system.
  const std::string folder = "dest/" + Utf8FromCp1252(PARSEDIR(stamped));
  // Here the navigator carries the proposed name and sorts after the pages.
  EXPECT_EQ(Listing(folder),
            "P0000001.HTM,P0000002.HTM,P0000003.HTM," + Utf8FromCp1252(proposed) + ".htm");
  const auto records = panel->Records();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].code, 1001u);
  const std::string& mail = records[0].bytes;
  // The attachment list is read from byte 1540 of the record up to its NUL. It names the
  // upper-cased folder, then the navigator and the pages, separated by semicolons.
  const std::string attachments = mail.substr(1540, mail.find('\0', 1540) - 1540);
  const std::string dir = ToUpper(Win("dest") + "\\" + PARSEDIR(stamped) + "\\");
  EXPECT_EQ(attachments, "<DIR " + dir + ">" + ToUpper(proposed) +
                             ".HTM;P0000001.HTM;P0000002.HTM;P0000003.HTM</DIR>");
  // The subject at byte 772 is the title whole, comma, slash and accents included, followed by its
  // NUL.
  EXPECT_EQ(mail.substr(772, title.size() + 1), title + '\0') << "the subject";
  web->End();
}

TEST_F(WebReportTest, AMoveThatFailsIsReportedAndNothingIsMailed) {
  CallIfRegistered("INITMAILSYSTEM");
  auto web = TQZWeb::New("Clientes");
  FillThreePages(*web);
  // Every file operation in this test goes through the injecting environment while use is in
  // scope.
  os::FaultInjectionEnv faults(os::Env::Default());
  os::ScopedEnv use(faults);
  WhenDestinationOpens([&](gui::Hwnd dlg) {
    driver_.Click(gui::GetDlgItem(dlg, kWebMailCheck));
    // Renames count from the navigator, so the third one is page 2's; the navigator and page 1
    // have already been moved when it fails.
    faults.FailNth(os::FaultOp::kRename, 3);  // the navigator and page 1 move, page 2 does not
    // Queued for the error box that reports the failed move.
    driver_.AnswerBox(1);
  });
  web->Activate();
  // Only the move error was shown, so the mail step never ran after the failure.
  ASSERT_EQ(driver_.boxes().size(), 1u) << "no mail was tried after the failure";
  EXPECT_EQ(LastBoxText().rfind(std::string("No se ha podido mover el fichero "_w) + Win("base") +
                                    "\\~HTML07\\P0000002.HTM a ",
                                0),
            0u)
      << LastBoxText();
  // The pages left behind in the work folder are erased once the move has failed.
  EXPECT_EQ(Listing("base/~HTML07").find(".HTM"), std::string::npos)
      << "the pages left behind are erased";
  web->End();
}

TEST_F(WebReportTest, APageThatCannotBeWrittenIsReportedAndNotPlaced) {
  auto web = TQZWeb::New("Clientes");
  FillThreePages(*web);
  os::FaultInjectionEnv faults(os::Env::Default());
  os::ScopedEnv use(faults);
  // Opening page 2 for writing fails with access denied, so the report stops before the
  // destination dialog.
  faults.ForceOpenError("*/P0000002.HTM", os::OsError::kAccessDenied);
  // Queued before Activate because the write error box opens during it.
  driver_.AnswerBox(1);
  WhenDestinationOpens({});
  web->Activate();
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(LastBoxText().rfind(std::string("No se han podido escribir las páginas del listado en "_w), 0),
            0u);
  // No destination dialog opened, since there were no complete pages to place.
  EXPECT_FALSE(destination_shown_);
  EXPECT_EQ(Listing("base/~HTML07").find(".HTM"), std::string::npos);
  web->End();
}

TEST_F(WebReportTest, DocumentsAreMailedOneByOneAndErasedWhenThePanelAnswers) {
  stand_in::PrivateRuntimeFolder runtime;
  // The panel is started with a reply argument, so it answers each mail; the erasure checks below
  // rely on that answer.
  auto panel = stand_in::StandIn::Start({"--reply", "0"});
  ASSERT_NE(panel, nullptr);
  MakeMainWindow();
  CallIfRegistered("INITMAILSYSTEM");
  // Document mode: every BeginDocument opens its own document with its own temporary folder and
  // its own mail.
  auto web = TQZWeb::New("Facturas", false, /*document_based=*/true);
  ASSERT_TRUE(web->Ok());
  auto to = [](const char* a) { return Value::NewArray({Value::Text(a)}); };
  // The last argument is the document's name. It is passed through CVALIDNAME, so "Informe: mayo"
  // is stored as "Informe_ mayo" and the navigator is mailed as INFORME_ MAYO.HTM.
  ASSERT_TRUE(web->BeginDocument("Factura 1", to("ana@x.es"), Value::NewArray(), Value::NewArray(),
                                 "Su factura", "Informe: mayo"));
  ASSERT_TRUE(web->BeginDocument("Factura 2", to("luis@y.es"), Value::NewArray(),
                                 Value::NewArray(), "Otra", "Otro"));
  const auto& docs = web->aDocuments;
  ASSERT_EQ(docs.size(), 2u);
  const std::string folder1 = docs[0].cTempDir;
  const std::string folder2 = docs[1].cTempDir;
  EXPECT_NE(folder1, folder2);
  // Document 1 has two pages, document 2 one; PAGE values differ across the change.
  for (auto [document, page] : {std::pair{1, 1}, {1, 2}, {2, 3}}) {
    WebItem item;
    item.document = document;
    item.page = page;
    item.data = "Documento " + std::to_string(document);
    ASSERT_TRUE(web->AddItem(item));
  }
  std::ofstream(Path("logo.bmp")) << "BM";
  // The image is added after the second BeginDocument, so it belongs to document 2 only.
  ASSERT_TRUE(web->AddImage(Win("logo.bmp"), "logo.bmp")) << "an image of document 2";
  web->Activate();
  const auto records = panel->Records();
  ASSERT_EQ(records.size(), 2u);
  // Each document gets one mail, in order. Its attachment list is at byte 1540, as in a whole
  // report, and its first recipient starts at byte 4.
  const std::string first = records[0].bytes.substr(1540, records[0].bytes.find('\0', 1540) - 1540);
  EXPECT_EQ(first, "<DIR " + ToUpper(folder1) + ">INFORME_ MAYO.HTM;P0100001.HTM;P0100002.HTM</DIR>");
  EXPECT_EQ(records[0].bytes.substr(4, 8), "ana@x.es");
  EXPECT_EQ(records[1].bytes.substr(4, 9), "luis@y.es");
  // Both document folders are gone after Activate, because the panel answered each mail.
  EXPECT_FALSE(fs::exists(os::ResolvePath(folder1).value())) << "erased when the panel answered";
  EXPECT_FALSE(fs::exists(os::ResolvePath(folder2).value()));

  // By name, aDocuments holds one document record per document, in order, with what was mailed.
  const Value by_name = web->Send("aDocuments");
  ASSERT_TRUE(by_name.IsArray());
  ASSERT_EQ(by_name.array()->items.size(), 2u);
  struct Expected {
    int number;
    const char* title;
    const char* two_digits;
    int pages;
    const char* to;
    const char* text;
    std::vector<std::string> images;
  };
  const Expected expected[] = {{1, "Factura 1", "01", 2, "ana@x.es", "Su factura", {}},
                               {2, "Factura 2", "02", 1, "luis@y.es", "Otra", {"logo.bmp"}}};
  for (size_t i = 0; i < 2; ++i) {
    const Value& v = by_name.array()->items[i];
    ASSERT_TRUE(v.IsObject()) << i;
    const ObjectRef record = v.object();
    auto get = [&](const char* member) { return record->Send(member); };
    auto texts = [&](const char* member) {
      std::vector<std::string> out;
      const Value list = get(member);
      if (list.IsArray()) {
        for (const Value& item : list.array()->items) out.emplace_back(item.AsText());
      }
      return out;
    };
    const Expected& e = expected[i];
    const WebDocument& d = docs[i];
    SCOPED_TRACE(e.title);
    EXPECT_EQ(get("nDocument").AsNumber(), e.number);
    EXPECT_EQ(get("nPages").AsNumber(), e.pages);
    EXPECT_EQ(get("cTitle").AsText(), e.title);
    EXPECT_EQ(texts("aTo"), std::vector<std::string>{e.to});
    EXPECT_EQ(texts("aCc"), std::vector<std::string>{});
    EXPECT_EQ(texts("aBcc"), std::vector<std::string>{});
    EXPECT_EQ(get("cTexto").AsText(), e.text);
    EXPECT_EQ(get("cDocument").AsText(), e.two_digits);
    EXPECT_EQ(get("cTempDir").AsText(), i == 0 ? folder1 : folder2);
    EXPECT_EQ(get("cNavega").AsText(), d.cNavega) << "the navigator as it was mailed";
    // The navigator mailed lives inside the document's own folder.
    EXPECT_EQ(get("cNavega").AsText().rfind(d.cTempDir, 0), 0u);
    EXPECT_EQ(texts("aImages"), e.images);
    // Each mail id is set when the mail is queued, and ids differ between documents.
    EXPECT_NE(get("nIdMail").AsNumber(), 0) << "the mail's id, set when it was queued";
    EXPECT_EQ(get("nIdMail").AsNumber(), static_cast<double>(d.nIdMail));
    EXPECT_EQ(get("cDocName").AsText(), d.cDocName);
  }
  EXPECT_EQ(docs[0].cDocName, "Informe_ mayo");
  EXPECT_NE(docs[0].nIdMail, docs[1].nIdMail);
  {
    // Writing aDocuments by name raises exactly one runtime error and leaves the documents as they
    // were.
    runtime_test::ErrorRecorder recorder;
    std::vector<Value> none = {Value::NewArray()};
    web->Send("_aDocuments", Args(std::span<Value>(none)));
    EXPECT_EQ(recorder.errors.size(), 1u) << "aDocuments cannot be written by name";
    EXPECT_EQ(web->aDocuments.size(), 2u);
  }
  web->End();
  // End also removes the shared work folder in document mode.
  EXPECT_FALSE(Exists("base/~HTML07"));
}

TEST_F(WebReportTest, ADocumentRecordByNameHasEveryMemberAtItsDefault) {
  struct Case {
    const char* member;
    const char* type;
    const char* letter;
  };
  const Case cases[] = {
      {"NDOCUMENT", "NUMERIC", "N"}, {"NPAGES", "NUMERIC", "N"},   {"CTITLE", "CHARACTER", "C"},
      {"ATO", "ARRAY", "A"},         {"ACC", "ARRAY", "A"},        {"ABCC", "ARRAY", "A"},
      {"CTEXTO", "CHARACTER", "C"},  {"CDOCUMENT", "CHARACTER", "C"},
      {"CNAVEGA", "CHARACTER", "C"}, {"CTEMPDIR", "CHARACTER", "C"},
      {"AIMAGES", "ARRAY", "A"},     {"NIDMAIL", "NUMERIC", "N"},  {"CDOCNAME", "CHARACTER", "C"},
  };
  // A fresh record from GETDOCUMENTSTRUCT, with no document behind it.
  expr::Evaluate("oDoc := GETDOCUMENTSTRUCT()");
  std::string names;
  for (const Case& c : cases) names += std::string(c.member) + "\r\n";
  // MemberList returns the member names upper-cased, each followed by CRLF, in declaration order.
  EXPECT_EQ(expr::Evaluate("oDoc:MemberList()").AsText(), names) << "the members, in order";
  int position = 0;
  for (const Case& c : cases) {
    ++position;
    const std::string member = "oDoc:aMembers[" + std::to_string(position) + "]";
    // The third element of each aMembers entry holds the member's type name, which must agree with
    // the ValType letter of its value.
    EXPECT_EQ(expr::Evaluate(member + "[3]").AsText(), c.type) << c.member;
    EXPECT_EQ(expr::Evaluate(std::string("ValType(oDoc:") + c.member + ")").AsText(), c.letter)
        << c.member;
    EXPECT_TRUE(expr::Evaluate(std::string("Empty(oDoc:") + c.member + ")").AsLogical())
        << c.member << ": 0, an empty text or an empty array";
  }
}

TEST_F(WebReportTest, TheWorkFolderIsTheUsersNeverTheProgramsFolder) {
  // With XDG_CACHE_HOME pointing into the temporary folder, the default work path falls under that
  // cache folder.
  os::testing::ScopedEnvironmentVariable cache("XDG_CACHE_HOME", Path("cache").c_str());
  // An empty value selects the default, which ends with a backslash like any folder setting.
  CWEBPATHTMP(std::string());  // back to the default
  EXPECT_EQ(CWEBPATHTMP(), Win("cache/ledgora") + "\\");
  EXPECT_EQ(expr::Evaluate("CWEBPATHTMP()").AsText(), CWEBPATHTMP());
  auto web = TQZWeb::New("Clientes");
  EXPECT_TRUE(web->Ok());
  // New creates the work folder under the user's cache folder, and End removes it.
  EXPECT_TRUE(fs::is_directory(Path("cache/ledgora/~HTML07")));
  web->End();
  EXPECT_FALSE(Exists("cache/ledgora/~HTML07"));
}

TEST_F(WebReportTest, TheProgressPopupShowsItsTextAndMeter) {
  // The meter's total is 10, so setting it to 5 fills half of it.
  WebProgress progress = HTMLGENERATION(10);
  ASSERT_NE(progress.dialog, nullptr);
  ASSERT_NE(progress.meter, nullptr);
  const gui::Hwnd popup = progress.dialog->hWnd;
  EXPECT_EQ(gui::GetWindowText(gui::GetDlgItem(popup, 101)), std::string("Generando páginas..."_w));
  EXPECT_EQ(gui::GetWindowText(popup), "") << "no caption";
  progress.meter->Set(5);
  driver_.SavePng(popup, Path("progress.png"));
  // The meter's bar reaches halfway and no further.
  const gui::Hwnd meter = gui::GetDlgItem(popup, 102);
  const gui::Rect r = gui::GetClientRect(meter);
  // A quarter of the way across, the bar is blue; three quarters across, it is not.
  EXPECT_EQ(driver_.Pixel(meter, r.right / 4, r.bottom / 2), gui::Rgb(0, 0, 255));
  EXPECT_NE(driver_.Pixel(meter, r.right * 3 / 4, r.bottom / 2), gui::Rgb(0, 0, 255));
  // Closing the popup here leaves no window for TearDown to destroy.
  progress.dialog->End(1);
}

TEST_F(WebReportTest, TheKernelHelpersAndNamesByName) {
  struct Case {
    const char* name;
    const char* expression;
    std::string expected;
  };
  const Case cases[] = {
      {"PARSEDIR", "PARSEDIR('Ventas 2011/12')", "Ventas 2011_12"},
      {"CVALIDNAME", "CVALIDNAME('Informe: mayo')", "Informe_ mayo"},
      {"CVALIDNAME accents", "CVALIDNAME('Año Ésa\"')", "A_o _sa_"},
  };
  for (const Case& c : cases) {
    // Expressions are converted to CP1252 first, the runtime's text encoding, so the accents reach
    // CVALIDNAME as single characters.
    EXPECT_EQ(expr::Evaluate(Cp1252FromUtf8(c.expression)).AsText(), c.expected) << c.name;
  }
  MakeFolder("sitio");
  // Answers are queued ahead of the calls whose boxes they close; this one is taken by the refusal
  // of the existing folder below.
  driver_.AnswerBox(1);
  // LDIROK creates the sub folder, checks that it can write there and erases its test file,
  // leaving the folder empty.
  EXPECT_TRUE(LDIROK(Win("sitio") + "\\", "nuevo"));
  EXPECT_TRUE(fs::is_directory(Path("sitio/nuevo")));
  EXPECT_EQ(Listing("sitio/nuevo"), "") << "the test file is erased";
  // A second call on the same name finds the folder already there and refuses it.
  EXPECT_FALSE(LDIROK(Win("sitio") + "\\", "nuevo"));
  EXPECT_EQ(LastBoxText(), "El directorio ya existe, por favor, seleccione otro");
  driver_.AnswerBox(1);
  // A parent folder that does not exist gives a different refusal.
  EXPECT_FALSE(LDIROK(Win("no-existe") + "\\", "nuevo"));
  EXPECT_EQ(LastBoxText(), "Directorio No válido, por favor seleccione otro"_w);
}

TEST_F(WebReportTest, AParagraphIsBegunStyledAndEndedByName) {
  // Created by name, so the paragraph methods below go through the same runtime dispatch a host
  // program uses.
  expr::Evaluate("oWeb := TQZWEB():New('Clientes')");
  auto web = std::dynamic_pointer_cast<TQZWeb>(expr::Evaluate("oWeb").object());
  ASSERT_NE(web, nullptr);
  ASSERT_TRUE(web->Ok());
  const int font = web->Select2Font(*kit::TFont::New("Arial", 0, -10), Value::Int(0)).id;
  WebItem text;
  text.row = 1;
  text.data = "Total  neto";
  text.font = font;
  ASSERT_TRUE(web->AddItem(text));
  WebItem box;
  box.kind = kWebBox;
  box.row = 2;
  // A box's data is never written; its paragraph only carries styles.
  box.data = "no se escribe";
  ASSERT_TRUE(web->AddItem(box));
  db::WorkArea* table = web->WorkTable();
  ASSERT_NE(table, nullptr);

  EXPECT_EQ(expr::Evaluate("oWeb:hHTMLFile").AsNumber(), kNoWebFile) << "no page yet";
  // BeginPage opens the page file in the kit's file table and stores that handle in hHTMLFile.
  expr::Evaluate("oWeb:BeginPage(0, 1)");
  const int handle = static_cast<int>(expr::Evaluate("oWeb:hHTMLFile").AsNumber());
  EXPECT_NE(handle, kNoWebFile);
  EXPECT_NE(kit::FileOfHandle(handle), nullptr) << "a handle of the kit's file table";
  // BeginDato reads the current work-table record, so the table has to be placed on the text item
  // first and on the box second.
  table->GoTop();
  expr::Evaluate("oWeb:BeginDato(1), oWeb:Estilo('top', '12.500000mm'), "
                 "oWeb:Estilo('left', '3.000000mm'), oWeb:EndDato(1)");
  table->Skip(1);
  // The style value carries quotes, which are written as &quot;, so the style attribute stays one
  // attribute and no onclick appears.
  expr::Evaluate("oWeb:BeginDato(4), oWeb:Estilo('font-family', 'a\" onclick=\"x'), "
                 "oWeb:EndDato(4)");
  // FinishPage closes the handle and removes it from the kit's file table.
  expr::Evaluate("oWeb:FinishPage()");
  EXPECT_EQ(expr::Evaluate("oWeb:hHTMLFile").AsNumber(), kNoWebFile) << "closed";
  EXPECT_EQ(kit::FileOfHandle(handle), nullptr);

  // Only the paragraphs written through BeginDato are on the page, with no title, which is why the
  // reader prints an empty PAGE line.
  EXPECT_EQ(ReadFile("base/~HTML07/P0000001.HTM"),
            "<HTML>\r\n"
            "<P CLASS=\"FNT_1\" style=\"top:12.500000mm;left:3.000000mm;\">"
            "Total&nbsp;&nbsp;neto</P>\r\n"
            "<P CLASS=\"DEFAULT\" style=\"font-family:a&quot; onclick=&quot;x;\"></P>\r\n"
            "</HTML>\r\n");
  // The box paragraph has no top or left, so both fields read back empty.
  EXPECT_EQ(ReadPages({Path("base/~HTML07/P0000001.HTM")}),
            "PAGE|\n"
            "FNT_1|12.500000mm|3.000000mm|Total" + Nbsp(2) + "neto\n"
            "DEFAULT|||\n");
  web->End();
}

TEST_F(WebReportTest, AnImageIsCopiedExpandedWhenCompressedAndRefusedWhenDamaged) {
  auto web = TQZWeb::New("Clientes");
  ASSERT_TRUE(web->Ok());
  struct Case {
    const char* name;
    std::string source;
    bool added;
    std::string copied;
  };
  // A plain file is copied byte for byte and a compressed one is expanded. A compressed one cut at
  // 20 bytes cannot be expanded and is refused.
  const Case cases[] = {
      {"a plain image", "BM plain", true, "BM plain"},
      {"a compressed image", kit::testing::LzSample(), true, kit::testing::kLzSampleText},
      {"a damaged compressed image", kit::testing::LzSample(20), false, ""},
  };
  std::vector<std::string> listed;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "img" + std::to_string(++n) + ".bmp";
    WriteFile("source.bm_", c.source);
    EXPECT_EQ(web->AddImage(Win("source.bm_"), name), c.added);
    if (c.added) {
      listed.push_back(name);
      EXPECT_EQ(ReadFile("base/~HTML07/" + name), c.copied);
    } else {
      // A refused image leaves no partial copy in the work folder.
      EXPECT_FALSE(Exists("base/~HTML07/" + name)) << "nothing left of a failed copy";
    }
    // aImages lists only the images that were added, in the order they were added.
    EXPECT_EQ(web->aImages, listed);
  }
  // A missing source is refused, and the list stays as it was.
  EXPECT_FALSE(web->AddImage(Win("no-existe.bmp"), "img9.bmp"));
  EXPECT_EQ(web->aImages, listed);
  web->End();
}

TEST_F(WebReportTest, ThePageAndNavigatorHandlesAreOpenOnlyWhileTheirFilesAreWritten) {
  auto web = TQZWeb::New("Clientes", false, /*document_based=*/true);
  ASSERT_TRUE(web->Ok());
  ASSERT_TRUE(web->BeginDocument("Factura", Value::NewArray(), Value::NewArray(),
                                 Value::NewArray(), "", "Factura"));
  const Value object = Value::FromObject(web);
  auto handle = [&](const char* name) { return static_cast<int>(web->Send(name).AsNumber()); };
  EXPECT_EQ(handle("hHTMLNavigator"), kNoWebFile);
  // Navigation writes the navigator for the page count of the current document, so that count is
  // set first.
  web->nPagesForThisDocument = 1;
  EXPECT_TRUE(web->Navigation(1));
  EXPECT_EQ(handle("hHTMLNavigator"), kNoWebFile) << "closed once written";
  // The navigator's resolved path is made relative to root_ so that ReadFile can open it; the file
  // has to end with its closing tag.
  EXPECT_NE(ReadFile(os::ResolvePath(web->cHTMLNavigator).value().substr(root_.size() + 1))
                .find("</HTML> \r\n"),
            std::string::npos)
      << "written whole";
  // A document folder that is gone: neither its page nor its navigator can be created.
  web->aDocuments[0].cTempDir = Win("no-existe") + "\\";
  web->BeginPage(1, 1);
  // The page handle stays closed and lCreated is false; FinishPage must still be callable
  // afterwards.
  EXPECT_EQ(handle("hHTMLFile"), kNoWebFile);
  EXPECT_FALSE(web->lCreated);
  web->FinishPage();
  // A navigator that cannot be created makes Navigation return false and sets lOk to false.
  EXPECT_FALSE(web->Navigation(1));
  EXPECT_EQ(handle("hHTMLNavigator"), kNoWebFile);
  EXPECT_FALSE(web->lOk);
  web->End();
}

TEST_F(WebReportTest, SelectFontTakesEveryValueOfItsRowInTheHostsFontsTable) {
  // The host's size conversion: pixels to points.
  Functions().Register("TI_NSIZE", [](Args a) {
    // Converts pixels to points by taking the absolute value times 3/4, rounded: -16 gives 12 and
    // -20 gives 15, the sizes expected below.
    return Value::Int(std::lround(std::fabs(a[0].AsNumber()) * 3 / 4));
  });
  const std::string fonts = Path("Fonts.dbf");
  // NWIDTH is never filled in, so every row's width stays empty.
  ASSERT_TRUE(db::Areas().Create(fonts, {{"NFONT", 'N', 3, 0}, {"CFACENAME", 'C', 30, 0},
                                         {"LBOLD", 'L', 1, 0}, {"LITALIC", 'L', 1, 0},
                                         {"NWIDTH", 'N', 3, 0}, {"NHEIGHT", 'N', 4, 0},
                                         {"NCOLOR", 'N', 10, 0}}));
  db::UseOptions o;
  o.new_area = true;
  o.alias = "FUENTES";
  // Opened shared, so the rows are committed and unlocked before indexing.
  o.shared = true;
  ASSERT_TRUE(db::Areas().Use(fonts, o));
  db::WorkArea& table = *db::Areas().Current();
  const struct {
    int number;
    const char* face;
    bool bold, italic;
    int height, colour;
  } rows[] = {{3, "Times New Roman", false, true, -20, 16711680},
              {1, "Arial", false, false, -13, 0},
              {2, "Courier New", true, false, -16, 255}};
  for (const auto& r : rows) {
    ASSERT_TRUE(table.Append());
    table.PutField(0, Value::Int(r.number));
    table.PutField(1, Value::Text(r.face));
    table.PutField(2, Value::Logical(r.bold));
    table.PutField(3, Value::Logical(r.italic));
    table.PutField(5, Value::Int(r.height));
    table.PutField(6, Value::Int(r.colour));
  }
  table.Commit();
  table.Unlock();
  db::IndexOnSpec index;
  index.tag = "NFONT";
  index.key = "NFONT";
  // SelectFont looks rows up by NFONT through this tag.
  ASSERT_TRUE(db::IndexOn(table, index).ok());
  // The table is left on record 2 to check that SelectFont puts it back there after each lookup.
  table.GoTo(2);
  expr::Evaluate("oWeb := TQZWEB():New('Clientes')");
  auto web = std::dynamic_pointer_cast<TQZWeb>(expr::Evaluate("oWeb").object());
  ASSERT_NE(web, nullptr);

  struct Case {
    const char* name;
    const char* call;
    const char* entry;  // {id, handle, face, size, bold, italic, colour, class}
    int saved;          // nSavTipoFont afterwards: the font number before the call
  };
  // The class is FNT_ followed by the id. The alias is found whatever its case. A missing row or a
  // missing table falls back to Arial 8 with a false colour.
  const Case cases[] = {
      {"a row", "oWeb:SelectFont('FUENTES', 2, 77)", "8|77|Courier New|12|T|F|255|FNT_8", 0},
      {"an italic row", "oWeb:SelectFont('fuentes', 3, 78)",
       "9|78|Times New Roman|15|F|T|16711680|FNT_9", 8},
      {"no row", "oWeb:SelectFont('FUENTES', 9, 79)", "15|79|Arial|8|F|F|F|FNT_15", 9},
      {"no such table", "oWeb:SelectFont('NADA', 1, 80)", "7|80|Arial|8|F|F|F|FNT_7", 15},
  };
  auto text_of = [](const Value& v) -> std::string {
    if (v.IsLogical()) return v.logical() ? "T" : "F";
    if (v.IsNumber()) return std::to_string(static_cast<int64_t>(v.AsNumber()));
    return std::string(v.AsText());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expr::Evaluate(c.call);
    const Value all = expr::Evaluate("oWeb:acFonts");
    ASSERT_TRUE(all.IsArray());
    const Value& last = all.array()->items.back();
    ASSERT_TRUE(last.IsArray());
    std::string entry;
    // Joins each entry's fields with "|", logicals shown as T or F and numbers as integers.
    for (const Value& field : last.array()->items) entry += (entry.empty() ? "" : "|") + text_of(field);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(expr::Evaluate("oWeb:nSavTipoFont").AsNumber(), c.saved);
    EXPECT_EQ(table.RecNo(), 2) << "the fonts table stays on its record";
  }
  // Four calls add four entries, one for each case.
  EXPECT_EQ(expr::Evaluate("Len(oWeb:acFonts)").AsNumber(), 4);
  web->End();
}

// The navigator's script run in node over a stand-in of the page's elements: the page shown,
// the label, the bounds of the moves, the zoom list and its refusal below zero.
constexpr const char* kNavigatorRunner = R"JS(
const fs = require('fs');
const html = fs.readFileSync(process.argv[2], 'latin1');
const start = html.indexOf("<script LANGUAGE='JavaScript'> ");
const end = html.indexOf('</SCRIPT> ');
const script = html.substring(start + "<script LANGUAGE='JavaScript'> ".length, end);
const elements = {};
function element(id) {
  if (!elements[id]) {
    elements[id] = { id: id, style: { zoom: '100%', display: '' }, innerHTML: '', src: '',
                     value: '', disabled: false, options: [], selectedIndex: 0,
                     appendChild(o) { this.options.push(o); if (o.id) elements[o.id] = o; } };
  }
  return elements[id];
}
const sel = element('zoomPorcentaje');
for (const t of ['100%', '75%', '50%', '25%']) sel.options.push({ text: t });
const alerts = [];
const document = {
  getElementById: id => elements[id] || (id === 'SelActual' ? null : element(id)),
  createElement: tag => ({ tag: tag, text: '', style: {}, set selected(v) { sel.picked = this; } }),
  body: { appendChild() {}, removeChild() {} },
};
const window = { open() {}, print() {} };
const navigator = { userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' };
const run = new Function('document', 'window', 'navigator', 'alert',
  script + '; return { MovePage, Zoom, BrowserCheck, cGetPageName, ' +
  'get nPagina() { return nPagina; } };');
const nav = run(document, window, navigator, m => alerts.push(m));
const out = [];
function show(what) {
  out.push(what + '|' + nav.nPagina + '|' + element('DATOS').src + '|' + element('PAGINA').innerHTML);
}
nav.BrowserCheck();
out.push('zoom hidden|' + element('ListBoxZoom').style.display + element('ButtonZoomPlus').style.display +
         element('ButtonZoomMinus').style.display);
show('onload');
nav.MovePage(4, 0); show('Ultima');
nav.MovePage(3, 0); show('Siguiente on the last');
nav.MovePage(5, '7'); show('Ir past the last');
nav.MovePage(5, '0'); show('Ir to 0');
nav.MovePage(5, '2'); show('Ir to 2');
nav.MovePage(2, 0); nav.MovePage(2, 0); show('Anterior twice');
nav.MovePage(1, 0); show('Primera');
out.push('page 12|' + nav.cGetPageName(12));
nav.Zoom(-10);
out.push('zoom -10|' + element('DivPagina').style.zoom + '|' + (elements['SelActual'] || {}).text);
nav.Zoom(-100);
out.push('zoom below 0|' + element('DivPagina').style.zoom + '|' + alerts.join('/'));
console.log(out.join('\n'));
)JS";

TEST_F(WebReportTest, TheNavigatorsScriptMovesWithinItsPages) {
  // The test is skipped where node is absent, since the navigator's script can only run there.
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node here";
  std::ofstream(Path("runner.js")) << kNavigatorRunner;
  auto web = TQZWeb::New("Clientes");
  ASSERT_TRUE(web->Ok());
  FillThreePages(*web);
  // GeneratePages writes the pages and Navega00.htm into the work folder without opening the
  // destination dialog.
  ASSERT_TRUE(web->GeneratePages());
  std::string out;
  const std::string command = "node " + Path("runner.js") + " " + Path("base/~HTML07/Navega00.htm");
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << out;
  }
  // BrowserCheck hides the three zoom controls for this user agent. Moves stay within pages 1 to
  // 3: moving on from the last page, going past the last page or going to 0 all leave page 3. Page
  // names take seven digits. Zoom -10 lowers the zoom to 90%, and a step that would go below zero
  // is refused with an alert, leaving the zoom at 90%.
  EXPECT_EQ(out,
            "zoom hidden|nonenonenone\n"
            "onload|1||P&aacute;gina 1 de 3\n"
            "Ultima|3|P0000003.HTM|P&aacute;gina 3 de 3\n"
            "Siguiente on the last|3|P0000003.HTM|P&aacute;gina 3 de 3\n"
            "Ir past the last|3|P0000003.HTM|P&aacute;gina 3 de 3\n"
            "Ir to 0|3|P0000003.HTM|P&aacute;gina 3 de 3\n"
            "Ir to 2|2|P0000002.HTM|P&aacute;gina 2 de 3\n"
            "Anterior twice|1|P0000001.HTM|P&aacute;gina 1 de 3\n"
            "Primera|1|P0000001.HTM|P&aacute;gina 1 de 3\n"
            "page 12|P0000012.HTM\n"
            "zoom -10|90%|90%\n"
            "zoom below 0|90%|El porcentaje no puede ser menos que cero.\n");
  for (int page = 1; page <= 3; ++page) {
    // The files named by cPage exist, so the names the script builds point to real pages.
    EXPECT_TRUE(Exists("base/~HTML07/" + web->cPage(0, page))) << "the pages the script names";
  }
  web->End();
}

}  // namespace
}  // namespace xb::framework
