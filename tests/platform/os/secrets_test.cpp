// The secrets filter: registered values and the environment's secret values masked in either
// encoding the system meets them in (UTF-8, Windows-1252), credentials inside addresses, the one
// list of secret names, and an environment string as the self-check shows it.
#include "platform/os/secrets.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::os {
namespace {

using testing::ScopedEnvironmentVariable;

class SecretsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterSecret("clave-del-banco");
    RegisterSecret("contrase\xF1" "a-1");  // Windows-1252, as a setting of the system holds it
    RegisterSecret("ab");                   // too short to look for
  }
  // UTF-8, as the environment holds them.
  ScopedEnvironmentVariable password_{"XB_MASK_TEST_PASSWORD", "ñandú-secreto"};
  ScopedEnvironmentVariable token_{"XB_MASK_TEST_TOKEN", "llave密码x"};
  ScopedEnvironmentVariable key_{"XB_MASK_TEST_KEY", "密码密"};
  ScopedEnvironmentVariable plain_{"XB_MASK_TEST_PLAIN", "visible-value"};
};

TEST_F(SecretsTest, SecretValuesAreMaskedInEitherEncoding) {
  struct Case {
    const char* name;
    std::string text, masked;
  };
  const Case cases[] = {
      {"registered, as given", "x clave-del-banco y", "x ******** y"},
      {"registered Windows-1252, met in Windows-1252", "p=contrase\xF1" "a-1", "p=********"},
      {"registered Windows-1252, met in UTF-8", "p=contraseña-1", "p=********"},
      {"environment UTF-8, met in UTF-8", "v=ñandú-secreto.", "v=********."},
      {"environment UTF-8, met in Windows-1252", "v=\xF1" "and\xFA" "-secreto.", "v=********."},
      {"characters the code page lacks come as '?'", "t=llave??x", "t=********"},
      {"a value of such characters only, in UTF-8", "k=密码密", "k=********"},
      {"... but not its '?' form, which says nothing", "k=???", "k=???"},
      {"a variable whose name is no secret's", "visible-value", "visible-value"},
      {"a value too short to look for", "ab cd", "ab cd"},
      {"every occurrence", "clave-del-banco/clave-del-banco", "********/********"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RedactSecrets(c.text), c.masked);
  }
  if (const char* pwd = getenv("PWD"); pwd != nullptr && pwd[0] != '\0') {
    EXPECT_EQ(RedactSecrets(std::string("cwd=") + pwd), std::string("cwd=") + pwd)
        << "the shell's PWD is a folder";
  }
}

TEST_F(SecretsTest, CredentialsInsideAddressesAreMasked) {
  struct Case {
    const char* name;
    std::string text, masked;
  };
  const Case cases[] = {
      {"user and password", "smtp://ana:clave@correo.test:587/", "smtp://********@correo.test:587/"},
      {"a password holding '@'", "postgres://u:p@ss@db.test/conta", "postgres://********@db.test/conta"},
      {"a token as the user", "https://ghp_0123@git.test/r.git", "https://********@git.test/r.git"},
      {"quoted", "\"ftp://u:p@h\" y", "\"ftp://********@h\" y"},
      {"two in one text", "http://a:b@h1 http://c:d@h2", "http://********@h1 http://********@h2"},
      {"Windows-1252 letters", "http://jos\xE9:ca\xF1" "a@h/", "http://********@h/"},
      {"an '@' after the host", "http://host/alta?correo=ana@empresa.test",
       "http://host/alta?correo=ana@empresa.test"},
      {"an '@' in the path", "https://host/~ana@x", "https://host/~ana@x"},
      {"mail addresses", "mailto:ana@empresa.test ana@empresa.test",
       "mailto:ana@empresa.test ana@empresa.test"},
      {"no host part", "file:///home/ana@x", "file:///home/ana@x"},
      {"an address at the very end", "http://u:p@", "http://********@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RedactSecrets(c.text), c.masked);
  }
}

TEST(SecretNamesTest, OneListForEveryMaskedText) {
  struct Case {
    std::string name;
    bool secret;
  };
  const Case cases[] = {
      {"SMTP_PASSWORD", true}, {"PGPASSWD", true},    {"PGPASS", true},      {"DB_PWD", true},
      {"AWS_SECRET", true},    {"api_token", true},   {"api_key", true},     {"GIT_CREDENTIALS", true},
      {"SSH_AUTH_SOCK", true}, {"PRIVATE_DATA", true}, {"XDG_SESSION_COOKIE", true},
      {"LEDGORA_CLAVE", true}, {"CONTRASE\xD1" "A", true}, {"contrase\xF1" "a", true},
      {"PWD", false},          {"oldpwd", false},     {"HOME", false},       {"PATH", false},
      {"XDG_SESSION_CLASS", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksSecretName(c.name), c.secret) << c.name;
}

TEST_F(SecretsTest, EnvironmentStringsAsTheyAreShown) {
  struct Case {
    const char* entry;
    std::string shown;
  };
  const Case cases[] = {
      {"PATH=/usr/bin", "PATH=/usr/bin"},
      {"DB_PASSWORD=hunter2", "DB_PASSWORD=********"},
      {"DATABASE_URL=postgres://conta:hunter2@db/libros", "DATABASE_URL=postgres://********@db/libros"},
      {"NOTA=clave-del-banco", "NOTA=********"},
      {"EMPTY_PASSWORD=", "EMPTY_PASSWORD="},
      {"=C:=C:\\", "=C:=C:\\"},
      {"NOEQUALS", "NOEQUALS"},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactEnvironmentString(c.entry), c.shown) << c.entry;
}

}  // namespace
}  // namespace xb::os
