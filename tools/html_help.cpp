#include "tools/html_help.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/db/workarea.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/kit/dll_call.h"
#include "platform/os/clock.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tools/html_page.h"
#include "ui/kit/clipboard.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::tools {
namespace {

using namespace xb::literals;

// HTMLHELP loads these names and InstallHelp registers the viewer under them, so both must stay
// the same.
constexpr const char* kHelpLibrary = "hhctrl.ocx";
constexpr const char* kHelpEntry = "HtmlHelpA";
// Milliseconds within which a second HELPTOPIC opens nothing.
constexpr uint64_t kRepeatMillis = 1000;

struct HelpState {
  std::string file;             // the kit's help file name
  Value topic;                  // the kit's current help topic
  Value topics;                 // the topic table
  std::optional<uint64_t> last_tick;  // the previous HELPTOPIC call
};
constinit ContextSlot<HelpState> kHelpStateSlot("help");
HelpState& Help() { return CurrentContext().Get(kHelpStateSlot); }

// The current folder as a Windows path, or "" when it cannot be read.
std::string CurrentWindowsFolder() {
  const auto folder = os::CurrentEnv().CurrentFolder();
  return folder.ok() ? os::WindowsPathOf(*folder) : std::string();
}

// A file address for the desktop's opener: "file://" and the UTF-8 path with every byte that is
// not unreserved written as %XX.
std::string FileUrl(const std::string& linux_path, std::string_view query,
                    std::string_view fragment) {
  // Only the path keeps its slashes; in the query and fragment '/' is encoded. The path "/h/a b"
  // gives "/h/a%20b", while a query "a/b" gives "a%2Fb".
  auto encode = [](std::string_view text, bool keep_slash) {
    std::string out;
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                         c == '~' || (keep_slash && c == '/');
      if (plain) {
        out += ch;
      } else {
        char buffer[4];
        // Four bytes hold '%', two hex digits and the terminating null.
        std::snprintf(buffer, sizeof buffer, "%%%02X", c);
        out += buffer;
      }
    }
    return out;
  };
  std::string url = "file://" + encode(linux_path, true);
  // The query and fragment are converted from CP1252 to UTF-8 before encoding, so 'é' (0xE9)
  // becomes %C3%A9.
  if (!query.empty()) url += "?q=" + encode(os::Utf8FromCp1252(query), false);
  if (!fragment.empty()) url += "#" + encode(os::Utf8FromCp1252(fragment), false);
  return url;
}

// The help viewer behind "hhctrl.ocx": HtmlHelpA(hWnd, cFile, nCommand, xData). cFile is the
// help folder, optionally followed by "::" and the page inside it ("#anchor" after it positions
// the page). Answers 1 when a page was handed to the desktop's opener, 0 otherwise.
Value HtmlHelpViewer(Args args) {
  const std::string target = args[1].IsText() ? std::string(args[1].text()) : std::string();
  // A missing or non-numeric command becomes -1, which the switch rejects with 0.
  const int command = static_cast<int>(args[2].AsNumber(-1));
  // "C:\app\help.chm::\html\sales.htm#totals" splits into container "C:\app\help.chm", inner
  // "\html\sales.htm" and fragment "totals"; without "::" the whole target is the container and
  // inner stays empty.
  const size_t sep = target.find("::");
  const std::string container = target.substr(0, sep);
  std::string inner = sep == std::string::npos ? std::string() : target.substr(sep + 2);
  std::string fragment;
  if (const size_t hash = inner.find('#'); hash != std::string::npos) {
    fragment = inner.substr(hash + 1);
    inner.resize(hash);
  }
  const auto folder = os::ResolvePath(container);
  // The container must resolve to an existing folder, otherwise nothing opens.
  if (!folder.ok() || !os::CurrentEnv().FolderExists(*folder)) return Value::Int(0);
  std::string page;
  std::string query;
  switch (command) {
    // A topic command without a page opens the index.
    case kHhDisplayTopic: page = inner.empty() ? "index.htm" : inner; break;
    case kHhDisplayIndex: page = "index.htm"; break;
    case kHhDisplaySearch:
      page = "search.htm";
      query = args[3].IsText() ? std::string(args[3].text()) : std::string();
      break;
    default: return Value::Int(0);
  }
  auto path = os::ResolvePath(container + "\\" + page);
  // Only the search falls back, to the index without the query; the other commands need their page
  // to exist.
  if (command == kHhDisplaySearch && (!path.ok() || !os::CurrentEnv().FileExists(*path))) {
    // A help without a search page opens at its index.
    query.clear();
    path = os::ResolvePath(container + "\\index.htm");
  }
  if (!path.ok() || !os::CurrentEnv().FileExists(*path)) return Value::Int(0);
  // 1 only when the desktop's opener accepted the address.
  return Value::Int(os::ShellOpen(FileUrl(*path, query, fragment)).ok() ? 1 : 0);
}

gui::Hwnd ActiveWindow() { return gui::GetActiveWindow(); }

// A value as text trimmed on both sides, so a numeric help id and a table entry written with
// blanks compare equal when their trimmed texts match.
std::string TopicText(const Value& v) { return std::string(TrimBlanks(CVALTOCHAR(v))); }

}  // namespace

void SETHELPFILE(std::string_view file) { Help().file = std::string(file); }
std::string GETHELPFILE() { return Help().file; }
void HELPSETTOPIC(const Value& topic) { Help().topic = topic; }
Value GETHELPTOPIC() { return Help().topic; }

std::string HelpFilePath() {
  std::string folder = CurrentWindowsFolder();
  // The trailing backslash of a root folder is dropped so the separator is not doubled: "C:\"
  // gives "C:\" + file.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + "\\" + GETHELPFILE();
}

// Stored as given; malformed rows are skipped only when HELPTOPIC searches them.
int SETAHELPTOPICS(const Value& topics) {
  Help().topics = topics;
  return 0;
}

Value HTMLHELP(gui::Hwnd hwnd, std::string_view file, int command, const Value& data) {
  const int library = kit::LoadLibrary(kHelpLibrary);
  // A result of 32 or less in absolute value is taken as a failure code: the alert shows it and
  // nil is answered without calling the entry.
  if (std::abs(library) <= 32) {
    ui::MSGALERT(Value::Text("Error code: " + std::to_string(library) + " loading " + kHelpLibrary));
    return Value();
  }
  std::vector<Value> args = {Value::Int(static_cast<int64_t>(hwnd)), Value::Text(std::string(file)),
                             Value::Int(command), data};
  const Value result = kit::CallDll(kit::GetProcAddress(library, kHelpEntry), Args(args));
  // The library is freed after each call, so every HTMLHELP loads it again.
  kit::FreeLibrary(library);
  return result;
}

void WINHELP(std::string_view file) {
  // An empty file uses HelpFilePath; the target has no "::", so the viewer opens the folder's
  // index.htm.
  HTMLHELP(ActiveWindow(), file.empty() ? HelpFilePath() : std::string(file), kHhDisplayIndex,
           Value::Int(0));
}

void HELPINDEX() { HTMLHELP(ActiveWindow(), HelpFilePath(), kHhDisplayIndex, Value::Int(0)); }

Value HTMLSEARCH(std::string_view file, std::string_view query) {
  // A search is not tied to any window.
  return HTMLHELP(0, file, kHhDisplaySearch, Value::Text(std::string(query)));
}

void HELPSEARCH(std::string_view query) { HTMLSEARCH(HelpFilePath(), query); }

void HELPPOPUP(const Value&) {}

void HELPTOPIC(const Value& topic_given) {
  HelpState& state = Help();
  // A nil topic uses the current one set by HELPSETTOPIC.
  const Value topic = topic_given.IsNil() ? GETHELPTOPIC() : topic_given;
  std::string page;
  std::string anchor;
  // A text topic "sales#totals" gives page "sales" and anchor "totals"; without '#' the whole text
  // is the page.
  if (topic.IsText()) {
    const std::string text(topic.text());
    const size_t hash = text.find('#');
    page = text.substr(0, hash);
    if (hash != std::string::npos) anchor = text.substr(hash + 1);
  } else if (!topic.IsNil()) {
    // Any other non-nil topic is looked up in the table: rows that are not arrays of at least two
    // items are skipped, the first matching row wins and a third item, when present, is the
    // anchor.
    const std::string wanted = TopicText(topic);
    if (state.topics.IsArray() && state.topics.array() != nullptr) {
      for (const Value& entry : state.topics.array()->items) {
        if (!entry.IsArray() || entry.array() == nullptr || entry.array()->items.size() < 2) {
          continue;
        }
        const auto& fields = entry.array()->items;
        if (TopicText(fields[0]) == wanted) {
          page = std::string(TrimBlanks(fields[1].AsText()));
          if (fields.size() > 2) anchor = std::string(TrimBlanks(fields[2].AsText()));
          break;
        }
      }
    }
  }
  // The interval is measured on the tick count, so a call after midnight is not taken for one
  // within the same second.
  const uint64_t now = os::CurrentClock().TickMillis();
  // The first call has no previous tick and is never a repeat. The tick is stored on every call,
  // even one that ends early below: calls at 5000 and 6001 ms are 1001 apart and both open.
  const bool repeated = state.last_tick && now - *state.last_tick <= kRepeatMillis;
  state.last_tick = now;
  // An empty page, from an unknown or nil topic, opens the index before the help file is checked.
  if (TrimBlanks(page).empty()) {
    HELPINDEX();
    return;
  }
  if (GETHELPFILE().empty()) {
    ui::MSGALERT(Value::Text(std::string("No se definió el fichero de ayuda"_w)));
    return;
  }
  const std::string help = HelpFilePath();
  const auto folder = os::ResolvePath(help);
  if (!folder.ok() || !os::CurrentEnv().FolderExists(*folder)) {
    ui::MSGALERT(Value::Text("No se encuentra " + help));
    return;
  }
  // The repeat check comes after the file checks, so a repeated call still shows their alerts and
  // only skips the opening.
  if (repeated) return;
  // Page "sales" and anchor "totals" give "<help>::\html\sales.htm#totals".
  std::string target = help + "::\\html\\" + page + ".htm";
  if (!anchor.empty()) target += "#" + anchor;
  HTMLHELP(ActiveWindow(), target, kHhDisplayTopic, Value::Int(0));
}

int MAKELISTHELP() {
  const std::string chosen = kit::CGETFILE("topics.dbf");
  const auto path = os::ResolvePath(chosen);
  // An empty choice or a file that does not exist cancels with a message and 0.
  if (chosen.empty() || !path.ok() || !os::CurrentEnv().FileExists(*path)) {
    ui::MSGINFO(Value::Text("Proceso cancelado"));
    return 0;
  }
  std::string text = "function MakeHelp()\r\nlocal aTopics := {}\r\n\r\n";
  db::UseOptions use;
  use.new_area = true;
  use.shared = true;
  use.alias = "topics";
  // The current work area is remembered and selected again afterwards, whether or not the table
  // opened.
  const int previous = db::Areas().current();
  if (db::Areas().Use(chosen, use)) {
    db::WorkArea* topics = db::Areas().Current();
    auto field = [topics](std::string_view name) -> std::string {
      const int i = topics->FieldIndex(name);
      return i >= 0 ? std::string(topics->GetField(i).AsText()) : std::string();
    };
    // Records are walked by number from 1 until Eof.
    for (topics->GoTo(1); !topics->Eof(); topics->GoTo(topics->RecNo() + 1)) {
      // TOPIC is written untrimmed, PAGINA and MARCADOR trimmed; a field the table lacks gives "".
      // HELPTOPIC trims topics when comparing, so the untrimmed TOPIC still matches.
      text += "aadd( aTopics, {\"" + field("TOPIC") + "\",\"" +
              std::string(TrimBlanks(field("PAGINA"))) + "\",\"" +
              std::string(TrimBlanks(field("MARCADOR"))) + "\"})\r\n";
    }
    // Closes only the area this call opened.
    db::Areas().Close(topics->number());
  }
  db::Areas().Select(previous);
  text += "\r\nSetAHelpTopics( aTopics )\r\n\r\nreturn 0 \r\n";
  // The generated code goes to the clipboard; the function answers 0 whether or not the table
  // opened.
  ui::TClipboard::SetText(text);
  ui::MSGINFO(Value::Text("Operación terminada"_w));
  return 0;
}

void RegisterHtmlHelpFunctions(FunctionTable& table) {
  table.Register("SETHELPFILE", [](Args a) {
    // Each wrapper turns a non-text string argument into "" before calling the C++ function.
    SETHELPFILE(a[0].IsText() ? a[0].text() : "");
    return Value();
  });
  table.Register("GETHELPFILE", [](Args) { return Value::Text(GETHELPFILE()); });
  table.Register("HELPSETTOPIC", [](Args a) {
    HELPSETTOPIC(a[0]);
    return Value();
  });
  table.Register("GETHELPTOPIC", [](Args) { return GETHELPTOPIC(); });
  table.Register("SETAHELPTOPICS", [](Args a) { return Value::Int(SETAHELPTOPICS(a[0])); });
  table.Register("WINHELP", [](Args a) {
    WINHELP(a[0].IsText() ? a[0].text() : "");
    return Value();
  });
  table.Register("HELPINDEX", [](Args) {
    HELPINDEX();
    return Value();
  });
  table.Register("HELPSEARCH", [](Args a) {
    HELPSEARCH(a[0].IsText() ? a[0].text() : "");
    return Value();
  });
  table.Register("HELPTOPIC", [](Args a) {
    HELPTOPIC(a[0]);
    return Value();
  });
  table.Register("HELPPOPUP", [](Args a) {
    HELPPOPUP(a[0]);
    return Value();
  });
  table.Register("HTMLHELP", [](Args a) {
    return HTMLHELP(static_cast<gui::Hwnd>(a[0].AsNumber(0)), a[1].IsText() ? a[1].text() : "",
                    static_cast<int>(a[2].AsNumber(0)), a[3]);
  });
  table.Register("HTMLHELPCTX", [](Args a) {
    // HTMLHELPCTX and HTMLHELPPOPUP pass the data as its text, where HTMLHELP passes it as given.
    return HTMLHELP(static_cast<gui::Hwnd>(a[0].AsNumber(0)), a[1].IsText() ? a[1].text() : "",
                    static_cast<int>(a[2].AsNumber(0)), Value::Text(std::string(a[3].AsText())));
  });
  table.Register("HTMLHELPPOPUP", [](Args a) {
    return HTMLHELP(static_cast<gui::Hwnd>(a[0].AsNumber(0)), a[1].IsText() ? a[1].text() : "",
                    static_cast<int>(a[2].AsNumber(0)), Value::Text(std::string(a[3].AsText())));
  });
  table.Register("HTMLSEARCH", [](Args a) {
    return HTMLSEARCH(a[0].IsText() ? a[0].text() : "", a[1].IsText() ? a[1].text() : "");
  });
  table.Register("MAKELISTHELP", [](Args) { return Value::Int(MAKELISTHELP()); });
}

namespace {

// The page functions and the help functions are registered together for the module.
void RegisterHelpModuleFunctions(FunctionTable& table) {
  RegisterHtmlPageFunctions(table);
  RegisterHtmlHelpFunctions(table);
}

void InstallHelp() {
  // HtmlHelpViewer is registered under the names HTMLHELP looks up.
  kit::RegisterDllFunction(kHelpLibrary, kHelpEntry, HtmlHelpViewer);
  // F1: the help id of the control or window, or the kit's current topic when it has none.
  ui::SetHelpHook([](ui::TWindow&, int topic) {
    // A help id of 0 becomes nil, so HELPTOPIC falls back to the current topic.
    HELPTOPIC(topic != 0 ? Value::Int(topic) : Value());
  });
}

}  // namespace

Module HelpModule() {
  // Module "help", after "window layer", with InstallHelp as its install step.
  return Module{"help", {"window layer"}, &RegisterHelpModuleFunctions, &InstallHelp};
}

}  // namespace xb::tools
