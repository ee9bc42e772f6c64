// xbase-check TABLE [INDEX ...]: checks every tag of the table's structural index (and of the
// other index files named) against the table: each tree's pages and order, and each tag's keys
// against the records (key values, FOR conditions, counts). Prints one line per tag and every
// problem found. Exit code 0 only when every tag is right; 1 when a problem was found; 2 when the
// table or an index could not be opened. An index left by a writer that stopped in the middle of
// a change (its "being changed" mark set, no writer alive) gets a line of its own; it is checked
// as it is (nothing is written), and only the disagreements found decide the exit code.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/db/cdx_check.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/program.h"

int main(int argc, char** argv) {
  using namespace xb;
  using namespace xb::db;
  if (argc < 2) {
    std::fprintf(stderr, "usage: xbase-check TABLE.dbf [INDEX.cdx ...]\n");
    return 2;
  }
  SetUpProgramOrExit("xbase-check",
                     {RuntimeModule(), expr::ExpressionModule(), TableEngineModule()});
  std::vector<std::string> errors;
  SetErrorHandler([&](Error& e) -> ErrorAnswer {
    errors.push_back(e.description + (e.filename.empty() ? "" : " (" + e.filename + ")") +
                     (e.operation.empty() ? "" : " in " + e.operation));
    return {};
  });
  UseOptions options;
  options.new_area = true;
  options.shared = true;
  options.read_only = true;
  if (!Areas().Use(argv[1], options)) {
    std::fprintf(stderr, "xbase-check: cannot open %s", argv[1]);
    for (const auto& e : errors) std::fprintf(stderr, ": %s", e.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  WorkArea& area = *Areas().Current();
  for (int i = 2; i < argc; ++i) {
    Status s = AddIndexBag(area, argv[i]);
    if (!s.ok()) {
      std::fprintf(stderr, "xbase-check: %s\n", s.ToString().c_str());
      return 2;
    }
  }
  for (int i = 1; i <= area.OrderCount(); ++i) {
    auto* o = dynamic_cast<CdxOrder*>(area.OrderAt(i));
    CdxTag* t = o ? o->tag() : nullptr;
    if (!t) continue;
    const TagCheck c = CheckTagTree(*t);
    std::printf("%s: tag %s, key \"%s\"%s%s%s%s: %llu keys, %d levels%s\n", o->bag()->path.c_str(),
                t->name().c_str(), t->key_expr().c_str(), t->for_expr().empty() ? "" : " FOR \"",
                t->for_expr().c_str(), t->for_expr().empty() ? "" : "\"",
                t->unique() ? (t->descending() ? " UNIQUE DESCENDING" : " UNIQUE")
                            : (t->descending() ? " DESCENDING" : ""),
                static_cast<unsigned long long>(c.keys), c.depth, c.ok() ? "" : ", damaged");
  }
  for (const auto& path : IndexesLeftByStoppedWriters(area)) {
    std::printf("%s: left by a writer that stopped while changing it; the next open for writing "
                "rebuilds it\n",
                path.c_str());
  }
  const std::vector<std::string> problems = CheckIndexes(area);
  // Keys and names are Windows-1252; the terminal gets UTF-8.
  for (const auto& p : problems) std::printf("problem: %s\n", os::Utf8FromCp1252(p).c_str());
  for (const auto& e : errors) std::printf("error: %s\n", e.c_str());
  const bool ok = problems.empty() && errors.empty();
  std::printf("%s\n", ok ? "every tag is right" : "the index does not match the table");
  return ok ? 0 : 1;
}
