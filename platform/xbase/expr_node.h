// The compiled form of an expression: a tree of nodes, each evaluating itself. Internal to the
// expression compiler (parser.cpp builds the tree, expression.cpp runs it).
//
// What is resolved once, at compile time: block parameters (to a depth and a slot), functions
// (to their function-table entry), operators (to a node class each). What is resolved on first
// use and cached: the field index of a name, keyed by field host, area and the area's FieldStamp;
// the memvar a name denotes, keyed by the memvar table's generation; a macro's compiled text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::expr {

struct ExpressionReads;

// The parameters of one running code block.
struct Env {
  std::vector<Value> vars;
  Env* outer = nullptr;  // the environment the block was created in
  std::shared_ptr<Env> outer_owner;  // keeps `outer` alive when this Env is on the heap
};

struct Ctx {
  Env* env = nullptr;  // nullptr outside code blocks
  // Set when `env` lives on the heap, so that a block created here may keep it.
  const std::shared_ptr<Env>* env_owner = nullptr;
};

class Node {
 public:
  virtual ~Node() = default;
  virtual Value Eval(Ctx& ctx) = 0;
  // Whether the node may stand left of ":=" (a variable, field, element, data or macro).
  virtual bool Assignable() const { return false; }
  // Stores `value`. REQUIRES: Assignable().
  virtual void Assign(Ctx& ctx, const Value& value) {}
  // Whether the node is a block literal "{|...| ... }".
  virtual bool IsBlockLiteral() const { return false; }
  // The value of a constant node (a literal, NIL), which the compiler may fold into; nullptr for
  // every other node.
  virtual Value* Constant() { return nullptr; }
  // Adds the names the node reads and the functions it calls to `reads`; false when it reads
  // through anything else (an alias, a macro, a message, a block, a parameter, an element).
  virtual bool ListReads(ExpressionReads&) const { return false; }

  int height = 1;  // of the subtree; bounded by the compiler so evaluation cannot run deep
};

using NodePtr = std::unique_ptr<Node>;

// The code of a block literal, shared by every block value made from it.
struct BlockCode {
  int param_count = 0;
  // The body makes blocks of its own, which may keep the parameters: they go on the heap.
  bool makes_blocks = false;
  std::vector<NodePtr> body;
  std::string source;
};

class CompiledBlock final : public CodeBlock {
 public:
  CompiledBlock(std::shared_ptr<const BlockCode> code, std::shared_ptr<Env> captured)
      : code_(std::move(code)), captured_(std::move(captured)) {}
  Value Eval(std::vector<Value> args) override;
  std::string_view Source() const override { return code_->source; }

 private:
  std::shared_ptr<const BlockCode> code_;
  std::shared_ptr<Env> captured_;
};

// Raises a runtime error of subsystem "BASE" and returns the handler's substitute, or nil.
Value RaiseBase(int gencode, int subcode, std::string description, std::string operation,
                std::vector<Value> args = {}, bool has_args = false);

// Counts nested block and macro evaluations; past the limit the evaluation fails with an error
// instead of exhausting the C++ stack.
class DepthGuard {
 public:
  DepthGuard();
  ~DepthGuard();
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  int* depth_;  // the count of the context current when the guard was made
  bool ok_;
};

inline constexpr int kMaxHeight = 120;      // tree height of one compiled text
inline constexpr int kMaxEvalDepth = 150;   // nested block and macro evaluations

}  // namespace xb::expr

namespace xb::expr {

enum class UnaryOp : uint8_t { kNegate, kPlus, kNot };
enum class BinaryOp : uint8_t {
  kAdd, kSub, kMul, kDiv, kMod, kPow,
  kEq, kExactEq, kNotEq, kLess, kLessEq, kGreater, kGreaterEq, kContains,
  kAnd, kOr,
};

// Node factories. Names are upper case. Each sets the node's height.
NodePtr MakeConst(Value value);
NodePtr MakeParam(int depth, int index);  // parameter `index` of the block `depth` levels out
NodePtr MakeName(std::string name);         // a field of the current area, else a memvar
NodePtr MakeField(std::string name);        // FIELD->name
NodePtr MakeMemvar(std::string name);       // M->name, MEMVAR->name
NodePtr MakeAliasField(std::string alias, std::string name);
NodePtr MakeAliasExpr(std::string alias, NodePtr inner);
// The same with the alias given at run time by `alias`: a text (the alias) or a number (the area).
NodePtr MakeAliasField(NodePtr alias, std::string name);
NodePtr MakeAliasExpr(NodePtr alias, NodePtr inner);
NodePtr MakeMacro(NodePtr text, std::string suffix);
NodePtr MakeUnary(UnaryOp op, NodePtr operand);
NodePtr MakeBinary(BinaryOp op, NodePtr left, NodePtr right);
// t1 op t2 op ... for the operators that may chain without nesting: "+", .AND. and .OR.
// (a filter may join hundreds of conditions). REQUIRES: two or more terms.
NodePtr MakeChain(BinaryOp op, std::vector<NodePtr> terms);
// Adds the constant `term` into the constant `sum` as "+" gives it at run time, when both are
// numbers or both texts and the sum stays within the text and memory limits; otherwise changes
// nothing and returns false, and the addition is left to run time (with its error, if any).
bool FoldAdd(Node& sum, Node& term);
inline bool Chains(BinaryOp op) {
  return op == BinaryOp::kAdd || op == BinaryOp::kAnd || op == BinaryOp::kOr;
}
// target := value; with `compound`, target := target <op> value.
NodePtr MakeAssign(NodePtr target, NodePtr value, const BinaryOp* compound);
NodePtr MakeIncDec(NodePtr target, bool increment, bool prefix);
NodePtr MakeList(std::vector<NodePtr> items);
NodePtr MakeIif(NodePtr condition, NodePtr if_true, NodePtr if_false);
NodePtr MakeArray(std::vector<NodePtr> items);
NodePtr MakeIndex(NodePtr array, NodePtr index);
// `info` may be nullptr: the function is then looked up when the call runs.
NodePtr MakeCall(std::string name, const FunctionInfo* info, std::vector<NodePtr> args);
NodePtr MakeSend(NodePtr object, std::string message, std::vector<NodePtr> args);
NodePtr MakeBlock(std::shared_ptr<const BlockCode> code);

}  // namespace xb::expr
