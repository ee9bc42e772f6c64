// The expression compiler: index keys, FOR conditions, filters, menu actions, report functions
// and every other expression the system keeps as text are compiled once into a tree that
// evaluates fast, then evaluated as often as needed.
//
// Names. A bare name is a block parameter when a block around it declares one; otherwise a field
// of the current work area when the area has one of that name, otherwise a memvar. FIELD->x
// forces a field, M->x and MEMVAR->x a memvar; alias->x is field x of the area open under that
// alias; alias->( expr ) evaluates expr with that area selected and selects the earlier area
// again afterwards (also when a BREAK leaves it). The alias may also come at run time:
// &cAlias->x, ( cAlias )->x, ( nArea )->( expr ). Assigning a bare name that is neither a field
// nor a memvar creates a private memvar.
//
// Macros: &name compiles the text held by the variable `name` (a suffix glued after a dot joins
// it: &cPre.FIX) and evaluates it, or assigns it when it stands left of ":="; &( expr ) does the
// same with the text of expr. A macro sees fields and memvars, not block parameters.
//
// Operators, from the loosest to the tightest binding (all binary ones associate to the left,
// the assignments to the right):
//
//   | level | operators                                   | note                        |
//   |-------|---------------------------------------------|-----------------------------|
//   | 1     | :=  +=  -=  *=  /=                          | right to left               |
//   | 2     | .OR.                                        | short-circuit               |
//   | 3     | .AND.                                       | short-circuit               |
//   | 4     | .NOT.  !                                    | prefix                      |
//   | 5     | =  ==  !=  <>  #  <  <=  >  >=  $           |                             |
//   | 6     | +  -                                        |                             |
//   | 7     | *  /  %                                     |                             |
//   | 8     | **  ^                                       | left to right               |
//   | 9     | unary -  unary +                            | so -2^2 is 4                |
//   | 10    | prefix ++  --                               |                             |
//   | 11    | postfix ++ --, a[i], o:msg, f( ), alias->   |                             |
//
// Functions are called by name through the function table (case does not matter). IIF( c, a, b )
// and IF( c, a, b ) evaluate only the branch chosen. An unknown function is a compile error in
// restricted mode; otherwise it is looked up again when the call runs and, if still unknown,
// raises "Undefined function" (kGenNoFunc, SUBCODE 1001), since stored actions are compiled when
// the menu is built and may name functions registered later.
//
// Restricted mode (index keys, FOR conditions and filters read from files) admits only pure
// functions and no assignment, ++/--, macro or message send; a violation is a compile error.
//
// Errors. Compile returns the error of a text that does not compile: GENCODE kGenSyntax, SUBCODE
// 1449, DESCRIPTION naming the fault, its position (1-based) and the text; kGenNoFunc for an
// unknown or impure function in restricted mode. Runtime faults go through the error handler
// and the failed operation yields the handler's substitute, or nil.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb::expr {

class Node;

// What an expression's value can depend on: the names it reads (fields or variables, as written)
// and the functions it calls, both upper case.
struct ExpressionReads {
  std::vector<std::string> names;
  std::vector<std::string> functions;
};

struct CompileOptions {
  bool restricted = false;
};

class Expression {
 public:
  // `root` shares the ownership of the arena that holds the tree (NodeArena::Share).
  Expression(std::string source, std::shared_ptr<Node> root);
  ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // Evaluates the expression. Not for use from several threads: the tree keeps caches.
  // REQUIRES: the caller keeps the expression alive until Eval returns (a code block made from
  // text keeps its own code alive while it runs).
  Value Eval();
  // The text it was compiled from.
  const std::string& Source() const { return source_; }
  // Whether the expression names something that can be assigned (a name, field, element, data).
  bool Assignable() const;
  // Stores `value` there. REQUIRES: Assignable().
  void Assign(const Value& value);
  // What the value depends on; nullopt when the expression reads through anything but plain names
  // and function calls (an alias, a macro, a message, a block...).
  std::optional<ExpressionReads> Reads() const;

 private:
  std::string source_;
  std::shared_ptr<Node> root_;
};

using ExpressionRef = std::shared_ptr<Expression>;

struct CompileResult {
  ExpressionRef expression;  // nullptr when the text did not compile
  Error error;               // why, when it did not
  bool ok() const { return expression != nullptr; }
};

CompileResult Compile(std::string_view text, CompileOptions options = {});

// Compiles; a text that does not compile raises its error through the handler and gives
// nullptr when the handler returns.
ExpressionRef CompileOrRaise(std::string_view text, CompileOptions options = {});

// Compiles and evaluates `text` once. A compile error goes through the handler; the result is
// then the handler's substitute, or nil.
Value Evaluate(std::string_view text);

// A code block from text, as the system compiles stored actions: "{|a, b| ... }" (blanks allowed
// between "{" and "|") gives that block; any other text is taken as the body of a block without
// parameters. A text that does not compile raises its error; nullptr when the handler returns.
BlockRef CompileBlock(std::string_view text);

// TYPE(): the type letter of the value of `text`, "UE" when it does not compile, "UI" when it
// calls anything but pure functions (it is not run then), "U" when it fails when run.
std::string TypeOfText(std::string_view text);

// Caps the work that evaluations may do from now on (0, the default: no cap), in units: each
// function, method and block call is one, each error raised is one, and so is each KiB of text
// and each 64 items of an array (with the KiBs of the texts in it) that a function or a method
// is given or gives back, that an operator works on, or that a macro compiles. Past the cap
// every further call, operator and macro raises "Operation too complex" (kGenComplex) and gives
// the handler's answer without running. For callers that evaluate untrusted text in bounded
// time (the fuzz targets), together with a small memory cap (memory.h), which bounds what one
// unit can cost.
void SetWorkBudget(uint64_t units);
// Counts work that a function does beyond what its arguments and its result show (a date
// conversion follows the date format, which may be long) against the budget: true when within
// it (always, without a budget); false past it, after raising "Operation too complex".
bool ChargeWork(uint64_t units);

// Registers EVAL, IIF, BREAK, NETERR, PROCNAME, PROCLINE, ERRORLEVEL and TYPE. PROCNAME(n) and
// PROCLINE(n) count from the function that called them in an expression (the evaluator pushes a
// frame for each call it makes, PROCNAME's own included).
void RegisterExpressionFunctions(FunctionTable& table);

// The module "expressions" (needs "runtime"): the functions above.
Module ExpressionModule();

}  // namespace xb::expr
