// Reading PDF files back with poppler's command-line tools (pdfinfo, pdftotext, pdftoppm from
// Debian's poppler-utils, installed by scripts/setup).
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

namespace xb::kit::testing {

// The standard output of a shell command ("" when it cannot run).
inline std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The page count pdfinfo reports, -1 when it cannot read the file.
inline int PdfPageCount(const std::string& path) {
  const std::string info = RunTool("pdfinfo " + Quoted(path));
  const std::size_t at = info.find("Pages:");
  if (at == std::string::npos) return -1;
  return std::stoi(info.substr(at + 6));
}

// "595.276 x 841.89" for the page (1-based), as pdfinfo prints its size in points.
inline std::string PdfPageSize(const std::string& path, int page) {
  const std::string p = std::to_string(page);
  const std::string info = RunTool("pdfinfo -f " + p + " -l " + p + " " + Quoted(path));
  const std::string key = "Page" + std::string(5 - std::min<std::size_t>(4, p.size()), ' ') + p +
                          " size:";
  std::size_t at = info.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  while (at < info.size() && info[at] == ' ') ++at;
  const std::size_t end = info.find(" pts", at);
  return end == std::string::npos ? "" : info.substr(at, end - at);
}

// The text of each page, laid out as printed (pdftotext -layout), pages split at form feeds.
inline std::vector<std::string> PdfPageTexts(const std::string& path) {
  const std::string text = RunTool("pdftotext -layout -enc UTF-8 " + Quoted(path) + " -");
  std::vector<std::string> pages;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t ff = text.find('\f', start);
    if (ff == std::string::npos) ff = text.size();
    pages.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  return pages;
}

// The first line of a page's text that is not blank, without the blanks around it.
inline std::string FirstLine(const std::string& page) {
  std::size_t start = 0;
  while (start < page.size()) {
    std::size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    std::string line = page.substr(start, end - start);
    const std::size_t a = line.find_first_not_of(" \t\r");
    if (a != std::string::npos) {
      const std::size_t b = line.find_last_not_of(" \t\r");
      return line.substr(a, b - a + 1);
    }
    start = end + 1;
  }
  return "";
}

}  // namespace xb::kit::testing
