// Forms posted over HTTPS to a local server with a certificate of its own: the certificate is
// checked (trusted only when its authority is given), nothing but https:// is reached, and the
// form and the answer travel byte for byte.
#include "platform/os/https.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/platform/os/https_fixture.h"

namespace xb::os {
namespace {

using testing::HttpsServer;

class HttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the trailing six X's in place, so it is given the string's own writable
    // buffer, and the edited string is then kept as the folder's name.
    std::string templ = (std::filesystem::temp_directory_path() / "xb_https_").string() + "XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    folder_ = templ;
    server_ = std::make_unique<HttpsServer>(folder_);
  }
  static void TearDownTestSuite() {
    // The server goes first: it is a python3 process that writes each request's files into the
    // folder that the next line removes.
    server_.reset();
    std::filesystem::remove_all(folder_);
  }
  void SetUp() override {
    // One server serves the whole suite. When it never started, because python3 or openssl is
    // missing or no port was written, every test skips instead of failing.
    if (!server_->ok()) GTEST_SKIP() << "python3 or openssl is missing: no HTTPS server";
  }
  // With trusted false, ca_file stays unset, so the server's self-made certificate has no
  // authority to be checked against. The two timeouts bound a handshake or answer that hangs.
  HttpsPost Post(const std::string& path, const std::string& form, bool trusted = true) {
    HttpsPost post;
    post.url = server_->url() + path;
    post.form = form;
    if (trusted) post.ca_file = server_->ca_file();
    post.connect_timeout_seconds = 5;
    post.timeout_seconds = 20;
    return post;
  }

  static inline std::string folder_;
  static inline std::unique_ptr<HttpsServer> server_;
};

TEST_F(HttpsTest, TrustedServerGetsTheFormAndItsAnswerComesBackWhole) {
  // The answer holds a Latin-1 byte, '&' and '=', which must be escaped to come back as one field.
  const std::string answer = FormEncode({{"resultado", "0"}, {"texto", "Ca\xF1" "a & uno=1"}});
  server_->Answer("eco", answer);
  // Request numbers grow across the whole suite, so this post's files are number before + 1.
  const int before = server_->Requests();
  // '+' and a literal "%20" must reach the server as themselves, not as spaces.
  const FormFields form = {{"usuario", "ana"}, {"clave", "s\xE9" "cret+o %20"}};
  const HttpsAnswer got = PostHttps(Post("/servicio/eco", FormEncode(form)));
  ASSERT_EQ(got.kind, HttpsAnswer::kAnswered) << got.detail;
  EXPECT_EQ(got.status, 200);
  // The raw bytes are compared before decoding, so any re-encoding of the answer on the way would
  // show.
  EXPECT_EQ(got.body, answer);
  EXPECT_EQ(FormDecode(got.body), (FormFields{{"resultado", "0"}, {"texto", "Ca\xF1" "a & uno=1"}}));
  ASSERT_EQ(server_->Requests(), before + 1);
  EXPECT_EQ(server_->Path(before + 1), "/servicio/eco");
  EXPECT_EQ(FormDecode(server_->Body(before + 1)), form);
}

TEST_F(HttpsTest, AStatusOtherThan200IsAnAnswerWithItsStatus) {
  // The fixture writes answers/caido.status with 503, and the answer body is empty.
  server_->Answer("caido", "", 503);
  const HttpsAnswer got = PostHttps(Post("/caido", ""));
  ASSERT_EQ(got.kind, HttpsAnswer::kAnswered) << got.detail;
  EXPECT_EQ(got.status, 503);
}

TEST_F(HttpsTest, ServersThatCannotBeTrustedOrReachedAreNeverAnsweredAsIf) {
  server_->Answer("eco", "resultado=0");
  struct Case {
    const char* name;
    HttpsPost post;
    HttpsAnswer::Kind kind;
    bool reaches_server;
  };
  HttpsPost plain = Post("/eco", "clave=x");
  plain.url = "http" + plain.url.substr(5);
  HttpsPost wrong_ca = Post("/eco", "clave=x");
  wrong_ca.ca_file = folder_ + "/no-such.pem";
  HttpsPost closed = Post("/eco", "clave=x");
  // Port 1 is expected to have nothing listening on it.
  closed.url = "https://127.0.0.1:1/eco";
  const Case cases[] = {
      {"certificate of no trusted authority", Post("/eco", "clave=x", false),
       HttpsAnswer::kNotTrusted, false},
      {"authorities' file missing", wrong_ca, HttpsAnswer::kNotTrusted, false},
      {"plain http", plain, HttpsAnswer::kFailed, false},
      {"nothing listening", closed, HttpsAnswer::kUnreachable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = server_->Requests();
    const HttpsAnswer got = PostHttps(c.post);
    EXPECT_EQ(got.kind, c.kind) << got.detail;
    EXPECT_TRUE(got.body.empty());
    EXPECT_FALSE(got.detail.empty());
    // The form's key "clave" must not appear in the error detail.
    EXPECT_EQ(got.detail.find("clave"), std::string::npos) << "the form is never told";
    // The count reads the ".path" files that only do_POST writes, so it shows whether the handler
    // was ever reached.
    EXPECT_EQ(server_->Requests(), before) << "no request reached the server's handler";
  }
}

TEST_F(HttpsTest, AnAnswerLargerThanTheBoundIsRefused) {
  // One byte over the bound gives kFailed with no body, while exactly kMaxHttpsAnswer bytes come
  // back whole.
  server_->Answer("grande", std::string(kMaxHttpsAnswer + 1, 'a'));
  const HttpsAnswer got = PostHttps(Post("/grande", ""));
  EXPECT_EQ(got.kind, HttpsAnswer::kFailed);
  EXPECT_TRUE(got.body.empty());
  server_->Answer("justo", std::string(kMaxHttpsAnswer, 'a'));
  EXPECT_EQ(PostHttps(Post("/justo", "")).body.size(), kMaxHttpsAnswer);
}

TEST(FormCoding, EveryByteRoundTripsAndLooseTextDecodes) {
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
  // The fields cover all 256 byte values (NUL and high bytes included), a space in a key, an empty
  // key with an empty value, and the separators as data.
  const FormFields fields = {{"a b", every_byte}, {"", ""}, {"x", "=&+%"}};
  const std::string encoded = FormEncode(fields);
  for (unsigned char c : encoded) {
    EXPECT_TRUE(std::isalnum(c) || std::string_view("-._~%+=&").find(c) != std::string_view::npos)
        << "byte " << int(c) << " written as it is";
  }
  EXPECT_EQ(FormDecode(encoded), fields);
  struct Case {
    const char* text;
    FormFields fields;
  };
  // Empty pairs are skipped, and a key without '=' gets an empty value. Malformed escapes (%4,
  // %zz) stay literal while a valid %41 still decodes. Only the first '=' splits. Empty text gives
  // no fields.
  const Case cases[] = {
      {"a=1&&b", {{"a", "1"}, {"b", ""}}},
      {"a=%4", {{"a", "%4"}}},
      {"a=%zz%41", {{"a", "%zzA"}}},
      {"a=1=2", {{"a", "1=2"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FormDecode(c.text), c.fields) << c.text;
}

}  // namespace
}  // namespace xb::os
