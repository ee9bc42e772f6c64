/*
 * Implements linear-time substring search. The constructor builds the Knuth-Morris-Pratt border
 * table for needles over kShortNeedle, and FindIn walks the text once using it. FindLastIn reuses
 * FindIn on reversed copies.
 */
#include "platform/xbase/text_search.h"

#include <string>

namespace xb {

TextSearch::TextSearch(std::string_view needle) : needle_(needle) {
  if (needle_.size() <= kShortNeedle) return;
  fail_.assign(needle_.size(), 0);
  std::size_t k = 0;
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    while (k > 0 && needle_[i] != needle_[k]) k = fail_[k - 1];
    if (needle_[i] == needle_[k]) ++k;
    fail_[i] = k;
  }
}

std::size_t TextSearch::FindIn(std::string_view text, std::size_t from) const {
  if (needle_.size() <= kShortNeedle) return text.find(needle_, from);
  std::size_t k = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    while (k > 0 && text[i] != needle_[k]) k = fail_[k - 1];
    // When k reaches the needle's length, the match began k-1 characters before i.
    if (text[i] == needle_[k] && ++k == needle_.size()) return i + 1 - k;
  }
  return std::string_view::npos;
}

std::size_t FindLastIn(std::string_view text, std::string_view needle) {
  // The first place in the reversed text.
  if (needle.size() <= TextSearch::kShortNeedle) return text.rfind(needle);
  const std::string reversed_text(text.rbegin(), text.rend());
  const std::string reversed_needle(needle.rbegin(), needle.rend());
  const std::size_t at = TextSearch(reversed_needle).FindIn(reversed_text);
  // For example, a 20-character text with a 9-character needle found at 3 when reversed starts at
  // 20-3-9=8.
  return at == std::string_view::npos ? at : text.size() - at - needle.size();
}

}  // namespace xb
