/*
 * Carries out the help menu's actions and two shell helpers, and registers all of them by name for
 * the interpreter. The documentation file's name is kept in the current context's slot, so a name
 * set through DOCADICNAME is the one DOCADICIONAL looks for later in that context. DONAVIGATE
 * first tries SHELLEXE16; if that fails, it asks the desktop's default applications which program
 * opens a throwaway .htm file and starts that program with the address. SHELLEXE16 and
 * FINDEXECUTABLE answer with old shell result codes: above 32 means success, and 2, 8 or 31 name a
 * failure.
 */
#include "framework/menus/help_actions.h"

#include <cctype>
#include <utility>
#include <vector>

#include "framework/data/table_open.h"
#include "framework/menus/web_report.h"
#include "platform/gui/window.h"
#include "platform/os/default_apps.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// Joins the sentences of each message box below.
constexpr std::string_view kHelpLineBreak = "\n\r";
constexpr int kShellDone = 42;  // any result above 32 says it worked
// The failure codes; each is below 32, so callers can test a result against 32 alone.
constexpr int kFileNotFound = 2;
constexpr int kOutOfResources = 8;
constexpr int kNoAssociation = 31;

// Each execution context has its own copy, so one context's DOCADICNAME does not change another's.
struct HelpActionsState {
  std::string documentation = "Documen.rtf";
};
constinit ContextSlot<HelpActionsState> kHelpActionsState("help actions");
HelpActionsState& HelpState() { return CurrentContext().Get(kHelpActionsState); }

// The Windows path of the file in `directory` (when given and the file's path is relative).
std::string InDirectory(std::string_view file, std::string_view directory) {
  // Treats a path as absolute when it has a drive letter or starts with a slash. For example,
  // "C:\a.htm" is kept as it is, while "docs\a.htm" with the directory "D:\app" is joined to it.
  const bool absolute =
      (file.size() > 1 && file[1] == ':') || file.starts_with('\\') || file.starts_with('/');
  if (directory.empty() || absolute) return std::string(file);
  return os::JoinPath(directory, file);
}

bool IsAddress(std::string_view target) {
  return target.find("://") != std::string_view::npos || target.starts_with("mailto:");
}

// Parameters split at blanks; a part between double quotes keeps its blanks.
std::vector<std::string> SplitParameters(std::string_view text) {
  // `any` records that a word has started, even an empty quoted one. Without it, runs of blanks
  // would push empty words. Traced: `-a  "b c" ""` gives "-a", "b c" and "", because the closing
  // quote still sets `any`.
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(std::exchange(word, {}));
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) out.push_back(word);
  return out;
}

std::string MakerCompanyPage() {
  return std::string(MakerWebAddress()) +
         "/plant/grupoqz2/empresa.asp?CCODEMP=1041&CID=E&CCODFAM=serv";
}

}  // namespace

// Only a text argument replaces the name; nil or any other type just reads the current one.
std::string DOCADICNAME(const Value& name) {
  if (name.IsText()) HelpState().documentation = name.text();
  return HelpState().documentation;
}

void DOCADICIONAL() {
  const os::Result<std::string> folder = os::CurrentEnv().ExecutableFolder();
  // When the executable's folder is unknown, no path is built and the message below is shown.
  const std::string file =
      folder.ok() ? os::WindowsPathOf(*folder) + "\\" + DOCADICNAME() : std::string();
  if (folder.ok() && WindowsFileExists(file)) {
    // The file is handed to the management panel's function by name, and returning here skips the
    // message.
    CallIfRegistered("QZCCREGTYPE", {Value::Text(file)});
    return;
  }
  ui::MSGSTOP(
      Value::Text("No se ha localizado el fichero de documentación adicional ( DOCUMEN.RTF )"_w),
      Value::Text("Atención"_w));
}

void CENTRODESOLUCIONES() {
  const std::string page = std::string(MakerWebAddress()) + "/sat/default.asp?op=" +
                           std::string(CallRegisteredOrNil("__PRODUCT").AsText());
  CallIfRegistered("QZCCWEBBROWSE", {Value::Text(page), Value::Logical(false)});
  // The window is looked up by title alone, with an empty class; a zero handle means it is not
  // open, and nothing is brought forward.
  if (const gui::Hwnd panel = gui::FindWindow("", "QZ Panel de Gestión"_w); panel != 0) {
    gui::BringWindowToTop(panel);
  }
}

// Always answers empty text.
std::string CSIDEKICK() { return ""; }

void DONAVIGATE(int page, bool test) {
  if (test) {
    // The probe is relative to the current folder. It is written empty so FINDEXECUTABLE can
    // resolve it, then erased after the message, whatever the result.
    const std::string probe = ".\\~TEST.HTM";
    const os::Result<std::string> path = os::ResolvePath(probe);
    if (path.ok()) (void)os::WriteFileAtomically(*path, "");
    std::string program;
    const int found = FINDEXECUTABLE(probe, "", &program);
    // Any code below 32 counts as no browser, whether it is 2 for a probe that could not be
    // resolved or an OS code passed through.
    if (found < 32) {
      ui::MSGSTOP(
          Value::Text(
              std::string("No se ha localizado ningún navegador de Internet instalado en su "
                          "ordenador "_w) +
              std::string(kHelpLineBreak) +
              std::string("Si desea tener acceso a las páginas del Grupo QZ en Internet, "
                          "deberá tener instalado un navegador predeterminado."_w)),
          Value::Text("Atención"_w));
    } else {
      ui::MSGINFO(
          Value::Text(std::string("Se ha localicado con éxito la ubicación de su navegador "
                                  "predeterminado de Internet."_w) +
                      std::string(kHelpLineBreak) +
                      std::string("Ahora podrá acceder al sitio Web del Grupo QZ en Internet."_w)),
          Value::Text("Atención"_w));
    }
    if (path.ok()) (void)os::EraseFile(*path);
    return;
  }
  // Page 1 gives the home page; any other number, such as 0 or 2, gives the company page.
  const std::string address = page == 1 ? std::string(MakerWebAddress()) : MakerCompanyPage();
  if (SHELLEXE16("open", address) > 32) return;
  // The program for web pages, started with the address as its one argument.
  const os::Result<std::string> folder = os::MakePrivateTempFolder("navega");
  if (folder.ok()) {
    const std::string sample = *folder + "/pagina.htm";
    std::string program;
    if (os::WriteFileAtomically(sample, "").ok()) {
      const os::Result<std::string> found = os::DefaultApplicationFor(sample);
      if (found.ok()) program = *found;
    }
    (void)os::EraseFile(sample);
    (void)os::CurrentEnv().RemoveFolder(*folder);
    // A failed start, or no program found, falls through to the message.
    if (!program.empty() && os::StartProgram({program, address}).ok()) return;
  }
  // The message names only the home address, even when the company page was asked for.
  ui::MSGINFO(
      Value::Text(std::string("No se ha podido iniciar el navegador de Internet."_w) +
                  std::string(kHelpLineBreak) +
                  std::string("Ejecute su navegador preferido y dirijase a una de las siguientes "
                              "direcciones"_w) +
                  std::string(kHelpLineBreak) + std::string(MakerWebAddress())),
      Value::Text("Atención"_w));
}

int SHELLEXE16(std::string_view operation, std::string_view file, std::string_view parameters,
               std::string_view directory) {
  std::string verb(operation);
  // The verb is lowercased so "OPEN" is accepted. An empty verb counts as open, "explore" is
  // handled like open, and anything else, such as "print", answers 31 at once.
  for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!verb.empty() && verb != "open" && verb != "explore") return kNoAssociation;
  if (IsAddress(file)) return os::ShellOpen(file).ok() ? kShellDone : kFileNotFound;
  const os::Result<std::string> path = os::ResolvePath(InDirectory(file, directory));
  // A file that cannot be resolved or does not exist answers 2 before anything is launched.
  if (!path.ok() || !os::CurrentEnv().Stat(*path).ok()) return kFileNotFound;
  const std::string& local = *path;
  if (parameters.empty()) return os::ShellOpen(local).ok() ? kShellDone : kOutOfResources;
  // The resolved file becomes the program, followed by the split parameters. For example,
  // "tool.exe" with `-a "b c"` starts {path, "-a", "b c"}.
  std::vector<std::string> argv = {local};
  for (std::string& word : SplitParameters(parameters)) argv.push_back(std::move(word));
  return os::StartProgram(argv).ok() ? kShellDone : kOutOfResources;
}

int FINDEXECUTABLE(std::string_view file, std::string_view directory, std::string* result) {
  // Cleared first, so any failure leaves the caller's result empty.
  if (result != nullptr) result->clear();
  const os::Result<std::string> path = os::ResolvePath(InDirectory(file, directory));
  if (!path.ok()) return kFileNotFound;
  const os::Result<std::string> program = os::DefaultApplicationFor(*path);
  // The status's OS code is returned as it is.
  if (!program.ok()) return program.status().os_code();
  // Converted to Cp1252 for the interpreter's text.
  if (result != nullptr) *result = Cp1252FromUtf8(*program);
  return kShellDone;
}

void RegisterHelpActionFunctions(FunctionTable& table) {
  table.Register("DOCADICNAME", [](Args a) { return Value::Text(DOCADICNAME(a[0])); });
  table.Register("DOCADICIONAL", [](Args) {
    DOCADICIONAL();
    return Value();
  });
  table.Register("CENTRODESOLUCIONES", [](Args) {
    CENTRODESOLUCIONES();
    return Value();
  });
  table.Register("CSIDEKICK", [](Args) { return Value::Text(CSIDEKICK()); });
  table.Register("DONAVIGATE", [](Args a) {
    // A page that is not a number becomes 1, and a missing lTest is false.
    DONAVIGATE(a[0].IsNumber() ? static_cast<int>(a[0].num()) : 1, a[1].AsLogical(false));
    return Value();
  });
  table.Register("SHELLEXE16", [](Args a) {
    // The first argument is skipped, so cOperation is a[1] and cDirectory is a[4].
    return Value::Int(SHELLEXE16(a[1].AsText(), a[2].AsText(), a[3].AsText(), a[4].AsText()));
  });
  table.Register("FINDEXECUTABLE", [](Args a) {
    std::string program;
    const int found = FINDEXECUTABLE(a[0].AsText(), a[1].AsText(), &program);
    // The found program is written back into the third argument when one was passed, which fills a
    // by-reference @cResult.
    if (a.size() > 2) a.at(2) = Value::Text(program);
    return Value::Int(found);
  });
}

}  // namespace xb::framework
