// The expression nodes that name something: variables, fields and memory variables by name (with
// their lookup caches), aliased fields and expressions (alias->x, (expr)->x), and macros (&cText).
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
#include "platform/xbase/expr_node_work.h"
#include "platform/xbase/text.h"

namespace xb::expr {
namespace {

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

}  // namespace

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

}  // namespace xb::expr
