// The periodic entries: headers without lines removed, lines numbered by their entry's code.
#include <string>
#include <vector>

#include "tests/update/company_fixture.h"
#include "update/steps.h"

namespace xb::update::testing {
namespace {

// Fixture over the headers (MovPerC) and lines (MovPerD) of company 001's periodic entries.
class CompanyPeriodicosTest : public CompanyStepsTest {
 protected:
  static constexpr const char* kHeaders = "C:\\DATA\\Emp001\\MovPerC.dbf";
  static constexpr const char* kLines = "C:\\DATA\\Emp001\\MovPerD.dbf";

  // width lets a case give the header code more room than the lines' six characters.
  void MakeHeaders(const std::vector<Row>& rows, int width = 6) {
    MakeTable(kHeaders, {{"CODMOVPER", 'C', width}, {"DESCRIP", 'C', 20}}, rows,
              {{"CODMOVPER", "CODMOVPER"}});
  }
  // The lines' third order is the entry number, which ACTUALIZAPERIODICOS rewrites.
  void MakeLines(const std::vector<Row>& rows) {
    MakeTable(kLines, {{"CODMOVPER", 'C', 6}, {"ASIEN", 'C', 6}, {"LINEA", 'N', 3}}, rows,
              {{"LINEA", "LINEA"}, {"CODMOVPER", "CODMOVPER"}, {"ASIEN", "ASIEN"}});
  }
  std::vector<std::string> Column(std::string_view file, const char* field) {
    std::vector<std::string> out;
    for (const Row& row : Read(file)) {
      std::string s = row.at(field).text();
      s.erase(s.find_last_not_of(' ') + 1);
      // Trailing blanks are trimmed and deleted records get a leading "*", so a whole column,
      // deleted rows included, compares as one vector; a deleted ASIEN of "6" reads "*6".
      out.push_back(row.count("_DELETED") ? "*" + s : s);
    }
    return out;
  }
};

TEST_F(CompanyPeriodicosTest, HeadersWithoutLinesAreRemoved) {
  struct Case {
    const char* name;
    int header_width;
  };
  // A header wider than the lines' code still finds its lines.
  const Case cases[] = {{"same widths", 6}, {"wider header code", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 000001 has a live line, the blank code has no code to look for, 000002 has no line at all,
    // 000003 has only a deleted line, and 000009 is already deleted.
    MakeHeaders({{{"CODMOVPER", T("000001")}, {"DESCRIP", T("con lineas")}},
                 {{"CODMOVPER", T("000002")}, {"DESCRIP", T("sin lineas")}},
                 {{"CODMOVPER", T("")}, {"DESCRIP", T("sin codigo")}},
                 {{"CODMOVPER", T("000003")}, {"DESCRIP", T("linea borrada")}},
                 {{"CODMOVPER", T("000009")}, {"DESCRIP", T("ya borrada")}, {"_DELETED", kDeleted}}},
                c.header_width);
    MakeLines({{{"CODMOVPER", T("000001")}, {"LINEA", N(1)}},
               {{"CODMOVPER", T("000003")}, {"LINEA", N(1)}, {"_DELETED", kDeleted}},
               {{"CODMOVPER", T("000004")}, {"LINEA", N(1)}}});

    BORRAPERIODICOSERROR(kRoot, "Empresa");

    // Only the first two headers survive and no "*" row is left, so the removed headers and the
    // earlier deletion are packed out of the file.
    EXPECT_EQ(Column(kHeaders, "DESCRIP"), (std::vector<std::string>{"con lineas", "sin codigo"}));
    EXPECT_EQ(Indexes(kHeaders).problems, "");
    EXPECT_EQ(Read(kLines).size(), 3u);  // the lines are not touched
  }
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CompanyPeriodicosTest, WithoutLinesOnlyEarlierDeletionsArePacked) {
  MakeHeaders({{{"CODMOVPER", T("000001")}},
               {{"CODMOVPER", T("000009")}, {"_DELETED", kDeleted}}});
  BORRAPERIODICOSERROR(kRoot, "Empresa");
  // The header stays because there is no lines table to check it against, while the deleted one is
  // packed.
  EXPECT_EQ(Column(kHeaders, "CODMOVPER"), std::vector<std::string>{"000001"});
  EXPECT_EQ(Shown().size(), 1u);  // MovPerD.dbf not found
  // Even after the missing-table message, the company list is current again.
  EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
}

TEST_F(CompanyPeriodicosTest, LinesTakeTheirEntryCodeAsEntryNumber) {
  MakeLines({{{"CODMOVPER", T("000009")}, {"ASIEN", T("1")}, {"LINEA", N(1)}},
             {{"CODMOVPER", T("000008")}, {"ASIEN", T("2")}, {"LINEA", N(2)}},
             {{"CODMOVPER", T("000007")}, {"ASIEN", T("3")}, {"LINEA", N(3)}},
             {{"CODMOVPER", T("000006")}, {"ASIEN", T("")}, {"LINEA", N(4)}},
             {{"CODMOVPER", T("")}, {"ASIEN", T("5")}, {"LINEA", N(5)}},
             {{"CODMOVPER", T("000005")}, {"ASIEN", T("6")}, {"LINEA", N(6)}, {"_DELETED", kDeleted}}});

  ACTUALIZAPERIODICOS(kRoot, "Empresa");

  // Each rewrite moves the line to the end of the order it is walked in; every line is seen once.
  EXPECT_EQ(Column(kLines, "ASIEN"),
            (std::vector<std::string>{"000009", "000008", "000007", "", "5", "*6"}));
  EXPECT_EQ(Indexes(kLines).problems, "");
  EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace xb::update::testing
