// The lexer: where "[" opens a text, numbers next to dot keywords, macros with suffixes.
#include "platform/xbase/lexer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace xb::expr {
namespace {

// The tokens of `text` written compactly: kinds as letters, texts and names in brackets.
std::string Shape(const std::string& text) {
  std::vector<Token> tokens;
  uint32_t pos = 0;
  std::string error;
  // On failure the shape is only the position where Tokenize stopped, so an error case checks that
  // position and nothing else.
  if (!Tokenize(text, tokens, pos, error)) return "error at " + std::to_string(pos);
  std::string out;
  for (const Token& t : tokens) {
    switch (t.kind) {
      // A number shows only its decimals count. "1.50" gives n2 and ".5" gives n1, while "1.AND.2"
      // gives n0 because the dot starts the keyword, not a fraction.
      case Tok::kNumber: out += "n" + std::to_string(t.decimals); break;
      case Tok::kText: out += "t[" + std::string(TokenText(t, text)) + "]"; break;
      case Tok::kIdent: out += "i[" + std::string(TokenText(t, text)) + "]"; break;
      case Tok::kMacro:
        // Name and suffix are split by "|". "&cPre.FIX" gives &[cPre|FIX], and a macro with no
        // suffix shows as &[cVar|].
        out += "&[" + std::string(TokenText(t, text)) + "|" + std::string(MacroSuffix(t, text)) +
               "]";
        break;
      // The end token adds nothing, so each shape stops at the last real token.
      case Tok::kEnd: break;
      // Operators, punctuation and dot keywords fall here and appear quoted in the cases, as '+'
      // or '.AND.'.
      default: out += DescribeToken(t, text); break;
    }
  }
  return out;
}

TEST(LexerTest, TokensByContext) {
  struct Case {
    std::string text;
    const char* shape;
  };
  // "[" opens a text only where an operand may start: after a name or ")" it is an index. In the
  // error cases, "a .X. b" stops at 2, the unknown dot word, and the overlong number stops at 4,
  // where that number begins.
  const Case cases[] = {
      {"[abc]", "t[abc]"},
      {"a[1]", "i[a]'['n0']'"},
      {"{|| [x]}", "'{''|''|'t[x]'}'"},
      {"f()[2]", "i[f]'('')''['n0']'"},
      {"x + [y]", "i[x]'+'t[y]"},
      {"'it''s'", "t[it]t[s]"},
      {"\"a'b\"", "t[a'b]"},
      {"1.50", "n2"},
      {".5", "n1"},
      {"1.AND.2", "n0'.AND.'n0"},
      {"x=1.or.y", "i[x]'='n0'.or.'i[y]"},
      {".t. .F. .y. .N.", "'.t.''.F.''.y.''.N.'"},
      {"&cVar", "&[cVar|]"},
      {"&cPre.FIX + 1", "&[cPre|FIX]'+'n0"},
      {"&cVar.AND..T.", "&[cVar|]'.AND.''.T.'"},
      {"&(x)", "'&('i[x]')'"},
      {"a->b", "i[a]'->'i[b]"},
      {"a:=b:c", "i[a]':='i[b]':'i[c]"},
      {"a**b^c", "i[a]'**'i[b]'^'i[c]"},
      {"a!=b<>c#d", "i[a]'!='i[b]'<>'i[c]'#'i[d]"},
      {"n++ --m", "i[n]'++''--'i[m]"},
      {"c\xF1o", "i[c\xF1o]"},  // Windows-1252 letters may form names
      {"@x", "error at 0"},
      {"'open", "error at 0"},
      {"a .X. b", "error at 2"},
      {"1 + 1" + std::string(400, '0'), "error at 4"},
  };
  for (const Case& c : cases) {
    // Streaming the input makes a failing case name itself.
    EXPECT_EQ(Shape(c.text), c.shape) << c.text;
  }
}

}  // namespace
}  // namespace xb::expr
