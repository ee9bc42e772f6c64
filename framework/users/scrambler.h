// The password scrambler of the users table. Passwords ("cClave", 20 characters) and the
// supervisor's control answer ("RESPUESTA", 200 characters) are stored as ENCRYPT of the text
// padded to its field's width, under one fixed key of 30 Windows-1252 characters that every
// program of the product family shares: a row written with one key reads back only with the same
// key. The key is a deployment setting, never part of the program: it is read, each time it is
// needed, from the environment variable LEDGORA_CLAVE_USUARIOS (UTF-8, as the environment is) or
// else from the entry "Clave" of the section [Usuarios] of "Ledgora.ini" in the program's folder
// (Windows-1252, as INI files are). It is registered as a secret the moment it is read
// (platform/os/secrets.h), so no report or log shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The width of the key and of the stored fields the scrambler serves.
inline constexpr std::size_t kScramblerKeyLength = 30;
inline constexpr std::size_t kPasswordWidth = 20;
inline constexpr std::size_t kAnswerWidth = 200;

// Where the key is set.
inline constexpr const char* kScramblerKeyVariable = "LEDGORA_CLAVE_USUARIOS";
inline constexpr const char* kScramblerKeyFile = "Ledgora.ini";
inline constexpr const char* kScramblerKeySection = "Usuarios";
inline constexpr const char* kScramblerKeyEntry = "Clave";

// ENCRYPT(cText, [cKey]): for each byte j of the n bytes of `text`: the byte XOR (n mod 256),
// rotated left by (j mod 8) bits, then XOR key[j mod m] when a key is given. Same length as
// `text`. An empty key (or none) leaves the key step out.
std::string ENCRYPT(std::string_view text, std::optional<std::string_view> key = std::nullopt);
// DECRYPT(cText, [cKey]): the inverse of ENCRYPT with the same key over the same length.
std::string DECRYPT(std::string_view text, std::optional<std::string_view> key = std::nullopt);

// The key as the settings give it, registered as a secret; nullopt when it is set nowhere or is
// not exactly 30 characters long (Windows-1252).
std::optional<std::string> ScramblerKey();

// CENCRIPTA200(cText) / CDESENCRIPTA200(cText): ENCRYPT / DECRYPT under the key. Callers pad
// first (passwords to 20, answers to 200). Without a usable key they raise a runtime error
// (subsystem "USUARIOS") that says where the key is set, and give "" when the handler lets them
// go on: nothing is ever scrambled with another key. What they scramble and what they give back
// (blanks trimmed) is registered as a secret.
std::string CENCRIPTA200(std::string_view text);
std::string CDESENCRIPTA200(std::string_view text);

// The text padded with blanks (or cut) to `width` bytes.
std::string PadTo(std::string_view text, std::size_t width);

// RANDOM255(): the time of the clock as "hh:mm:ss"; the number its 5th, 7th and 8th characters
// make, modulo 256.
int RANDOM255();
// CENCRIPTA(cText): the 9 characters of `text` (padded or cut) followed by CHR(RANDOM255());
// then for i from 9 down to 1, character i += character i+1 mod 87 (mod 256). 10 characters.
std::string CENCRIPTA(std::string_view text);
// CDESENCRIPTA(cText): the inverse over the 10 characters (padded or cut); the first 9.
std::string CDESENCRIPTA(std::string_view text);

// Registers the functions above by name.
void RegisterScramblerFunctions(FunctionTable& table);

}  // namespace xb::framework
