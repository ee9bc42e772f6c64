/*
 * Compiles text into expression trees held by Expression objects, then evaluates or assigns
 * through them, each call with a fresh Ctx, so only the nodes' own caches carry over between
 * calls. Code blocks are built from text either by evaluating a block literal once or by wrapping
 * the tree as a block body. TYPE() parses the text twice, plainly and then restricted, and runs it
 * under a handler that throws. Compile errors go through RaiseCompileError, which yields the
 * handler's substitute or nil. The runtime functions of this layer are registered for the
 * "expressions" module.
 */
#include "platform/xbase/expression.h"

#include <utility>

#include "platform/xbase/call_stack.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expr_node.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/parser.h"
#include "platform/xbase/text.h"

namespace xb::expr {
namespace {

// Whether the text starts as a block literal: "{", blanks, "|".
bool LooksLikeBlock(std::string_view s) {
  // For example, " { |a| a }" trims to "{ |a| a }", loses "{", and trims again to "|a| a }", which
  // gives true; "{1,2}" gives false.
  s = TrimWhiteSpace(s);
  if (s.empty() || s.front() != '{') return false;
  s.remove_prefix(1);
  return TrimWhiteSpace(s).starts_with('|');
}

Value RaiseCompileError(Error error) {
  ErrorAnswer answer = RaiseError(error);
  return answer.kind == ErrorAnswer::kSubstitute ? answer.value : Value();
}

// TYPE() runs the text under a handler that throws this, so that any error ends the evaluation.
struct TypeFailure {};

Value FnEval(Args args) {
  auto all = args.all();
  std::vector<Value> rest;
  // The arguments after the first become the block's parameters; EVAL(b) alone passes an empty
  // vector.
  if (all.size() > 1) rest.assign(all.begin() + 1, all.end());
  return EvalValue(args[0], std::move(rest));
}

Value FnIif(Args args) {
  if (!args[0].IsLogical()) {
    Value c = RaiseBase(kGenArg, 1066, "Argument error", "conditional", {args[0]}, true);
    // The handler's answer picks the second argument only when it is logical and true; any other
    // substitute, nil included, picks the third.
    return c.IsLogical() && c.logical() ? args[1] : args[2];
  }
  return args[0].logical() ? args[1] : args[2];
}

Value FnBreak(Args args) { throw Break{args[0]}; }

Value FnNetErr(Args args) {
  const bool previous = NetErr();
  if (args[0].IsLogical()) SetNetErr(args[0].logical());
  return Value::Logical(previous);
}

// The evaluator pushes a frame for PROCNAME() itself; level 0 is the frame below it.
std::size_t CallerLevel(const Value& level) {
  // With a nil argument AsNumber(0) gives 0, so the level is 1; PROCNAME(2) asks for level 3; a
  // negative level counts as 0.
  const double n = level.AsNumber(0);
  return 1 + (n > 0 ? static_cast<std::size_t>(n) : 0);
}

Value FnProcName(Args args) { return Value::Text(ProcName(CallerLevel(args[0]))); }
Value FnProcLine(Args args) { return Value::Int(ProcLine(CallerLevel(args[0]))); }

Value FnErrorLevel(Args args) {
  const int previous = ErrorLevel();
  // A non-numeric argument only reads the level; a fractional one is truncated.
  if (args[0].IsNumber()) SetErrorLevel(static_cast<int>(args[0].num()));
  return Value::Int(previous);
}

Value FnType(Args args) {
  if (!args[0].IsText()) return RaiseBase(kGenArg, 1121, "Argument error", "TYPE", {args[0]}, true);
  return Value::Text(TypeOfText(args[0].text()));
}

}  // namespace

Expression::Expression(std::string source, std::shared_ptr<Node> root)
    : source_(std::move(source)), root_(std::move(root)) {}

Expression::~Expression() = default;

Value Expression::Eval() {
  Ctx ctx;
  return GuardAllocation("expression", [&] { return root_->Eval(ctx); });
}

bool Expression::Assignable() const { return root_->Assignable(); }

std::optional<ExpressionReads> Expression::Reads() const {
  ExpressionReads reads;
  if (!root_->ListReads(reads)) return std::nullopt;
  return reads;
}

void Expression::Assign(const Value& value) {
  Ctx ctx;
  root_->Assign(ctx, value);
}

CompileResult Compile(std::string_view text, CompileOptions options) {
  CompileResult result;
  Tree tree = Parse(text, options, result.error);
  // A null root means the parse failed and result.error says why; the shared root keeps the arena
  // alive for as long as the Expression lives.
  if (tree.root != nullptr) {
    result.expression =
        std::make_shared<Expression>(std::string(text), tree.arena->Share(tree.root));
  }
  return result;
}

ExpressionRef CompileOrRaise(std::string_view text, CompileOptions options) {
  CompileResult r = Compile(text, options);
  // When the handler returns, r.expression is still nullptr, and that is what the caller gets.
  if (!r.ok()) RaiseCompileError(std::move(r.error));
  return r.expression;
}

Value Evaluate(std::string_view text) {
  CompileResult r = Compile(text);
  if (!r.ok()) return RaiseCompileError(std::move(r.error));
  return r.expression->Eval();
}

BlockRef CompileBlock(std::string_view text) {
  Error error;
  Tree tree = Parse(text, CompileOptions{}, error);
  if (tree.root == nullptr) {
    RaiseCompileError(std::move(error));
    return nullptr;
  }
  // The text's shape and the parsed root must both say block literal; then the literal is
  // evaluated once for its block. Anything else becomes a parameterless body, e.g. "a+1" gets the
  // source "{|| a+1 }".
  if (LooksLikeBlock(text) && tree.root->IsBlockLiteral()) {
    Ctx ctx;
    Value block = tree.root->Eval(ctx);
    return block.block();
  }
  BlockCode* code = tree.arena->Make<BlockCode>();
  code->body.push_back(tree.root);
  code->source = "{|| " + std::string(TrimWhiteSpace(text)) + " }";
  return std::make_shared<CompiledBlock>(tree.arena->Share<const BlockCode>(code), nullptr);
}

std::string TypeOfText(std::string_view text) {
  // TYPE() of a text that calls TYPE() on itself would recurse without end.
  DepthGuard guard;
  if (!guard.ok()) return "U";
  Error error;
  // The plain parse tells syntax errors ("UE") apart from what only restricted mode rejects
  // ("UI"); neither case runs the text.
  if (Parse(text, CompileOptions{}, error).root == nullptr) return "UE";
  const Tree tree = Parse(text, CompileOptions{.restricted = true}, error);
  if (tree.root == nullptr) return "UI";
  // Any runtime error throws TypeFailure and ends the run, instead of letting a substitute carry
  // it on; the previous handler is restored on every exit, rethrown exceptions such as Break
  // included.
  ErrorHandler previous =
      SetErrorHandler([](Error&) -> ErrorAnswer { throw TypeFailure{}; });
  std::string letter;
  try {
    Ctx ctx;
    letter = std::string(1, tree.root->Eval(ctx).TypeLetter());
  } catch (const TypeFailure&) {
    letter = "U";
  } catch (...) {
    SetErrorHandler(std::move(previous));
    throw;
  }
  SetErrorHandler(std::move(previous));
  return letter;
}

// The purity given here decides what restricted mode admits: only IIF, PROCNAME, PROCLINE and TYPE
// are pure.
void RegisterExpressionFunctions(FunctionTable& table) {
  table.Register("EVAL", FnEval, Purity::kImpure);
  table.Register("IIF", FnIif, Purity::kPure);
  table.Register("BREAK", FnBreak, Purity::kImpure);
  table.Register("NETERR", FnNetErr, Purity::kImpure);
  table.Register("PROCNAME", FnProcName, Purity::kPure);
  table.Register("PROCLINE", FnProcLine, Purity::kPure);
  table.Register("ERRORLEVEL", FnErrorLevel, Purity::kImpure);
  table.Register("TYPE", FnType, Purity::kPure);
}

Module ExpressionModule() {
  return {.name = "expressions",
          .needs = {"runtime"},
          .register_functions = RegisterExpressionFunctions};
}

}  // namespace xb::expr
