// An environment that records the programs that would have been started (the text viewer, the
// desktop's opener), starting nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"

namespace xb::tools::test {

class StartRecorder final : public os::EnvWrapper {
 public:
  StartRecorder() : EnvWrapper(os::CurrentEnv()) {}
  os::Result<std::unique_ptr<os::Process>> Spawn(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return os::Status::Error(os::OsError::kFileNotFound, argv.empty() ? "" : argv[0], "recorded");
  }
  std::vector<std::vector<std::string>> started;
};

}  // namespace xb::tools::test
