/*
 * Gives scripts an object that reads and writes one INI file. TIni holds nothing but the file
 * name. Each Get resolves the path, loads the whole file, looks up the entry and converts its text
 * to the type of the default. Set, DelEntry and DelSection all go through
 * WritePrivateProfileString, where an absent value deletes an entry and an absent entry deletes a
 * section. Write failures are sent to the debug output by Reported. Class maps the script methods
 * onto these calls, turning results into logicals.
 */
#include "platform/kit/ini.h"

#include "platform/os/ini_file.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/debug_output.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"

namespace xb::kit {
namespace {

// Answers status.ok(), so a write's result can be returned directly; only failures produce output.
bool Reported(const os::Status& status, std::string_view file) {
  if (status.ok()) return true;
  // The file as the system named it (the status may name the temporary file of the write).
  DebugOutput("TIni: " + std::string(file) + ": " + status.detail() + " (OS error " +
              std::to_string(status.os_code()) + ")");
  return false;
}

// Case-insensitive, so "yes" and "Si" are true; every other text, including ".F." and "0", is
// false.
bool LogicalFromText(std::string_view text) {
  const std::string t = ToUpper(text);
  return t == ".T." || t == "T" || t == "Y" || t == "YES" || t == "S" || t == "SI" || t == "1";
}

TIni& AsIni(Object& o) { return static_cast<TIni&>(o); }

}  // namespace

std::shared_ptr<TIni> TIni::New(std::string_view file) {
  auto ini = std::make_shared<TIni>();
  ini->cIniFile_ = std::string(file);
  return ini;
}

Value TIni::Get(std::string_view section, std::string_view entry,
                const Value& default_value) const {
  // A path that cannot be resolved and a file that cannot be loaded are treated like a missing
  // entry: Get answers the default and reports nothing.
  os::Result<std::string> path = os::ResolveIniPath(cIniFile_);
  std::optional<std::string> text;
  if (path.ok()) {
    os::Result<os::IniText> ini = os::LoadIniFile(*path);
    if (ini.ok()) text = ini->Get(section, entry);
  }
  if (!text.has_value()) return default_value;
  // The default's type picks the conversion; for example, a numeric default turns the text "12abc"
  // into 12.
  if (default_value.IsNumber()) return ValOf(*text);
  if (default_value.IsLogical()) return Value::Logical(LogicalFromText(*text));
  if (default_value.IsDate()) return Value::FromDate(DateFromText(*text));
  return Value::Text(*text);
}

bool TIni::Set(std::string_view section, std::string_view entry, const Value& value) {
  // Text values are written unchanged and other types go through CVALTOCHAR, so Get with a default
  // of the same type reads them back.
  const std::string text = value.IsText() ? std::string(value.text()) : CVALTOCHAR(value);
  return Reported(os::WritePrivateProfileString(section, entry, text, cIniFile_), cIniFile_);
}

bool TIni::DelEntry(std::string_view section, std::string_view entry) {
  // An absent value deletes the single entry.
  return Reported(os::WritePrivateProfileString(section, entry, std::nullopt, cIniFile_),
                  cIniFile_);
}

bool TIni::DelSection(std::string_view section) {
  // An absent entry and value delete the whole section.
  return Reported(os::WritePrivateProfileString(section, std::nullopt, std::nullopt, cIniFile_),
                  cIniFile_);
}

const ClassInfo& TIni::Class() const {
  static const ClassInfo info =
      ClassInfo("TINI")
          .Bind<&TIni::cIniFile_>("cIniFile")
          .Method("New",
                  [](Object&, Args args) -> Value {
                    return Value::FromObject(TIni::New(args[0].AsText()));
                  })
          .Method("Get",
                  [](Object& self, Args args) -> Value {
                    // A nil default becomes empty text, so Get then answers the entry as text.
                    return AsIni(self).Get(args[0].AsText(), args[1].AsText(),
                                          args[2].IsNil() ? Value::Text("") : args[2]);
                  })
          .Method("Set",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(
                        AsIni(self).Set(args[0].AsText(), args[1].AsText(), args[2]));
                  })
          .Method("DelEntry",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(AsIni(self).DelEntry(args[0].AsText(), args[1].AsText()));
                  })
          .Method("DelSection", [](Object& self, Args args) -> Value {
            return Value::Logical(AsIni(self).DelSection(args[0].AsText()));
          });
  return info;
}

void RegisterIniFunctions(FunctionTable& table) {
  // TINI() starts with no file name; the script's New call sets it.
  table.Register("TINI", [](Args) -> Value { return Value::FromObject(TIni::New("")); });
}

}  // namespace xb::kit
