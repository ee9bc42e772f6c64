// Windows-1252, the code page of every text and file name the system holds, and its conversion
// to and from UTF-8 (the Linux file names, the terminal). The runtime's text helpers build on
// these; they live here because file names need them below the runtime.
#pragma once

#include <string>
#include <string_view>

namespace xb::os {

// UTF-8 to Windows-1252. A character the code page lacks becomes '?'; a malformed sequence too.
// The C1 controls U+0080..U+009F come back as the byte of the same number, so that
// Cp1252FromUtf8(Utf8FromCp1252(s)) == s for every s.
std::string Cp1252FromUtf8(std::string_view utf8);

// Windows-1252 to UTF-8. The five undefined codes (0x81 0x8D 0x8F 0x90 0x9D) map to the C1
// controls of the same number, so no byte is lost.
std::string Utf8FromCp1252(std::string_view cp1252);

// Upper case of one Windows-1252 byte: ASCII letters and the accented letters (á→Á, ñ→Ñ, ü→Ü,
// ÿ→Ÿ, š→Š, œ→Œ, ž→Ž). ß and µ have no single-byte upper case and stay.
char Cp1252Upper(char c);
char Cp1252Lower(char c);

// Whether two Windows-1252 texts are equal without regard to case (as above).
bool Cp1252EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace xb::os
