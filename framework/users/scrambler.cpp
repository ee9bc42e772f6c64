/*
 * Implements the reversible byte scrambles used for stored passwords and answers, plus an older
 * 10-character scramble salted from the clock. The keyed scrambles draw their 30-character key
 * from the environment or from the INI file beside the executable. CENCRIPTA200 and
 * CDESENCRIPTA200 fetch the key on every call, raise a defaultable error when it is unusable, and
 * register both the key and the plain text as secrets. ENCRYPT and DECRYPT are the pure byte
 * transforms they wrap. The script-facing wrappers turn arguments that are not text into empty
 * text.
 */
#include "framework/users/scrambler.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/data/system_functions.h"
#include "platform/os/clock.h"
#include "platform/os/env.h"
#include "platform/os/ini_file.h"
#include "platform/os/secrets.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

// n is taken mod 8, and 0 returns b unchanged, which keeps a shift by 8 out of the expression. For
// example, RotateLeft(0x81, 1) is 0x03.
uint8_t RotateLeft(uint8_t b, unsigned n) {
  n &= 7;
  return n == 0 ? b : static_cast<uint8_t>((b << n) | (b >> (8 - n)));
}
uint8_t RotateRight(uint8_t b, unsigned n) {
  n &= 7;
  return n == 0 ? b : static_cast<uint8_t>((b >> n) | (b << (8 - n)));
}

std::string KeyFromSettings() {
  // A non-empty variable wins over the INI file; an empty one is treated as unset.
  if (const char* env = std::getenv(kScramblerKeyVariable); env != nullptr && *env != '\0') {
    return Cp1252FromUtf8(env);
  }
  auto exe = os::CurrentEnv().ExecutableFolder();
  // No executable folder gives "", which ScramblerKey then rejects for its length.
  if (!exe.ok()) return {};
  std::string file = WindowsFolderOf(*exe);
  if (!file.empty() && file.back() != '\\') file += '\\';
  return os::GetPrivateProfileString(kScramblerKeySection, kScramblerKeyEntry, "",
                                     file + kScramblerKeyFile);
}

void RaiseMissingKey(std::string_view operation) {
  Error error;
  error.gencode = kGenArg;
  error.subsystem = "USUARIOS";
  error.subcode = 1;
  error.description = std::string("La clave de las contraseñas debe tener 30 caracteres: ") +
                      kScramblerKeyVariable + " o [" + kScramblerKeySection + "] " +
                      kScramblerKeyEntry + " de " + kScramblerKeyFile;
  // Converted in one step, after all the pieces are joined.
  error.description = Cp1252FromUtf8(error.description);
  error.operation = std::string(operation);
  // A handler may let the operation go on; the callers then return "" and scramble nothing.
  error.can_default = true;
  RaiseError(error);
}

std::string TextArg(const Value& v) { return v.IsText() ? v.text() : std::string(); }
// A missing or non-text second argument means no key. An empty text key is passed on, but ENCRYPT
// treats it as none.
std::optional<std::string_view> KeyArg(Args a) {
  if (a.size() < 2 || !a[1].IsText()) return std::nullopt;
  return std::string_view(a[1].text());
}

Value EncryptFn(Args a) { return Value::Text(ENCRYPT(TextArg(a[0]), KeyArg(a))); }
Value DecryptFn(Args a) { return Value::Text(DECRYPT(TextArg(a[0]), KeyArg(a))); }
Value Encripta200Fn(Args a) { return Value::Text(CENCRIPTA200(TextArg(a[0]))); }
Value Desencripta200Fn(Args a) { return Value::Text(CDESENCRIPTA200(TextArg(a[0]))); }
Value EncriptaFn(Args a) { return Value::Text(CENCRIPTA(TextArg(a[0]))); }
Value DesencriptaFn(Args a) { return Value::Text(CDESENCRIPTA(TextArg(a[0]))); }
Value Random255Fn(Args) { return Value::Int(RANDOM255()); }

}  // namespace

std::string ENCRYPT(std::string_view text, std::optional<std::string_view> key) {
  std::string out(text);
  // The length byte ties the output to the input length, so DECRYPT must get exactly the scrambled
  // length. For example, "AB" with no key: 0x41^0x02=0x43 is not rotated at j=0, and
  // 0x42^0x02=0x40 is rotated left 1 to 0x80.
  const auto length_byte = static_cast<uint8_t>(text.size() % 256);
  const bool keyed = key && !key->empty();
  for (std::size_t j = 0; j < out.size(); ++j) {
    uint8_t b = static_cast<uint8_t>(out[j]) ^ length_byte;
    b = RotateLeft(b, static_cast<unsigned>(j % 8));
    if (keyed) b ^= static_cast<uint8_t>((*key)[j % key->size()]);
    out[j] = static_cast<char>(b);
  }
  return out;
}

std::string DECRYPT(std::string_view text, std::optional<std::string_view> key) {
  std::string out(text);
  const auto length_byte = static_cast<uint8_t>(text.size() % 256);
  const bool keyed = key && !key->empty();
  for (std::size_t j = 0; j < out.size(); ++j) {
    uint8_t b = static_cast<uint8_t>(out[j]);
    // Undoes ENCRYPT's steps in reverse order: key XOR first, then rotate right, then the length
    // XOR. At j=1, 0x80 rotates back to 0x40 and XOR 2 gives 0x42.
    if (keyed) b ^= static_cast<uint8_t>((*key)[j % key->size()]);
    b = RotateRight(b, static_cast<unsigned>(j % 8));
    out[j] = static_cast<char>(b ^ length_byte);
  }
  return out;
}

std::optional<std::string> ScramblerKey() {
  std::string key = KeyFromSettings();
  // The key is registered as a secret only once it has the right length.
  if (key.size() != kScramblerKeyLength) return std::nullopt;
  os::RegisterSecret(key);
  return key;
}

std::string CENCRIPTA200(std::string_view text) {
  const std::optional<std::string> key = ScramblerKey();
  if (!key) {
    RaiseMissingKey("CENCRIPTA200");
    return {};
  }
  // What is scrambled is a password or an answer: no report may show it.
  os::RegisterSecret(TrimBlanks(text));
  return ENCRYPT(text, *key);
}

std::string CDESENCRIPTA200(std::string_view text) {
  const std::optional<std::string> key = ScramblerKey();
  if (!key) {
    RaiseMissingKey("CDESENCRIPTA200");
    return {};
  }
  // The whole decrypted text is returned with its padding; only the trimmed form is registered.
  std::string plain = DECRYPT(text, *key);
  os::RegisterSecret(TrimBlanks(plain));
  return plain;
}

std::string PadTo(std::string_view text, std::size_t width) {
  // For example, PadTo("abc", 5) is "abc  " and PadTo("abcdef", 3) is "abc".
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

int RANDOM255() {
  const os::WallTime now = os::CurrentClock().Now();
  const int64_t seconds = now.micros_since_midnight / 1000000;
  // At 10:37:45 the seconds since midnight are 38265. That gives minute 37, whose units digit is
  // 7, and second 45, so 745 % 256 = 233.
  const int minute_units = static_cast<int>(seconds / 60 % 60 % 10);
  const int second = static_cast<int>(seconds % 60);
  return (minute_units * 100 + second) % 256;
}

std::string CENCRIPTA(std::string_view text) {
  std::string t = PadTo(text, 9);
  t += static_cast<char>(RANDOM255());
  // Runs from the end, so each character adds the already-changed next one. t[9] is the clock byte
  // and stays as it is; if it is 100, t[8] gains 13.
  for (int i = 8; i >= 0; --i) {
    const auto next = static_cast<uint8_t>(t[i + 1]);
    t[i] = static_cast<char>((static_cast<uint8_t>(t[i]) + next % 87) % 256);
  }
  return t;
}

std::string CDESENCRIPTA(std::string_view text) {
  std::string t = PadTo(text, 10);
  // Runs forward, so t[i+1] still holds its scrambled value when t[i] is restored, matching the
  // order of CENCRIPTA. The result keeps all 9 characters, padding included.
  for (int i = 0; i <= 8; ++i) {
    const auto next = static_cast<uint8_t>(t[i + 1]);
    t[i] = static_cast<char>((static_cast<uint8_t>(t[i]) - next % 87 + 256) % 256);
  }
  return t.substr(0, 9);
}

void RegisterScramblerFunctions(FunctionTable& table) {
  // Only the two plain transforms are marked pure; the others read settings or the clock, or raise
  // errors.
  table.Register("ENCRYPT", EncryptFn, Purity::kPure);
  table.Register("DECRYPT", DecryptFn, Purity::kPure);
  table.Register("CENCRIPTA200", Encripta200Fn);
  table.Register("CDESENCRIPTA200", Desencripta200Fn);
  table.Register("CENCRIPTA", EncriptaFn);
  table.Register("CDESENCRIPTA", DesencriptaFn);
  table.Register("RANDOM255", Random255Fn);
}

}  // namespace xb::framework
