#include "platform/xbase/expr_node.h"

#include <algorithm>
#include <utility>

#include "platform/xbase/call_stack.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/object.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/text.h"

namespace xb::expr {
namespace {

// The work budget (SetWorkBudget). Whether one is set is asked first, so that evaluations
// without one (every evaluation of the programs) do not weigh their values.
bool BudgetSet(const Ctx& ctx) { return ctx.counts->work_budget != 0; }

// Counts `units` of work against the budget; false (after raising) past it.
bool WithinBudget(EvalCounts& counts, uint64_t units = 1) {
  if (counts.work_budget == 0) return true;
  counts.work += units;
  if (counts.work <= counts.work_budget) return true;
  RaiseBase(kGenComplex, 0, "Operation too complex", "");
  return false;
}

// The units of work that handling `v` stands for: a KiB of text; 64 items of an array, and the
// KiBs of the texts in it (a text shared by every item counts once per item).
uint64_t WorkOf(const Value& v) {
  if (v.IsText()) return v.text().size() >> 10;
  if (!v.IsArray()) return 0;
  const std::vector<Value>& items = v.array()->items;
  uint64_t text_bytes = 0;
  for (const Value& item : items) {
    if (item.IsText()) text_bytes += item.text().size();
  }
  return (items.size() >> 6) + (text_bytes >> 10);
}

uint64_t WorkOf(std::span<const Value> values) {
  uint64_t units = 0;
  for (const Value& v : values) units += WorkOf(v);
  return units;
}

int HeightOf(std::initializer_list<const Node*> children) {
  int h = 0;
  for (const Node* c : children) {
    if (c != nullptr) h = std::max(h, c->height);
  }
  return h + 1;
}

int HeightOf(const std::vector<Node*>& children) {
  int h = 0;
  for (const Node* c : children) {
    if (c != nullptr) h = std::max(h, c->height);
  }
  return h + 1;
}

Node* Finish(Node* node, int height) {
  node->height = height;
  return node;
}

// The evaluated arguments of a call, in place on the stack for the usual few arguments (no
// default construction and reassignment of each one); an argument left out ("F( a, , b )") is
// nil.
class ArgBuffer {
 public:
  ArgBuffer(Ctx& ctx, const std::vector<Node*>& args) : n_(args.size()) {
    if (n_ > kSmall) {
      big_.reserve(n_);
      for (Node* a : args) big_.push_back(a != nullptr ? a->Eval(ctx) : Value());
      data_ = big_.data();
      return;
    }
    data_ = reinterpret_cast<Value*>(small_);
    // A BREAK out of an argument leaves the constructor: the values built so far are destroyed
    // here, since the destructor will not run.
    try {
      for (Node* a : args) {
        new (data_ + built_) Value(a != nullptr ? a->Eval(ctx) : Value());
        ++built_;
      }
    } catch (...) {
      Destroy();
      throw;
    }
  }
  ~ArgBuffer() { Destroy(); }
  ArgBuffer(const ArgBuffer&) = delete;
  ArgBuffer& operator=(const ArgBuffer&) = delete;

  std::span<Value> span() { return {data_, n_}; }

 private:
  void Destroy() {
    for (std::size_t i = 0; i < built_; ++i) data_[i].~Value();
    built_ = 0;
  }

  static constexpr std::size_t kSmall = 4;
  std::size_t n_;
  std::size_t built_ = 0;  // values constructed in small_
  Value* data_ = nullptr;
  alignas(Value) unsigned char small_[kSmall * sizeof(Value)];
  std::vector<Value> big_;
};

// -- field lookup

// The field index of one name in the last `kAreas` areas it was looked up in, the latest first.
template <int kAreas>
class FieldCache {
 public:
  // The index of field `name` in `area` of `host`, -1 when there is none.
  int Index(FieldHost* host, int area, std::string_view name) {
    const unsigned stamp = host->FieldStamp(area);
    const Slot& last = slots_[0];
    if (last.host == host && last.area == area && last.stamp == stamp) return last.index;
    return Refresh(host, area, stamp, name);
  }

 private:
  struct Slot {
    FieldHost* host = nullptr;
    int area = -1;
    unsigned stamp = 0;
    int index = -1;
  };

  // Brings the area's slot to the front, looking the name up again unless the slot is current;
  // an area not kept takes the place of the one asked about longest ago.
  [[gnu::noinline]] int Refresh(FieldHost* host, int area, unsigned stamp,
                                std::string_view name) {
    int i = 0;
    while (i < kAreas - 1 && !(slots_[i].host == host && slots_[i].area == area)) ++i;
    Slot slot = slots_[i];
    for (; i > 0; --i) slots_[i] = slots_[i - 1];
    if (slot.host != host || slot.area != area || slot.stamp != stamp) {
      slot = Slot{host, area, stamp, host->FieldIndex(area, name)};
    }
    slots_[0] = slot;
    return slot.index;
  }

  Slot slots_[kAreas];
};

class MemvarCache {
 public:
  Value* Find(std::string_view name) {
    MemvarTable& t = Memvars();
    if (t.generation() != generation_) {
      generation_ = t.generation();
      value_ = t.Find(name);
    }
    return value_;
  }

 private:
  uint64_t generation_ = 0;
  Value* value_ = nullptr;
};

Value NoVariable(std::string_view name) {
  return RaiseBase(kGenNoVar, 1003, "Variable does not exist", std::string(name));
}

Value NoAlias(const std::string& alias) {
  return RaiseBase(kGenNoAlias, 1002, "Alias does not exist", alias);
}

// Lists what every node of `nodes` reads (an omitted argument reads nothing).
bool AllRead(const std::vector<Node*>& nodes, ExpressionReads& reads) {
  for (const Node* n : nodes) {
    if (n != nullptr && !n->ListReads(reads)) return false;
  }
  return true;
}

// -- leaves

class ConstNode final : public Node {
 public:
  explicit ConstNode(Value v) : value_(std::move(v)) {}
  Value Eval(Ctx&) override { return value_; }
  bool ListReads(ExpressionReads&) const override { return true; }
  Value* Constant() override { return &value_; }

 private:
  Value value_;
};

class ParamNode final : public Node {
 public:
  ParamNode(int depth, int index) : depth_(depth), index_(index) {}
  Value Eval(Ctx& ctx) override {
    Value* v = Slot(ctx);
    return v != nullptr ? *v : Value();
  }
  bool Assignable() const override { return true; }
  void Assign(Ctx& ctx, const Value& value) override {
    if (Value* v = Slot(ctx)) *v = value;
  }

 private:
  Value* Slot(Ctx& ctx) {
    Env* env = ctx.env;
    for (int d = 0; d < depth_ && env != nullptr; ++d) env = env->outer;
    if (env == nullptr || static_cast<std::size_t>(index_) >= env->vars.size()) return nullptr;
    return &env->vars[index_];
  }

  int depth_;  // how many blocks out the parameter's block is
  int index_;
};

// The parser makes one for each name of a compile and shares it among the name's uses: its caches
// are answers for the name, whichever use asks.
class NameNode final : public Node {
 public:
  explicit NameNode(std::string_view name) : name_(name) {}
  bool ListReads(ExpressionReads& reads) const override {
    reads.names.push_back(ToUpper(name_));
    return true;
  }

  Value Eval(Ctx&) override {
    if (FieldHost* host = CurrentFieldHost()) {
      const int area = host->CurrentArea();
      if (area > 0) {
        const int index = fields_.Index(host, area, name_);
        if (index >= 0) return host->GetField(area, index);
      }
    }
    if (Value* v = memvar_.Find(name_)) return *v;
    return NoVariable(name_);
  }

  bool Assignable() const override { return true; }
  void Assign(Ctx&, const Value& value) override {
    if (FieldHost* host = CurrentFieldHost()) {
      const int area = host->CurrentArea();
      if (area > 0) {
        const int index = fields_.Index(host, area, name_);
        if (index >= 0) {
          host->PutField(area, index, value);
          return;
        }
      }
    }
    if (Value* v = memvar_.Find(name_)) {
      *v = value;
    } else {
      Memvars().Set(name_, value);
    }
  }

 private:
  std::string_view name_;  // in the arena
  // A shared node may be read in several areas ("Diario->( SUBCTA ) = Mayor->( SUBCTA )").
  FieldCache<4> fields_;
  MemvarCache memvar_;
};

class FieldNode final : public Node {
 public:
  explicit FieldNode(std::string_view name) : name_(name) {}
  bool ListReads(ExpressionReads& reads) const override {
    reads.names.push_back(ToUpper(name_));
    return true;
  }

  Value Eval(Ctx&) override {
    int area = 0;
    const int index = Resolve(area);
    if (index < 0) return NoVariable(name_);
    return CurrentFieldHost()->GetField(area, index);
  }
  bool Assignable() const override { return true; }
  void Assign(Ctx&, const Value& value) override {
    int area = 0;
    const int index = Resolve(area);
    if (index < 0) {
      NoVariable(name_);
      return;
    }
    CurrentFieldHost()->PutField(area, index, value);
  }

 private:
  int Resolve(int& area) {
    FieldHost* host = CurrentFieldHost();
    if (host == nullptr) return -1;
    area = host->CurrentArea();
    return area > 0 ? fields_.Index(host, area, name_) : -1;
  }

  std::string_view name_;  // in the arena
  FieldCache<1> fields_;
};

class MemvarNode final : public Node {
 public:
  explicit MemvarNode(std::string_view name) : name_(name) {}
  Value Eval(Ctx&) override {
    if (Value* v = memvar_.Find(name_)) return *v;
    return NoVariable(name_);
  }
  bool Assignable() const override { return true; }
  void Assign(Ctx&, const Value& value) override {
    if (Value* v = memvar_.Find(name_)) {
      *v = value;
    } else {
      Memvars().Set(name_, value);
    }
  }

 private:
  std::string_view name_;  // in the arena
  MemvarCache memvar_;
};

// The alias of alias->x: a name written in the text, or an expression that gives the alias as
// a text or the area as a number (&cAlias->x, (cAlias)->x, (nArea)->x).
class AliasRef {
 public:
  explicit AliasRef(std::string name) : name_(std::move(name)) {}
  explicit AliasRef(Node* source) : source_(source) {}

  // The area, or 0 after raising "Alias does not exist", with the handler's answer in `failed`.
  int Area(Ctx& ctx, FieldHost* host, Value& failed) {
    if (source_ == nullptr) {
      const int area = host != nullptr ? host->AreaOfAlias(name_) : 0;
      if (area <= 0) failed = NoAlias(name_);
      return area;
    }
    Value v = source_->Eval(ctx);
    int area = 0;
    std::string shown;
    if (v.IsNumber()) {
      const double n = v.num();
      area = n >= 1 && n <= 65535 && host != nullptr ? static_cast<int>(n) : 0;
      shown = std::to_string(static_cast<long long>(n));
    } else if (v.IsText()) {
      std::string_view text = v.text();
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      shown = ToUpper(text);
      area = host != nullptr && !shown.empty() ? host->AreaOfAlias(shown) : 0;
    }
    if (area <= 0) failed = NoAlias(shown);
    return area;
  }
  // The alias as the text shows it, for messages.
  std::string Shown() const { return source_ == nullptr ? name_ : "(...)"; }
  int height() const { return source_ != nullptr ? source_->height : 0; }

 private:
  std::string name_;
  Node* source_ = nullptr;
};

class AliasFieldNode final : public Node {
 public:
  AliasFieldNode(AliasRef alias, std::string name)
      : alias_(std::move(alias)), name_(std::move(name)) {}

  Value Eval(Ctx& ctx) override {
    FieldHost* host = CurrentFieldHost();
    Value failed;
    const int area = alias_.Area(ctx, host, failed);
    if (area <= 0) return failed;
    const int index = fields_.Index(host, area, name_);
    if (index < 0) return NoVariable(alias_.Shown() + "->" + name_);
    return host->GetField(area, index);
  }
  bool Assignable() const override { return true; }
  void Assign(Ctx& ctx, const Value& value) override {
    FieldHost* host = CurrentFieldHost();
    Value failed;
    const int area = alias_.Area(ctx, host, failed);
    if (area <= 0) return;
    const int index = fields_.Index(host, area, name_);
    if (index < 0) {
      NoVariable(alias_.Shown() + "->" + name_);
      return;
    }
    host->PutField(area, index, value);
  }

 private:
  AliasRef alias_;
  std::string name_;
  FieldCache<1> fields_;
};

// Selects an area for as long as it lives, then the area that was current before.
class AreaSelection {
 public:
  AreaSelection(FieldHost* host, int area) : host_(host), previous_(host->SelectArea(area)) {}
  ~AreaSelection() { host_->SelectArea(previous_); }
  AreaSelection(const AreaSelection&) = delete;
  AreaSelection& operator=(const AreaSelection&) = delete;

 private:
  FieldHost* host_;
  int previous_;
};

class AliasExprNode final : public Node {
 public:
  AliasExprNode(AliasRef alias, Node* inner) : alias_(std::move(alias)), inner_(inner) {}
  Value Eval(Ctx& ctx) override {
    FieldHost* host = CurrentFieldHost();
    Value failed;
    const int area = alias_.Area(ctx, host, failed);
    if (area <= 0) return failed;
    AreaSelection selection(host, area);
    return inner_->Eval(ctx);
  }

 private:
  AliasRef alias_;
  Node* inner_;
};

// -- macros

class MacroNode final : public Node {
 public:
  MacroNode(Node* text, std::string suffix) : text_(text), suffix_(std::move(suffix)) {}

  Value Eval(Ctx& ctx) override {
    DepthGuard guard;
    if (!guard.ok()) return Value();
    // A local reference: the evaluation may come back here with another text and replace the
    // cached expression while this one still runs.
    Value failed;
    ExpressionRef e = Compiled(ctx, failed);
    return e != nullptr ? e->Eval() : failed;
  }
  bool Assignable() const override { return true; }
  void Assign(Ctx& ctx, const Value& value) override {
    DepthGuard guard;
    if (!guard.ok()) return;
    Value failed;
    ExpressionRef e = Compiled(ctx, failed);
    if (e == nullptr) return;
    if (!e->Assignable()) {
      RaiseBase(kGenSyntax, 1449, "Syntax error: cannot assign to \"" + e->Source() + "\"",
                e->Source());
      return;
    }
    e->Assign(value);
  }

 private:
  // The expression the macro's text denotes now; the last one is kept, since a macro usually
  // sees the same text many times.
  // On failure returns nullptr with the handler's substitute in `failed`.
  ExpressionRef Compiled(Ctx& ctx, Value& failed) {
    Value v = text_->Eval(ctx);
    if (!v.IsText()) {
      failed = RaiseBase(kGenArg, 1065, "Argument error", "&", {v}, true);
      return nullptr;
    }
    if (BudgetSet(ctx) && !WithinBudget(*ctx.counts, WorkOf(v))) return nullptr;
    std::string text = v.text() + suffix_;
    if (cached_ == nullptr || cached_->Source() != text) {
      CompileResult r = Compile(text);
      if (!r.ok()) {
        ErrorAnswer answer = RaiseError(r.error);
        if (answer.kind == ErrorAnswer::kSubstitute) failed = std::move(answer.value);
        return nullptr;
      }
      cached_ = std::move(r.expression);
    }
    return cached_;
  }

  Node* text_;
  std::string suffix_;
  ExpressionRef cached_;
};

// -- operators

class UnaryNode final : public Node {
 public:
  UnaryNode(UnaryOp op, Node* operand) : op_(op), operand_(operand) {}
  bool ListReads(ExpressionReads& reads) const override { return operand_->ListReads(reads); }
  Value Eval(Ctx& ctx) override {
    Value v = operand_->Eval(ctx);
    switch (op_) {
      case UnaryOp::kNegate: return Negate(v);
      case UnaryOp::kNot:
        if (!v.IsLogical()) return RaiseBase(kGenArg, 1077, "Argument error", ".NOT.", {v}, true);
        return Value::Logical(!v.logical());
      case UnaryOp::kPlus:
        if (!v.IsNumber() && !v.IsDate()) {
          return RaiseBase(kGenArg, 1080, "Argument error", "+", {v}, true);
        }
        return v;
    }
    return Value();
  }

 private:
  UnaryOp op_;
  Node* operand_;
};

Value ApplyBinary(BinaryOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinaryOp::kAdd: return Add(a, b);
    case BinaryOp::kSub: return Subtract(a, b);
    case BinaryOp::kMul: return Multiply(a, b);
    case BinaryOp::kDiv: return Divide(a, b);
    case BinaryOp::kMod: return Modulo(a, b);
    case BinaryOp::kPow: return Power(a, b);
    case BinaryOp::kEq: return Value::Logical(Equal(a, b));
    case BinaryOp::kExactEq: return Value::Logical(ExactEqual(a, b));
    case BinaryOp::kNotEq: return Value::Logical(NotEqual(a, b));
    case BinaryOp::kLess: return Value::Logical(Less(a, b));
    case BinaryOp::kLessEq: return Value::Logical(LessEqual(a, b));
    case BinaryOp::kGreater: return Value::Logical(Greater(a, b));
    case BinaryOp::kGreaterEq: return Value::Logical(GreaterEqual(a, b));
    case BinaryOp::kContains: return Value::Logical(Contains(a, b));
    case BinaryOp::kAnd: return Value::Logical(IsTrue(a) && IsTrue(b));
    case BinaryOp::kOr: return Value::Logical(IsTrue(a) || IsTrue(b));
  }
  return Value();
}

class BinaryNode final : public Node {
 public:
  BinaryNode(BinaryOp op, Node* left, Node* right)
      : op_(op), left_(left), right_(right) {}
  bool ListReads(ExpressionReads& reads) const override {
    return left_->ListReads(reads) && right_->ListReads(reads);
  }
  Value Eval(Ctx& ctx) override {
    Value a = left_->Eval(ctx);
    Value b = right_->Eval(ctx);
    if (BudgetSet(ctx) && !WithinBudget(*ctx.counts, WorkOf(a) + WorkOf(b))) return Value();
    return ApplyBinary(op_, a, b);
  }

 private:
  BinaryOp op_;
  Node* left_;
  Node* right_;
};

// A chain of "+": index keys are chains of text concatenations, so the running text is extended
// in place instead of building a new text per term. Terms are added from left to right, as the
// binary operator would.
class AddChainNode final : public Node {
 public:
  explicit AddChainNode(std::vector<Node*> terms) : terms_(std::move(terms)) {}
  bool ListReads(ExpressionReads& reads) const override { return AllRead(terms_, reads); }
  Value Eval(Ctx& ctx) override {
    const bool budget = BudgetSet(ctx);
    Value sum = terms_[0]->Eval(ctx);
    // Extending a text that others share copies it first.
    if (budget && !WithinBudget(*ctx.counts, WorkOf(sum))) return Value();
    for (std::size_t i = 1; i < terms_.size(); ++i) {
      Value term = terms_[i]->Eval(ctx);
      if (budget && !WithinBudget(*ctx.counts, WorkOf(term))) return Value();
      if (sum.IsText() && term.IsText()) {
        // A text may not outgrow the runtime's limit, however many terms are joined.
        if (sum.text().size() + term.text().size() > kMaxTextLength) {
          sum = RaiseBase(kGenStrOverflow, 1209, "String overflow", "+", {sum, term}, true);
          continue;
        }
        if (!MemoryAvailable(term.text().size())) {
          sum = MemoryError("+");
          continue;
        }
        if (!sum.IsMemo() && !term.IsMemo()) {
          sum.AppendText(term.text());
          continue;
        }
      }
      sum = Add(sum, term);
    }
    return sum;
  }

 private:
  std::vector<Node*> terms_;  // two or more
};

// A chain of .AND. or of .OR., evaluated from the left until the result is known.
class LogicChainNode final : public Node {
 public:
  LogicChainNode(bool is_and, std::vector<Node*> terms)
      : is_and_(is_and), terms_(std::move(terms)) {}
  bool ListReads(ExpressionReads& reads) const override { return AllRead(terms_, reads); }
  Value Eval(Ctx& ctx) override {
    for (const auto& t : terms_) {
      Value v = t->Eval(ctx);
      if (!v.IsLogical()) {
        v = RaiseBase(kGenArg, is_and_ ? 1078 : 1079, "Argument error",
                      is_and_ ? ".AND." : ".OR.", {v}, true);
        if (!v.IsLogical()) return v;  // the handler's answer is the result
      }
      if (v.logical() != is_and_) return v;  // .F. .AND. ..., .T. .OR. ...
    }
    return Value::Logical(is_and_);
  }

 private:
  bool is_and_;
  std::vector<Node*> terms_;  // two or more
};

class AssignNode final : public Node {
 public:
  AssignNode(Node* target, Node* value, const BinaryOp* compound)
      : target_(target), value_(value),
        has_compound_(compound != nullptr), compound_(compound ? *compound : BinaryOp::kAdd) {}
  Value Eval(Ctx& ctx) override {
    Value v = value_->Eval(ctx);
    if (has_compound_) v = ApplyBinary(compound_, target_->Eval(ctx), v);
    target_->Assign(ctx, v);
    return v;
  }

 private:
  Node* target_;
  Node* value_;
  bool has_compound_;
  BinaryOp compound_;
};

class IncDecNode final : public Node {
 public:
  IncDecNode(Node* target, bool increment, bool prefix)
      : target_(target), increment_(increment), prefix_(prefix) {}
  Value Eval(Ctx& ctx) override {
    Value old = target_->Eval(ctx);
    const Value one = Value::Num(1);
    Value updated = increment_ ? Add(old, one) : Subtract(old, one);
    target_->Assign(ctx, updated);
    return prefix_ ? updated : old;
  }

 private:
  Node* target_;
  bool increment_;
  bool prefix_;
};

class ListNode final : public Node {
 public:
  explicit ListNode(std::vector<Node*> items) : items_(std::move(items)) {}
  bool ListReads(ExpressionReads& reads) const override { return AllRead(items_, reads); }
  Value Eval(Ctx& ctx) override {
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i]->Eval(ctx);
    return items_.back()->Eval(ctx);
  }
  bool Assignable() const override { return items_.size() == 1 && items_[0]->Assignable(); }
  void Assign(Ctx& ctx, const Value& value) override { items_[0]->Assign(ctx, value); }

 private:
  std::vector<Node*> items_;  // never empty
};

class IifNode final : public Node {
 public:
  IifNode(Node* c, Node* a, Node* b) : c_(c), a_(a), b_(b) {}
  bool ListReads(ExpressionReads& reads) const override {
    return c_->ListReads(reads) && (a_ == nullptr || a_->ListReads(reads)) &&
           (b_ == nullptr || b_->ListReads(reads));
  }
  Value Eval(Ctx& ctx) override {
    Value c = c_->Eval(ctx);
    if (!c.IsLogical()) {
      c = RaiseBase(kGenArg, 1066, "Argument error", "conditional", {c}, true);
    }
    Node* branch = c.IsLogical() && c.logical() ? a_ : b_;
    return branch != nullptr ? branch->Eval(ctx) : Value();
  }

 private:
  Node* c_;
  Node* a_;  // nullptr: nil
  Node* b_;
};

class ArrayNode final : public Node {
 public:
  explicit ArrayNode(std::vector<Node*> items) : items_(std::move(items)) {}
  Value Eval(Ctx& ctx) override {
    std::vector<Value> values;
    values.reserve(items_.size());
    for (const auto& item : items_) values.push_back(item->Eval(ctx));
    return Value::NewArray(std::move(values));
  }

 private:
  std::vector<Node*> items_;
};

class IndexNode final : public Node {
 public:
  IndexNode(Node* array, Node* index) : array_(array), index_(index) {}
  Value Eval(Ctx& ctx) override {
    Value a = array_->Eval(ctx);
    Value i = index_->Eval(ctx);
    Value failed;
    Value* slot = Slot(a, i, false, failed);
    return slot != nullptr ? *slot : failed;
  }
  bool Assignable() const override { return true; }
  void Assign(Ctx& ctx, const Value& value) override {
    Value a = array_->Eval(ctx);
    Value i = index_->Eval(ctx);
    Value failed;
    if (Value* slot = Slot(a, i, true, failed)) *slot = value;
  }

 private:
  // The element a[i], or nullptr after raising the error, with the handler's substitute in
  // `failed`.
  static Value* Slot(const Value& a, const Value& i, bool assign, Value& failed) {
    if (!a.IsArray() || !i.IsNumber()) {
      failed = RaiseBase(kGenArg, assign ? 1069 : 1068, "Argument error", "array access", {a, i},
                         true);
      return nullptr;
    }
    auto& items = a.array()->items;
    const double n = i.num();
    if (!(n >= 1 && n < static_cast<double>(items.size()) + 1)) {
      failed = RaiseBase(kGenBound, assign ? 1133 : 1132, "Bound error", "array access", {a, i},
                         true);
      return nullptr;
    }
    return &items[static_cast<std::size_t>(n) - 1];
  }

  Node* array_;
  Node* index_;
};

class CallNode final : public Node {
 public:
  CallNode(std::string name, const FunctionInfo* info, std::vector<Node*> args)
      : name_(std::move(name)), info_(info), args_(std::move(args)) {}
  bool ListReads(ExpressionReads& reads) const override {
    reads.functions.push_back(ToUpper(name_));
    return AllRead(args_, reads);
  }
  Value Eval(Ctx& ctx) override {
    if (info_ == nullptr) {
      info_ = Functions().Find(name_);
      if (info_ == nullptr) {
        return RaiseBase(kGenNoFunc, 1001, "Undefined function", name_);
      }
    }
    if (!WithinBudget(*ctx.counts)) return Value();
    ArgBuffer buffer(ctx, args_);
    if (BudgetSet(ctx) && !WithinBudget(*ctx.counts, WorkOf(buffer.span()))) return Value();
    CallFrame frame(name_);
    frame.SetParams(buffer.span());
    Value result =
        GuardAllocation(name_.c_str(), [&] { return info_->fn(Args(buffer.span())); });
    if (BudgetSet(ctx) && !WithinBudget(*ctx.counts, WorkOf(result))) return Value();
    return result;
  }

 private:
  std::string name_;
  const FunctionInfo* info_;
  std::vector<Node*> args_;
};

class SendNode final : public Node {
 public:
  SendNode(Node* object, std::string message, std::vector<Node*> args)
      : object_(object), message_(std::move(message)), args_(std::move(args)),
        setter_("_" + message_) {}
  Value Eval(Ctx& ctx) override {
    if (!WithinBudget(*ctx.counts)) return Value();
    Value target = object_->Eval(ctx);
    ArgBuffer buffer(ctx, args_);
    if (target.IsObject() && target.object() != nullptr) {
      if (BudgetSet(ctx) && !WithinBudget(*ctx.counts, WorkOf(buffer.span()))) return Value();
      Value result = GuardAllocation(message_.c_str(), [&] {
        return target.object()->SendUpper(message_, Args(buffer.span()));
      });
      if (BudgetSet(ctx) && !WithinBudget(*ctx.counts, WorkOf(result))) return Value();
      return result;
    }
    if (target.IsBlock() && target.block() != nullptr && message_ == "EVAL") {
      auto span = buffer.span();
      return target.block()->Eval(std::vector<Value>(span.begin(), span.end()));
    }
    return RaiseBase(kGenNoMethod, 1004, "No exported method", message_, {target}, true);
  }
  bool Assignable() const override { return args_.empty(); }
  void Assign(Ctx& ctx, const Value& value) override {
    if (!WithinBudget(*ctx.counts)) return;
    Value target = object_->Eval(ctx);
    Value arg = value;
    if (target.IsObject() && target.object() != nullptr) {
      if (BudgetSet(ctx) && !WithinBudget(*ctx.counts, WorkOf(arg))) return;
      target.object()->SendUpper(setter_, Args(std::span<Value>(&arg, 1)));
      return;
    }
    RaiseBase(kGenNoMethod, 1005, "No exported variable", message_, {target}, true);
  }

 private:
  Node* object_;
  std::string message_;
  std::vector<Node*> args_;
  std::string setter_;
};

class BlockNode final : public Node {
 public:
  BlockNode(NodeArena& arena, const BlockCode* code) : arena_(&arena), code_(code) {}
  bool IsBlockLiteral() const override { return true; }
  Value Eval(Ctx& ctx) override {
    std::shared_ptr<Env> captured;
    if (ctx.env_owner != nullptr) captured = *ctx.env_owner;
    // The block may outlive the expression that made it: it keeps the arena of its code.
    return Value::FromBlock(std::make_shared<CompiledBlock>(arena_->Share(code_),
                                                            std::move(captured)));
  }

 private:
  // The arena this node and its code live in (a node running is one whose arena is held).
  NodeArena* arena_;
  const BlockCode* code_;
};

}  // namespace

Value RaiseBase(int gencode, int subcode, std::string description, std::string operation,
                std::vector<Value> args, bool has_args) {
  Error e;
  e.gencode = gencode;
  e.subsystem = "BASE";
  e.subcode = subcode;
  e.description = std::move(description);
  e.operation = std::move(operation);
  e.args = std::move(args);
  e.has_args = has_args;
  e.can_substitute = true;
  ErrorAnswer answer = RaiseError(e);
  return answer.kind == ErrorAnswer::kSubstitute ? answer.value : Value();
}

DepthGuard::DepthGuard()
    : depth_(&CurrentContext().eval.depth), ok_(++*depth_ <= kMaxEvalDepth) {
  if (!ok_) {
    // The handler may leave by an exception (BREAK, TYPE()'s own handler): the destructor of a
    // guard that never finished constructing does not run, so the count is given back here.
    try {
      RaiseBase(kGenLimit, 0, "Evaluation nested too deeply", "");
    } catch (...) {
      --*depth_;
      throw;
    }
  }
}

DepthGuard::~DepthGuard() { --*depth_; }

Value CompiledBlock::Eval(std::vector<Value> args) {
  DepthGuard guard;
  if (!guard.ok()) return Value();
  // Every loop of an expression calls a block: asking here bounds what a loop may pile up.
  if (!MemoryAvailable()) return MemoryError("block evaluation");
  EvalCounts& counts = CurrentContext().eval;
  if (!WithinBudget(counts)) return Value();
  // The body may release the last reference to this block (an action that rebuilds the menu
  // holding it): the code and the captured parameters are kept alive here until it returns, and
  // nothing of `this` is touched afterwards.
  const std::shared_ptr<const BlockCode> code = code_;
  const std::shared_ptr<Env> captured = captured_;
  if (args.size() < static_cast<std::size_t>(code->param_count)) args.resize(code->param_count);
  return GuardAllocation("block evaluation", [&] {
    Value result;
    if (code->makes_blocks) {
      auto env = std::make_shared<Env>();
      env->vars = std::move(args);
      env->outer = captured.get();
      env->outer_owner = captured;
      Ctx ctx{env.get(), &env, &counts};
      for (const auto& n : code->body) result = n->Eval(ctx);
    } else {
      Env env{std::move(args), captured.get(), nullptr};
      Ctx ctx{&env, nullptr, &counts};
      for (const auto& n : code->body) result = n->Eval(ctx);
    }
    return result;
  });
}

bool ChargeWork(uint64_t units) { return WithinBudget(CurrentContext().eval, units); }

void SetWorkBudget(uint64_t units) {
  EvalCounts& counts = CurrentContext().eval;
  counts.work_budget = units;
  counts.work = 0;
}

Node* MakeConst(NodeArena& arena, Value value) { return arena.Make<ConstNode>(std::move(value)); }

Node* MakeParam(NodeArena& arena, int depth, int index) {
  return arena.Make<ParamNode>(depth, index);
}

Node* MakeName(NodeArena& arena, std::string_view name) {
  return arena.Make<NameNode>(arena.Copy(name));
}
Node* MakeField(NodeArena& arena, std::string_view name) {
  return arena.Make<FieldNode>(arena.Copy(name));
}
Node* MakeMemvar(NodeArena& arena, std::string_view name) {
  return arena.Make<MemvarNode>(arena.Copy(name));
}

Node* MakeAliasField(NodeArena& arena, std::string alias, std::string name) {
  return arena.Make<AliasFieldNode>(AliasRef(std::move(alias)), std::move(name));
}

Node* MakeAliasExpr(NodeArena& arena, std::string alias, Node* inner) {
  const int h = HeightOf({inner});
  return Finish(arena.Make<AliasExprNode>(AliasRef(std::move(alias)), inner), h);
}

Node* MakeAliasField(NodeArena& arena, Node* alias, std::string name) {
  const int h = HeightOf({alias});
  return Finish(arena.Make<AliasFieldNode>(AliasRef(std::move(alias)), std::move(name)), h);
}

Node* MakeAliasExpr(NodeArena& arena, Node* alias, Node* inner) {
  const int h = HeightOf({alias, inner});
  return Finish(arena.Make<AliasExprNode>(AliasRef(std::move(alias)), inner), h);
}

Node* MakeMacro(NodeArena& arena, Node* text, std::string suffix) {
  const int h = HeightOf({text});
  return Finish(arena.Make<MacroNode>(text, std::move(suffix)), h);
}

Node* MakeUnary(NodeArena& arena, UnaryOp op, Node* operand) {
  const int h = HeightOf({operand});
  return Finish(arena.Make<UnaryNode>(op, operand), h);
}

Node* MakeBinary(NodeArena& arena, BinaryOp op, Node* left, Node* right) {
  if (op == BinaryOp::kAdd || op == BinaryOp::kAnd || op == BinaryOp::kOr) {
    std::vector<Node*> terms;
    terms.push_back(left);
    terms.push_back(right);
    return MakeChain(arena, op, std::move(terms));
  }
  const int h = HeightOf({left, right});
  return Finish(arena.Make<BinaryNode>(op, left, right), h);
}

bool FoldAdd(Node& sum, Node& term) {
  Value* a = sum.Constant();
  const Value* b = term.Constant();
  if (a == nullptr || b == nullptr) return false;
  if (a->IsNumber() && b->IsNumber()) {
    *a = Add(*a, *b);
    return true;
  }
  // Texts as AddChainNode joins them: in place, so that a long run of literals is not copied
  // once per term.
  if (!a->IsText() || !b->IsText() || a->IsMemo() || b->IsMemo()) return false;
  if (a->text().size() + b->text().size() > kMaxTextLength) return false;
  if (!MemoryAvailable(b->text().size())) return false;
  a->AppendText(b->text());
  return true;
}

Node* MakeChain(NodeArena& arena, BinaryOp op, std::vector<Node*> terms) {
  const int h = HeightOf(terms);
  if (op == BinaryOp::kAdd) return Finish(arena.Make<AddChainNode>(std::move(terms)), h);
  return Finish(arena.Make<LogicChainNode>(op == BinaryOp::kAnd, std::move(terms)), h);
}

Node* MakeAssign(NodeArena& arena, Node* target, Node* value, const BinaryOp* compound) {
  const int h = HeightOf({target, value});
  return Finish(arena.Make<AssignNode>(target, value, compound), h);
}

Node* MakeIncDec(NodeArena& arena, Node* target, bool increment, bool prefix) {
  const int h = HeightOf({target});
  return Finish(arena.Make<IncDecNode>(target, increment, prefix), h);
}

Node* MakeList(NodeArena& arena, std::vector<Node*> items) {
  const int h = HeightOf(items);
  return Finish(arena.Make<ListNode>(std::move(items)), h);
}

Node* MakeIif(NodeArena& arena, Node* c, Node* a, Node* b) {
  const int h = HeightOf({c, a, b});
  return Finish(arena.Make<IifNode>(c, a, b), h);
}

Node* MakeArray(NodeArena& arena, std::vector<Node*> items) {
  const int h = HeightOf(items);
  return Finish(arena.Make<ArrayNode>(std::move(items)), h);
}

Node* MakeIndex(NodeArena& arena, Node* array, Node* index) {
  const int h = HeightOf({array, index});
  return Finish(arena.Make<IndexNode>(array, index), h);
}

Node* MakeCall(NodeArena& arena, std::string name, const FunctionInfo* info,
               std::vector<Node*> args) {
  const int h = HeightOf(args);
  return Finish(arena.Make<CallNode>(std::move(name), info, std::move(args)), h);
}

Node* MakeSend(NodeArena& arena, Node* object, std::string message, std::vector<Node*> args) {
  const int h = std::max(HeightOf(args), HeightOf({object}));
  return Finish(arena.Make<SendNode>(object, std::move(message), std::move(args)), h);
}

Node* MakeBlock(NodeArena& arena, const BlockCode* code) {
  int h = 1;
  for (const Node* n : code->body) h = std::max(h, n->height + 1);
  return Finish(arena.Make<BlockNode>(arena, code), h);
}

}  // namespace xb::expr
