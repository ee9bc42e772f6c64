// panel-link-bench [records]: the round trip of the panel link's records between two processes.
// Starts the panel stand-in (beside this program in bin/), sends it e-mail request records of
// 3596 bytes through the message port, each answered before the next goes, and prints the time
// per record; 10,000 records unless told. Runs in a private port folder of its own.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/services/panel_link.h"
#include "platform/gui/message.h"
#include "platform/gui/message_port.h"
#include "platform/gui/window.h"
#include "platform/os/env.h"
#include "platform/xbase/program.h"

namespace {

using namespace xb;

std::string ProgramFolder() {
  auto exe = os::Env::Default().ExecutableFolder();
  return exe.ok() ? exe.value() : ".";
}

}  // namespace

int main(int argc, char** argv) {
  // atoi turns a non-numeric argument into 0, so text, zero and negative counts all end at the
  // usage message.
  const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (records <= 0) {
    std::fputs("usage: panel-link-bench [records]\n", stderr);
    return 2;
  }
  SetUpProgramOrExit("panel-link-bench", {RuntimeModule()});
  char folder[] = "/tmp/xb-bench-runtime-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  if (const os::Status s = gui::OpenMessagePort(); !s.ok()) {
    std::fprintf(stderr, "panel-link-bench: %s\n", s.ToString().c_str());
    return 1;
  }
  auto stand_in = os::Env::Default().Spawn({ProgramFolder() + "/panel-stand-in"});
  if (!stand_in.ok()) {
    std::fprintf(stderr, "panel-link-bench: the stand-in could not start: %s\n",
                 stand_in.status().ToString().c_str());
    return 1;
  }
  gui::Hwnd panel = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (panel == 0 && std::chrono::steady_clock::now() < give_up) {
    panel = gui::FindWindow(framework::kPanelClass, framework::PanelTitle());
    if (panel == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (panel == 0) {
    std::fputs("panel-link-bench: the stand-in's window did not appear\n", stderr);
    return 1;
  }
  std::string record(framework::kMailRecordSize, '\0');
  record.replace(772, 7, "Informe");
  // cds points into record's buffer; record is never resized afterwards, so that pointer stays
  // valid for the whole loop.
  gui::CopyDataStruct cds{framework::QZCC_MSG_SENDEMAIL, static_cast<uint32_t>(record.size()),
                          record.data()};
  int answered = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < records; ++i) {
    // The loop counter goes into the first four bytes so each record differs; cds already sees the
    // change through its pointer.
    std::memcpy(record.data(), &i, 4);
    // Each record is counted as answered only when the reply is 1; the next record is sent only
    // once this call returns.
    if (gui::SendMessage(panel, gui::WM_COPYDATA, 0, reinterpret_cast<gui::LParam>(&cds)) == 1) {
      ++answered;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  gui::CopyDataStruct end{9999, 0, nullptr};
  gui::SendMessage(panel, gui::WM_COPYDATA, 0, reinterpret_cast<gui::LParam>(&end));
  (*stand_in)->Wait();
  gui::CloseMessagePort();
  std::filesystem::remove_all(folder);
  std::printf("records            %d (%zu bytes each), %d answered\n", records, record.size(),
              answered);
  // For example, 10,000 records in 0.5 s print 50.0 us per record and 20000 records per second.
  std::printf("round trip         %.1f us per record\n", seconds * 1e6 / records);
  std::printf("records per second %.0f\n", records / seconds);
  // Exits 1 when any record did not get 1 as its reply.
  return answered == records ? 0 : 1;
}
