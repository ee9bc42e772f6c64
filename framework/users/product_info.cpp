/*
 * Answers which family product and edition are installed by probing for files near the executable.
 * It also maps product numbers and names to caption texts and a colour, renames files, and
 * registers the four script-callable functions. Every probe goes through FileExists, which
 * resolves a Windows-style path and treats a failed resolution as absent.
 */
#include "framework/users/product_info.h"

#include <iterator>
#include <string>
#include <utility>

#include "framework/data/system_functions.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

bool FileExists(const std::string& windows_path) {
  auto path = os::ResolvePath(windows_path);
  return path.ok() && os::CurrentEnv().FileExists(*path);
}

Value ProductFromExeFn(Args) { return Value::Int(NPRODUCTFROMEXE()); }
Value LineaFromDbfFn(Args) { return Value::Int(NLINEAFROMDBF()); }
Value ClrTextProductFn(Args args) { return Value::Int(NCLRTEXTPRODUCT(args[0].AsText())); }
Value RenameFileFn(Args args) {
  return Value::Int(FRENAMEFILE(args[0].AsText(), args[1].AsText()));
}

}  // namespace

int NPRODUCTFROMEXE() {
  // Any of the four names found returns 1, so their order changes nothing but how many probes are
  // made.
  for (const char* exe : {"LEDGORAW.EXE", "LEDGORAT.EXE", "LEDGORAN.EXE", "LEDGORAK.EXE"}) {
    if (FileExists(exe)) return 1;
  }
  return 0;
}

std::string_view ProductName(int number) {
  static constexpr std::string_view kNamed[] = {"Ledgora", "Billvane", "Talvane", "Nomivane"};
  // Only numbers 1 to 4 name a product; 0, 5 and negatives give an empty view.
  if (number < 1 || number > static_cast<int>(std::size(kNamed))) return {};
  return kNamed[number - 1];
}

CaptionTexts ProductCaption(std::string product, std::string edition) {
  // Each comma expression renames the product and drops the edition together. The second test
  // cannot match a name the first one just shortened.
  if (product == "Talvane" || product == "Nomivane") edition.clear();
  if (ToUpper(edition) == "KUDREL") {
    if (product == "Ledgora") product = "Ledgo", edition.clear();
    if (product == "Billvane") product = "Billo", edition.clear();
  }
  return {std::move(product), std::move(edition)};
}

int NLINEAFROMDBF() {
  auto exe = os::CurrentEnv().ExecutableFolder();
  if (!exe.ok()) return 0;
  std::string d = WindowsFolderOf(*exe);
  if (d.empty() || d.back() != '\\') d += '\\';
  const std::string up = d.size() >= 4 ? d.substr(0, d.size() - 4) : std::string();
  std::string data = d;
  if (FileExists(d + "emp\\nul.txt")) {
    data = d + "emp\\";
  } else if (FileExists(d + "..\\emp\\nul.txt")) {
    data = up + "emp\\";
  } else if (FileExists(d + "..\\dbf\\nul.txt")) {
    data = up + "dbf\\";
  }
  struct Marker {
    const char* table;
    int line;
  };
  // Markers are tried in this order, so when several are present the lowest number wins.
  for (const Marker& m : {Marker{"Versionk.dbf", 1}, Marker{"Versionn.dbf", 2},
                          Marker{"Versiont.dbf", 3}, Marker{"VERSIONF.DBF", 4}}) {
    if (FileExists(data + m.table)) return m.line;
  }
  return 0;
}

int NCLRTEXTPRODUCT(std::string_view product_name) {
  const std::string upper = ToUpper(product_name);
  // Names shorter than five characters never match and get the second value.
  if (upper.compare(0, 5, "LEDGO") == 0) return 2433483;
  return 6915072;
}

int FRENAMEFILE(std::string_view old_name, std::string_view new_name) {
  // Empty names or an unresolvable path fail before any move is attempted.
  if (old_name.empty() || new_name.empty()) return -1;
  auto from = os::ResolvePath(old_name);
  auto to = os::ResolvePath(new_name);
  if (!from.ok() || !to.ok()) return -1;
  return os::MoveFile(*from, *to).ok() ? 0 : -1;
}

void RegisterProductInfoFunctions(FunctionTable& table) {
  table.Register("NPRODUCTFROMEXE", ProductFromExeFn);
  table.Register("NLINEAFROMDBF", LineaFromDbfFn);
  table.Register("NCLRTEXTPRODUCT", ClrTextProductFn, Purity::kPure);
  table.Register("FRENAMEFILE", RenameFileFn);
}

}  // namespace xb::framework
