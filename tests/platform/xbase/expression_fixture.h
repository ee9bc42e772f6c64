// Test helpers for the expression compiler: a field host with work areas held in memory, and a
// fixture that installs it with the runtime's functions registered.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xbase/expression.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tests/platform/xbase/runtime_fixture.h"

namespace xb::expr_test {

using expr::Compile;
using expr::CompileBlock;
using expr::CompileOptions;
using expr::CompileResult;
using expr::Evaluate;
using expr::ExpressionRef;
using expr::TypeOfText;

// Work areas held in memory: each has an alias and one current record of named fields.
class FakeFieldHost final : public FieldHost {
 public:
  struct Area {
    std::string alias;
    std::vector<std::pair<std::string, Value>> fields;
    bool deleted = false;
    unsigned stamp = 1;
  };

  // Opens a table with these fields in the next area and selects it; returns the area.
  int Open(std::string alias, std::vector<std::pair<std::string, Value>> fields) {
    areas_.push_back(Area{std::move(alias), std::move(fields)});
    current_ = static_cast<int>(areas_.size());
    return current_;
  }
  // Replaces the table open in `area` (the stamp moves on, as after closing and reopening).
  void Reopen(int area, std::vector<std::pair<std::string, Value>> fields) {
    At(area).fields = std::move(fields);
    ++At(area).stamp;
  }
  Value& Field(int area, std::string_view name) {
    for (auto& f : At(area).fields) {
      if (f.first == name) return f.second;
    }
    ADD_FAILURE() << "no field " << name;
    static Value none;
    return none;
  }
  Area& At(int area) { return areas_[area - 1]; }

  int CurrentArea() override { return current_; }
  int AreaOfAlias(std::string_view alias) override {
    for (std::size_t i = 0; i < areas_.size(); ++i) {
      if (ToUpper(areas_[i].alias) == ToUpper(alias)) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  int SelectArea(int area) override { return std::exchange(current_, area); }
  int FieldIndex(int area, std::string_view name) override {
    ++field_index_calls;
    if (area < 1 || area > static_cast<int>(areas_.size())) return -1;
    const auto& fields = At(area).fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (ToUpper(fields[i].first) == ToUpper(name)) return static_cast<int>(i);
    }
    return -1;
  }
  unsigned FieldStamp(int area) override {
    return area >= 1 && area <= static_cast<int>(areas_.size()) ? At(area).stamp : 0;
  }
  Value GetField(int area, int index) override { return At(area).fields[index].second; }
  void PutField(int area, int index, const Value& value) override {
    At(area).fields[index].second = value;
  }

  int field_index_calls = 0;

 private:
  std::vector<Area> areas_;
  int current_ = 0;
};

// The host of the running test, for DELETED().
inline FakeFieldHost*& TestHost() {
  static FakeFieldHost* host = nullptr;
  return host;
}

class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table engine registers DELETED(); here it reads the fake's current area.
    Functions().Register(
        "DELETED",
        [](Args) {
          FakeFieldHost* h = TestHost();
          const int area = h != nullptr ? h->CurrentArea() : 0;
          return Value::Logical(area > 0 && h->At(area).deleted);
        },
        Purity::kPure);
    TestHost() = &host_;
    SetFieldHost(&host_);
    Memvars().Clear();
  }
  void TearDown() override {
    SetFieldHost(nullptr);
    TestHost() = nullptr;
    Memvars().Clear();
  }

  // Compiles (failing the test when it does not compile) and evaluates.
  Value Eval(std::string_view text, expr::CompileOptions options = {}) {
    expr::CompileResult r = expr::Compile(text, options);
    EXPECT_TRUE(r.ok()) << text << ": " << r.error.description;
    return r.ok() ? r.expression->Eval() : Value();
  }
  // The text form of the value of `text`, as CVALTOCHAR gives it.
  std::string Show(std::string_view text) { return CVALTOCHAR(Eval(text)); }

  FakeFieldHost host_;
  ScopedSets sets_;
};

}  // namespace xb::expr_test
