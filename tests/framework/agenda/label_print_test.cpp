// Address labels printed: every label of the seed format on a recording sheet at the layout's
// millimetres (rows, columns, the ninth label on page two), the lines a contact's fields make,
// and the labels through the kit's printer as PDF pages and through the preview window.
#include "framework/agenda/label_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "framework/agenda/label_format_dialogs.h"
#include "framework/agenda/label_formats.h"
#include "framework/data/record_arrays.h"
#include "platform/kit/font.h"
#include "platform/kit/printer.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "tests/framework/agenda/labels_fixture.h"
#include "tests/platform/kit/pdf_tools.h"
#include "ui/kit/preview.h"

namespace xb::framework {
namespace label_print_test {

using namespace xb::literals;

// What a label sheet was told: texts with their page and millimetres.
struct Said {
  int page;
  double y, x;
  std::string text;
  bool operator==(const Said& o) const {
    return page == o.page && std::fabs(y - o.y) < 1e-6 && std::fabs(x - o.x) < 1e-6 && text == o.text;
  }
  friend void PrintTo(const Said& s, std::ostream* os) {
    *os << "page " << s.page << " (" << s.y << ", " << s.x << ") \"" << s.text << "\"";
  }
};

class RecordingSheet final : public LabelSheet {
 public:
  void EndPage() override { ++page_; }
  void Say(double y_mm, double x_mm, std::string_view text) override {
    said.push_back({page_, y_mm, x_mm, std::string(text)});
  }
  std::vector<Said> said;
  int pages_ended() const { return page_ - 1; }

 private:
  int page_ = 1;
};

// The destination chooser's answer, as a hosting product gives it.
class ChosenDestination final : public DynamicObject {
 public:
  ChosenDestination(bool preview, std::string file) : DynamicObject("TDESTINO") {
    AddMember("lOk", Value::Logical(true));
    AddMember("lPreview", Value::Logical(preview));
    AddMember("cFileDst", Value::Text(std::move(file)));
  }
};

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

class LabelPrintTest : public testing::LabelsTest {
 protected:
  // Prints format `code` for Agenda's marked contacts on a recording sheet.
  RecordingSheet Print(int code = 1) {
    RecordingSheet sheet;
    LabelFormatTables tables;
    EXPECT_TRUE(tables.ok());
    const LabelFormat format = ReadLabelFormat(tables, code);
    EXPECT_TRUE(format.layout.has_value());
    db::WorkArea& contacts = Open(Data("Agenda.dbf"), "CONTACTS");
    if (format.layout) PrintLabels(contacts, format.aLines, *format.layout, sheet);
    db::Areas().CloseCurrent();
    return sheet;
  }
  // Rewrites the lines of format 1.
  void SetLines(const std::vector<std::string>& lines) {
    LabelFormatTables tables;
    ASSERT_TRUE(tables.ok());
    LabelFormat format = ReadLabelFormat(tables, 1);
    format.aLines = lines;
    tables.headers().SetOrder(1);
    ASSERT_TRUE(tables.headers().Seek(Value::Int(1), false));
    ASSERT_TRUE(ACTETIQ(tables, format, /*is_new=*/false));
  }
  // The host's destination chooser answers `chosen_` (nothing chosen while it is null).
  void Choose(bool preview, std::string file) {
    Chosen() = std::make_shared<ChosenDestination>(preview, std::move(file));
    chooser_.emplace("TI_SELDESTINO", [](Args) -> Value {
      ++Asked();
      return Chosen() ? Value::FromObject(Chosen()) : Value();
    });
  }
  std::optional<testing::ScopedFunction> chooser_;
  static std::shared_ptr<ChosenDestination>& Chosen() {
    static std::shared_ptr<ChosenDestination> chosen;
    return chosen;
  }
  static int& Asked() {
    static int asked = 0;
    return asked;
  }
  void TearDown() override {
    chooser_.reset();
    Chosen().reset();
    Asked() = 0;
    LabelsTest::TearDown();
  }
};

// The seed layout: rows at 10, 63, 116 and 169 mm, labels at 10 and 113 mm, lines 6 mm apart;
// eight marked contacts fill page 1 and the ninth starts page 2 at 10 mm. Unmarked contacts
// between them take no label.
TEST_F(LabelPrintTest, TheSeedFormatLaysEightLabelsAPageAtItsMillimetres) {
  AddNumberedContacts(4);
  AddContacts({{{{"cApellidos", "No marcado"}}, /*marked=*/false}});
  AddNumberedContacts(5);

  const RecordingSheet sheet = Print();

  const auto name = [](int n) {
    return "NOMBRE CLIENTE: " + Padded("Cliente " + std::to_string(n), 35);
  };
  const auto postal = [](int n) {
    return "CODIGO POSTAL: " + std::to_string(28000 + n);
  };
  const std::string address = "DOMICILIO CLIENTE: " + std::string(35, ' ');
  std::vector<Said> want;
  // Contacts 1-4, then the second batch 1-5: the ninth label is the second batch's fifth.
  const int numbers[] = {1, 2, 3, 4, 1, 2, 3, 4, 5};
  for (int pair = 0; pair < 5; ++pair) {
    const int page = pair / 4 + 1;
    const double top = 10.0 + (pair % 4) * 53.0;
    const int first = numbers[pair * 2];
    const bool two = pair * 2 + 1 < 9;
    const int second = two ? numbers[pair * 2 + 1] : 0;
    want.push_back({page, top, 10.0, name(first)});
    if (two) want.push_back({page, top, 113.0, name(second)});
    want.push_back({page, top + 6, 10.0, address});
    if (two) want.push_back({page, top + 6, 113.0, address});
    want.push_back({page, top + 12, 10.0, postal(first)});
    if (two) want.push_back({page, top + 12, 113.0, postal(second)});
  }
  EXPECT_EQ(sheet.said, want);
  EXPECT_EQ(sheet.pages_ended(), 1);
}

// What a line prints for one contact: tokens as the fields are stored, the rest as written, cut
// to the label's width.
TEST_F(LabelPrintTest, ALineTakesTheContactsFieldsForItsTokens) {
  AddContacts({{{{"cApellidos", "GARCIA <FAX>"},
                 {"cCodPostal", "28001"},
                 {"cPoblacion", "MADRID"},
                 {"cFax", "915550000"},
                 {"cClave", "B1"},
                 {"cNif", "12345678Z"}}}});
  db::WorkArea& contacts = Open(Data("Agenda.dbf"), "CONTACTS");
  contacts.GoTop();
  struct Case {
    const char* name;
    const char* line;
    int width;
    std::string printed;
  };
  const Case cases[] = {
      {"postal code, blank, town", "<POSTAL> <POBLACION>", 100, "28001 " + Padded("MADRID", 30)},
      {"fixed text only", "Muy Sr. mío:", 100, "Muy Sr. mío:"},
      {"only the first of a token", "<CLAVE>-<CLAVE>", 100, "B1   -<CLAVE>"},
      {"a token in a value stays", "<NOMBRE>|<FAX>", 100,
       Padded("GARCIA <FAX>", 35) + "|" + Padded("915550000", 12)},
      {"cut to the width", "NIF: <NIF>", 9, "NIF: 1234"},
      {"an unknown token is text", "<EMAIL>", 100, "<EMAIL>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LabelLine(c.line, contacts, c.width), c.printed) << c.name;
  }
  db::Areas().CloseCurrent();
}

TEST_F(LabelPrintTest, EmptyLinesPrintEmptyLabelsAndStillWalkThroughTheContacts) {
  AddNumberedContacts(3);
  SetLines({"", "", "", "", "", ""});

  const RecordingSheet sheet = Print();

  EXPECT_TRUE(sheet.said.empty());
  EXPECT_EQ(sheet.pages_ended(), 0) << "no sheet of nothing";
}

// Labels to a PDF file chosen as the destination, read back as text: page 2 holds the ninth.
TEST_F(LabelPrintTest, LabelsPrintedToAPdfFile) {
  InstallPrinter();
  AddNumberedContacts(9);
  Choose(/*preview=*/false, "C:\\DATA\\Etiquetas.pdf");
  db::WorkArea& contacts = Open(Data("Agenda.dbf"), "AGENDA");
  contacts.Skip(3);

  EXPECT_TRUE(LABELPRINT(1, nullptr, nullptr));

  EXPECT_EQ(contacts.RecNo(), 1u) << "back at the first contact";
  const std::string pdf = Path("DATA/Etiquetas.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(kit::testing::PdfPageCount(pdf), 2);
  const auto pages = kit::testing::PdfPageTexts(pdf);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_NE(pages[0].find("NOMBRE CLIENTE: Cliente 1"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("NOMBRE CLIENTE: Cliente 8"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("Cliente 9"), std::string::npos);
  EXPECT_EQ(kit::testing::FirstLine(pages[1]), "NOMBRE CLIENTE: Cliente 9");
  EXPECT_NE(pages[1].find("CODIGO POSTAL: 28009"), std::string::npos) << pages[1];
  EXPECT_TRUE(Messages().empty());
}

// The preview window shows the labels; its Print sends them to the machine's printer.
TEST_F(LabelPrintTest, LabelsThroughThePreviewWindow) {
  InstallPrinter();
  AddNumberedContacts(9);
  Choose(/*preview=*/true, "");
  Open(Data("Agenda.dbf"), "AGENDA");
  gui::Hwnd preview = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd window) {
    preview = window;
    driver_.Click(driver_.FindById(window, ui::kPreviewNext));
    EXPECT_EQ(driver_.Text(driver_.FindById(window, ui::kPreviewPage)), "Página 2 de 2"_w);
    driver_.Click(driver_.FindById(window, ui::kPreviewPrint));
    driver_.Click(driver_.FindById(window, gui::IDCANCEL));
  });

  EXPECT_TRUE(LABELPRINT(1, nullptr, nullptr));

  EXPECT_NE(preview, 0u);
  std::vector<std::string> pdfs;
  for (const auto& f : std::filesystem::directory_iterator(Path("Impresos"))) {
    pdfs.push_back(f.path().string());
  }
  ASSERT_EQ(pdfs.size(), 1u);
  const auto pages = kit::testing::PdfPageTexts(pdfs[0]);
  ASSERT_EQ(pages.size(), 2u);
  // The first row: two labels side by side.
  EXPECT_EQ(kit::testing::FirstLine(pages[0]).find("NOMBRE CLIENTE: Cliente 1"), 0u) << pages[0];
  EXPECT_NE(kit::testing::FirstLine(pages[0]).find("NOMBRE CLIENTE: Cliente 2"), std::string::npos);
  EXPECT_EQ(kit::testing::FirstLine(pages[1]), "NOMBRE CLIENTE: Cliente 9");
}

TEST_F(LabelPrintTest, AFormatWithoutItsLayoutIsNotFound) {
  AddNumberedContacts(1);
  Open(Data("Agenda.dbf"), "AGENDA");
  Choose(/*preview=*/false, "C:\\DATA\\Etiquetas.pdf");

  EXPECT_FALSE(LABELPRINT(7, nullptr, nullptr));

  EXPECT_EQ(Messages(), std::vector<std::string>{"Formato no encontrado"});
  EXPECT_EQ(Asked(), 0);
}

TEST_F(LabelPrintTest, WithoutAPrinterTheUserIsTold) {
  AddNumberedContacts(1);
  Choose(/*preview=*/false, "");
  Open(Data("Agenda.dbf"), "AGENDA");

  EXPECT_FALSE(LABELPRINT(1, nullptr, nullptr));

  EXPECT_EQ(Messages(), std::vector<std::string>{"No hay impresora instalada."});
}

// The label font: the Fonts row of the format's number (face, size in points on the device,
// bold and italic), Arial of 10 points without it; the editor's description of the same row.
TEST_F(LabelPrintTest, TheLabelFontComesFromTheFontsTable) {
  InstallPrinter();
  const auto printer = kit::TPrinter::New("Etiquetas");
  ASSERT_NE(printer->hDC(), 0);
  const int ten_points = -static_cast<int>(std::lround(10 * 600 / 72.0));
  {
    const auto font = LabelFont(49, *printer);
    EXPECT_EQ(font->cFaceName(), "Arial") << "no Fonts table";
    EXPECT_EQ(font->nHeight(), ten_points);
  }
  MakeTable("C:\\INF\\Fonts.dbf",
            {{"NFONT", 'N', 3, 0}, {"CFACENAME", 'C', 32, 0}, {"LBOLD", 'L', 1, 0},
             {"LITALIC", 'L', 1, 0}, {"NWIDTH", 'N', 4, 0}, {"NHEIGHT", 'N', 4, 0},
             {"NCOLOR", 'N', 10, 0}},
            {{Value::Int(1), Value::Text("Arial"), Value::Logical(true), Value::Logical(false),
              Value::Int(0), Value::Int(12), Value::Int(0)},
             {Value::Int(49), Value::Text("Courier New"), Value::Logical(false),
              Value::Logical(true), Value::Int(0), Value::Int(10), Value::Int(0)}});
  {
    Open("C:\\INF\\Fonts.dbf", "FONTS", /*exclusive=*/true);
    LIB_INDEXDATA("NFONT", "NFONT");
    db::Areas().CloseCurrent();
  }
  const auto font = LabelFont(49, *printer);
  EXPECT_EQ(font->cFaceName(), "Courier New");
  EXPECT_EQ(font->nHeight(), ten_points);
  EXPECT_FALSE(font->lBold());
  EXPECT_TRUE(font->lItalic());
  EXPECT_EQ(LabelFontDescription(49), "Courier New, 10 Cursiva");
  EXPECT_EQ(LabelFontDescription(1), "Arial, 12 Negrita");
  EXPECT_EQ(LabelFontDescription(7), "");
}

}  // namespace label_print_test
}  // namespace xb::framework
