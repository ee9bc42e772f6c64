// The periodic entries: headers (MovPerC) left without lines are removed, and the lines take their
// periodic entry's code as their entry number.
#include <set>
#include <string>

#include "framework/data/locks.h"
#include "platform/xbase/text.h"
#include "update/company_tables.h"
#include "update/steps.h"

namespace xb::update {

namespace {

// A code compared without its trailing blanks, so that a header and its lines match whatever
// width each table gives the field (an exact comparison of differently padded codes would find
// no lines and remove every header).
std::string CodeKey(const Value& code) {
  return code.IsText() ? std::string(TrimTrailingBlanks(code.text())) : std::string();
}

}  // namespace

void BORRAPERIODICOSERROR(std::string_view root, std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string folder = CompanyFolder(root, empresa_alias);
  auto headers = StepTable::Open(folder + "MovPerC.dbf", /*exclusive=*/true, 3, "MovPerC");
  if (headers == nullptr) return;
  auto lines = StepTable::Open(folder + "MovPerD.dbf", /*exclusive=*/true, 3, "MovPerD");
  if (lines != nullptr) {
    // The codes that have lines, read once: the same answer as reading every line for each
    // header.
    db::WorkArea& line_area = lines->area();
    line_area.SetOrder(3);
    std::set<std::string> codes_with_lines;
    for (line_area.GoTop(); !line_area.Eof(); line_area.Skip(1)) {
      codes_with_lines.insert(CodeKey(lines->Get("CODMOVPER")));
    }
    lines->Close();

    db::WorkArea& header_area = headers->area();
    for (uint32_t recno : VisibleRecords(header_area)) {
      header_area.GoTo(recno);
      const Value code = headers->Get("CODMOVPER");
      if (IsBlank(code) || codes_with_lines.count(CodeKey(code)) != 0) continue;
      framework::LNETRECLOCK();
      header_area.Delete();
    }
  }
  // Packed also when the lines did not open: headers deleted before are removed all the same.
  headers->area().Pack();
}

void ACTUALIZAPERIODICOS(std::string_view root, std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string folder = CompanyFolder(root, empresa_alias);
  auto lines = StepTable::Open(folder + "MovPerD.dbf", /*exclusive=*/true, 3, "MovPerD");
  if (lines == nullptr) return;
  db::WorkArea& area = lines->area();
  area.SetOrder(3);
  for (uint32_t recno : VisibleRecords(area)) {
    area.GoTo(recno);
    const Value code = lines->Get("CODMOVPER");
    if (IsBlank(lines->Get("ASIEN")) || IsBlank(code)) continue;
    lines->Put("ASIEN", code);
  }
}

}  // namespace xb::update
