// The ground the step tests share: a temporary drive C: holding a data root C:\DATA, the table
// engine and its indexes installed, SET DELETED ON, the open-error contract of the error handler
// in place (every other runtime error is recorded instead of ending the program), message boxes
// recorded and a manual clock (lock retries do not sleep); tables written and read by rows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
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
#include "platform/xbase/sets.h"
#include "update/progress.h"
#include "update/run_state.h"

namespace xb::update::testing {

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
inline Value D(int y, int m, int d) { return Value::FromDate(Date::FromYmd(y, m, d)); }
inline const Value kDeleted = Value::Logical(true);

class StepTest : public ::testing::Test {
 protected:
  static constexpr const char* kRoot = "C:\\DATA";

  // Maps C: to a new temporary folder named after `prefix` holding `folders` (Linux paths
  // relative to the drive), installs the engine and the error recorder, and starts a fresh run
  // on the data root C:\DATA.
  void SetUpDrive(const char* prefix, std::initializer_list<const char*> folders) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    drive_ = pattern;
    os::ClearDriveRoots();
    os::SetDriveRoot('C', drive_);
    for (const char* folder : folders) {
      std::filesystem::create_directories(drive_ + "/" + folder);
    }
    Sets().deleted = true;
    previous_handler_ = SetErrorHandler([this](Error& error) -> ErrorAnswer {
      if (auto answer = framework::ClassifyRecoverableError(error)) return *answer;
      errors_.push_back(error);
      return {};
    });
    ResetRun();
    update::Run().root = kRoot;
    framework::NERRORCODE(Value::Int(0));
  }

  void TearDown() override {
    db::Areas().CloseAll();
    SetErrorHandler(previous_handler_);
    SecondMeter().SetDisplay(nullptr);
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

  bool Exists(std::string_view file) {
    auto path = os::ResolvePath(file);
    return path.ok() && std::filesystem::exists(path.value());
  }
  void Erase(std::string_view file) {
    const std::string path = LinuxPath(file);
    if (!path.empty()) std::filesystem::remove(path);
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
  os::ScopedClock use_clock_{clock_};
};

}  // namespace xb::update::testing
