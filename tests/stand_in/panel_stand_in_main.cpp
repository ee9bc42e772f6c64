// panel-stand-in: a test fixture, not part of the system. It stands in for the management panel:
// a process with one top-level window (the panel's class and title unless told otherwise) that
// opens its message port, keeps every WM_COPYDATA record it receives as bytes, and answers as
// the test tells it.
//
//   panel-stand-in [--class NAME] [--title TEXT] [--records DIR] [--answer N] [--reply N]
//                  [--reply-twice] [--run]
//
//   --records DIR   each record is written, before it is answered, to DIR/NNNNNN-CODE.bin
//                   (NNNNNN counts from 000001)
//   --answer N      what SendMessage answers for each record (default 1)
//   --reply N       after a mail (1001) or program-run (1003) request, sends the reply record
//                   {request id, N} with the request's code to the window that sent it
//   --reply-twice   sends that reply twice
//   --run           a program-run request starts the program named in it with an argument list:
//                   the path, then the unescaped parameters as one argument when there are any
//                   (never a shell); the reply then carries the program's exit code (-1 when it
//                   could not be started), sent once the program has ended
//
// Orders from a test, as records of these codes (from any process of the user):
//   9001 {u32 window, u32 code, bytes}  send record {code, bytes} to that window of the sending
//                                       process, from this process's window, after answering
//   9003 the same, sent at once, before answering
//   9002 {i32 n}                        answer n from now on
//   9004 {u32 millis}                   wait that long before answering
//   9005 {u32 millis, u32 window, u32 code, bytes}  as 9001, sent that long after answering
//   9999                                end
// Texts in arguments are UTF-8; the window's class and title are kept as Windows-1252.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/message_port.h"
#include "platform/gui/window.h"
#include "platform/os/env.h"
#include "platform/xbase/program.h"
#include "platform/xbase/text.h"

namespace {

using namespace xb::gui;
using namespace xb::literals;

constexpr uint32_t kRunJob = WM_USER + 1;

struct Options {
  std::string class_name = "TfrmQZPanelDeGestion";
  std::string title = std::string("QZ Panel de Gestión"_w);
  std::string records;
  LResult answer = 1;
  bool reply = false;
  int32_t reply_result = 0;
  bool reply_twice = false;
  bool run = false;
};

// A record to send later from the loop.
struct Job {
  Hwnd to = 0;
  uint32_t code = 0;
  std::string bytes;
  uint32_t delay_millis = 0;  // waited before it is sent
};

struct StandIn {
  Options options;
  Hwnd window = 0;
  int counter = 0;
  std::deque<Job> jobs;
};

StandIn& State() {
  static StandIn state;
  return state;
}

uint32_t U32At(const std::string& bytes, size_t offset) {
  if (bytes.size() < offset + 4) return 0;
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

std::string U32Bytes(uint32_t v) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &v, 4);
  return out;
}

void Keep(uint32_t code, const std::string& bytes) {
  StandIn& s = State();
  if (s.options.records.empty()) return;
  char name[64];
  std::snprintf(name, sizeof(name), "/%06d-%u.bin", ++s.counter, code);
  std::ofstream out(s.options.records + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Send(const Job& job) {
  CopyDataStruct record;
  record.dwData = job.code;
  record.cbData = static_cast<uint32_t>(job.bytes.size());
  record.lpData = job.bytes.data();
  SendMessage(job.to, WM_COPYDATA, State().window, reinterpret_cast<LParam>(&record));
}

void Queue(Job job) {
  State().jobs.push_back(std::move(job));
  PostMessage(State().window, kRunJob);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%41" -> "A"; a "+" is a blank.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::string Field(const std::string& bytes, size_t offset, size_t size) {
  if (bytes.size() < offset + size) return "";
  const std::string field = bytes.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

int32_t RunRequested(const std::string& record) {
  std::vector<std::string> argv{xb::Utf8FromCp1252(Field(record, 4, 256))};
  const std::string params = Unescaped(Field(record, 260, 512));
  if (!params.empty()) argv.push_back(xb::Utf8FromCp1252(params));
  auto child = xb::os::Env::Default().Spawn(argv);
  if (!child.ok()) return -1;
  auto code = (*child)->Wait();
  return code.ok() ? *code : -1;
}

LResult OnRecord(Hwnd sender, const CopyDataStruct& record) {
  StandIn& s = State();
  const uint32_t code = static_cast<uint32_t>(record.dwData);
  const std::string bytes(static_cast<const char*>(record.lpData), record.cbData);
  switch (code) {
    case 9001:
    case 9003: {
      Job job{RemoteWindow(SendingProcessId(), U32At(bytes, 0)), U32At(bytes, 4),
              bytes.size() > 8 ? bytes.substr(8) : std::string()};
      if (code == 9003) {
        Send(job);
      } else {
        Queue(std::move(job));
      }
      return s.options.answer;
    }
    case 9005: {
      Job job{RemoteWindow(SendingProcessId(), U32At(bytes, 4)), U32At(bytes, 8),
              bytes.size() > 12 ? bytes.substr(12) : std::string(), U32At(bytes, 0)};
      Queue(std::move(job));
      return s.options.answer;
    }
    case 9002:
      s.options.answer = static_cast<int32_t>(U32At(bytes, 0));
      return s.options.answer;
    case 9004:
      std::this_thread::sleep_for(std::chrono::milliseconds(U32At(bytes, 0)));
      return s.options.answer;
    case 9999:
      PostQuitMessage(0);
      return s.options.answer;
    default:
      break;
  }
  Keep(code, bytes);
  if ((code == 1001 || code == 1003) && (s.options.reply || s.options.run)) {
    int32_t result = s.options.reply_result;
    if (code == 1003 && s.options.run) result = RunRequested(bytes);
    const std::string reply = U32Bytes(U32At(bytes, 0)) + U32Bytes(static_cast<uint32_t>(result));
    Queue(Job{sender, code, reply});
    if (s.options.reply_twice) Queue(Job{sender, code, reply});
  }
  return s.options.answer;
}

LResult PanelProc(Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  if (msg == WM_COPYDATA && l != 0) {
    return OnRecord(static_cast<Hwnd>(w), *reinterpret_cast<const CopyDataStruct*>(l));
  }
  if (msg == kRunJob) {
    StandIn& s = State();
    if (!s.jobs.empty()) {
      const Job job = s.jobs.front();
      s.jobs.pop_front();
      std::this_thread::sleep_for(std::chrono::milliseconds(job.delay_millis));
      Send(job);
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, w, l);
}

constexpr const char* kUsage =
    "usage: panel-stand-in [--class NAME] [--title TEXT] [--records DIR] [--answer N]\n"
    "                      [--reply N] [--reply-twice] [--run]\n";

}  // namespace

int main(int argc, char** argv) {
  Options& o = State().options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--class" && has_value) {
      o.class_name = xb::Cp1252FromUtf8(argv[++i]);
    } else if (arg == "--title" && has_value) {
      o.title = xb::Cp1252FromUtf8(argv[++i]);
    } else if (arg == "--records" && has_value) {
      o.records = argv[++i];
    } else if (arg == "--answer" && has_value) {
      o.answer = std::stol(argv[++i]);
    } else if (arg == "--reply" && has_value) {
      o.reply = true;
      o.reply_result = static_cast<int32_t>(std::stol(argv[++i]));
    } else if (arg == "--reply-twice") {
      o.reply_twice = true;
    } else if (arg == "--run") {
      o.run = true;
    } else {
      std::fprintf(stderr, "panel-stand-in: unknown argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  xb::SetUpProgramOrExit("panel-stand-in", {xb::RuntimeModule()});
  WindowClass wc;
  wc.name = o.class_name;
  wc.proc = PanelProc;
  RegisterClass(wc);
  State().window = CreateWindowEx(0, o.class_name, o.title, WS_POPUP, 0, 0, 100, 100, 0);
  if (State().window == 0) {
    std::fputs("panel-stand-in: the window could not be made\n", stderr);
    return 1;
  }
  if (const xb::os::Status s = OpenMessagePort(); !s.ok()) {
    std::fprintf(stderr, "panel-stand-in: the port could not be opened: %s\n",
                 s.ToString().c_str());
    return 1;
  }
  return RunMessageLoop();
}
