// The text viewer: the desktop's program for plain text (or its opener) started with the file's
// whole path as one argument, never through a shell, and the paths it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/os/shell_open.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::os {
namespace {

// Records the programs that would have been started, starting nothing.
class RecordingStarter final : public EnvWrapper {
 public:
  RecordingStarter() : EnvWrapper(CurrentEnv()) {}
  Result<std::unique_ptr<Process>> Spawn(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return Status::Error(OsError::kFileNotFound, argv.empty() ? "" : argv[0], "recorded");
  }
  std::vector<std::vector<std::string>> started;
};

// The XDG folders of the test's own: nothing of the machine's associations takes part.
class TextViewerTest : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeFolder("config");
    MakeFolder("data/applications");
    config_ = std::make_unique<testing::ScopedEnvironmentVariable>("XDG_CONFIG_HOME",
                                                                    Path("config").c_str());
    config_dirs_ = std::make_unique<testing::ScopedEnvironmentVariable>("XDG_CONFIG_DIRS",
                                                                         Path("none").c_str());
    data_ = std::make_unique<testing::ScopedEnvironmentVariable>("XDG_DATA_HOME",
                                                                  Path("data").c_str());
    data_dirs_ = std::make_unique<testing::ScopedEnvironmentVariable>("XDG_DATA_DIRS",
                                                                       Path("none").c_str());
    WriteFile("Formatos Nuevos/Clientes Alta.TPF", "[ITEM]\r\n");
  }
  void TearDown() override {
    config_.reset();
    config_dirs_.reset();
    data_.reset();
    data_dirs_.reset();
    TempFolderTest::TearDown();
  }
  // Records `viewer` (an installed program) as the desktop's program for plain text.
  void RecordTextViewer(const std::string& viewer) {
    WriteFile("config/mimeapps.list", "[Default Applications]\ntext/plain=visor.desktop\n");
    WriteFile("data/applications/visor.desktop",
              "[Desktop Entry]\nType=Application\nExec=" + viewer + " %f\n");
  }

  std::unique_ptr<testing::ScopedEnvironmentVariable> config_, config_dirs_, data_, data_dirs_;
};

TEST_F(TextViewerTest, TheDesktopsTextProgramGetsTheWholePathAsOneArgument) {
  WriteFile("bin/visor", "#!/bin/sh\n");
  RecordTextViewer(Path("bin/visor"));
  RecordingStarter starter;
  ScopedEnv scoped(starter);
  const std::string file = Path("Formatos Nuevos/Clientes Alta.TPF");
  EXPECT_EQ(OpenTextViewer(file).os_code(), 2);  // the recorder starts nothing
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0], (std::vector<std::string>{Path("bin/visor"), file}));
}

TEST_F(TextViewerTest, WithoutATextProgramTheDesktopsOpenerShowsTheFile) {
  RecordingStarter starter;
  ScopedEnv scoped(starter);
  const std::string file = Path("Formatos Nuevos/Clientes Alta.TPF");
  (void)OpenTextViewer(file);
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0], (std::vector<std::string>{ShellOpener(), file}));
}

TEST_F(TextViewerTest, PathsThatAreNotWholeOrNotThereStartNothing) {
  RecordingStarter starter;
  ScopedEnv scoped(starter);
  struct Case {
    const char* name;
    std::string path;
    int code;
  };
  const Case cases[] = {
      {"a bare name", "Clientes Alta.TPF", 87},
      {"an option", "-h", 87},
      {"a line break", Path("Formatos Nuevos/x\nrm"), 87},
      {"empty", "", 87},
      {"missing", Path("Formatos Nuevos/otro.tpf"), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenTextViewer(c.path).os_code(), c.code) << c.name;
  }
  EXPECT_TRUE(starter.started.empty());
}

}  // namespace
}  // namespace xb::os
