// What the files of the expression nodes share while evaluating (not for use outside
// platform/xbase): the work budget and the nodes' heights.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/xbase/expr_node.h"

namespace xb::expr {

// The work budget (SetWorkBudget). Whether one is set is asked first, so that evaluations
// without one (every evaluation of the programs) do not weigh their values.
bool BudgetSet(const Ctx& ctx);

// Counts `units` of work against the budget; false (after raising) past it.
bool WithinBudget(EvalCounts& counts, uint64_t units = 1);

// The units of work that handling `v` stands for: a KiB of text; 64 items of an array, and the
// KiBs of the texts in it (a text shared by every item counts once per item).
uint64_t WorkOf(const Value& v);
uint64_t WorkOf(std::span<const Value> values);

// A node's height: one more than its highest child's.
int HeightOf(std::initializer_list<const Node*> children);
int HeightOf(const std::vector<Node*>& children);

// Gives `node` its height and returns it.
Node* Finish(Node* node, int height);

}  // namespace xb::expr
