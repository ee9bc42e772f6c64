// Fixtures of the table-opening, lock and record-array tests: drive C: in a temporary folder, the
// table engine with its index layer and the "ADS" driver, the open-error contract installed as
// the error handler, a clock that moves only when something waits (and can run an action at a
// given moment), every message box recorded, and helpers that make tables from a few rows.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/error_contract.h"
#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/data/session.h"
#include "platform/db/db_errors.h"
#include "platform/db/dbf_table.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/clock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "tests/framework/data/data_fixture.h"

namespace xb::framework::testing {

// A clock that moves only when slept on, and runs each scheduled action once its moment has come.
class ScriptedClock final : public os::Clock {
 public:
  os::WallTime Now() const override {
    return {2011, 8, 1, 9LL * 3600 * 1000000 + static_cast<int64_t>(ticks_) * 1000};
  }
  uint64_t TickMillis() const override { return ticks_; }
  void Sleep(uint64_t millis) override {
    ticks_ += millis;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
      if (actions_[i].second && ticks_ >= actions_[i].first) {
        std::exchange(actions_[i].second, nullptr)();
      }
    }
  }
  // Runs `action` when the clock reaches `millis`.
  void At(uint64_t millis, std::function<void()> action) {
    actions_.emplace_back(millis, std::move(action));
  }

 private:
  uint64_t ticks_ = 0;
  std::vector<std::pair<uint64_t, std::function<void()>>> actions_;
};

// A child process that holds a table until the test ends: `hold` runs in the child and answers
// whatever keeps the table held (nullptr: it could not be held).
class TableHolder {
 public:
  using Hold = std::function<std::shared_ptr<void>()>;
  // Forks a child that runs `hold` and waits; returns once the child has answered.
  explicit TableHolder(const Hold& hold) {
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(done[1]);
      const std::shared_ptr<void> held = hold();
      const char ok = held != nullptr ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      char c;
      while (read(done[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    done_ = done[1];
    char ok = '0';
    if (read(ready[0], &ok, 1) == 1) holding_ = ok == '1';
    close(ready[0]);
  }
  ~TableHolder() {
    if (done_ >= 0) close(done_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  TableHolder(const TableHolder&) = delete;
  TableHolder& operator=(const TableHolder&) = delete;
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool holding_ = false;
};

// The Linux path `path` open exclusively in another process.
class ExclusiveHolder : public TableHolder {
 public:
  explicit ExclusiveHolder(const std::string& path)
      : TableHolder([path]() -> std::shared_ptr<void> {
          auto table = db::DbfTable::Open(path, {.exclusive = true});
          if (!table.ok()) return nullptr;
          return std::shared_ptr<void>(std::move(table.value()));
        }) {}
};

// A record lock (recno 0: the file lock) of the Linux path `path` taken in another process.
class RecordHolder : public TableHolder {
 public:
  RecordHolder(const std::string& path, uint32_t recno)
      : TableHolder([path, recno]() -> std::shared_ptr<void> {
          auto table = db::DbfTable::Open(path, {});
          if (!table.ok()) return nullptr;
          std::shared_ptr<db::DbfTable> held(std::move(table.value()));
          const bool locked = (recno == 0 ? held->LockFile() : held->LockRecord(recno)).ok();
          return locked ? held : nullptr;
        }) {}
};

// Registers `fn` under `name` for the life of the object. The function table outlives each
// test, so afterwards the name gets its earlier function back, or one answering nil when it had
// none (a name cannot be taken out of the table; nil is what calling an absent step gives).
class ScopedFunction {
 public:
  ScopedFunction(std::string name, NativeFunction fn) : name_(std::move(name)) {
    if (const FunctionInfo* old = Functions().Find(name_)) previous_ = old->fn;
    Functions().Register(name_, fn);
  }
  ~ScopedFunction() {
    Functions().Register(name_, previous_ != nullptr ? previous_ : [](Args) { return Value(); });
  }
  ScopedFunction(const ScopedFunction&) = delete;
  ScopedFunction& operator=(const ScopedFunction&) = delete;

 private:
  std::string name_;
  NativeFunction previous_ = nullptr;
};

class TableTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    use_clock_ = std::make_unique<os::ScopedClock>(clock_script_);
    db::ResetDrivers();
    db::RegisterDriver("ADS");
    db::SetDefaultDriver("ADS");
    previous_handler_ = InstallTableErrorContract();
    previous_fatal_ = SetFatalErrorHook([this](Error& e) { fatal_.push_back(e); });
    NERRORCODE(Value::Int(0));
    SetNetErr(false);
  }
  void TearDown() override {
    db::Areas().CloseAll();
    SetPendingMessagesHook(nullptr);
    SetFatalErrorHook(std::move(previous_fatal_));
    SetErrorHandler(std::move(previous_handler_));
    SetNetErr(false);
    db::ResetDrivers();
    use_clock_.reset();
    DriveTest::TearDown();
  }

  // The standard table: CODIGO C(4), NOMBRE C(10), SALDO N(8,2), ALTA D, ACTIVO L.
  static std::vector<db::FieldSpec> Standard() {
    return {{"CODIGO", 'C', 4, 0},
            {"NOMBRE", 'C', 10, 0},
            {"SALDO", 'N', 8, 2},
            {"ALTA", 'D', 8, 0},
            {"ACTIVO", 'L', 1, 0}};
  }
  // Creates the table of the Windows path `file` (on drive C:) with `rows` records whose fields
  // take the values given, in field order; rows listed in `deleted` (1-based) are deleted.
  void MakeTable(const std::string& file, const std::vector<db::FieldSpec>& structure,
                 const std::vector<std::vector<Value>>& rows,
                 const std::vector<int>& deleted = {}) {
    MakeFolder(FolderOnC(file));
    ASSERT_TRUE(db::Areas().Create(file, structure)) << file;
    ASSERT_TRUE(db::Areas().Use(file, Options("MAKING", /*shared=*/false)));
    db::WorkArea& area = *db::Areas().Current();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_TRUE(area.Append());
      for (std::size_t i = 0; i < rows[r].size(); ++i)
        area.PutField(static_cast<int>(i), rows[r][i]);
      for (int d : deleted) {
        if (d == static_cast<int>(r) + 1) area.Delete();
      }
    }
    db::Areas().CloseCurrent();
  }
  // A standard table with the rows {code, name} and the other fields left blank.
  void MakeCompanies(const std::string& file,
                     const std::vector<std::pair<std::string, std::string>>& rows,
                     const std::vector<int>& deleted = {}) {
    std::vector<std::vector<Value>> values;
    for (const auto& [code, name] : rows) values.push_back({Value::Text(code), Value::Text(name)});
    MakeTable(file, Standard(), values, deleted);
  }
  // Opens `file` in a new area (shared unless `exclusive`) under `alias`; asserts it opened.
  db::WorkArea& Open(const std::string& file, const std::string& alias, bool exclusive = false) {
    const bool ok = db::Areas().Use(file, Options(alias, !exclusive));
    EXPECT_TRUE(ok) << file;
    if (!ok) std::abort();
    return *db::Areas().Current();
  }
  static db::UseOptions Options(const std::string& alias, bool shared) {
    db::UseOptions options;
    options.new_area = true;
    options.alias = alias;
    options.shared = shared;
    return options;
  }
  // The folder part of a "C:\A\B\x.dbf" path, relative to drive C: ("A/B").
  static std::string FolderOnC(const std::string& file) {
    std::string rel = file.substr(
        3, file.find_last_of('\\') == std::string::npos ? 0 : file.find_last_of('\\') - 3);
    for (char& c : rel) {
      if (c == '\\') c = '/';
    }
    return rel;
  }
  uint64_t Millis() const { return clock_script_.TickMillis(); }

  ScriptedClock clock_script_;
  ScopedMessageRecorder messages_;
  std::vector<Error> fatal_;

 private:
  std::unique_ptr<os::ScopedClock> use_clock_;
  ErrorHandler previous_handler_;
  FatalErrorHook previous_fatal_;
};

}  // namespace xb::framework::testing
