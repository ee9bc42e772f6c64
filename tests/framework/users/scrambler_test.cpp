// The password scrambler: its bytes against values worked out by hand, its round trips at the
// widths the users table stores, the key read from the settings (environment, then the program's
// INI) and never used when it is missing, and the short scrambler offered to the hosting product.
#include "framework/users/scrambler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/users/users_tables.h"
#include "platform/os/secrets.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "tests/framework/users/users_fixture.h"
#include "tests/test_main.h"

namespace xb::framework {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(Scrambler, KnownBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string_view> key;
    const char* hex;
  };
  const Case cases[] = {
      {"empty text", "", std::nullopt, ""},
      {"no key", "abc", std::nullopt, "62c281"},
      {"short key repeats", "abc", std::string_view("\x01\x02"), "63c080"},
      {"empty key leaves the key step out", "abc", std::string_view(""), "62c281"},
      {"blank password under the fixed key", std::string(20, ' '),
       std::string_view(testing::kTestKey), "5704b1d726ab697f1918a2d426e46c69191da3d4"},
      {"password padded to 20", "Secreto-1" + std::string(11, ' '),
       std::string_view(testing::kTestKey), "248ebc457221baf90818a2d426e46c69191da3d4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scrambled = ENCRYPT(c.text, c.key);
    EXPECT_EQ(Hex(scrambled), c.hex);
    EXPECT_EQ(DECRYPT(scrambled, c.key), c.text);
  }
}

TEST(Scrambler, RoundTripsAtEveryWidthAndByte) {
  for (std::size_t n : {1u, 7u, 8u, 9u, 20u, 200u, 255u, 256u, 300u}) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>((i * 37 + n) % 256);
    SCOPED_TRACE(n);
    EXPECT_EQ(DECRYPT(ENCRYPT(text, testing::kTestKey), testing::kTestKey), text);
    EXPECT_EQ(DECRYPT(ENCRYPT(text)), text);
    EXPECT_NE(ENCRYPT(text, testing::kTestKey), text);
  }
  // The length enters every byte: a value unscrambled with another length is not given back.
  const std::string password = "Secreto-1" + std::string(11, ' ');
  EXPECT_NE(DECRYPT(ENCRYPT(password, testing::kTestKey) + " ", testing::kTestKey).substr(0, 20),
            password);
}

TEST(Scrambler, StoredExpressionsCallItByName) {
  const FunctionInfo* encrypt = Functions().Find("ENCRYPT");
  ASSERT_NE(encrypt, nullptr);
  std::vector<Value> args = {Value::Text("abc"), Value::Int(5)};  // a key that is no text
  EXPECT_EQ(Hex(encrypt->fn(Args(args)).text()), "62c281");
}

class ScramblerKeyTest : public testing::UsersTest {};

TEST_F(ScramblerKeyTest, FixedKeyComesFromTheEnvironmentOrTheProgramsIni) {
  const std::string blank(20, ' ');
  EXPECT_EQ(CENCRIPTA200(blank), ENCRYPT(blank, testing::kTestKey));
  EXPECT_EQ(CDESENCRIPTA200(CENCRIPTA200(blank)), blank);

  // Without the environment variable, the program's INI.
  os::testing::ScopedEnvironmentVariable no_variable(kScramblerKeyVariable, nullptr);
  MakeFolder("PROG");
  ExecutableIn("PROG");
  WriteFile("PROG/Ledgora.ini", "[Usuarios]\r\nClave=otra-clave-de-pruebas-de-30-c\r\n");
  ASSERT_EQ(std::string("otra-clave-de-pruebas-de-30-c").size(), 29u);
  EXPECT_FALSE(ScramblerKey()) << "a key of 29 characters is no key";
  WriteFile("PROG/Ledgora.ini", "[Usuarios]\r\nClave=otra-clave-de-pruebas-de-30-ch\r\n");
  EXPECT_EQ(CENCRIPTA200(blank), ENCRYPT(blank, "otra-clave-de-pruebas-de-30-ch"));
  EXPECT_EQ(os::RedactSecrets("la clave otra-clave-de-pruebas-de-30-ch"),
            "la clave " + std::string(os::kRedacted))
      << "the key read is a secret at once";
}

// What the build puts beside the programs: a fresh install, without the environment variable, has
// a key and makes its users table with it.
TEST_F(ScramblerKeyTest, SettingsShippedBesideTheProgramsLetAFreshInstallMakeItsUsers) {
  os::testing::ScopedEnvironmentVariable no_variable(kScramblerKeyVariable, nullptr);
  const std::string shipped = test_program::ProgramsFolder() + "/Ledgora.ini";
  ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
  MakeFolder("PROG");
  std::filesystem::copy_file(shipped, Path("PROG/Ledgora.ini"));
  ExecutableIn("PROG");
  const std::optional<std::string> key = ScramblerKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(os::RedactSecrets(*key), std::string(os::kRedacted));
  QZW_CREAUSUARIOS(/*create=*/true);
  EXPECT_TRUE(fatal_.empty()) << fatal_.front().description;
  const std::vector<std::vector<Value>> users = Rows("Usuarios.dbf");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0][2].text(), ENCRYPT(std::string(20, ' '), *key))
      << "the supervisor's blank password scrambled under the shipped key";
}

TEST_F(ScramblerKeyTest, WithoutKeyNothingIsScrambledAndTheErrorSaysWhere) {
  os::testing::ScopedEnvironmentVariable no_variable(kScramblerKeyVariable, nullptr);
  MakeFolder("PROG");
  ExecutableIn("PROG");
  EXPECT_EQ(CENCRIPTA200(std::string(20, ' ')), "");
  EXPECT_EQ(CDESENCRIPTA200(std::string(20, 'x')), "");
  ASSERT_EQ(fatal_.size(), 2u);
  EXPECT_EQ(fatal_[0].subsystem, "USUARIOS");
  EXPECT_EQ(fatal_[0].operation, "CENCRIPTA200");
  EXPECT_NE(fatal_[0].description.find("LEDGORA_CLAVE_USUARIOS"), std::string::npos);
  EXPECT_NE(fatal_[0].description.find("Ledgora.ini"), std::string::npos);
}

TEST_F(ScramblerKeyTest, ShortScramblerRoundTripsAndTakesItsSaltFromTheClock) {
  // 10:23:45: the 5th, 7th and 8th characters of "10:23:45" make 345, which is 89 modulo 256.
  clock_.Set(os::WallTime{2011, 8, 1, (10LL * 3600 + 23 * 60 + 45) * 1000000});
  os::ScopedClock use(clock_);
  EXPECT_EQ(RANDOM255(), 89);
  const std::string scrambled = CENCRIPTA("123456789");
  ASSERT_EQ(scrambled.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(scrambled[9]), 89);
  EXPECT_EQ(static_cast<unsigned char>(scrambled[8]), ('9' + 89 % 87) % 256);
  EXPECT_EQ(CDESENCRIPTA(scrambled), "123456789");
}

}  // namespace
}  // namespace xb::framework
