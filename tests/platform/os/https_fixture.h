// A small HTTPS server for the tests of what posts forms (platform/os/https.h and the online
// service above it): python3's http.server over TLS, with a certificate for 127.0.0.1 made by
// openssl in the server's folder. It answers a POST to any path ending in NAME with the file
// "answers/NAME" of its folder (and the HTTP status in "answers/NAME.status", 200 without one),
// 404 when there is none, and keeps every request it took as "n.path" and "n.body" (n from 1).
// Header-only, so that every folder whose code posts forms uses it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/env.h"
#include "tests/platform/os/mail_fixture.h"

namespace xb::os::testing {

inline constexpr const char* kHttpsServerScript = R"PY(
import http.server, os, ssl, sys
folder = sys.argv[1]
count = [0]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        count[0] += 1
        n = os.path.join(folder, str(count[0]))
        open(n + ".body", "wb").write(body)
        tmp = n + ".path.tmp"
        open(tmp, "w").write(self.path)
        os.rename(tmp, n + ".path")
        name = os.path.join(folder, "answers", self.path.rstrip("/").split("/")[-1])
        if not os.path.exists(name):
            self.send_error(404)
            return
        answer = open(name, "rb").read()
        status = int(open(name + ".status").read()) if os.path.exists(name + ".status") else 200
        self.send_response(status)
        self.send_header("Content-Type", "application/x-www-form-urlencoded")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
server.socket = context.wrap_socket(server.socket, server_side=True)
tmp = os.path.join(folder, "port.tmp")
open(tmp, "w").write(str(server.server_address[1]))
os.rename(tmp, os.path.join(folder, "port"))
server.serve_forever()
)PY";

// The server in `folder` (made when missing); stopped when the object goes. `ok()` is false when
// python3 or openssl is missing or the server did not start.
class HttpsServer {
 public:
  explicit HttpsServer(std::string folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_ + "/answers");
    if (!HavePython()) return;
    auto cert = CurrentEnv().Spawn(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
         "subjectAltName=IP:127.0.0.1", "-keyout", folder_ + "/key.pem", "-out", ca_file()});
    if (!cert.ok()) return;
    auto made = cert.value()->Wait();
    if (!made.ok() || made.value() != 0) return;
    server_.Start(kHttpsServerScript, folder_);
  }

  bool ok() const { return server_.port() != 0; }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(server_.port()); }
  // The certificate the server shows, to trust.
  std::string ca_file() const { return folder_ + "/cert.pem"; }

  // What a POST to a path ending in `name` is answered (an encoded form) and with which status.
  void Answer(const std::string& name, const std::string& body, int status = 200) const {
    std::ofstream(folder_ + "/answers/" + name, std::ios::binary) << body;
    const std::string status_file = folder_ + "/answers/" + name + ".status";
    if (status == 200) {
      std::filesystem::remove(status_file);
    } else {
      std::ofstream(status_file) << status;
    }
  }
  // The requests taken so far, and request n's path and body.
  int Requests() const {
    int n = 0;
    while (std::filesystem::exists(folder_ + "/" + std::to_string(n + 1) + ".path")) ++n;
    return n;
  }
  std::string Path(int n) const { return ReadBytes(folder_ + "/" + std::to_string(n) + ".path"); }
  std::string Body(int n) const { return ReadBytes(folder_ + "/" + std::to_string(n) + ".body"); }

 private:
  std::string folder_;
  PythonServer server_;
};

}  // namespace xb::os::testing
