// Secrets kept out of what the program writes for other people to read: the error report, the
// mails that carry it and the self-check's list of environment strings. Three kinds are masked:
//   - values registered here (the mail server's password and user, a key read from the settings);
//   - the value of every environment variable whose name looks secret (LooksSecretName);
//   - the credentials written inside an address, "scheme://user:password@host": everything
//     between "://" and the last '@' before the address's host ends (at '/', '?', '#', a blank, a
//     control character, a quote or an angle bracket) becomes kRedacted.
// A registered or environment value is looked for in the bytes it was given in and in its other
// encoding: the environment is UTF-8 and the system's texts (the report, the mails, the
// self-check) are Windows-1252, so "contraseña" is masked in either. A UTF-8 value with
// characters Windows-1252 lacks is looked for as the conversion writes it (each such character a
// '?'), as long as kMinSecretLength of its characters survive. Values (in either form) shorter
// than kMinSecretLength are not looked for: they would mask ordinary words and numbers.
// Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace xb::os {

inline constexpr std::string_view kRedacted = "********";
inline constexpr size_t kMinSecretLength = 3;

// Remembers `value` as a secret for the rest of the process.
void RegisterSecret(std::string_view value);

// Whether an environment variable's (or a setting's) name looks like it names a secret: it holds
// PASS, PWD, SECRET, TOKEN, KEY, CREDENTIAL, AUTH, PRIVATE, COOKIE, CLAVE or CONTRASE, without
// regard to case. The shell's PWD and OLDPWD are folders, not secrets.
bool LooksSecretName(std::string_view name);

// `text` with every secret (registered, the environment's by name, credentials inside addresses)
// replaced by kRedacted; longer secrets first, so a secret that contains another is masked whole.
// Works on bytes: `text` may be UTF-8 or Windows-1252.
std::string RedactSecrets(std::string_view text);

// An environment string "NAME=value" as it may be shown: "NAME=" + kRedacted when the name looks
// secret, else the name and the value with RedactSecrets applied to the value.
std::string RedactEnvironmentString(std::string_view entry);

}  // namespace xb::os
