// Spaces and tabs at the ends of a text, as the settings files and mail headers take them away,
// and the line breaks neither may hold. The returned views borrow the text.
#pragma once

#include <string_view>

namespace xb::os {

// True for a space or a tab.
inline bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// `s` without the spaces and tabs at both ends.
inline std::string_view TrimSpaceAndTab(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpaceOrTab(s.back())) s.remove_suffix(1);
  return s;
}

// `s` without the spaces and tabs at its end.
inline std::string_view TrimSpaceAndTabRight(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.back())) s.remove_suffix(1);
  return s;
}

// Whether `s` holds a carriage return or a line feed.
inline bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace xb::os
