#include "platform/os/secrets.h"

#include <unistd.h>  // environ

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/os/cp1252.h"

namespace xb::os {
namespace {

std::mutex& Mutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<std::string>& Registered() {
  static std::vector<std::string> values;
  return values;
}

// Parts of a name that mark a secret. SESSION is not one: the desktop's XDG_SESSION_CLASS=user
// or DESKTOP_SESSION=gnome would mask ordinary words wherever a report holds them.
constexpr std::string_view kSecretMarks[] = {"PASS", "PWD",  "SECRET",  "TOKEN", "KEY",     "CREDENTIAL",
                                             "AUTH", "PRIVATE", "COOKIE", "CLAVE", "CONTRASE"};

bool HasHighBytes(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether `s` is well-formed UTF-8 (so that it may be a UTF-8 spelling of a secret).
bool WellFormedUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (DecodeUtf8(s, i) == 0xFFFD) return false;
  }
  return true;
}

// The forms of `value` worth looking for: as given and in the other encoding.
void AddForms(std::string_view value, std::vector<std::string>* out) {
  if (value.size() >= kMinSecretLength) out->emplace_back(value);
  if (!HasHighBytes(value)) return;
  // Windows-1252 bytes written out as UTF-8.
  std::string utf8 = Utf8FromCp1252(value);
  if (utf8.size() >= kMinSecretLength) out->push_back(std::move(utf8));
  if (!WellFormedUtf8(value)) return;
  // UTF-8 written as Windows-1252; characters the code page lacks come out as '?'.
  std::string cp1252 = Cp1252FromUtf8(value);
  size_t kept = 0;
  for (size_t i = 0; i < value.size();) {
    if (Cp1252FromCodePoint(DecodeUtf8(value, i)) >= 0) ++kept;
  }
  if (kept >= kMinSecretLength) out->push_back(std::move(cp1252));
}

// Ends the address part that follows "://".
bool EndsAuthority(unsigned char c) {
  return c <= ' ' || c == 0x7F || std::string_view("/?#\"'<>\\`").find(static_cast<char>(c)) !=
                                      std::string_view::npos;
}

// Masks what lies between "://" and the last '@' of the address part that follows.
std::string MaskAddressCredentials(std::string text) {
  for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at)) {
    const size_t start = at + 3;
    size_t end = start;
    while (end < text.size() && !EndsAuthority(static_cast<unsigned char>(text[end]))) ++end;
    const size_t sign = text.rfind('@', end == start ? start : end - 1);
    if (sign != std::string::npos && sign > start && sign < end) {
      text.replace(start, sign - start, kRedacted);
      at = start + kRedacted.size() + 1;
    } else {
      at = end;
    }
  }
  return text;
}

}  // namespace

void RegisterSecret(std::string_view value) {
  if (value.size() < kMinSecretLength) return;
  std::lock_guard lock(Mutex());
  auto& values = Registered();
  if (std::find(values.begin(), values.end(), value) == values.end()) values.emplace_back(value);
}

bool LooksSecretName(std::string_view name) {
  const std::string upper = Cp1252UpperText(name);
  // The shell's working folders, not passwords.
  if (upper == "PWD" || upper == "OLDPWD") return false;
  return std::any_of(std::begin(kSecretMarks), std::end(kSecretMarks),
                     [&](std::string_view mark) { return upper.find(mark) != std::string::npos; });
}

std::string RedactSecrets(std::string_view text) {
  std::vector<std::string> given;
  {
    std::lock_guard lock(Mutex());
    given = Registered();
  }
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view pair(*entry);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || !LooksSecretName(pair.substr(0, eq))) continue;
    given.emplace_back(pair.substr(eq + 1));
  }
  std::vector<std::string> secrets;
  for (const std::string& value : given) AddForms(value, &secrets);
  std::sort(secrets.begin(), secrets.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  secrets.erase(std::unique(secrets.begin(), secrets.end()), secrets.end());
  std::string out(text);
  for (const std::string& secret : secrets) {
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at)) {
      out.replace(at, secret.size(), kRedacted);
      at += kRedacted.size();
    }
  }
  return MaskAddressCredentials(std::move(out));
}

std::string RedactEnvironmentString(std::string_view entry) {
  // Windows keeps per-drive folders as "=C:=C:\...": such a name begins with '='.
  const size_t eq = entry.find('=', entry.empty() || entry[0] != '=' ? 0 : 1);
  if (eq == std::string_view::npos) return RedactSecrets(entry);
  const std::string_view name = entry.substr(0, eq);
  const std::string_view value = entry.substr(eq + 1);
  if (value.empty()) return std::string(entry);
  if (LooksSecretName(name)) return std::string(name) + "=" + std::string(kRedacted);
  return std::string(name) + "=" + RedactSecrets(value);
}

}  // namespace xb::os
