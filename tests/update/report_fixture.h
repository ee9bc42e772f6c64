// Fixture of the report-definition and global-table step tests: a data root C:\DATA with EMP\,
// INF\ and TMP\ and a previous installation C:\OLD with its INF\, on a temporary drive C:; the
// table engine and its indexes installed, SET DELETED ON, the open-error contract of the error
// handler in place (every other runtime error is recorded instead of ending the program), message
// boxes recorded, a manual clock (lock retries do not sleep) and the first meter recorded.
//
// The tables carry the fields the steps read and write, with the product's types.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "tests/update/step_fixture.h"
#include "update/progress.h"

namespace xb::update::testing::report {

// ---- The tables, as the product defines them (the fields the steps use). ----
inline const Structure kCampos = {
    {"TABLA", 'C', 10},   {"ORDEN", 'N', 3},    {"CAMPO", 'C', 10},    {"TIPO", 'C', 1},
    {"LONGITUD", 'N', 3}, {"DECIMAL", 'N', 2},  {"DESCRIPC", 'C', 40}, {"VISIBLE", 'C', 1},
    {"MASCARA", 'C', 30}, {"ANCHOMAX", 'N', 3}, {"VALORES", 'L', 1},   {"DIVISA", 'C', 1},
    {"FUNCTIT", 'C', 30}, {"PRODUCTOS", 'C', 10}};
inline const std::vector<Tag> kCamposTags = {{"TABLA", "TABLA+STR(ORDEN,3)"},
                                             {"CAMPO", "TABLA+CAMPO"}};
inline const Structure kCampores = {
    {"TABLA", 'C', 10}, {"CAMPO", 'C', 10}, {"VALOR", 'C', 10}, {"RESULTA", 'C', 10}};
inline const std::vector<Tag> kCamporesTags = {{"CAMPO", "TABLA+CAMPO+VALOR"}};
inline const Structure kColumnas = {
    {"INFORME", 'C', 10},  {"IDCOL", 'N', 3},     {"TIPOCOL", 'N', 1},   {"TITULO", 'C', 30},
    {"DATOS", 'C', 60},    {"ANCHO", 'N', 3},     {"NUMDECIMAL", 'N', 1}, {"ALINEACION", 'N', 1},
    {"TOTAL", 'L', 1},     {"PICTURE", 'C', 30},  {"MASCARA", 'C', 30},  {"CAMPO", 'C', 10},
    {"TIPO", 'C', 1},      {"LONGITUD", 'N', 3},  {"DECIMAL", 'N', 2},   {"CODEXPR", 'C', 100},
    {"PARAMETRO", 'C', 30}, {"CAMPOREL", 'C', 10}, {"LINEA", 'N', 2},    {"PINICIAL", 'N', 4},
    {"FUNDATOS", 'C', 40}, {"DESCRIPC", 'C', 60}, {"ANCHOMAX", 'N', 3},  {"IMPRIMIR", 'L', 1},
    {"DIVISA", 'C', 1},    {"FUNCTIT", 'C', 30},  {"VISIBLE", 'L', 1},   {"INIGRUPO", 'L', 1}};
inline const std::vector<Tag> kColumnasTags = {{"INFORME", "INFORME+STR(IDCOL,3)+STR(TIPOCOL,1)"}};
inline const Structure kInformes = {{"INFORME", 'C', 10}, {"DESCRIPC", 'C', 60},
                                    {"TITULO", 'C', 60},  {"NOTAS", 'M', 10}};
inline const std::vector<Tag> kInformesTags = {{"INFORME", "INFORME"},
                                               {"DESCRIPC", "UPPER(DESCRIPC)"}};
inline const Structure kInicial = {
    {"INFORME", 'C', 10}, {"DESCRIPC", 'C', 60}, {"FUNCION", 'C', 30}};
inline const std::vector<Tag> kInicialTags = {{"INFORME", "INFORME"}};
// Condicio, Recol, Cnfcolum, Categor, Fonts and SubCat: a code and a text are enough.
inline const Structure kPlainDefinition = {{"INFORME", 'C', 10}, {"DESCRIPC", 'C', 40}};
inline const std::vector<Tag> kPlainDefinitionTags = {{"INFORME", "INFORME"}};
inline const Structure kCabeh = {{"COD", 'C', 3}, {"TITULO", 'C', 60}};
inline const std::vector<Tag> kCabehTags = {{"COD", "COD"}};
inline const Structure kCabed = {{"COD", 'C', 3}, {"LINEA", 'N', 2}, {"TEXTO", 'C', 80}};
inline const std::vector<Tag> kCabedTags = {{"COD", "COD+STR(LINEA,2)"}};

class ReportStepsTest : public StepTest {
 protected:
  static constexpr const char* kOldRoot = "C:\\OLD";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        SetUpDrive("xb_report_", {"DATA/EMP", "DATA/INF", "DATA/TMP", "OLD/INF"}));
    update::Run().previous_root = kOldRoot;
    update::Run().middle = true;
    FirstMeter().SetDisplay(&meter_);
  }

  // As StepTest::MakeTable, after removing any structural index of an earlier table of that name.
  void MakeTable(std::string_view file, const Structure& structure, const std::vector<Row>& rows,
                 const std::vector<Tag>& tags = {}) {
    Erase(std::string(file.substr(0, file.rfind('.'))) + ".cdx");
    StepTest::MakeTable(file, structure, rows, tags);
  }

  // One field of every record, trimmed when text, as "a|b|c" (deleted records as "*a").
  std::string Column(std::string_view file, const std::string& field) {
    std::string out;
    bool first = true;
    for (const Row& row : Read(file)) {
      if (!first) out += "|";
      first = false;
      if (row.count("_DELETED")) out += "*";
      auto it = row.find(field);
      if (it == row.end()) continue;
      const Value& v = it->second;
      if (v.IsText()) {
        std::string s = v.text();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out += s;
      } else if (v.IsNumber()) {
        out += std::to_string(static_cast<long long>(v.num()));
      } else if (v.IsLogical()) {
        out += v.logical() ? ".T." : ".F.";
      }
    }
    return out;
  }

  // The problems found checking the table's structural index against its records ("" when they
  // agree and the index has `tags` tags).
  std::string IndexProblems(std::string_view file, int tags) {
    const int saved = db::Areas().current();
    db::UseOptions options;
    options.new_area = true;
    options.alias = "CHECKED";
    if (!db::Areas().Use(file, options)) return "<does not open>";
    db::WorkArea& area = *db::Areas().Current();
    std::string problems;
    if (area.OrderCount() != tags) problems = "tags " + std::to_string(area.OrderCount()) + ";";
    for (const std::string& p : db::CheckIndexes(area)) problems += p + ";";
    db::Areas().CloseCurrent();
    db::Areas().Select(saved);
    return problems;
  }

  void WriteFile(std::string_view file, std::string_view bytes) {
    std::ofstream(LinuxPath(file), std::ios::binary) << bytes;
  }

  RecordingMeterDisplay meter_;
};

}  // namespace xb::update::testing::report
