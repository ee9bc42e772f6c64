// The report engine: columns measured in characters, page breaks with header and footer on every
// page, page numbers, totals; to a PDF printer file read back with poppler, and to a text file.
#include "platform/kit/report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/font.h"
#include "platform/kit/printer.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "tests/platform/kit/pdf_tools.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace {

using testing::FirstLine;
using testing::PdfPageCount;
using testing::PdfPageTexts;

// Wraps a C++ callable as a codeblock value, the form that the report's headers, column data,
// bWhile and bSkip all take here.
Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

// "Página n" of the report given to the block.
Value PageNumberLine(std::string_view prefix) {
  // The block's first argument is the report itself, and its nPage is read when the line is drawn,
  // so each page shows its own number.
  return Block([prefix](Args a) -> Value {
    return Value::Text(std::string(prefix) +
                       std::to_string(static_cast<int>(a[0].object()->GetData("nPage").num())));
  });
}

// A report of `rows` records numbered from 1: code, name and amount (totalled).
struct NumberedReport {
  // The blocks built below capture `this`, so a NumberedReport must not be copied or moved after
  // construction and must outlive Play.
  std::shared_ptr<TReport> report = std::make_shared<TReport>();
  // This is the current record, shared by every data block. It starts at 1, bSkip adds one after
  // each record, and bWhile stops after `rows`.
  int record = 1;

  explicit NumberedReport(int rows, int name_width = 30) {
    report->aHeader = {PageNumberLine("Página "_w)};
    report->aTitle = {Value::Text("Listado de prueba")};
    // The footer also carries the page number, so the tests can check that each page has its own
    // footer and not the first page's.
    report->aFooter = {PageNumberLine("Talvane QZ - Página "_w)};
    report->cGrandTotal = "Total general";
    report->cPageTotal = "Suma y sigue";
    auto code = std::make_shared<TRColumn>();
    code->aTitle = {Value::Text("Código"_w)};
    // All three data blocks read the same record, so row n shows code n, the name "Cliente n" and
    // the amount 1.5 times n.
    code->aData = {Block([this](Args) { return Value::Num(record, 5, 0); })};
    code->nWidth = 6;
    code->nPad = kAlignLeft;
    auto name = std::make_shared<TRColumn>();
    name->aTitle = {Value::Text("Nombre")};
    name->aData = {Block([this](Args) { return Value::Text("Cliente " + std::to_string(record)); })};
    name->nWidth = name_width;
    auto amount = std::make_shared<TRColumn>();
    amount->aTitle = {Value::Text("Importe")};
    amount->aData = {Block([this](Args) { return Value::Num(record * 1.5, 10, 2); })};
    amount->nWidth = 12;
    // The picture's @E function puts a comma before the decimals and dots between thousands, as in
    // "1,50" and "16.987,50" expected below.
    amount->cPicture = "@E 9,999,999.99";
    // lTotal puts this column into the page totals and the grand total.
    amount->lTotal = true;
    report->aColumns = {code, name, amount};
    report->bWhile = Block([this, rows](Args) { return Value::Logical(record <= rows); });
    report->bSkip = Block([this](Args) {
      ++record;
      return Value();
    });
  }
};

// The pages of a report written as text (form feeds between them).
std::vector<std::string> TextPages(const std::string& text) {
  std::vector<std::string> pages;
  // The loop runs while start is no greater than the size, so the text after the last form feed
  // counts as a page even when empty. For "ab\f" this gives "ab" and "", and an empty text gives
  // one empty page.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t ff = text.find('\f', start);
    if (ff == std::string::npos) ff = text.size();
    pages.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  return pages;
}

class ReportTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Making the temporary folder current lets the printer's relative file name ".\\listado.pdf"
    // land inside it, where Path("listado.pdf") then finds it.
    std::filesystem::current_path(root_);
  }
};

TEST_F(ReportTest, AThreePageReportPrintedToPdf) {
  auto printer = TPrinter::New("Listado de prueba", false, false, ".\\listado.pdf");
  ASSERT_NE(printer->hDC(), 0);
  // The standard font as the framework scales it: 10 points on the printer's resolution.
  NumberedReport r(150);
  // The height is -(10 * dpi / 72) in integer arithmetic, so at 300 pixels per inch it is -(3000 /
  // 72) = -41.
  r.report->aFont = {TFont::New("Arial", 0, -(10 * printer->nLogPixelY() / 72))};
  r.report->SetOutput(MakePrinterOutput(*printer));
  ASSERT_TRUE(r.report->Play()) << r.report->status().ToString();
  // At this font the 150 records need three pages, and nCounter counts the records printed.
  EXPECT_EQ(r.report->nPage, 3);
  EXPECT_EQ(r.report->nCounter, 150);
  const std::string pdf = Path("listado.pdf");
  ASSERT_EQ(PdfPageCount(pdf), 3);
  const std::vector<std::string> pages = PdfPageTexts(pdf);
  ASSERT_GE(pages.size(), 3u);
  // Every page must start with its own number, end with the footer that carries the same number,
  // and repeat the title.
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(FirstLine(pages[p]), "Página " + std::to_string(p + 1)) << "page " << p + 1;
    EXPECT_NE(pages[p].find("Talvane QZ - Página " + std::to_string(p + 1)), std::string::npos);
    EXPECT_NE(pages[p].find("Listado de prueba"), std::string::npos) << "title on every page";
  }
  EXPECT_NE(pages[2].find("Cliente 150"), std::string::npos);
  // 1.5 + 3 + ... + 225 = 1.5 * 150 * 151 / 2
  EXPECT_NE(pages[2].find("Total general"), std::string::npos);
  // 1.5 * 150 * 151 / 2 = 16987.5, which the @E picture shows as 16.987,50.
  EXPECT_NE(pages[2].find("16.987,50"), std::string::npos) << pages[2];
  // The first page is not the last, so it closes with the page-total label instead of the grand
  // total.
  EXPECT_NE(pages[0].find("Suma y sigue"), std::string::npos);
}

TEST_F(ReportTest, ATextFileCountsCharactersAndLines) {
  NumberedReport r(12, 10);
  r.report->SetOutput(MakeTextFileOutput(Path("listado.txt"), 20));
  ASSERT_TRUE(r.report->Play()) << r.report->status().ToString();
  // Columns 6 + 10 + 12 characters one apart: 30; the page is 10 wider and the report centred.
  EXPECT_EQ(r.report->nWidth, 30);
  // The margin is the spare 10 characters halved: (40 - 30) / 2 = 5.
  EXPECT_EQ(r.report->nLeftMargin, 5);
  const std::string text = ReadFile("listado.txt");
  const std::vector<std::string> pages = TextPages(text);
  // The 12 records fill the page; the grand total takes the room of the page total.
  ASSERT_EQ(pages.size(), 1u) << text;
  // The inner find locates the first CRLF, and the outer one locates the next, so the slice is the
  // page number line plus the title line, with their terminators. The title, 17 characters, is
  // centred in 30: 6 spaces plus the margin of 5 gives 11.
  EXPECT_EQ(pages[0].substr(0, pages[0].find("\r\n", pages[0].find("\r\n") + 2) + 2),
            std::string("     ") + std::string("Página 1"_w) + "\r\n"
            "           Listado de prueba\r\n");
  // Margin 5, then code "1" left-aligned in 6, a space, "Cliente 1" padded to 10, a space, and
  // "1,50" right-aligned in 12. That leaves 6 spaces after the code and 10 before the amount.
  EXPECT_NE(pages[0].find("     1      Cliente 1          1,50\r\n"), std::string::npos) << pages[0];
  // "Nombre" pads to 10, then a separator and 5 spaces right-align "Importe" (7 characters) in the
  // 12-wide amount column.
  EXPECT_NE(pages[0].find(std::string("     ") + std::string("Código"_w) + " Nombre          Importe\r\n"),
            std::string::npos)
      << "the amount's title over its numbers, at the right:\n" << pages[0];
  EXPECT_NE(pages[0].find(std::string("Talvane QZ - Página 1"_w)), std::string::npos);
  EXPECT_NE(pages[0].find("Total general"), std::string::npos);
  // 1.5 * 12 * 13 / 2 = 117, shown as 117,00.
  EXPECT_NE(pages[0].find("117,00"), std::string::npos) << pages[0];
  // With a single page no page total is printed.
  EXPECT_EQ(pages[0].find("Suma y sigue"), std::string::npos) << "nothing follows the last page";
}

TEST_F(ReportTest, WideReportsTurnToLandscapeOrRefuse) {
  struct Case {
    const char* name;
    int name_width;
    bool auto_landscape;
    bool prints;
    bool landscape;
    bool allow_wide = false;
  } cases[] = {
      {"fits portrait", 30, true, true, false},
      {"turns to landscape", 100, true, true, true},
      {"wider than a landscape page", 300, true, false, true},
      {"landscape not allowed", 100, false, false, false},
      {"too wide but accepted", 300, true, true, true, true},
  };
  // Each case uses a fresh printer, because a case may leave the printer turned to landscape.
  for (const Case& c : cases) {
    auto printer = TPrinter::New("Ancho", false, false, ".\\ancho.pdf");
    NumberedReport r(3, c.name_width);
    r.report->aFont = {TFont::New("Arial", 0, -(10 * printer->nLogPixelY() / 72))};
    r.report->lAutoLand = c.auto_landscape;
    r.report->lAllowWide = c.allow_wide;
    r.report->SetOutput(MakePrinterOutput(*printer));
    EXPECT_EQ(r.report->Play(), c.prints) << c.name;
    // A report that does not fit may still have turned the printer. The 300-wide case ends
    // landscape though nothing prints, while with lAutoLand off it stays portrait.
    EXPECT_EQ(printer->nOrientation() == 2, c.landscape) << c.name;
    EXPECT_EQ(Exists("ancho.pdf"), c.prints) << c.name << ": nothing is written for a report that does not fit";
    // The file is removed so that the next case's Exists check sees only its own output.
    std::filesystem::remove(Path("ancho.pdf"));
  }
}

TEST_F(ReportTest, NumbersThatDoNotFitShowAsAsterisksAndGroupsTotal) {
  auto report = std::make_shared<TReport>();
  // The blocks capture this local by reference. It starts at 0 so it can index the arrays, and
  // bWhile stops at 4, the arrays' length.
  int record = 0;
  const double amounts[] = {5, 7, 123456, 1};
  const char* groups[] = {"A", "A", "B", "B"};
  auto group = std::make_shared<TRColumn>();
  group->aTitle = {Value::Text("G")};
  group->aData = {Block([&](Args) { return Value::Text(groups[record]); })};
  group->nWidth = 8;
  auto amount = std::make_shared<TRColumn>();
  amount->aTitle = {Value::Text("Imp")};
  amount->aData = {Block([&](Args) { return Value::Num(amounts[record], 6, 0); })};
  // A width of 4 holds 5, 7 and 1, but not 123456, which must print as four asterisks and never as
  // a cut number.
  amount->nWidth = 4;
  amount->lTotal = true;
  report->aColumns = {group, amount};
  ReportGroup g;
  // The group key equals the first column, so the group breaks when the record moves from index 1
  // ("A") to index 2 ("B"), and each group closes under the label "Grupo".
  g.bGroup = Block([&](Args) { return Value::Text(groups[record]); });
  g.bFooter = Value::Text("Grupo");
  report->aGroups = {g};
  // With page totals off, the only total lines are the group totals and the grand total.
  report->lPageTotal = false;
  report->bWhile = Block([&](Args) { return Value::Logical(record < 4); });
  report->bSkip = Block([&](Args) {
    ++record;
    return Value();
  });
  report->SetOutput(MakeTextFileOutput(Path("g.txt"), 60));
  ASSERT_TRUE(report->Play());
  const std::string text = ReadFile("g.txt");
  auto has = [&](const std::string& line) { return text.find(line + "\r\n") != std::string::npos; };
  // "A" is padded to 8, then a separator and 3 spaces right-align "5" in 4: 7 + 1 + 3 = 11 spaces.
  EXPECT_TRUE(has("     A" + std::string(11, ' ') + "5")) << text;
  EXPECT_TRUE(has("     B" + std::string(8, ' ') + "****")) << "never a cut number:\n" << text;
  // Group A totals 5 + 7 = 12: "Grupo" pads 3 to 8, then a separator and 2 spaces right-align "12"
  // in 4, giving 6 spaces.
  EXPECT_TRUE(has("     Grupo" + std::string(6, ' ') + "12")) << text;
  // Group B totals 123456 + 1, which cannot fit in 4, so the total shows asterisks after 3 + 1
  // spaces.
  EXPECT_TRUE(has("     Grupo" + std::string(4, ' ') + "****")) << "a total that does not fit:\n"
                                                               << text;
}

}  // namespace
}  // namespace xb::kit

namespace xb::kit {
namespace {

// A report of `rows` amounts 1, 2, 3... whose first column totals, beside a name, on text pages
// of 16 lines: header and title (2), rules and column titles (3), footer (1) and the page
// total's room leave 7 record lines a page, 9 on the last.
struct FirstColumnTotals {
  // As in NumberedReport, the blocks capture `this`, so the struct must stay in place while the
  // report plays.
  std::shared_ptr<TReport> report = std::make_shared<TReport>();
  int record = 1;

  explicit FirstColumnTotals(int rows) {
    report->aHeader = {PageNumberLine("Hoja ")};
    report->aTitle = {Value::Text("Cobros")};
    report->aFooter = {Value::Text("Pie")};
    report->cGrandTotal = "Total general";
    report->cPageTotal = "Suma y sigue";
    auto amount = std::make_shared<TRColumn>();
    amount->aTitle = {Value::Text("Importe")};
    amount->aData = {Block([this](Args) { return Value::Num(record, 6, 0); })};
    // The totalled column comes first, so the totals' labels cannot sit to its left. Each label
    // therefore takes a line of its own above the number.
    amount->nWidth = 8;
    amount->lTotal = true;
    auto name = std::make_shared<TRColumn>();
    name->aTitle = {Value::Text("Nombre")};
    name->aData = {Block([this](Args) { return Value::Text("Cliente " + std::to_string(record)); })};
    name->nWidth = 12;
    report->aColumns = {amount, name};
    report->bWhile = Block([this, rows](Args) { return Value::Logical(record <= rows); });
    report->bSkip = Block([this](Args) {
      ++record;
      return Value();
    });
  }
};

TEST_F(ReportTest, TotalsOfAFirstColumnKeepTheirLabelsAndTheLastPageTakesTheGrandTotal) {
  // Each page: its number, the title, the column titles between rules, then these lines.
  auto records = [](int from, int to) {
    std::vector<std::string> lines;
    for (int n = from; n <= to; ++n) {
      const std::string amount = std::to_string(n);
      // A record line is the margin of 5 plus the amount right-aligned in 8, 13 characters in all,
      // then a separator and the name.
      lines.push_back(std::string(13 - amount.size(), ' ') + amount + " Cliente " + amount);
    }
    return lines;
  };
  auto with = [](std::vector<std::string> lines, std::vector<std::string> more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  // The rule is the margin of 5 followed by one dash for each character of the report width: 8 + 1
  // + 12 = 21.
  const std::string rule = "     ---------------------";
  struct Case {
    const char* name;
    int rows;
    std::vector<std::vector<std::string>> pages;
  };
  // The page totals are 1..7 = 28 and 8..14 = 77, and the grand totals are 1..20 = 210 and 1..14 =
  // 105. The third page's 6 records leave room, so a blank line comes before the footer.
  const Case cases[] = {
      {"three pages: the page totals and the grand total under their labels",
       20,
       {with(records(1, 7), {rule, "     Suma y sigue", "           28", "     Pie"}),
        with(records(8, 14), {rule, "     Suma y sigue", "           77", "     Pie"}),
        with(records(15, 20), {rule, "     Total general", "          210", "", "     Pie"})}},
      {"records that fill the last page: the grand total in the page total's room",
       14,
       {with(records(1, 7), {rule, "     Suma y sigue", "           28", "     Pie"}),
        with(records(8, 14), {rule, "     Total general", "          105", "     Pie"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirstColumnTotals r(c.rows);
    r.report->SetOutput(MakeTextFileOutput(Path("cobros.txt"), 16));
    ASSERT_TRUE(r.report->Play()) << r.report->status().ToString();
    const std::vector<std::string> pages = TextPages(ReadFile("cobros.txt"));
    ASSERT_EQ(pages.size(), c.pages.size()) << ReadFile("cobros.txt");
    for (std::size_t p = 0; p < pages.size(); ++p) {
      std::vector<std::string> lines;
      // Every line of a page ends in CRLF, so each step moves from one terminator past the next.
      for (std::size_t start = 0; start < pages[p].size();) {
        const std::size_t end = pages[p].find("\r\n", start);
        lines.push_back(pages[p].substr(start, end - start));
        start = end + 2;
      }
      ASSERT_GE(lines.size(), 5u);
      EXPECT_EQ(lines[0], "     Hoja " + std::to_string(p + 1));
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), c.pages[p]) << "page " << p + 1;
    }
  }
}

}  // namespace
}  // namespace xb::kit
