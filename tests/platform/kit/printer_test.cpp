// The printer: the default printer comes from the Windows profile and prints PDF files into its
// port folder; without one there is no device; pages keep their size and orientation; text stays
// text in the PDF.
#include "platform/kit/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/kit/font.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/os/ini_file.h"
#include "platform/xbase/text.h"
#include "tests/platform/kit/pdf_tools.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace {

using testing::FirstLine;
using testing::PdfPageCount;
using testing::PdfPageSize;
using testing::PdfPageTexts;

class PrinterTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The temporary folder becomes current and gets a WINDOWS folder set as the Windows folder,
    // whose win.ini names the default printer.
    std::filesystem::current_path(root_);
    MakeFolder("WINDOWS");
    os::SetWindowsFolder(Path("WINDOWS"));
  }
  void TearDown() override {
    // Clearing the Windows folder stops later tests from reading this temporary one.
    os::SetWindowsFolder("");
    TempFolderTest::TearDown();
  }
  // Installs a default printer whose port is the folder `spool` of the temporary folder.
  void InstallPrinter(const std::string& spool = "Impresos") {
    MakeFolder(spool);
    // The device key holds printer name, driver and port separated by commas; the port is the
    // absolute path of the spool folder.
    WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Ledgora PDF,pdf," + Path(spool) + "\r\n");
  }
};

TEST_F(PrinterTest, AMachineWithoutPrinterHasNoDevice) {
  struct Case {
    const char* name;
    const char* win_ini;
  } cases[] = {
      {"no WIN.INI", nullptr},
      {"no device key", "[windows]\r\nload=\r\n"},
      {"empty printer name", "[windows]\r\ndevice=,winspool,LPT1:\r\n"},
  };
  for (const Case& c : cases) {
    // win.ini is removed before each case, so a file from an earlier case cannot supply a printer.
    std::filesystem::remove(Path("WINDOWS/win.ini"));
    if (c.win_ini != nullptr) WriteFile("WINDOWS/win.ini", c.win_ini);
    // A missing file, a missing device key and an empty printer name all count as no default
    // printer.
    EXPECT_FALSE(DefaultPrinter().has_value()) << c.name;
    auto printer = TPrinter::New("Listado", false, false);
    // hDC 0 means no device: the page and text calls below are still made, End answers false and
    // the resolution reads 0.
    EXPECT_EQ(printer->hDC(), 0) << c.name;
    printer->StartPage();
    printer->Say(100, 100, "nada");
    EXPECT_FALSE(printer->End()) << c.name;
    EXPECT_EQ(printer->nLogPixelY(), 0) << c.name;
    auto preview = TPrinter::New("Listado", false, true);
    EXPECT_EQ(preview->hDC(), 0) << c.name << ": a preview measures on the printer";
  }
  // Only the WINDOWS folder is left, so nothing was written for any case.
  EXPECT_EQ(Listing(), "WINDOWS");
}

TEST_F(PrinterTest, DocumentsGoToThePrintersFolderAsPdf) {
  InstallPrinter();
  ASSERT_TRUE(DefaultPrinter().has_value());
  EXPECT_EQ(DefaultPrinter()->name, "Ledgora PDF");
  // 12 points converted to printer dots and negated as an em height; at 600 dots per inch that is
  // -100.
  auto font = TFont::New("Arial", 0, -(12 * kPrinterDpi / 72));
  // The same document is printed twice to see how the second file is named.
  for (int copy = 0; copy < 2; ++copy) {
    auto printer = TPrinter::New("Listado: Diario", false, false);
    ASSERT_NE(printer->hDC(), 0);
    EXPECT_EQ(printer->nLogPixelX(), 600);
    EXPECT_EQ(printer->nLogPixelY(), 600);
    // A4 is 210 by 297 mm: 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7, both cut to
    // whole dots.
    EXPECT_EQ(printer->nHorzRes(), 4960) << "A4 at 600 per inch";
    EXPECT_EQ(printer->nVertRes(), 7015);
    EXPECT_EQ(printer->nVertSize(), 297);
    printer->StartPage();
    printer->Say(600, 600, "Primera página"_w, font.get());
    printer->Box(1200, 600, 1800, 2400);
    printer->EndPage();
    // SetLandscape between pages swaps the resolutions for the pages that follow, while the first
    // page stays portrait, as the page sizes read below show.
    printer->SetLandscape();
    EXPECT_EQ(printer->nOrientation(), 2);
    EXPECT_EQ(printer->nHorzRes(), 7015);
    printer->StartPage();
    // CmSay takes centimetres: 2.54 cm is one inch, the same 600-dot position as the Say on the
    // first page.
    printer->CmSay(2.54, 2.54, "Segunda página"_w, font.get());
    printer->EndPage();
    EXPECT_EQ(printer->nPage(), 2);
    EXPECT_TRUE(printer->End()) << printer->last_status().ToString();
  }
  // The ':' in the document name becomes '_' in the file name, and the second document gets " (2)"
  // instead of replacing the first.
  EXPECT_EQ(Listing("Impresos"), "Listado_ Diario (2).pdf,Listado_ Diario.pdf")
      << "one file per document, none replaced, no temporary file left";
  const std::string pdf = Path("Impresos/Listado_ Diario.pdf");
  EXPECT_EQ(PdfPageCount(pdf), 2);
  // pdfinfo gives A4 in points, portrait for the first page and turned for the second.
  EXPECT_EQ(PdfPageSize(pdf, 1), "595.276 x 841.89");
  EXPECT_EQ(PdfPageSize(pdf, 2), "841.89 x 595.276");
  const std::vector<std::string> pages = PdfPageTexts(pdf);
  ASSERT_GE(pages.size(), 2u);
  // pdftotext finds the lines as text, accented letters included, so the words were not drawn as
  // pictures.
  EXPECT_EQ(FirstLine(pages[0]), "Primera página");
  EXPECT_EQ(FirstLine(pages[1]), "Segunda página");
}

TEST_F(PrinterTest, PrintingToAFileNeedsNoPrinterAndFailsCleanly) {
  // The fourth argument names an output file, so a device exists although no printer is installed
  // in this test.
  auto printer = TPrinter::New("Informe", false, false, ".\\salida\\informe.pdf");
  ASSERT_NE(printer->hDC(), 0);
  printer->Say(300, 300, "Línea"_w);
  EXPECT_FALSE(printer->End()) << "the folder does not exist";
  // End reports path-not-found and leaves no "salida" folder behind.
  EXPECT_EQ(printer->last_status().code(), os::OsError::kPathNotFound);
  EXPECT_FALSE(Exists("salida"));
  MakeFolder("salida");
  // "SALIDA" differs only in case from the folder just made and still resolves to it.
  auto again = TPrinter::New("Informe", false, false, ".\\SALIDA\\informe.pdf");
  again->Say(300, 300, "Línea"_w);
  EXPECT_TRUE(again->End());
  EXPECT_EQ(PdfPageCount(Path("salida/informe.pdf")), 1);
  EXPECT_EQ(Listing("salida"), "informe.pdf");
}

TEST_F(PrinterTest, PagesRenderWhereTheyWereDrawn) {
  // A device with an empty name at 600 dots per inch, drawn on in memory and rendered without
  // writing any file.
  PrintDevice device("", 600);
  const gui::Pen pen(gui::kPsSolid, 60, gui::kBlack);
  device.Box(600, 600, 1200, 1200, &pen);  // one inch from the corner, one inch wide
  device.FillRect(1800, 600, 2400, 1200, gui::Rgb(255, 0, 0));
  device.EndPage();
  // RenderPage(0, 100) draws the first page at 100 dots per inch: A4's 210 mm come to 826.8
  // pixels, so the page is 827 wide.
  gui::BitmapPtr page = device.RenderPage(0, 100);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width(), 827);
  // At 100 dpi every 6 dots become one pixel: the box runs from 100 to 200 with a 10-pixel
  // outline, so x 102 is on the line and 150 inside, and the fill covers 300 to 400.
  struct Probe {
    const char* name;
    int x, y;
    gui::ColorRef color;
  } probes[] = {
      {"paper", 50, 50, gui::kWhite},
      {"box outline", 102, 150, gui::kBlack},
      {"inside the box", 150, 150, gui::kWhite},
      {"filled rectangle", 350, 150, gui::Rgb(255, 0, 0)},
  };
  for (const Probe& p : probes) EXPECT_EQ(page->Pixel(p.x, p.y), p.color) << p.name;
  // Only one page was ended, so page index 1 renders nothing.
  EXPECT_EQ(device.RenderPage(1, 100), nullptr);
}

// A page drawn small (a preview's whole page) keeps the spacing of its letters: the strokes of
// "l l l ..." stand evenly apart although their advance is no whole number of pixels.
TEST_F(PrinterTest, ASmallPageKeepsTheSpacingOfItsLetters) {
  PrintDevice device("", 600);
  // At 600 dots per inch a height of -100 is 100/600 of an inch, 12 points.
  const gui::FontPtr font = gui::CreateFont("Arial", -100);  // 12 points
  device.Say(600, 600, "l l l l l l l l l l l l l l", *font);
  device.EndPage();
  struct Case {
    const char* name;
    int dpi;
  };
  // At 50 and 61 dots per inch a letter's advance comes to a fraction of a pixel.
  for (const Case& c : {Case{"whole page", 50}, Case{"another size", 61}}) {
    const gui::BitmapPtr page = device.RenderPage(0, c.dpi);
    ASSERT_NE(page, nullptr) << c.name;
    // The ink of each column along the line, and the centre of each stroke.
    const int top = c.dpi * 9 / 10, bottom = c.dpi * 3 / 2;
    std::vector<double> centres;
    double sum = 0, weighted = 0;
    // Columns from half an inch to mid-page are scanned; a column with more than 20 of ink belongs
    // to a stroke, and each run of such columns ends in its ink-weighted centre.
    for (int x = c.dpi / 2; x < page->width() / 2; ++x) {
      double ink = 0;
      for (int y = top; y < bottom; ++y) ink += 255 - gui::GreenOf(page->Pixel(x, y));
      if (ink > 20) {
        sum += ink;
        weighted += ink * x;
      } else if (sum > 0) {
        centres.push_back(weighted / sum);
        sum = weighted = 0;
      }
    }
    // Fourteen letters "l" give fourteen strokes; a different count means strokes merged or split.
    ASSERT_EQ(centres.size(), 14u) << c.name;
    double least = 1e9, most = 0;
    for (std::size_t i = 1; i < centres.size(); ++i) {
      least = std::min(least, centres[i] - centres[i - 1]);
      most = std::max(most, centres[i] - centres[i - 1]);
    }
    // The gaps between neighbouring centres may differ by less than half a pixel.
    EXPECT_LT(most - least, 0.5) << c.name << ": strokes from " << least << " to " << most
                                 << " pixels apart";
  }
}

}  // namespace
}  // namespace xb::kit

namespace xb::kit {
namespace {

// The printer as the framework's code reaches it: TPRINTER():New(...) and messages by name.
TEST_F(PrinterTest, ByName) {
  InstallPrinter();
  // TPRINTER is found by name in the shared function table, so the kit functions are registered
  // first.
  RegisterKitFunctions(Functions());
  std::vector<Value> none;
  // With no arguments TPRINTER answers the class, and New takes the document name and two logical
  // flags.
  const Value cls = Functions().Find("TPRINTER")->fn(Args(none));
  std::vector<Value> args = {Value::Text("Autochequeo"), Value::Logical(false),
                             Value::Logical(false)};
  const Value printer = cls.object()->Send("New", Args(args));
  ASSERT_TRUE(printer.IsObject());
  Object& p = *printer.object();
  // hDC is read as data while nLogPixelY is sent as a message; orientation 1 is portrait, where
  // the landscape test above saw 2.
  EXPECT_NE(p.GetData("hDC").num(), 0);
  EXPECT_EQ(p.Send("nLogPixelY").num(), 600);
  EXPECT_EQ(p.Send("GetOrientation").num(), 1);
  p.Send("StartPage");
  std::vector<Value> say = {Value::Int(600), Value::Int(600), Value::Text("Informe de la configuración"_w)};
  p.Send("Say", Args(say));
  std::vector<Value> box = {Value::Int(800), Value::Int(600), Value::Int(900), Value::Int(3000)};
  p.Send("Box", Args(box));
  std::vector<Value> measure = {Value::Text("BBBB")};
  EXPECT_GT(p.Send("GetTextWidth", Args(measure)).num(), 0);
  p.Send("EndPage");
  EXPECT_EQ(p.GetData("nPage").num(), 1);
  EXPECT_TRUE(p.Send("End").logical());
  const std::string pdf = Path("Impresos/Autochequeo.pdf");
  // cFile holds the written PDF's path: the document name in the printer's port folder.
  EXPECT_EQ(p.GetData("cFile").text(), pdf);
  ASSERT_EQ(PdfPageCount(pdf), 1);
  EXPECT_EQ(FirstLine(PdfPageTexts(pdf)[0]), "Informe de la configuración");
}


// The printing functions a hosting product may give, as a program without a host has them: a
// window's picture printed between _PRINTBEGIN and _PRINTEND is one document of the default
// printer; without a printer, or without a begun document, the end says nothing was written.
TEST_F(PrinterTest, PrintingFunctionsByNameMakeOneDocument) {
  RegisterKitFunctions(Functions());
  struct Case {
    const char* name;
    bool printer;
    const char* text;
    bool written;
  };
  // Each text is a comma list whose value is its last item, so `ended` is what the final _PRINTEND
  // answers.
  const Case cases[] = {
      {"a document of two pages", true,
       "oPrn := _PRINTBEGIN('Ventana', .F., .F., NIL, .T.), _PAGEBEGIN(), _PAGEEND(),"
       " _PAGEBEGIN(), _PAGEEND(), _PRINTEND()",
       true},
      {"no printer installed", false,
       "oPrn := _PRINTBEGIN('Ventana', .F., .F., NIL, .T.), _PAGEBEGIN(), _PAGEEND(), _PRINTEND()",
       false},
      {"an end without a begin", true, "_PAGEBEGIN(), _PAGEEND(), _PRINTEND()", false},
      {"a second end", true,
       "oPrn := _PRINTBEGIN('Ventana', .F., .F., NIL, .T.), _PAGEBEGIN(), _PAGEEND(), _PRINTEND(),"
       " _PRINTEND()",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The spool folder and win.ini are removed before each case, so documents and printers of
    // earlier cases do not carry over.
    std::filesystem::remove_all(Path("Impresos"));
    std::filesystem::remove(Path("WINDOWS/win.ini"));
    if (c.printer) InstallPrinter();
    const Value ended = expr::Evaluate(c.text);
    ASSERT_TRUE(ended.IsLogical());
    EXPECT_EQ(ended.logical(), c.written);
    if (std::string_view(c.name) == "a document of two pages") {
      EXPECT_EQ(PdfPageCount(Path("Impresos/Ventana.pdf")), 2);
      // oPrn, assigned inside the earlier expression, is still readable by this separate Evaluate.
      EXPECT_EQ(expr::Evaluate("oPrn:nPage").num(), 2) << "_PRINTBEGIN answers the printer";
    }
    // A failing case with a printer leaves the folder empty, except "a second end", where the
    // first _PRINTEND wrote Ventana.pdf and only the second answered false.
    if (!c.written && c.printer) {
      EXPECT_EQ(Listing("Impresos"), std::string(std::string_view(c.name) == "a second end"
                                                     ? "Ventana.pdf"
                                                     : ""));
    }
  }
  InstallPrinter();
  // _TPRINTER takes the same arguments as New; its third argument comes back as lMeta and its
  // first as the document name.
  const Value made = expr::Evaluate("_TPRINTER('Listado', .F., .T.)");
  ASSERT_TRUE(made.IsObject());
  auto* printer = dynamic_cast<TPrinter*>(made.object().get());
  ASSERT_NE(printer, nullptr);
  EXPECT_TRUE(printer->lMeta()) << "the preview flag";
  EXPECT_EQ(printer->cDocument(), "Listado");
}

}  // namespace
}  // namespace xb::kit
