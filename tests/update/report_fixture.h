// Fixture of the report-definition and global-table step tests: a data root C:\DATA with EMP\,
// INF\ and TMP\ and a previous installation C:\OLD with its INF\, on a temporary drive C:; the
// table engine and its indexes installed, SET DELETED ON, the open-error contract of the error
// handler in place (every other runtime error is recorded instead of ending the program), message
// boxes recorded, a manual clock (lock retries do not sleep) and the first meter recorded.
//
// The tables carry the fields the steps read and write, with the product's types.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/data/error_contract.h"
#include "framework/data/message_hook.h"
#include "framework/data/session.h"
#include "platform/db/dbf_table.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "update/progress.h"
#include "update/run_state.h"

namespace xb::update::testing::report {

// One record: field name (upper case) -> value; "_DELETED" -> true marks it deleted.
using Row = std::map<std::string, Value>;
using Structure = std::vector<db::FieldSpec>;
struct Tag {
  std::string name;
  std::string key;
};

inline Value T(std::string_view s) { return Value::Text(s); }
inline Value N(double v) { return Value::Num(v); }
inline Value L(bool b) { return Value::Logical(b); }
inline const Value kDeleted = Value::Logical(true);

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

class ReportStepsTest : public ::testing::Test {
 protected:
  static constexpr const char* kRoot = "C:\\DATA";
  static constexpr const char* kOldRoot = "C:\\OLD";

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "xb_report_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    drive_ = pattern;
    os::ClearDriveRoots();
    os::SetDriveRoot('C', drive_);
    for (const char* folder : {"DATA/EMP", "DATA/INF", "DATA/TMP", "OLD/INF"}) {
      std::filesystem::create_directories(drive_ + "/" + folder);
    }
    RegisterRuntimeFunctions(Functions());
    db::InitTableEngine();
    db::InstallIndexEngine();
    Sets().deleted = true;
    previous_handler_ = SetErrorHandler([this](Error& error) -> ErrorAnswer {
      if (auto answer = framework::ClassifyRecoverableError(error)) return *answer;
      errors_.push_back(error);
      return {};
    });
    ResetRun();
    update::Run().root = kRoot;
    update::Run().previous_root = kOldRoot;
    update::Run().middle = true;
    framework::NERRORCODE(Value::Int(0));
    FirstMeter().SetDisplay(&meter_);
  }

  void TearDown() override {
    db::Areas().CloseAll();
    SetErrorHandler(previous_handler_);
    FirstMeter().SetDisplay(nullptr);
    ResetRun();
    os::ClearDriveRoots();
    std::error_code ignored;
    std::filesystem::remove_all(drive_, ignored);
  }

  // Creates the table `file` (a Windows path) with `structure`, writes `rows` in order and
  // creates `tags` in its structural index. Replaces any table of that name.
  void MakeTable(std::string_view file, const Structure& structure, const std::vector<Row>& rows,
                 const std::vector<Tag>& tags = {}) {
    const int saved = db::Areas().current();
    Erase(std::string(file.substr(0, file.rfind('.'))) + ".cdx");
    ASSERT_TRUE(db::Areas().Create(file, structure)) << file;
    db::UseOptions options;
    options.new_area = true;
    options.alias = "FIXTURE";
    ASSERT_TRUE(db::Areas().Use(file, options)) << file;
    db::WorkArea& area = *db::Areas().Current();
    for (const Row& row : rows) {
      ASSERT_TRUE(area.Append());
      for (const auto& [name, value] : row) {
        if (name == "_DELETED") continue;
        const int index = area.FieldIndex(name);
        ASSERT_GE(index, 0) << name;
        ASSERT_TRUE(area.PutField(index, value)) << name;
      }
      if (row.count("_DELETED")) area.Delete();
    }
    for (const Tag& tag : tags) {
      db::IndexOnSpec spec;
      spec.tag = tag.name;
      spec.key = tag.key;
      ASSERT_TRUE(db::IndexOn(area, spec).ok()) << tag.name;
    }
    db::Areas().CloseCurrent();
    db::Areas().Select(saved);
  }

  // Every record of the table `file`, deleted ones included ("_DELETED" true), in record order.
  std::vector<Row> Read(std::string_view file) {
    std::vector<Row> rows;
    auto table = db::DbfTable::Open(LinuxPath(file));
    EXPECT_TRUE(table.ok()) << file;
    if (!table.ok()) return rows;
    db::DbfTable& t = *table.value();
    std::string record;
    for (uint32_t recno = 1; recno <= t.RecordCount(); ++recno) {
      EXPECT_TRUE(t.ReadRecord(recno, record).ok());
      Row row;
      for (int i = 0; i < t.FieldCount(); ++i) {
        row[t.Field(i).name] = t.GetValue(i, record).value();
      }
      if (db::DbfTable::IsDeleted(record)) row["_DELETED"] = kDeleted;
      rows.push_back(std::move(row));
    }
    return rows;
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

  bool Exists(std::string_view file) {
    auto path = os::ResolvePath(file);
    return path.ok() && std::filesystem::exists(path.value());
  }
  void Erase(std::string_view file) {
    const std::string path = LinuxPath(file);
    if (!path.empty()) std::filesystem::remove(path);
  }
  void WriteFile(std::string_view file, std::string_view bytes) {
    std::ofstream(LinuxPath(file), std::ios::binary) << bytes;
  }
  std::string LinuxPath(std::string_view file) {
    auto path = os::ResolvePath(file);
    return path.ok() ? path.value() : std::string();
  }

  // The runtime errors that reached the handler and were not part of the open-error contract.
  std::string Errors() const {
    std::string out;
    for (const Error& e : errors_) out += e.description + " " + e.operation + ";";
    return out;
  }

  // The message boxes shown, as "TITLE|TEXT" lines.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& s : messages_.shown) out.push_back(s.title + "|" + s.text);
    return out;
  }

  std::string drive_;
  std::vector<Error> errors_;
  framework::ScopedMessageRecorder messages_;
  ScopedSets saved_sets_;
  ErrorHandler previous_handler_;
  os::ManualClock clock_;
  os::ScopedClock scoped_clock_{clock_};
  RecordingMeterDisplay meter_;
};

}  // namespace xb::update::testing::report
