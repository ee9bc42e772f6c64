// Secrets kept out of what the program writes for other people to read: the error report and
// the mails that carry it. A secret is a value registered here (the mail server's password and
// user, a key read from the settings) or the value of an environment variable whose name looks
// secret (PASSWORD, PASSWD, PWD, SECRET, TOKEN, KEY, CREDENTIAL, AUTH, CLAVE, CONTRASE anywhere
// in the name, without regard to case; the shell's PWD and OLDPWD are folders, not secrets).
// RedactSecrets replaces every occurrence of such a value with kRedacted. Values shorter than
// kMinSecretLength are not searched for: they would mask ordinary words and numbers of the text.
// Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace xb::os {

inline constexpr std::string_view kRedacted = "********";
inline constexpr size_t kMinSecretLength = 3;

// Remembers `value` as a secret for the rest of the process.
void RegisterSecret(std::string_view value);
// Whether an environment variable's (or a setting's) name looks like it names a secret.
bool LooksSecretName(std::string_view name);
// `text` with every secret (registered, and the environment's by name) replaced by kRedacted;
// longer secrets first, so a secret that contains another is masked whole.
std::string RedactSecrets(std::string_view text);

}  // namespace xb::os
