// Code blocks written in C++ (NativeBlock) and the block helpers C++ code uses. Blocks compiled
// from text come from xb::expr::CompileBlock (expression.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb {

// A block whose body is a C++ callable; it receives the block's arguments.
class NativeBlock final : public CodeBlock {
 public:
  explicit NativeBlock(std::function<Value(Args)> fn, std::string source = {})
      : fn_(std::move(fn)), source_(std::move(source)) {}
  Value Eval(std::vector<Value> args) override;
  std::string_view Source() const override { return source_; }

 private:
  std::function<Value(Args)> fn_;
  std::string source_;
};

BlockRef MakeNativeBlock(std::function<Value(Args)> fn);

// A block that runs `action`, ignoring its arguments, and yields nil: a menu item's or a
// button's action written in C++.
Value ActionBlock(std::function<void()> action);

// EVAL(): evaluates `block` with `args`. A value that is not a block raises "No exported method"
// (kGenNoMethod, SUBCODE 1004, OPERATION "EVAL") and yields the handler's substitute or nil.
Value EvalValue(const Value& block, std::vector<Value> args = {});

}  // namespace xb
