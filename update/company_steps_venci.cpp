// The due dates (venci.dbf) brought to the new structure of the template TMP\venci.dbf. A copy of
// the template made beside the company's table (its scratch, "venci_xbnew.dbf" with its index)
// receives the company's records, corrected on the way, and then takes the place of the company's
// table in one journaled move (DbfTable::ReplaceFiles), together with the index built over those
// records when the company's index file defines the template's tags. Each record is thus written
// once, and the template stays as the release installed it. A run stopped before the move leaves
// the company's table as it was and a scratch that the table's next open removes. The second meter
// counts the records.
#include <array>
#include <string>

#include "framework/data/session.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "platform/db/cdx_file.h"
#include "platform/db/dbf_table.h"
#include "platform/db/table_commands.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "update/company_tables.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

namespace {

// The fields a due date keeps as they are.
constexpr std::array<std::string_view, 25> kCarriedFields = {
    "FECHA",     "COD",       "ACPA",     "CONTRA",   "CONCEPTO",   "PTA",      "TIPO",
    "PREPROCESO", "ESTADO",   "DOCUMENTO", "IMPMONEX", "CODDIVISA", "MONEDAUSO", "LBILLVANE",
    "FECHAPAG",  "REMESA",    "NCOBRO",   "NPAGARE",  "EURO",       "NUMRECFAC", "METALIMP",
    "METALEJE",  "IMPGASTO",  "CODGASTO", "IMPGASTVEN",
};

std::string TemplateFile() { return Run().root + "\\tmp\\venci.dbf"; }

void StartSecondMeter(std::string_view code, int64_t total) {
  UpdateMeter& meter = SecondMeter();
  meter.SetCaption(std::string("Actualizando VENCIMIENTOS  : .\\EMP") + std::string(code));
  meter.SetValue(0);
  meter.SetTotal(total);
}

// The one-letter charge code of a due date's charged party, read without regard to case or
// surrounding blanks ("Cliente", "cliente" and "CLIENTE " are the customer). A table that already
// holds the codes (a run stopped after the step had replaced it, then run again from the start)
// keeps them: the old structure never held a lone letter, and mapping a code again would blank
// it.
std::string_view ChargeCode(const Value& ccargo) {
  const std::string party = ToUpper(Trimmed(ccargo));
  if (party == "EMPRESA" || party == "E") return "E";
  if (party == "CLIENTE" || party == "C") return "C";
  if (party == "PROVEEDOR" || party == "P") return "P";
  return "";
}

// Whether two index files (Linux paths) define the same tags, in the same order: rebuilt over one
// table, they would hold the same keys.
bool SameTags(const std::string& one_path, const std::string& other_path) {
  auto one = db::CdxFile::Open(one_path, {.read_only = true, .shared = true});
  auto other = db::CdxFile::Open(other_path, {.read_only = true, .shared = true});
  if (!one.ok() || !other.ok() || one.value()->TagCount() != other.value()->TagCount()) return false;
  for (int i = 0; i < one.value()->TagCount(); ++i) {
    const db::CdxTag& a = *one.value()->Tag(i);
    const db::CdxTag& b = *other.value()->Tag(i);
    if (a.name() != b.name() || a.key_expr() != b.key_expr() || a.for_expr() != b.for_expr() ||
        a.key_len() != b.key_len() || a.unique() != b.unique() || a.descending() != b.descending()) {
      return false;
    }
  }
  return true;
}

// The company's new due-date table while it is built beside the old one.
class DueDateScratch {
 public:
  explicit DueDateScratch(std::string company_file) : company_file_(std::move(company_file)) {}
  DueDateScratch(const DueDateScratch&) = delete;
  DueDateScratch& operator=(const DueDateScratch&) = delete;

  // The template opened as the step opens it (LNETUSE's message when it cannot be), copied with
  // its index beside the company's table, emptied, and opened there exclusive under `alias`.
  // nullptr when any of it failed: the user has been told and the work counts as skipped.
  std::unique_ptr<StepTable> Open(std::string_view alias) {
    if (StepTable::Open(TemplateFile(), /*exclusive=*/true, 3, alias) == nullptr) return nullptr;
    const os::Result<std::string> company = os::ResolvePath(company_file_);
    const os::Result<std::string> source = os::ResolvePath(TemplateFile());
    if (!company.ok() || !source.ok()) return Refused();
    company_ = company.value();
    dbf_ = db::DbfTable::NewTablePath(company_);
    cdx_ = db::DbfTable::NewIndexPath(company_);
    // A move a stopped run left half made is finished first (the table's open does it), before
    // the scratch's names are used again.
    if (os::CurrentEnv().FileExists(company_)) (void)db::DbfTable::Open(company_, {.exclusive = true});
    const std::string source_index = framework::IndexFileOf(TemplateFile());
    const bool indexed = framework::WindowsFileExists(source_index);
    const os::Result<std::string> source_cdx = os::ResolvePath(source_index);
    (void)os::EraseFile(cdx_);
    if (!os::CopyBytes(source.value(), dbf_).ok() ||
        (indexed && (!source_cdx.ok() || !os::CopyBytes(source_cdx.value(), cdx_).ok()))) {
      return Refused();
    }
    // The company's index file is kept with its own tags: when they are the template's, the
    // scratch's index is built over the same records and takes its place; otherwise the company's
    // tags are rebuilt after the move, and the scratch goes without an index.
    const std::string company_index = framework::IndexFileOf(company_file_);
    company_indexed_ = framework::WindowsFileExists(company_index);
    const os::Result<std::string> company_cdx = os::ResolvePath(company_index);
    if (company_cdx.ok()) company_cdx_ = company_cdx.value();
    move_index_ = indexed && company_indexed_ && company_cdx.ok() && SameTags(cdx_, company_cdx_);
    if (!move_index_) (void)os::EraseFile(cdx_);
    if (!SetIndexFlag(move_index_)) return Refused();
    auto table = StepTable::Open(ScratchFile(), /*exclusive=*/true, 3, alias);
    if (table == nullptr) {
      Discard();
      return nullptr;
    }
    // A template that still held due dates would carry them into this company's table.
    if (table->area().RecCount() > 0 && !table->area().Zap()) {
      NoteSkippedWork();
      table.reset();
      Discard();
      return nullptr;
    }
    return table;
  }

  // The scratch, closed, takes the place of the company's table; the company's own index tags are
  // rebuilt over it when the scratch's index could not stand for them.
  void PutInPlace(std::string_view alias) {
    if (!move_index_ && company_indexed_ && !SetIndexFlag(true)) {
      Discard();
      NoteFailedCopy(false, TemplateFile(), company_file_);
      return;
    }
    std::vector<std::pair<std::string, std::string>> moves = {{dbf_, company_}};
    if (move_index_) moves.emplace_back(cdx_, company_cdx_);
    if (!db::DbfTable::ReplaceFiles(company_, moves).ok()) {
      NoteFailedCopy(false, TemplateFile(), company_file_);
      return;
    }
    if (move_index_ || !company_indexed_) return;
    auto venci = StepTable::Open(company_file_, /*exclusive=*/true, 3, alias);
    if (venci != nullptr) venci->RebuildIndexes();
  }

  // The scratch goes; the company's table stays as it was.
  void Discard() {
    (void)os::EraseFile(dbf_);
    (void)os::EraseFile(cdx_);
  }

 private:
  std::string ScratchFile() const {
    const size_t cut = company_file_.find_last_of('\\');
    return company_file_.substr(0, cut + 1) + "venci_xbnew.dbf";
  }

  // The scratch's production-index flag says `on`.
  bool SetIndexFlag(bool on) {
    auto table = db::DbfTable::Open(dbf_, {.exclusive = true});
    return table.ok() && table.value()->SetProductionIndex(on).ok() &&
           table.value()->CloseBehind().ok();
  }

  std::unique_ptr<StepTable> Refused() {
    Discard();
    NoteFailedCopy(false, TemplateFile(), ScratchFile());
    return nullptr;
  }

  std::string company_file_;  // Windows path
  std::string company_, dbf_, cdx_, company_cdx_;  // Linux paths
  bool company_indexed_ = false;
  bool move_index_ = false;
};

}  // namespace

void ACTVENCIMIENTOSR02(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string code = CompanyCode(empresa_alias);
  const std::string company_file = CompanyFolder(Run().root, empresa_alias) + "venci.dbf";
  DueDateScratch scratch(company_file);
  {
    auto venci = scratch.Open("venci");
    if (venci == nullptr) return;
    db::WorkArea& area = venci->area();
    // Each due date is corrected as it comes over (IMPGASTVEN = IMPGASTO + EURO, no charged
    // party), so that each record is written once; the second meter counts them.
    enum { kImpgasto, kEuro, kImpgastven, kCcargo };
    const FieldsOf due(area, {"IMPGASTO", "EURO", "IMPGASTVEN", "CCARGO"});
    StartSecondMeter(code, 0);
    db::AppendEdit correct;
    correct.start = [&](uint32_t source_records) { SecondMeter().SetTotal(source_records); };
    correct.edit = [&] {
      SecondMeter().Advance(1);
      due.Put(*venci, kImpgastven, Add(due.Get(*venci, kImpgasto), due.Get(*venci, kEuro)));
      due.Put(*venci, kCcargo, Value::Text(""));
    };
    if (!db::AppendFrom(area, company_file, {}, correct)) {
      // The company's due dates could not all be read. Putting the new table in place would lose
      // them: the company's table is kept, and the user is told why as LNETUSE tells it. A company
      // without due dates gets the empty table.
      const Value stored = framework::NERRORCODE();
      const std::string failed_file = framework::OpenErrorFile();
      framework::NERRORCODE(Value::Int(0));
      if (framework::WindowsFileExists(company_file)) {
        NoteSkippedWork();
        if (stored.IsNumber() && stored.num() != 0) {
          framework::ShowOpenError(company_file, static_cast<int>(stored.num()), failed_file);
        }
        venci.reset();
        scratch.Discard();
        return;
      }
    }
    // The meter ends on the records the new table holds (the source's deleted ones stay out).
    SecondMeter().SetTotal(area.RecCount());
    SecondMeter().SetValue(area.RecCount());
  }
  scratch.PutInPlace("venci");
}

void ACTVENCIMIENTOS(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string code = CompanyCode(empresa_alias);
  const std::string company_file = CompanyFolder(Run().root, empresa_alias) + "venci.dbf";
  DueDateScratch scratch(company_file);
  {
    auto tenci = scratch.Open("Tenci");
    if (tenci == nullptr) return;
    auto venci = StepTable::Open(company_file, /*exclusive=*/true, 3, "Venci");
    if (venci == nullptr) {
      tenci.reset();
      scratch.Discard();
      return;
    }
    db::WorkArea& source = venci->area();
    StartSecondMeter(code, source.RecCount());
    for (uint32_t recno : VisibleRecords(source)) {
      source.GoTo(recno);
      SecondMeter().Advance(1);
      if (!tenci->area().Append()) continue;
      for (std::string_view field : kCarriedFields) tenci->Put(field, venci->Get(field));
      tenci->Put("CCARGO", Value::Text(ChargeCode(venci->Get("CCARGO"))));
      if (Equal(tenci->Get("IMPGASTO"), Value::Int(0))) {
        tenci->Put("CODGASTO", Value::Text(""));
        tenci->Put("CCARGO", Value::Text(""));
      }
    }
  }
  scratch.PutInPlace("Venci");
}

}  // namespace xb::update
