/*
 * Compares texts byte by byte through a weight. Under ESWIN the weight is the byte's position in a
 * fixed order built once; otherwise it is the byte itself. CollateTexts and CompareTexts share the
 * prefix comparison and differ only in how a difference in length is settled.
 */
#include "platform/xbase/collation.h"

#include <array>

#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

// The weight table is a permutation of 0..255: the bytes are laid out in collation order and each
// gets its position. Keeping every weight distinct makes "equal under the collation" the same as
// "equal bytes", which is what = and == expect.
std::array<uint8_t, 256> MakeEswinWeights() {
  static constexpr std::string_view kUpper = "AÁBCDEÉFGHIÍJKLMNÑOÓPQRSTUÚÜVWXYZ"_w;
  static constexpr std::string_view kLower = "aábcdeéfghiíjklmnñoópqrstuúüvwxyz"_w;
  // Checks that each of the 33 letters takes one byte in the literal's result.
  static_assert(kUpper.size() == 33 && kLower.size() == 33);
  std::array<bool, 256> placed{};
  std::array<uint8_t, 256> weight{};
  int next = 0;
  // Bytes already placed are skipped, so the 14 accented letters, which lie above '{', keep their
  // places after their plain letters. The count comes to 65 + 33 + 6 + 33 + (133 - 14) = 256, so
  // each weight is used once.
  auto place = [&](unsigned char c) {
    if (placed[c]) return;
    placed[c] = true;
    weight[c] = static_cast<uint8_t>(next++);
  };
  for (int c = 0; c < 'A'; ++c) place(static_cast<unsigned char>(c));
  for (char c : kUpper) place(static_cast<unsigned char>(c));
  for (int c = '[' ; c < 'a'; ++c) place(static_cast<unsigned char>(c));
  for (char c : kLower) place(static_cast<unsigned char>(c));
  for (int c = '{'; c < 256; ++c) place(static_cast<unsigned char>(c));
  return weight;
}

const std::array<uint8_t, 256>& EswinWeights() {
  // Built once, on first use.
  static const std::array<uint8_t, 256> weights = MakeEswinWeights();
  return weights;
}

// Read on every comparison, so a change of codepage takes effect at the next one.
bool UsesEswin() { return Sets().codepage == "ESWIN"; }

int CompareWeights(std::string_view a, std::string_view b, std::size_t n, bool eswin) {
  const auto& w = EswinWeights();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    // Equal bytes need no lookup because all weights are distinct.
    if (ca == cb) continue;
    const int wa = eswin ? w[ca] : ca;
    const int wb = eswin ? w[cb] : cb;
    return wa < wb ? -1 : 1;
  }
  return 0;
}

}  // namespace

uint8_t CollationWeight(char c) {
  const auto b = static_cast<unsigned char>(c);
  return UsesEswin() ? EswinWeights()[b] : b;
}

int CollateTexts(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // Example: "ab" against "abc" has an equal prefix, so the shorter sorts first and the result is
  // -1.
  if (int r = CompareWeights(a, b, n, UsesEswin())) return r;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareTexts(std::string_view a, std::string_view b, bool exact) {
  const bool eswin = UsesEswin();
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  if (int r = CompareWeights(a, b, n, eswin)) return r;
  if (a.size() == b.size()) return 0;
  // Only the right text's length counts: "abc" against "ab" gives 0, while "ab" against "abc"
  // gives -1.
  if (!exact) return b.size() < a.size() ? 0 : -1;
  // Exact: the rest of the longer text against blanks.
  const bool a_longer = a.size() > b.size();
  std::string_view rest = a_longer ? a.substr(n) : b.substr(n);
  for (char c : rest) {
    if (c == ' ') continue;
    const int wc = eswin ? EswinWeights()[static_cast<unsigned char>(c)] : static_cast<unsigned char>(c);
    const int wb = eswin ? EswinWeights()[' '] : ' ';
    // The first non-blank byte of the tail decides against the blank's weight, which is 32 under
    // ESWIN as well. r is taken from the longer text's side. Example: "ab" against "ab!" gives r =
    // 1, negated to -1.
    const int r = wc < wb ? -1 : 1;
    return a_longer ? r : -r;
  }
  return 0;
}

}  // namespace xb
