// TIni: the kit's INI-file object. It names one INI file (a Windows path as the system gives it,
// ".\InitPrn.QZ") and reads and writes its entries with Windows' profile rules
// (platform/os/ini_file.h): every call reads the file anew, every change is written at once and
// atomically, so two objects on one file, or a file changed by another program, stay in step.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::kit {

class TIni : public Object {
 public:
  // The file need not exist: reads give their defaults until something is written.
  static std::shared_ptr<TIni> New(std::string_view file);

  const ClassInfo& Class() const override;

  const std::string& cIniFile() const { return cIniFile_; }

  // The entry's text converted to the type of `default_value` (a number reads its leading
  // digits as VAL does, a logical is true for ".T.", "T", "Y", "YES", "S", "SI" or "1", a date is
  // read in the current date format); `default_value` itself when the entry is missing.
  Value Get(std::string_view section, std::string_view entry, const Value& default_value) const;
  // Writes the value as its text (CVALTOCHAR: ".T."/".F.", trimmed numbers, dates in the
  // current format). Returns false when the file could not be written (the reason goes to the
  // debug output); the file is then as it was.
  bool Set(std::string_view section, std::string_view entry, const Value& value);
  bool DelEntry(std::string_view section, std::string_view entry);
  bool DelSection(std::string_view section);

 private:
  std::string cIniFile_;
};

// Registers TINI: TINI() answers an object to send New(cIniFile) to.
void RegisterIniFunctions(FunctionTable& table);

}  // namespace xb::kit
