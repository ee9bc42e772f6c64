// Text order for comparisons in expressions (<, <=, >, >=, ASORT): the Spanish collation "ESWIN"
// over Windows-1252 bytes, selected by Sets().codepage. With any other codepage name texts compare
// by their bytes.
//
// ESWIN orders the 33 letters of the Spanish alphabet as
//   A Á B C D E É F G H I Í J K L M N Ñ O Ó P Q R S T U Ú Ü V W X Y Z
// (an accented vowel right after its plain vowel, Ñ after N, Ü after Ú), and the same 33 in lower
// case. Case counts, as in the code-page collations of xBase: every upper-case letter sorts before
// every lower-case one ("Z" < "a", "ABD" < "abc"), so that two texts compare equal only when their
// bytes are equal. Every other byte keeps its place relative to the letters as in the code page:
// controls, blank, punctuation and digits before "A"; "[\]^_`" between "Z" and "a"; "{|}~" and the
// bytes from 0x7F up (other accented letters such as Ç, À or ç included) after "z", by byte value.
//
// Index keys do not use this order: the table engine orders keys by their bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace xb {

// The sort weight (0..255, one per byte, all distinct) of `c` under the current codepage.
uint8_t CollationWeight(char c);

// Orders two whole texts under the current codepage: the first differing character decides, and a
// text that is a prefix of the other sorts first. Returns -1, 0 or 1.
int CollateTexts(std::string_view a, std::string_view b);

// The xBase text comparison of `a` with `b` (the left and the right operand):
//   - with `exact` false (SET EXACT OFF, the = < > operators): only as many characters count as
//     the right text has, so "abc" compares equal to "ab" and to "", while "ab" sorts before "abc";
//   - with `exact` true (SET EXACT ON): the shorter text counts as padded with blanks, so "ab"
//     equals "ab  ".
int CompareTexts(std::string_view a, std::string_view b, bool exact);

}  // namespace xb
