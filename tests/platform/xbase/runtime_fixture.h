// Test helpers for the runtime's operators and built-in functions: calling a built-in by name,
// recording the errors raised and answering them, and code blocks written in C++.
#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/value.h"

namespace xb::runtime_test {

// Calls the built-in `name` as an expression would.
inline Value Call(std::string_view name, std::vector<Value> args = {}) {
  static FunctionTable* table = [] {
    static FunctionTable t;
    RegisterRuntimeFunctions(t);
    return &t;
  }();
  const FunctionInfo* f = table->Find(name);
  EXPECT_NE(f, nullptr) << name << " is not registered";
  if (f == nullptr) return Value();
  return f->fn(Args(std::span<Value>(args)));
}

inline Value N(double v) { return Value::Num(v); }
inline Value T(std::string_view s) { return Value::Text(s); }
inline Value D(int y, int m, int d) { return Value::FromDate(Date::FromYmd(y, m, d)); }
inline Value L(bool b) { return Value::Logical(b); }
inline Value A(std::vector<Value> items) { return Value::NewArray(std::move(items)); }

// Installs an error handler for its lifetime that records every error and answers with
// `answer` (kDefault unless told).
class ErrorRecorder {
 public:
  explicit ErrorRecorder(ErrorAnswer answer = {}) : answer_(std::move(answer)) {
    previous_ = SetErrorHandler([this](Error& e) {
      errors.push_back(e);
      return answer_;
    });
  }
  ~ErrorRecorder() { SetErrorHandler(std::move(previous_)); }
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;

  static ErrorAnswer Substitute(Value v) { return {ErrorAnswer::kSubstitute, std::move(v)}; }

  std::vector<Error> errors;

 private:
  ErrorAnswer answer_;
  ErrorHandler previous_;
};

// A code block written in C++.
class FnBlock final : public CodeBlock {
 public:
  explicit FnBlock(std::function<Value(std::vector<Value>&)> fn) : fn_(std::move(fn)) {}
  Value Eval(std::vector<Value> args) override { return fn_(args); }

 private:
  std::function<Value(std::vector<Value>&)> fn_;
};

inline Value Block(std::function<Value(std::vector<Value>&)> fn) {
  return Value::FromBlock(std::make_shared<FnBlock>(std::move(fn)));
}

}  // namespace xb::runtime_test
