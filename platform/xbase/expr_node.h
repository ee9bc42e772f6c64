// The compiled form of an expression: a tree of nodes, each evaluating itself. Internal to the
// expression compiler (parser.cpp builds the tree, expression.cpp runs it).
//
// What is resolved once, at compile time: block parameters (to a depth and a slot), functions
// (to their function-table entry), operators (to a node class each). What is resolved on first
// use and cached: the field index of a name, keyed by field host, area and the area's FieldStamp;
// the memvar a name denotes, keyed by the memvar table's generation; a macro's compiled text.
//
// Every node of one compile lives in that compile's NodeArena (node_arena.h): a node borrows its
// children, and whatever keeps a node past the compile (an Expression, a block's code) holds the
// arena through a shared pointer. A bare name is one node per compile, shared by its uses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/context.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/node_arena.h"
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
  // The evaluator's counts (the work budget), looked up once an evaluation rather than once a
  // node.
  EvalCounts* counts = &CurrentContext().eval;
};

// Made only in a NodeArena, which destroys it; a node class that owns nothing needs no destructor
// to run.
class Node {
 public:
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

 protected:
  ~Node() = default;
};

// The code of a block literal, shared by every block value made from it. It lives in the arena of
// the compile that made it; a block value keeps that arena.
struct BlockCode {
  int param_count = 0;
  // The body makes blocks of its own, which may keep the parameters: they go on the heap.
  bool makes_blocks = false;
  std::vector<Node*> body;
  std::string source;
};

// A compiled text: its root, and the arena that holds every node of it.
struct Tree {
  std::shared_ptr<NodeArena> arena;
  Node* root = nullptr;
};

class CompiledBlock final : public CodeBlock {
 public:
  // `code` keeps the arena that holds it (NodeArena::Share).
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

// Node factories: each makes its node in `arena` and sets its height. Names are upper case.
Node* MakeConst(NodeArena& arena, Value value);
// Parameter `index` of the block `depth` levels out.
Node* MakeParam(NodeArena& arena, int depth, int index);
// A field of the current area, else a memvar. The node keeps its caches for the name, so one
// node may serve every use of the name in the compile.
Node* MakeName(NodeArena& arena, std::string_view name);
Node* MakeField(NodeArena& arena, std::string_view name);   // FIELD->name
Node* MakeMemvar(NodeArena& arena, std::string_view name);  // M->name, MEMVAR->name
Node* MakeAliasField(NodeArena& arena, std::string alias, std::string name);
Node* MakeAliasExpr(NodeArena& arena, std::string alias, Node* inner);
// The same with the alias given at run time by `alias`: a text (the alias) or a number (the area).
Node* MakeAliasField(NodeArena& arena, Node* alias, std::string name);
Node* MakeAliasExpr(NodeArena& arena, Node* alias, Node* inner);
Node* MakeMacro(NodeArena& arena, Node* text, std::string suffix);
Node* MakeUnary(NodeArena& arena, UnaryOp op, Node* operand);
Node* MakeBinary(NodeArena& arena, BinaryOp op, Node* left, Node* right);
// t1 op t2 op ... for the operators that may chain without nesting: "+", .AND. and .OR.
// (a filter may join hundreds of conditions). REQUIRES: two or more terms.
Node* MakeChain(NodeArena& arena, BinaryOp op, std::vector<Node*> terms);
// Adds the constant `term` into the constant `sum` as "+" gives it at run time, when both are
// numbers or both texts and the sum stays within the text and memory limits; otherwise changes
// nothing and returns false, and the addition is left to run time (with its error, if any).
bool FoldAdd(Node& sum, Node& term);
inline bool Chains(BinaryOp op) {
  return op == BinaryOp::kAdd || op == BinaryOp::kAnd || op == BinaryOp::kOr;
}
// target := value; with `compound`, target := target <op> value.
Node* MakeAssign(NodeArena& arena, Node* target, Node* value, const BinaryOp* compound);
Node* MakeIncDec(NodeArena& arena, Node* target, bool increment, bool prefix);
Node* MakeList(NodeArena& arena, std::vector<Node*> items);
Node* MakeIif(NodeArena& arena, Node* condition, Node* if_true, Node* if_false);
Node* MakeArray(NodeArena& arena, std::vector<Node*> items);
Node* MakeIndex(NodeArena& arena, Node* array, Node* index);
// `info` may be nullptr: the function is then looked up when the call runs.
Node* MakeCall(NodeArena& arena, std::string name, const FunctionInfo* info,
               std::vector<Node*> args);
Node* MakeSend(NodeArena& arena, Node* object, std::string message, std::vector<Node*> args);
// REQUIRES: `code` was made in `arena`.
Node* MakeBlock(NodeArena& arena, const BlockCode* code);

}  // namespace xb::expr
