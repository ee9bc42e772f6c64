// A private X server (Xvfb) on a free display number, for tests, benchmarks and screenshots of
// windows without a desktop. Not used by the programs themselves.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace xb::gui {

class XvfbServer {
 public:
  // Starts Xvfb with one screen of `width` x `height` x 24 bits and waits until it accepts
  // connections. Returns nullptr with the reason in `error` (Xvfb missing, failed to start).
  static std::unique_ptr<XvfbServer> Start(std::string* error, int width = 1280,
                                           int height = 1024);
  ~XvfbServer();  // stops the server
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", for XOpenDisplay and $DISPLAY.
  const std::string& display_name() const { return name_; }

 private:
  XvfbServer(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
  pid_t pid_;
  std::string name_;
};

}  // namespace xb::gui
