/*
 * Wraps C++ callables as code blocks and evaluates block values for EVAL(), raising a
 * substitutable error for anything else.
 */
#include "platform/xbase/codeblock.h"

#include "platform/xbase/error.h"

namespace xb {

// Args views the argument vector, which lives for the duration of the call.
Value NativeBlock::Eval(std::vector<Value> args) { return fn_(Args(std::span<Value>(args))); }

BlockRef MakeNativeBlock(std::function<Value(Args)> fn) {
  return std::make_shared<NativeBlock>(std::move(fn));
}

Value ActionBlock(std::function<void()> action) {
  return Value::FromBlock(MakeNativeBlock([action = std::move(action)](Args) {
    action();
    return Value();
  }));
}

Value EvalValue(const Value& block, std::vector<Value> args) {
  // A block value holding a null pointer is also treated as no block.
  if (block.IsBlock() && block.block() != nullptr) return block.block()->Eval(std::move(args));
  Error e;
  e.gencode = kGenNoMethod;
  e.subcode = 1004;
  e.description = "No exported method";
  e.operation = "EVAL";
  // The offending value is passed as the error's argument.
  return RaiseSubstitutable(e, {block});
}

}  // namespace xb
