// The e-mailed error report when it cannot go: an outbox that cannot be made or written, a
// full disk, a mail server that does not answer. Each send answers its mail error code (the
// text the error dialog then shows) and leaves no message that says it went.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "ui/window/error_dialog.h"

namespace xb::ui {
namespace mail_failure {

namespace fs = std::filesystem;

class MailFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/xb-mailfail-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    std::ofstream(folder_ + "/error.log", std::ios::binary) << "Aplicacion\r\n\x1A";
    std::ofstream(folder_ + "/plain") << "a file where a folder should be";
  }
  void TearDown() override {
    SetErrorMailSettings(std::nullopt);
    fs::remove_all(folder_);
  }
  int Send() {
    return MAPISENDMAIL("Informe", "Texto", "", "", false, false, std::nullopt,
                        {{"soporte@ledgora.test", ""}}, {folder_ + "/error.log"});
  }
  int MailsIn(const std::string& folder) const {
    if (!fs::is_directory(folder)) return 0;
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
    return n;
  }
  std::string folder_;
};

TEST_F(MailFailure, WhatCannotBeSentAnswersItsCodeAndText) {
  struct Case {
    const char* name;
    std::string outbox;      // under the test's folder
    std::string smtp_url;
    bool disk_full;
    int expected;
    const char* text;        // GETERRORMAPI of the code
  };
  const Case cases[] = {
      {"the outbox sits under a file", "plain/outbox", "", false, 2, "Fallo general"},
      {"the disk fills while the message is written", "outbox", "", true, 4, "Disco lleno"},
      {"the mail server does not answer", "outbox", "smtp://127.0.0.1:9", false, 23,
       "Error de red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorMailSettings settings;
    settings.outbox = folder_ + "/" + c.outbox;
    settings.smtp_url = c.smtp_url;
    settings.from = "Ledgora <errores@ledgora.test>";
    SetErrorMailSettings(settings);
    os::FaultInjectionEnv faults(os::CurrentEnv());
    os::ScopedEnv use(faults);
    if (c.disk_full) faults.FailNth(os::FaultOp::kWrite, 1, os::OsError::kDiskFull);
    const int result = Send();
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(GETERRORMAPI(result), c.text);
    EXPECT_EQ(MailsIn(settings.outbox), 0) << "no message is left as if it had gone";
  }
}

}  // namespace mail_failure
}  // namespace xb::ui
