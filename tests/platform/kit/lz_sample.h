// Files of the old Windows compressor ("SZDD", platform/kit/lz_copy.h), made by hand for the
// tests that copy and expand them.
#pragma once

#include <string>

namespace xb::kit::testing {

// The text a compressed sample expands to: three literals, a reference that repeats them twice
// (reaching into bytes it writes itself), a literal and a reference to the ring's starting blanks.
inline constexpr const char* kLzSampleText = "abcabcabcX    ";

// A compressed file whose header gives `expanded_size` and `method`, and whose data is the
// sample's (`cut` bytes taken off its end).
inline std::string LzSample(unsigned expanded_size = 14, char method = 'A', int cut = 0) {
  std::string file("SZDD\x88\xF0\x27\x33", 8);
  file += method;
  file += 't';
  for (int i = 0; i < 4; ++i) file += static_cast<char>((expanded_size >> (8 * i)) & 0xFF);
  // Flags 0x17: items 0-2 and 4 are literals, 3 and 5 references.
  // 4080 + 6: the ring from where writing starts; 0 + 4: its first blanks.
  const std::string data("\x17" "abc" "\xF0\xF3" "X" "\x00\x01", 9);
  return file + data.substr(0, data.size() - cut);
}

}  // namespace xb::kit::testing
