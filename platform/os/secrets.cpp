#include "platform/os/secrets.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/os/cp1252.h"

extern char** environ;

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
  for (std::string_view word : {"PASSWORD", "PASSWD", "PWD", "SECRET", "TOKEN", "KEY", "CREDENTIAL",
                                "AUTH", "CLAVE", "CONTRASE"}) {
    if (upper.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string RedactSecrets(std::string_view text) {
  std::vector<std::string> secrets;
  {
    std::lock_guard lock(Mutex());
    secrets = Registered();
  }
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view pair(*entry);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || !LooksSecretName(pair.substr(0, eq))) continue;
    const std::string_view value = pair.substr(eq + 1);
    if (value.size() >= kMinSecretLength) secrets.emplace_back(value);
  }
  std::sort(secrets.begin(), secrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string out(text);
  for (const std::string& secret : secrets) {
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at)) {
      out.replace(at, secret.size(), kRedacted);
      at += kRedacted.size();
    }
  }
  return out;
}

}  // namespace xb::os
