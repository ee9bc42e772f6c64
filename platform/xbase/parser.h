// The parser of xBase expressions: tokens (lexer.h) to the node tree (expr_node.h). Recursive
// descent, one function per grammar rule, with the binary operators climbed by the precedence
// table in expression.h.
#pragma once

#include <string_view>

#include "platform/xbase/error.h"
#include "platform/xbase/expr_node.h"
#include "platform/xbase/expression.h"

namespace xb::expr {

// Parses `text`. Returns the tree, or one whose root is nullptr (and no arena) with `error` set
// (GENCODE kGenSyntax, or kGenNoFunc for a function that restricted mode cannot call). Nesting
// deeper than the evaluator allows is a syntax error, so that no text can exhaust the stack.
Tree Parse(std::string_view text, const CompileOptions& options, Error& error);

}  // namespace xb::expr
