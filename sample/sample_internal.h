// Shared by the generator's files: the run's context and the companies it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sample/sample_data.h"
#include "sample/sample_tables.h"

namespace xb::sample {

struct CompanyInfo {
  std::string code;  // "001"
  std::string name;  // Windows-1252
  std::string cif;
  std::string street;
  std::string city;
  std::string province;
  std::string postal;
  int plan = 5;
};

struct Context {
  SampleOptions options;
  int level = 10;        // the release whose structures and contents the data set has
  std::string root;      // absolute Linux path, no trailing '/'
  std::string previous;  // root + "/ANTERIOR"
  std::vector<CompanyInfo> companies;
  TableWriter writer;

  bool basic() const { return options.edition == Edition::kBasic; }
  bool top() const { return options.edition == Edition::kTop; }
  // The Linux path of `file` in `folder` of the root ("EMP", "EMP001", "INF", "TMP", ...).
  std::string Path(std::string_view folder, std::string_view file) const {
    return root + "/" + std::string(folder) + "/" + std::string(file);
  }
  // A sequence of its own for each part, so that a change in one part's size leaves the others'
  // contents as they were.
  Random RandomFor(std::string_view part) const;
};

std::vector<CompanyInfo> MakeCompanies(const SampleOptions& options);

void WriteGlobalFolder(Context& ctx);  // EMP\ (company list, version table, global tables)
void WriteTemplates(Context& ctx);     // TMP\ (release 10's templates)
void WriteCompany(Context& ctx, const CompanyInfo& company);          // EMP<COD>\ .
void WriteCompanyTaxForms(Context& ctx, const CompanyInfo& company);  // Mod303, m390a
void WriteReportDefinitions(Context& ctx);  // INF\ and the previous installation

}  // namespace xb::sample

namespace xb::sample {

// The column table of the listings in three states: the new release's master copy (TMP\ and,
// right after the installation of release 1's successor, INF\), the installed one, and the
// previous installation's (with the user's own changes).
enum class ColumnSet { kMaster, kInstalled, kPrevious };
void FillColumnas(Rows& rows, const Context& ctx, ColumnSet set);

// The operation codes of the global babeltra (without the three codes the update adds).
void FillBabeltra(Rows& rows);
// The three codes the update appends to a company's Babeltra.
void FillBabeltraAdditions(Rows& rows);
// The operation-code history as the new release ships it (`full`) or as an older one left it.
void FillHBabelC(Rows& rows, bool full);
void FillHBabelD(Rows& rows, bool full);
// The special accounts of a chart of accounts (`new_plan`: the 2008 plans).
void FillTCta(Rows& rows, bool new_plan, int up_to_type);

}  // namespace xb::sample
