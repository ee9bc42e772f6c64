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

struct Token {
  Tok kind = Tok::kEnd;
  uint32_t pos = 0;  // offset of the first byte in the text
  uint32_t end = 0;  // offset just past the token
  std::string text;  // kText, kIdent, kMacro
  std::string suffix;  // kMacro
  double number = 0;
  int decimals = 0;  // kNumber: digits after the point as written
};

// Splits `text` into tokens, the last one kEnd. On a character that starts no token returns
// false with `error_pos` set to its offset and `error` describing it.
bool Tokenize(std::string_view text, std::vector<Token>& tokens, uint32_t& error_pos,
              std::string& error);

// The token as written in `source`, quoted, for error messages ("')'", "end of text").
std::string DescribeToken(const Token& token, std::string_view source);

}  // namespace xb::expr
