// The lexer of xBase expressions: turns expression text (Windows-1252) into tokens.
//
// Texts are "...", '...' or [...]; a [ opens a text only where an operand may start (at the start,
// after an operator, "(", "{", "," or "|"), elsewhere it indexes. Numbers keep the count of their
// decimals. Keywords written between dots (.T. .F. .Y. .N. .AND. .OR. .NOT.) are recognised without
// regard to case. A macro is "&name" (with an optional terminating "." and a suffix glued to it,
// "&cPre.FIX") or "&(".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xb::expr {

enum class Tok : uint8_t {
  kEnd,
  kNumber,    // number, decimals
  kText,      // text (without its delimiters)
  kIdent,     // text = the name as written
  kTrue,      // .T. .Y.
  kFalse,     // .F. .N.
  kMacro,     // &name: text = name, suffix = glued suffix text
  kMacroParen,  // &(
  kLParen, kRParen, kLBracket, kRBracket, kLBrace, kRBrace,
  kComma, kPipe, kColon, kArrow,  // ->
  kAssign,                        // :=
  kPlusAssign, kMinusAssign, kStarAssign, kSlashAssign,
  kInc, kDec,                     // ++ --
  kPlus, kMinus, kStar, kSlash, kPercent, kPower,  // ** and ^
  kEq,        // =
  kExactEq,   // ==
  kNotEq,     // != <> #
  kLess, kLessEq, kGreater, kGreaterEq,
  kDollar,
  kAnd, kOr, kNot,  // .AND. .OR. .NOT. and !
};

// One token. It holds no text of its own: its texts are views into the source it was read from
// (TokenText, MacroSuffix), so that reading a long text allocates nothing per token.
struct Token {
  Tok kind = Tok::kEnd;
  uint32_t pos = 0;  // offset of the first byte in the text
  uint32_t end = 0;  // offset just past the token
  uint32_t name_end = 0;  // kMacro: offset just past the name
  int decimals = 0;  // kNumber: digits after the point as written
  double number = 0;
};

// Reads the tokens of one text in order, as the parser asks for them. The lexer borrows `text`,
// which must outlive it and every token it gives.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  // Reads the next token into `token`; past the end of the text, kEnd every time. On a character
  // that starts no token returns false with `error_pos` set to its offset and `error` describing it.
  bool Next(Token& token, uint32_t& error_pos, std::string& error);

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  Tok previous_ = Tok::kComma;  // decides whether "[" opens a text
};

// Splits `text` into tokens, the last one kEnd, as Lexer gives them.
bool Tokenize(std::string_view text, std::vector<Token>& tokens, uint32_t& error_pos,
              std::string& error);

// The text of a kText token (without its delimiters), the name of a kIdent or kMacro token, as
// a view into `source`, the text the token was read from.
std::string_view TokenText(const Token& token, std::string_view source);
// The suffix glued to a kMacro token ("FIX" in "&cPre.FIX"), a view into `source`.
std::string_view MacroSuffix(const Token& token, std::string_view source);

// The token as written in `source`, quoted, for error messages ("')'", "end of text").
std::string DescribeToken(const Token& token, std::string_view source);

}  // namespace xb::expr
