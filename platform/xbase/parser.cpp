#include "platform/xbase/parser.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/xbase/function_table.h"
#include "platform/xbase/lexer.h"
#include "platform/xbase/text.h"

namespace xb::expr {
namespace {

// The binary operators, by the levels of the table in expression.h. A right operand is parsed one
// level tighter than its operator, which makes every binary operator associate to the left.
struct BinaryRule {
  Tok token;
  int level;
  BinaryOp op;
};

constexpr BinaryRule kBinaryRules[] = {
    {Tok::kOr, 2, BinaryOp::kOr},
    {Tok::kAnd, 3, BinaryOp::kAnd},
    {Tok::kEq, 5, BinaryOp::kEq},
    {Tok::kExactEq, 5, BinaryOp::kExactEq},
    {Tok::kNotEq, 5, BinaryOp::kNotEq},
    {Tok::kLess, 5, BinaryOp::kLess},
    {Tok::kLessEq, 5, BinaryOp::kLessEq},
    {Tok::kGreater, 5, BinaryOp::kGreater},
    {Tok::kGreaterEq, 5, BinaryOp::kGreaterEq},
    {Tok::kDollar, 5, BinaryOp::kContains},
    {Tok::kPlus, 6, BinaryOp::kAdd},
    {Tok::kMinus, 6, BinaryOp::kSub},
    {Tok::kStar, 7, BinaryOp::kMul},
    {Tok::kSlash, 7, BinaryOp::kDiv},
    {Tok::kPercent, 7, BinaryOp::kMod},
    {Tok::kPower, 8, BinaryOp::kPow},
};
constexpr int kLoosestBinary = 2;
constexpr int kRelationalLevel = 5;  // the operand of .NOT.

const BinaryRule* FindBinaryRule(Tok t) {
  for (const auto& r : kBinaryRules) {
    if (r.token == t) return &r;
  }
  return nullptr;
}

struct CompoundRule {
  Tok token;
  BinaryOp op;
};

constexpr CompoundRule kCompoundRules[] = {
    {Tok::kPlusAssign, BinaryOp::kAdd},
    {Tok::kMinusAssign, BinaryOp::kSub},
    {Tok::kStarAssign, BinaryOp::kMul},
    {Tok::kSlashAssign, BinaryOp::kDiv},
};

// Recursion of the parser itself, counted per ParseExpr and ParseUnary.
constexpr int kMaxParseDepth = 200;

// Thrown inside the parser only; Parse turns it into the error.
struct Failure {
  int gencode;
  int subcode;
  std::string what;
  uint32_t pos;
};

class Parser {
 public:
  // Reads the first token; may throw Failure.
  Parser(std::string_view text, const CompileOptions& options, NodeArena& arena)
      : text_(text), options_(options), arena_(arena), lexer_(text) {
    Advance();
  }

  // all := list <end>
  Node* ParseAll() {
    if (Peek().kind == Tok::kEnd) Fail("empty expression", Peek());
    Node* n = ParseList();
    if (Peek().kind != Tok::kEnd) Fail("unexpected " + Describe(Peek()), Peek());
    return n;
  }

 private:
  class Descend {
   public:
    Descend(Parser& p, const Token& at) : p_(p) {
      if (++p_.depth_ > kMaxParseDepth) p_.Fail("expression nested too deeply", at);
    }
    ~Descend() { --p_.depth_; }
    Descend(const Descend&) = delete;
    Descend& operator=(const Descend&) = delete;

   private:
    Parser& p_;
  };

  // The current token. The reference holds only until the next Next or Accept: a token needed
  // after them is copied.
  const Token& Peek() const { return current_; }
  Token Next() {
    const Token t = current_;
    if (t.kind != Tok::kEnd) Advance();
    return t;
  }
  // The lexer hands tokens over one at a time, so that a long text never sits in memory twice.
  void Advance() {
    uint32_t error_pos = 0;
    std::string error;
    if (!lexer_.Next(current_, error_pos, error)) {
      throw Failure{kGenSyntax, 1449, std::move(error), error_pos};
    }
  }
  std::string_view Text(const Token& t) const { return TokenText(t, text_); }
  bool Accept(Tok k) {
    if (Peek().kind != k) return false;
    Next();
    return true;
  }
  void Expect(Tok k, const char* what) {
    if (!Accept(k)) Fail(std::string("expected ") + what + ", found " + Describe(Peek()), Peek());
  }
  std::string Describe(const Token& t) const { return DescribeToken(t, text_); }

  [[noreturn]] void Fail(std::string what, const Token& at) {
    throw Failure{kGenSyntax, 1449, std::move(what), at.pos};
  }
  void RequireFull(const char* what, const Token& at) {
    if (options_.restricted) {
      Fail(std::string(what) + " is not allowed in a key or filter expression", at);
    }
  }
  Node* Check(Node* n, const Token& at) {
    if (n->height > kMaxHeight) Fail("expression nested too deeply", at);
    return n;
  }

  // list := expr { ',' expr }
  Node* ParseList() {
    const Token at = Peek();
    std::vector<Node*> items;
    items.push_back(ParseExpr());
    while (Accept(Tok::kComma)) items.push_back(ParseExpr());
    if (items.size() == 1) return items[0];
    return Check(MakeList(arena_, std::move(items)), at);
  }

  // expr := binary [ ( ':=' | '+=' | '-=' | '*=' | '/=' ) expr ]
  Node* ParseExpr() {
    Descend d(*this, Peek());
    Node* left = ParseBinary(kLoosestBinary);
    const Token at = Peek();
    const BinaryOp* compound = nullptr;
    for (const auto& r : kCompoundRules) {
      if (r.token == at.kind) compound = &r.op;
    }
    if (at.kind != Tok::kAssign && compound == nullptr) return left;
    RequireFull("assignment", at);
    if (!left->Assignable()) Fail("cannot assign to what stands before " + Describe(at), at);
    Next();
    Node* right = ParseExpr();
    return Check(MakeAssign(arena_, left, right, compound), at);
  }

  // binary := unary { binop binary }   (binop by kBinaryRules, levels from min_level up)
  // A run of the same chaining operator ("+", .AND., .OR.) becomes one node, so that long
  // filters and keys do not nest. The constants that open a run of "+" are added as they are
  // read: a long macro of literals costs one node, not one per term.
  Node* ParseBinary(int min_level) {
    Node* left = ParseUnary();
    while (true) {
      const BinaryRule* rule = FindBinaryRule(Peek().kind);
      if (rule == nullptr || rule->level < min_level) return left;
      const Token at = Next();
      Node* right = ParseBinary(rule->level + 1);
      if (!Chains(rule->op)) {
        left = Check(MakeBinary(arena_, rule->op, left, right), at);
        continue;
      }
      std::vector<Node*> terms;
      terms.push_back(left);
      bool folding = rule->op == BinaryOp::kAdd;  // while every term so far is in terms[0]
      while (true) {
        folding = folding && FoldAdd(*terms[0], *right);
        if (folding) {
          arena_.Unmake(right);
        } else {
          terms.push_back(right);
        }
        if (Peek().kind != rule->token) break;
        Next();
        right = ParseBinary(rule->level + 1);
      }
      left = terms.size() == 1 ? terms[0]
                               : Check(MakeChain(arena_, rule->op, std::move(terms)), at);
    }
  }

  // unary := ( '.NOT.' | '!' ) binary(relational) | ( '-' | '+' ) unary
  //        | ( '++' | '--' ) unary | postfix
  Node* ParseUnary() {
    const Token at = Peek();
    Descend d(*this, at);
    if (Accept(Tok::kNot)) {
      return Check(MakeUnary(arena_, UnaryOp::kNot, ParseBinary(kRelationalLevel)), at);
    }
    if (Accept(Tok::kMinus)) {
      Node* operand = ParseUnary();
      return Check(MakeUnary(arena_, UnaryOp::kNegate, operand), at);
    }
    if (Accept(Tok::kPlus)) return Check(MakeUnary(arena_, UnaryOp::kPlus, ParseUnary()), at);
    if (at.kind == Tok::kInc || at.kind == Tok::kDec) {
      RequireFull(at.kind == Tok::kInc ? "'++'" : "'--'", at);
      const bool increment = Next().kind == Tok::kInc;
      Node* target = ParseUnary();
      if (!target->Assignable()) Fail("cannot increment or decrement this", at);
      return Check(MakeIncDec(arena_, target, increment, true), at);
    }
    return ParsePostfix();
  }

  // postfix := primary { '[' expr { ',' expr } ']' | ':' name [ '(' args ')' ] | '++' | '--' }
  Node* ParsePostfix() {
    Node* n = ParsePrimary();
    while (true) {
      const Token at = Peek();
      if (Accept(Tok::kLBracket)) {
        do {
          n = Check(MakeIndex(arena_, n, ParseExpr()), at);
        } while (Accept(Tok::kComma));
        Expect(Tok::kRBracket, "']'");
      } else if (at.kind == Tok::kColon) {
        RequireFull("a message send", at);
        Next();
        const Token name = Next();
        if (name.kind != Tok::kIdent) Fail("expected a message name after ':'", name);
        std::vector<Node*> args;
        if (Accept(Tok::kLParen)) args = ParseArgs();
        n = Check(MakeSend(arena_, n, ToUpper(Text(name)), std::move(args)), at);
      } else if (at.kind == Tok::kInc || at.kind == Tok::kDec) {
        RequireFull(at.kind == Tok::kInc ? "'++'" : "'--'", at);
        if (!n->Assignable()) Fail("cannot increment or decrement this", at);
        const bool increment = Next().kind == Tok::kInc;
        n = Check(MakeIncDec(arena_, n, increment, false), at);
      } else {
        return n;
      }
    }
  }

  // args := [ [expr] { ',' [expr] } ] ')'     (an argument left out is nil)
  std::vector<Node*> ParseArgs() {
    std::vector<Node*> args;
    if (Accept(Tok::kRParen)) return args;
    while (true) {
      const Tok k = Peek().kind;
      args.push_back(k == Tok::kComma || k == Tok::kRParen ? nullptr : ParseExpr());
      if (Accept(Tok::kComma)) continue;
      Expect(Tok::kRParen, "',' or ')'");
      return args;
    }
  }

  // primary := number | text | '.T.' | '.F.' | 'NIL' | '(' list ')' [ '->' alias-tail ]
  //          | array | block | '&' name [ '->' alias-tail ] | '&(' list ')' | name-use
  Node* ParsePrimary() {
    const Token t = Next();
    switch (t.kind) {
      case Tok::kNumber:
        // A literal keeps its decimals; a long integer widens as xBase widens it.
        return MakeConst(arena_, t.decimals > 0 ? Value::Num(t.number, 10, t.decimals)
                                        : (t.number < 1e15 ? Value::Int(static_cast<int64_t>(t.number))
                                                           : Value::Num(t.number, 20, 0)));
      case Tok::kText:
        return MakeConst(arena_, Value::Text(Text(t)));
      case Tok::kTrue:
        return MakeConst(arena_, Value::Logical(true));
      case Tok::kFalse:
        return MakeConst(arena_, Value::Logical(false));
      case Tok::kLParen: {
        Node* n = ParseList();
        Expect(Tok::kRParen, "')'");
        if (Accept(Tok::kArrow)) return ParseAliasTail(t, n);
        // A parenthesised list stays a node of its own so that "(a) := 1" still assigns.
        std::vector<Node*> one;
        one.push_back(n);
        return Check(MakeList(arena_, std::move(one)), t);
      }
      case Tok::kLBrace:
        return Peek().kind == Tok::kPipe ? ParseBlock(t) : ParseArray(t);
      case Tok::kMacro: {
        RequireFull("a macro", t);
        Node* source = ResolveName(ToUpper(Text(t)));
        const std::string_view suffix = MacroSuffix(t, text_);
        if (Accept(Tok::kArrow)) {
          // &cAlias->x: the macro's text is the alias.
          if (!suffix.empty()) {
            source = MakeBinary(arena_, BinaryOp::kAdd, source, MakeConst(arena_, Value::Text(suffix)));
          }
          return ParseAliasTail(t, source);
        }
        return Check(MakeMacro(arena_, source, std::string(suffix)), t);
      }
      case Tok::kMacroParen: {
        RequireFull("a macro", t);
        Node* inner = ParseList();
        Expect(Tok::kRParen, "')'");
        return Check(MakeMacro(arena_, inner, ""), t);
      }
      case Tok::kIdent:
        return ParseNameUse(t);
      default:
        Fail("unexpected " + Describe(t), t);
    }
  }

  // array := '{' [ [expr] { ',' [expr] } ] '}'
  Node* ParseArray(const Token& open) {
    std::vector<Node*> items;
    if (!Accept(Tok::kRBrace)) {
      while (true) {
        const Tok k = Peek().kind;
        items.push_back(k == Tok::kComma || k == Tok::kRBrace ? MakeConst(arena_, Value()) : ParseExpr());
        if (Accept(Tok::kComma)) continue;
        Expect(Tok::kRBrace, "',' or '}'");
        break;
      }
    }
    return Check(MakeArray(arena_, std::move(items)), open);
  }

  // block := '{' '|' [ name { ',' name } ] '|' [ expr { ',' expr } ] '}'
  Node* ParseBlock(const Token& open) {
    Expect(Tok::kPipe, "'|'");
    BlockCode* code = arena_.Make<BlockCode>();
    std::vector<std::string> params;
    if (Peek().kind != Tok::kPipe) {
      do {
        const Token p = Next();
        if (p.kind != Tok::kIdent) Fail("expected a parameter name, found " + Describe(p), p);
        params.push_back(ToUpper(Text(p)));
      } while (Accept(Tok::kComma));
    }
    Expect(Tok::kPipe, "'|'");
    code->param_count = static_cast<int>(params.size());
    if (!blocks_.empty()) blocks_.back()->makes_blocks = true;
    scopes_.push_back(std::move(params));
    blocks_.push_back(code);
    if (Peek().kind == Tok::kRBrace) {
      code->body.push_back(MakeConst(arena_, Value()));
    } else {
      code->body.push_back(ParseExpr());
      while (Accept(Tok::kComma)) code->body.push_back(ParseExpr());
    }
    scopes_.pop_back();
    blocks_.pop_back();
    const Token close = Peek();
    Expect(Tok::kRBrace, "',' or '}'");
    code->source = std::string(text_.substr(open.pos, close.end - open.pos));
    return Check(MakeBlock(arena_, code), open);
  }

  // name-use := name '(' args        a call; IIF and IF evaluate one branch only
  //           | name '->' ( name | '(' list ')' )
  //           | 'NIL' | name
  Node* ParseNameUse(const Token& t) {
    std::string name = ToUpper(Text(t));
    if (Accept(Tok::kLParen)) return ParseCall(t, std::move(name));
    if (Peek().kind == Tok::kArrow) {
      Next();
      if (name == "FIELD" || name == "_FIELD") return MakeField(arena_, ExpectName());
      if (name == "M" || name == "MEMVAR") return MakeMemvar(arena_, ExpectName());
      if (Accept(Tok::kLParen)) {
        Node* inner = ParseList();
        Expect(Tok::kRParen, "')'");
        return Check(MakeAliasExpr(arena_, std::move(name), inner), t);
      }
      return MakeAliasField(arena_, std::move(name), ExpectName());
    }
    if (name == "NIL") return MakeConst(arena_, Value());
    return ResolveName(std::move(name));
  }

  // alias-tail := name | '(' list ')'      (after an alias given by a macro or a parenthesis)
  Node* ParseAliasTail(const Token& t, Node* alias) {
    if (Accept(Tok::kLParen)) {
      Node* inner = ParseList();
      Expect(Tok::kRParen, "')'");
      return Check(MakeAliasExpr(arena_, alias, inner), t);
    }
    return Check(MakeAliasField(arena_, alias, ExpectName()), t);
  }

  Node* ParseCall(const Token& t, std::string name) {
    std::vector<Node*> args = ParseArgs();
    if (name == "IIF" || name == "IF") {
      if (args.size() < 2 || args.size() > 3 || args[0] == nullptr) {
        Fail(name + " needs a condition and two values", t);
      }
      Node* if_false = args.size() == 3 ? args[2] : nullptr;
      return Check(MakeIif(arena_, args[0], args[1], if_false), t);
    }
    const FunctionInfo* info = Functions().Find(name);
    if (options_.restricted) {
      if (info == nullptr) {
        throw Failure{kGenNoFunc, 1001, "Undefined function " + name, t.pos};
      }
      if (info->purity != Purity::kPure) {
        throw Failure{kGenNoFunc, 1001,
                      "Function " + name + " is not allowed in a key or filter expression", t.pos};
      }
    }
    return Check(MakeCall(arena_, std::move(name), info, std::move(args)), t);
  }

  std::string ExpectName() {
    const Token n = Next();
    if (n.kind != Tok::kIdent) Fail("expected a name after '->', found " + Describe(n), n);
    return ToUpper(Text(n));
  }

  // A bare name: a parameter of an enclosing block, else a field or memvar at run time (one node
  // per name, shared by its uses).
  // REQUIRES: `name` is upper case.
  Node* ResolveName(std::string name) {
    for (std::size_t i = scopes_.size(); i-- > 0;) {
      const auto& scope = scopes_[i];
      for (std::size_t j = 0; j < scope.size(); ++j) {
        if (scope[j] == name) {
          return MakeParam(arena_, static_cast<int>(scopes_.size() - 1 - i), static_cast<int>(j));
        }
      }
    }
    auto [it, added] = names_.try_emplace(std::move(name), nullptr);
    if (added) it->second = MakeName(arena_, it->first);
    return it->second;
  }

  std::string_view text_;
  CompileOptions options_;
  NodeArena& arena_;
  Lexer lexer_;
  Token current_;
  int depth_ = 0;
  std::vector<std::vector<std::string>> scopes_;  // parameters of the open blocks, innermost last
  std::vector<BlockCode*> blocks_;                // the open blocks, innermost last
  std::unordered_map<std::string, Node*> names_;  // the name nodes made so far
};

}  // namespace

Tree Parse(std::string_view text, const CompileOptions& options, Error& error) {
  Failure failure{kGenSyntax, 1449, "", 0};
  try {
    // Made before the parser and destroyed after it: every node the parser made goes with it,
    // also when the parse fails half-way.
    auto arena = std::make_shared<NodeArena>();
    Parser parser(text, options, *arena);
    Node* root = parser.ParseAll();
    return Tree{std::move(arena), root};
  } catch (Failure& f) {
    failure = std::move(f);
  }
  error = Error();
  error.gencode = failure.gencode;
  error.subsystem = "BASE";
  error.subcode = failure.subcode;
  error.description = std::string(failure.gencode == kGenSyntax ? "Syntax error: " : "") +
                      failure.what + " at position " + std::to_string(failure.pos + 1) +
                      " in \"" + std::string(text) + "\"";
  error.operation = std::string(text);
  error.can_substitute = true;
  return Tree{};
}

}  // namespace xb::expr
