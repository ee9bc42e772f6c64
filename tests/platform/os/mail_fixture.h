// Tools of the mail tests, shared by the folders whose code sends mail: a small SMTP server run
// by python3 (it keeps every message it accepts, and refuses recipients whose address begins
// with "nadie"), and a reader that parses a mail file with python3's email package.
// Header-only, so that the window layer's tests use it too.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/env.h"

namespace xb::os::testing {

// The system's python3 when there is one: a version manager's "python3" in PATH is a script that
// takes a second or more to start the interpreter, which every server of these tests would pay.
inline std::string PythonProgram() {
  static const std::string program =
      std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  return program;
}

inline bool HavePython() {
  static const bool have = [] {
    auto child = CurrentEnv().Spawn({PythonProgram(), "-I", "-S", "-c", "pass"});
    if (!child.ok()) return false;
    auto code = child.value()->Wait();
    return code.ok() && code.value() == 0;
  }();
  return have;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A python3 server program given its folder as argv[1], which writes the port it listens on to
// the file "port" there (through a rename, so the file is never read half written). `Start` waits
// for that file: `port()` is 0 when the server did not start. Stopped when the object goes.
class PythonServer {
 public:
  PythonServer() = default;
  ~PythonServer() {
    if (process_) {
      (void)process_->Kill();
      (void)process_->Wait();
    }
  }
  PythonServer(const PythonServer&) = delete;
  PythonServer& operator=(const PythonServer&) = delete;

  void Start(const char* script, const std::string& folder) {
    auto child = CurrentEnv().Spawn({PythonProgram(), "-I", "-S", "-c", script, folder});
    if (!child.ok()) return;
    process_ = std::move(child.value());
    const std::string port_file = folder + "/port";
    // A loaded machine can take seconds to start python3.
    for (int i = 0; i < 3000 && !std::filesystem::exists(port_file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    port_ = std::atoi(ReadBytes(port_file).c_str());
  }
  int port() const { return port_; }

 private:
  std::unique_ptr<Process> process_;
  int port_ = 0;
};

// The server's program: argv[1] is its folder. It writes "port" there when listening, and for
// each message n "n.from", "n.to" (one recipient a line) and "n.data" (the message's bytes,
// dot-stuffing undone).
inline constexpr const char* kSmtpSinkScript = R"PY(
import os, socketserver, sys
folder = sys.argv[1]
count = [0]
class Handler(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write(text.encode() + b"\r\n")
    def handle(self):
        self.reply("220 sink ESMTP")
        sender, rcpts = "", []
        while True:
            line = self.rfile.readline()
            if not line:
                return
            cmd = line.decode("latin-1").rstrip("\r\n")
            verb = cmd.upper()
            if verb.startswith("EHLO"):
                self.wfile.write(b"250-sink\r\n250 8BITMIME\r\n")
            elif verb.startswith("MAIL FROM:"):
                sender, rcpts = cmd[10:].strip(), []
                self.reply("250 ok")
            elif verb.startswith("RCPT TO:"):
                to = cmd[8:].strip()
                if to.lower().startswith("<nadie"):
                    self.reply("550 no such user")
                else:
                    rcpts.append(to)
                    self.reply("250 ok")
            elif verb == "DATA":
                self.reply("354 go on")
                data = b""
                while True:
                    l = self.rfile.readline()
                    if l in (b".\r\n", b""):
                        break
                    data += l[1:] if l.startswith(b".") else l
                count[0] += 1
                n = os.path.join(folder, str(count[0]))
                open(n + ".data", "wb").write(data)
                open(n + ".to", "w").write("\n".join(rcpts))
                open(n + ".from", "w").write(sender)
                self.reply("250 queued")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("250 ok")
socketserver.TCPServer.allow_reuse_address = True
with socketserver.TCPServer(("127.0.0.1", 0), Handler) as server:
    tmp = os.path.join(folder, "port.tmp")
    open(tmp, "w").write(str(server.server_address[1]))
    os.rename(tmp, os.path.join(folder, "port"))
    server.serve_forever()
)PY";

// The SMTP server for one test, in its own folder; stopped when the object goes.
class SmtpSink {
 public:
  explicit SmtpSink(std::string folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    server_.Start(kSmtpSinkScript, folder_);
  }

  int port() const { return server_.port(); }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port()); }
  // Message n (1-based) as received; empty when there is none.
  std::string Data(int n) const { return ReadBytes(folder_ + "/" + std::to_string(n) + ".data"); }
  std::string Recipients(int n) const { return ReadBytes(folder_ + "/" + std::to_string(n) + ".to"); }
  std::string Sender(int n) const { return ReadBytes(folder_ + "/" + std::to_string(n) + ".from"); }
  int Received() const {
    int n = 0;
    while (std::filesystem::exists(folder_ + "/" + std::to_string(n + 1) + ".data")) ++n;
    return n;
  }

 private:
  std::string folder_;
  PythonServer server_;
};

// A mail file as python3's email package reads it: the decoded headers (UTF-8), the plain-text
// body's bytes and each attachment's bytes by file name, and the parser's complaints.
struct ParsedMail {
  std::map<std::string, std::string> headers;
  std::string body;
  std::string body_charset;
  std::map<std::string, std::string> attachments;
  std::string defects;
};

inline constexpr const char* kMailReaderScript = R"PY(
import email, email.policy, os, sys
path, out = sys.argv[1], sys.argv[2]
msg = email.message_from_bytes(open(path, "rb").read(), policy=email.policy.default)
defects = [type(d).__name__ for part in msg.walk() for d in part.defects]
with open(os.path.join(out, "headers"), "w", encoding="utf-8") as f:
    for name in ("From", "To", "Cc", "Subject", "Date", "Message-ID", "MIME-Version"):
        if msg[name] is not None:
            f.write(name + "\t" + str(msg[name]).replace("\n", " ") + "\n")
body = msg.get_body(preferencelist=("plain",))
open(os.path.join(out, "body"), "wb").write(body.get_payload(decode=True))
open(os.path.join(out, "charset"), "w").write(str(body.get_content_charset()))
for i, part in enumerate(msg.iter_attachments()):
    open(os.path.join(out, "attachment-" + part.get_filename()), "wb").write(part.get_payload(decode=True))
open(os.path.join(out, "defects"), "w").write(" ".join(defects))
)PY";

// Parses the mail file `path`, using `scratch` (a folder) for the reader's answers.
inline ParsedMail ParseMailFile(const std::string& path, const std::string& scratch) {
  ParsedMail parsed;
  std::filesystem::create_directories(scratch);
  auto child = CurrentEnv().Spawn({PythonProgram(), "-I", "-S", "-c", kMailReaderScript, path, scratch});
  EXPECT_TRUE(child.ok());
  if (!child.ok()) return parsed;
  auto code = child.value()->Wait();
  EXPECT_TRUE(code.ok() && code.value() == 0) << "the reader failed on " << path;
  std::istringstream headers(ReadBytes(scratch + "/headers"));
  for (std::string line; std::getline(headers, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) parsed.headers[line.substr(0, tab)] = line.substr(tab + 1);
  }
  parsed.body = ReadBytes(scratch + "/body");
  parsed.body_charset = ReadBytes(scratch + "/charset");
  parsed.defects = ReadBytes(scratch + "/defects");
  for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("attachment-", 0) == 0) {
      parsed.attachments[name.substr(11)] = ReadBytes(entry.path().string());
    }
  }
  return parsed;
}

}  // namespace xb::os::testing
