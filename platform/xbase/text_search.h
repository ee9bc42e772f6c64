// Searching a text for a needle in time that grows with the text's length only. std::string::find
// compares the needle afresh at each place where its first character matches, which takes the
// product of the two lengths on texts such as "aaaa...ab"; AT, RAT, STRTRAN and the "$" operator
// search through TextSearch instead.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace xb {

class TextSearch {
 public:
  // Needles of a few characters keep std::string_view::find (fast on them); longer ones go
  // through a Knuth-Morris-Pratt scan, which visits each character of the text at most twice.
  static constexpr std::size_t kShortNeedle = 8;

  // REQUIRES: `needle` outlives the search.
  explicit TextSearch(std::string_view needle);

  // The first place at or after `from` where the needle starts in `text`, or npos. An empty
  // needle is found at `from`.
  std::size_t FindIn(std::string_view text, std::size_t from = 0) const;

 private:
  std::string_view needle_;
  std::vector<std::size_t> fail_;  // for long needles: the longest border of each prefix
};

// The last place where `needle` starts in `text`, or npos; linear in the text's length too.
std::size_t FindLastIn(std::string_view text, std::string_view needle);

}  // namespace xb
