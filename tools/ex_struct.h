// TExStruct: a record whose members are declared at run time by name and type and then read and
// written as object data (`oMsg:cSubject`, `oMsg:cSubject := "x"`). Writes are checked against
// the declared type (its first letter: "C", "CHAR" and "CHARACTER" are one type) and a character
// member declared with a width stays blank-filled to that width. Records are declared between
// STRUCBEGIN and STRUCEND, one STRUCMEMBER per member or group of members; a record begun while
// another is open becomes, when named, a member "OBJECT" of that one.
//
// Errors (with lGenError, which nothing clears) go to the error handler, subsystem "TSTRUC",
// severity 2: "Structure Member does not exist" (operation: the name or position as text) and
// "Data type error NAME (L)" (operation: the value as text and its type letter). A message for a
// member that does not exist is the runtime's own "No exported method" (1004) or, for an
// assignment, "No exported variable" (1005).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/object.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb::tools {

// The longest member name kept.
inline constexpr size_t kMemberNameLength = 32;

class TExStruct : public Object {
 public:
  struct Member {
    std::string name;  // upper case, at most kMemberNameLength characters
    Value value;
    Value type;        // the type text as declared, or nil
    Value width;       // a number or nil
  };

  static std::shared_ptr<TExStruct> New();
  const ClassInfo& Class() const override;

  // Appends one member per name of `names` (a text or an array of texts), with the type's
  // default value and width when `type` is given (see the table in ex_struct.cpp), else
  // `default_value` and `width` as given. Names are not checked for duplicates: lookups find the
  // first.
  void AddMember(const Value& names, const Value& type, const Value& default_value,
                 const Value& width);
  // The names, each followed by CR LF.
  std::string MemberList() const;
  // The member's position (1-based): a text is upper-cased, cut to kMemberNameLength and compared
  // exactly; a number is the position itself. Out of range: the error (with lGenError), else 0.
  int GetMember(const Value& name);
  Value GetValue(const Value& name);
  void SetValue(const Value& name, const Value& value);

  const std::vector<Member>& members() const { return aMembers; }

  std::vector<Member> aMembers;
  bool lGenError = true;

 protected:
  bool OnUnknownMessage(std::string_view upper_message, Args args, Value& result) override;
};

// STRUCBEGIN(cName): a new record, pushed on the stack of open records; when one was open and
// cName is not empty, the new record is also a member cName ("OBJECT") of it.
std::shared_ptr<TExStruct> STRUCBEGIN(std::string_view name = "");
// STRUCMEMBER(xNames, cType, xDefault, nWidth): AddMember on the innermost open record (nothing
// when none is open).
void STRUCMEMBER(const Value& names, const Value& type = {}, const Value& default_value = {},
                 const Value& width = {});
// STRUCEND(): closes the innermost open record.
void STRUCEND();

void RegisterExStructFunctions(FunctionTable& table);

// The module "tools": dynamic records.
Module ToolsModule();

}  // namespace xb::tools
