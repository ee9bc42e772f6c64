// The tests' side of the panel stand-in (panel_stand_in_main.cpp): a private port folder for the
// test, the stand-in started as a separate process and found through the message port, its
// records read back as bytes, and the orders a test gives it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/message_port.h"
#include "platform/gui/window.h"
#include "platform/os/env.h"
#include "platform/xbase/text.h"
#include "tests/test_main.h"

namespace xb::stand_in {

using namespace xb::literals;

inline constexpr const char* kPanelClass = "TfrmQZPanelDeGestion";
inline std::string PanelTitle() { return std::string("QZ Panel de Gestión"_w); }

// $XDG_RUNTIME_DIR pointed at a new private folder for as long as it lives, so that the test's
// ports meet no other program's; the process's port is closed on both ends.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    gui::CloseMessagePort();
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
    char pattern[] = "/tmp/xb-runtime-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
    ::chmod(path_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~PrivateRuntimeFolder() {
    gui::CloseMessagePort();
    if (previous_) {
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};

// A record the stand-in received.
struct Record {
  uint32_t code = 0;
  std::string bytes;
};

inline std::string U32Bytes(uint32_t v) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &v, 4);
  return out;
}

// Sends a record to `to` with `from` as the sending window; the answer.
inline gui::LResult SendRecord(gui::Hwnd to, uint32_t code, const std::string& bytes,
                               gui::Hwnd from = 0) {
  gui::CopyDataStruct record;
  record.dwData = code;
  record.cbData = static_cast<uint32_t>(bytes.size());
  record.lpData = bytes.data();
  return gui::SendMessage(to, gui::WM_COPYDATA, from, reinterpret_cast<gui::LParam>(&record));
}

class StandIn {
 public:
  // Starts the stand-in with `args` (beyond --records, which it always gets) and waits until its
  // window can be found; nullptr (with a test failure) when it cannot. Opens this process's port.
  static std::unique_ptr<StandIn> Start(std::vector<std::string> args = {},
                                        std::string class_name = kPanelClass,
                                        std::string title = PanelTitle()) {
    auto s = std::unique_ptr<StandIn>(new StandIn());
    const os::Status opened = gui::OpenMessagePort();
    EXPECT_TRUE(opened.ok()) << opened.ToString();
    char pattern[] = "/tmp/xb-records-XXXXXX";
    s->records_ = ::mkdtemp(pattern);
    std::vector<std::string> argv{test_program::ProgramsFolder() + "/panel-stand-in", "--records",
                                  s->records_, "--class", Utf8FromCp1252(class_name), "--title",
                                  Utf8FromCp1252(title)};
    argv.insert(argv.end(), args.begin(), args.end());
    auto child = os::Env::Default().Spawn(argv);
    if (!child.ok()) {
      ADD_FAILURE() << "panel-stand-in could not be started: " << child.status().ToString();
      return nullptr;
    }
    s->process_ = std::move(*child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      s->window_ = gui::FindWindow(class_name, title);
      if (s->window_ != 0 && gui::WindowProcessId(s->window_) == s->process_->pid()) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the stand-in's window did not appear";
    return nullptr;
  }

  ~StandIn() {
    if (process_ != nullptr) {
      gui::CopyDataStruct end;
      end.dwData = 9999;
      gui::LResult ignored_answer = 0;
      if (!gui::SendMessageTimeout(window_, gui::WM_COPYDATA, 0,
                                   reinterpret_cast<gui::LParam>(&end), 5000, &ignored_answer)) {
        process_->Kill();
      }
      process_->Wait();
    }
    std::error_code ignored;
    std::filesystem::remove_all(records_, ignored);
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  gui::Hwnd window() const { return window_; }
  int pid() const { return process_->pid(); }

  // Every record received so far, in order (orders excluded).
  std::vector<Record> Records() const {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(records_)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Record> out;
    for (const auto& f : files) {
      const std::string name = f.filename().string();
      std::ifstream in(f, std::ios::binary);
      Record r;
      r.code = static_cast<uint32_t>(std::stoul(name.substr(7)));
      r.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      out.push_back(std::move(r));
    }
    return out;
  }

  // Orders: send record {code, bytes} to our window `to` from the stand-in's window, after it
  // answered (`at_once`: before it answers, from inside its handler).
  void SendToUs(gui::Hwnd to, uint32_t code, const std::string& bytes, bool at_once = false) {
    SendRecord(window_, at_once ? 9003 : 9001, U32Bytes(to) + U32Bytes(code) + bytes);
  }
  // The same, sent `millis` after it answered.
  void SendToUsLater(gui::Hwnd to, uint32_t code, const std::string& bytes, uint32_t millis) {
    SendRecord(window_, 9005, U32Bytes(millis) + U32Bytes(to) + U32Bytes(code) + bytes);
  }
  void AnswerFromNowOn(int32_t n) { SendRecord(window_, 9002, U32Bytes(static_cast<uint32_t>(n))); }

 private:
  StandIn() = default;
  std::unique_ptr<os::Process> process_;
  std::string records_;
  gui::Hwnd window_ = 0;
};

}  // namespace xb::stand_in
