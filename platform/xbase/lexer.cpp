/*
 * Reads xBase expression text one token at a time. Lexer::Next skips blanks, tabs, CRs and LFs,
 * then picks the token from its first character: a number, a dot keyword, a quoted or bracketed
 * text, an identifier, a macro, or else the first matching entry of kPuncts. Each token's kind is
 * kept in previous_, so the next "[" can be read as a text or as an index. Tokenize calls Next
 * until kEnd. TokenText, MacroSuffix and DescribeToken slice the source with the token's offsets,
 * so they need the same text the token was read from.
 */
#include "platform/xbase/lexer.h"

#include <charconv>
#include <cstring>

#include "platform/xbase/text.h"

namespace xb::expr {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) { return c == '_' || IsAlpha(c); }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// Texts of different lengths never match; otherwise each byte pair is compared after ToUpper, so
// ".and." matches ".AND.".
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}

struct DotWord {
  std::string_view word;  // with its dots
  Tok kind;
};

// The closing dot keeps one word from matching the start of another, so order does not matter:
// ".N." fails on ".NOT." because the third character there is "O".
constexpr DotWord kDotWords[] = {
    {".T.", Tok::kTrue},  {".Y.", Tok::kTrue},     {".F.", Tok::kFalse}, {".N.", Tok::kFalse},
    {".AND.", Tok::kAnd}, {".OR.", Tok::kOr},      {".NOT.", Tok::kNot},
};

// The dot keyword starting at s[i], or nullptr.
const DotWord* MatchDotWord(std::string_view s, std::size_t i) {
  for (const auto& w : kDotWords) {
    if (i + w.word.size() <= s.size() && EqualsNoCase(s.substr(i, w.word.size()), w.word)) {
      return &w;
    }
  }
  return nullptr;
}

struct Punct {
  std::string_view text;
  Tok kind;
};

// Longest first, so that "**" wins over "*" and ":=" over ":".
constexpr Punct kPuncts[] = {
    {":=", Tok::kAssign},      {"+=", Tok::kPlusAssign}, {"-=", Tok::kMinusAssign},
    {"*=", Tok::kStarAssign},  {"/=", Tok::kSlashAssign}, {"++", Tok::kInc},
    {"--", Tok::kDec},         {"->", Tok::kArrow},      {"**", Tok::kPower},
    {"==", Tok::kExactEq},     {"!=", Tok::kNotEq},      {"<>", Tok::kNotEq},
    {"<=", Tok::kLessEq},      {">=", Tok::kGreaterEq},  {"(", Tok::kLParen},
    {")", Tok::kRParen},       {"]", Tok::kRBracket},    {"{", Tok::kLBrace},
    {"}", Tok::kRBrace},       {",", Tok::kComma},       {"|", Tok::kPipe},
    {":", Tok::kColon},        {"+", Tok::kPlus},        {"-", Tok::kMinus},
    {"*", Tok::kStar},         {"/", Tok::kSlash},       {"%", Tok::kPercent},
    {"^", Tok::kPower},        {"=", Tok::kEq},          {"#", Tok::kNotEq},
    {"<", Tok::kLess},         {">", Tok::kGreater},     {"$", Tok::kDollar},
    {"!", Tok::kNot},
};

// Whether a "[" after a token of this kind opens a text (an operand may start there) rather than
// an index.
bool OperandMayFollow(Tok previous) {
  // previous_ starts as kComma, so a "[" at the very start opens a text. "a[1]" indexes because
  // kIdent comes before the "[". In "x + [ab]" the kPlus lets "[ab]" be a text.
  switch (previous) {
    case Tok::kIdent:
    case Tok::kMacro:
    case Tok::kRParen:
    case Tok::kRBracket:
    case Tok::kRBrace:
    case Tok::kText:
    case Tok::kNumber:
    case Tok::kTrue:
    case Tok::kFalse:
    case Tok::kInc:
    case Tok::kDec:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool Lexer::Next(Token& t, uint32_t& error_pos, std::string& error) {
  const std::string_view s = s_;
  std::size_t i = i_;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  t = Token();
  t.pos = static_cast<uint32_t>(i);
  // t still holds the default kind kEnd, and i_ stays at the end, so every later call gives kEnd
  // again.
  if (i >= s.size()) {
    i_ = i;
    t.end = t.pos;
    return true;
  }
  const char c = s[i];
  // A number starts with a digit or with a "." directly before a digit. In "12.AND." the dot has
  // no digit after it, so the number is 12 and ".AND." is the next token.
  if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
    std::size_t j = i;
    while (j < s.size() && IsDigit(s[j])) ++j;
    if (j + 1 < s.size() && s[j] == '.' && IsDigit(s[j + 1])) {
      const std::size_t point = j++;
      while (j < s.size() && IsDigit(s[j])) ++j;
      // For "12.50" the point is at offset 2 and j stops at 5, so decimals is 5 - 2 - 1 = 2.
      t.decimals = static_cast<int>(j - point - 1);
    }
    // from_chars does not take a leading ".", so ".5" is read as "0.5".
    std::from_chars_result parsed;
    if (s[i] == '.') {
      const std::string digits = "0" + std::string(s.substr(i, j - i));
      parsed = std::from_chars(digits.data(), digits.data() + digits.size(), t.number);
    } else {
      parsed = std::from_chars(s.data() + i, s.data() + j, t.number);
    }
    // A literal too large for a double makes from_chars report an error, and it becomes a lexing
    // error at the number's first byte.
    if (parsed.ec != std::errc()) {
      error_pos = t.pos;
      error = "number out of range";
      return false;
    }
    t.kind = Tok::kNumber;
    i = j;
  } else if (c == '.') {
    const DotWord* w = MatchDotWord(s, i);
    if (w == nullptr) {
      error_pos = t.pos;
      error = "unexpected '.'";
      return false;
    }
    t.kind = w->kind;
    i += w->word.size();
  } else if (c == '"' || c == '\'' || (c == '[' && OperandMayFollow(previous_))) {
    const char close = c == '[' ? ']' : c;
    const std::size_t stop = s.find(close, i + 1);
    if (stop == std::string_view::npos) {
      error_pos = t.pos;
      error = "unterminated text";
      return false;
    }
    t.kind = Tok::kText;
    i = stop + 1;
  } else if (c == '[') {
    t.kind = Tok::kLBracket;
    ++i;
  } else if (IsIdentStart(c)) {
    std::size_t j = i;
    while (j < s.size() && IsIdentChar(s[j])) ++j;
    t.kind = Tok::kIdent;
    i = j;
  } else if (c == '&') {
    if (i + 1 < s.size() && s[i + 1] == '(') {
      t.kind = Tok::kMacroParen;
      i += 2;
    } else if (i + 1 < s.size() && IsIdentStart(s[i + 1])) {
      std::size_t j = i + 1;
      while (j < s.size() && IsIdentChar(s[j])) ++j;
      t.kind = Tok::kMacro;
      t.name_end = static_cast<uint32_t>(j);
      // "&name." ends the name explicitly; what is glued after the dot joins the macro text.
      if (j < s.size() && s[j] == '.' && MatchDotWord(s, j) == nullptr) {
        std::size_t k = j + 1;
        while (k < s.size() && IsIdentChar(s[k])) ++k;
        j = k;
      }
      i = j;
    } else {
      error_pos = t.pos;
      error = "'&' must be followed by a name or '('";
      return false;
    }
  } else {
    // The first entry whose text is a prefix wins. This relies on the two-character entries coming
    // before the one-character ones.
    const Punct* match = nullptr;
    for (const auto& p : kPuncts) {
      if (p.text[0] == c && s.substr(i, p.text.size()) == p.text) {
        match = &p;
        break;
      }
    }
    if (match == nullptr) {
      error_pos = t.pos;
      error = "unexpected character '" + std::string(1, c) + "'";
      return false;
    }
    t.kind = match->kind;
    i += match->text.size();
  }
  t.end = static_cast<uint32_t>(i);
  i_ = i;
  // previous_ changes only when a token is read, so an error leaves the "[" rule as it was.
  previous_ = t.kind;
  return true;
}

bool Tokenize(std::string_view s, std::vector<Token>& tokens, uint32_t& error_pos,
              std::string& error) {
  tokens.clear();
  Lexer lexer(s);
  while (true) {
    Token t;
    if (!lexer.Next(t, error_pos, error)) return false;
    tokens.push_back(t);
    if (t.kind == Tok::kEnd) return true;
  }
}

std::string_view TokenText(const Token& t, std::string_view source) {
  switch (t.kind) {
    case Tok::kText:
      // For "[ab]" at offset 0, end is 4, so the view is 2 bytes from offset 1: "ab".
      return source.substr(t.pos + 1, t.end - t.pos - 2);
    case Tok::kIdent:
      return source.substr(t.pos, t.end - t.pos);
    case Tok::kMacro:
      return source.substr(t.pos + 1, t.name_end - t.pos - 1);
    default:
      return {};
  }
}

std::string_view MacroSuffix(const Token& t, std::string_view source) {
  // The "+ 1" skips the terminating dot. "&cPre.FIX" has name_end 5 and end 9, giving "FIX"; "&x."
  // gives an empty suffix.
  if (t.kind != Tok::kMacro || t.end <= t.name_end) return {};
  return source.substr(t.name_end + 1, t.end - t.name_end - 1);
}

std::string DescribeToken(const Token& t, std::string_view source) {
  if (t.kind == Tok::kEnd) return "end of text";
  // Offsets that do not fit `source` give the word "token" instead of a slice out of range.
  if (t.end > source.size() || t.pos > t.end) return "token";
  return "'" + std::string(source.substr(t.pos, t.end - t.pos)) + "'";
}

}  // namespace xb::expr
