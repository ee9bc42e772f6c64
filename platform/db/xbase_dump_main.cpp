// xbase-dump TABLE: prints a table in its canonical text form (see dbf_dump.h), so two tables
// can be compared with diff. Texts are printed as UTF-8. Errors go to stderr with exit code 1.
#include <cstdio>
#include <string>

#include "platform/db/dbf_dump.h"
#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/program.h"

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit("xbase-dump", {xb::RuntimeModule(), xb::expr::ExpressionModule(),
                                       xb::db::TableEngineModule()});
  if (argc != 2) {
    std::fprintf(stderr, "usage: xbase-dump TABLE.dbf\n");
    return 1;
  }
  auto table = xb::db::DbfTable::Open(argv[1], {.exclusive = false, .read_only = true});
  if (!table.ok()) {
    std::fprintf(stderr, "xbase-dump: %s\n", table.status().ToString().c_str());
    return 1;
  }
  std::string out = xb::db::DumpHeaderLine(**table) + "\n";
  std::string record;
  std::string line;
  for (uint32_t r = 1; r <= (*table)->RecordCount(); ++r) {
    xb::db::Status st = (*table)->ReadRecord(r, record);
    if (st.ok()) st = xb::db::DumpRecordLine(**table, r, record, xb::db::DumpText::kUtf8, line);
    if (!st.ok()) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      std::fflush(stdout);
      std::fprintf(stderr, "xbase-dump: %s\n", st.ToString().c_str());
      return 1;
    }
    out += line;
    out += '\n';
    if (out.size() > (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
