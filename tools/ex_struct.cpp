/*
 * Implements a record whose members are appended at run time and reached by name or 1-based
 * position, plus the STRUCBEGIN, STRUCMEMBER and STRUCEND functions that build nested records
 * through a per-context stack. AddMember fills aMembers; GetMember turns a name or number into a
 * position, and GetValue and SetValue go through it, SetValue checking the declared type's first
 * letter and padding character members to their width. Script reads `obj:name` and writes
 * `obj:_name` that match no method arrive at OnUnknownMessage, which answers from the members.
 * Each STRUCBEGIN needs its STRUCEND, otherwise later STRUCMEMBER calls land in the inner record.
 */
#include "tools/ex_struct.h"

#include <utility>

#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"

namespace xb::tools {
namespace {

// The records between a STRUCBEGIN and its STRUCEND, innermost last.
struct OpenRecords {
  // The records own-shared while open; the back is where STRUCMEMBER adds.
  std::vector<std::shared_ptr<TExStruct>> stack;
};
// Each runtime context has its own stack, reached through OpenStack.
constinit ContextSlot<OpenRecords> kOpenRecordsSlot("open dynamic records");
OpenRecords& OpenStack() { return CurrentContext().Get(kOpenRecordsSlot); }

// Cuts to kMemberNameLength characters, then upper-cases: "cSubject" becomes "CSUBJECT", and a
// 40-character name keeps its first 32.
std::string MemberKey(std::string_view name) {
  return ToUpper(name.substr(0, std::min(name.size(), kMemberNameLength)));
}

// The first letter, upper-cased, so "C", "char" and "Character" all give 'C'; a non-text or empty
// type gives '\0'.
char TypeLetterOf(const Value& type) {
  return type.IsText() && !type.text().empty() ? ToUpper(type.text()[0]) : '\0';
}

// The default value and width of a member of `type`; `given` and `width` stand for the
// caller's.
std::pair<Value, Value> TypedDefault(const Value& type, const Value& given, const Value& width) {
  // 'L' and 'D' fix their widths at 1 and 8; the other known letters keep the caller's width. An
  // unknown letter, such as the 'O' of "OBJECT" from STRUCBEGIN, keeps the caller's value and
  // width.
  switch (TypeLetterOf(type)) {
    case 'L': return {Value::Logical(false), Value::Int(1)};
    case 'N': return {Value::Int(0), width};
    case 'D': return {Value::FromDate(Date()), Value::Int(8)};
    case 'C': return {Value::Text(""), width};
    // The default block answers nil whatever it is given.
    case 'B': return {Value::FromBlock(MakeNativeBlock([](Args) { return Value(); })), width};
    case 'A': return {Value::NewArray(), width};
    default: return {given, width};
  }
}

void RaiseStructError(std::string description, std::string operation) {
  Error e;
  e.subsystem = "TSTRUC";
  e.severity = kSevError;
  e.description = std::move(description);
  e.operation = std::move(operation);
  RaiseError(e);
}

// The text of any value for an error's operation, with leading blanks removed.
std::string ShownLeftTrimmed(const Value& v) {
  return std::string(TrimLeadingBlanks(CVALTOCHAR(v)));
}

}  // namespace

std::shared_ptr<TExStruct> TExStruct::New() { return std::make_shared<TExStruct>(); }

const ClassInfo& TExStruct::Class() const {
  // Built once, on the first call, and shared by every instance.
  static const ClassInfo info =
      ClassInfo("TEXSTRUCT")
          .Data("aMembers",
                [](Object& self) {
                  // The aMembers data is rebuilt from aMembers on every read, one row {name,
                  // value, type, width} per member.
                  std::vector<Value> rows;
                  for (const Member& m : static_cast<TExStruct&>(self).aMembers) {
                    rows.push_back(Value::NewArray({Value::Text(m.name), m.value, m.type, m.width}));
                  }
                  return Value::NewArray(std::move(rows));
                })
          .Bind<&TExStruct::lGenError>("lGenError")
          .Method("New", [](Object& self, Args) { return Value::FromObject(self.shared_from_this()); })
          .Method("AddMember",
                  [](Object& self, Args a) {
                    static_cast<TExStruct&>(self).AddMember(a[0], a[1], a[2], a[3]);
                    return Value();
                  })
          .Method("MemberList",
                  [](Object& self, Args) {
                    return Value::Text(static_cast<TExStruct&>(self).MemberList());
                  })
          .Method("GetMember",
                  [](Object& self, Args a) {
                    return Value::Int(static_cast<TExStruct&>(self).GetMember(a[0]));
                  })
          .Method("GetValue",
                  [](Object& self, Args a) { return static_cast<TExStruct&>(self).GetValue(a[0]); })
          .Method("SetValue", [](Object& self, Args a) {
            static_cast<TExStruct&>(self).SetValue(a[0], a[1]);
            return Value();
          });
  return info;
}

void TExStruct::AddMember(const Value& names, const Value& type, const Value& default_value,
                          const Value& width) {
  // A single value, text or not, is taken as a list of one name.
  std::vector<Value> list;
  if (names.IsArray() && names.array() != nullptr) {
    list = names.array()->items;
  } else {
    list.push_back(names);
  }
  for (const Value& name : list) {
    // Without a type, the default and width are taken as given; with one, TypedDefault supplies
    // them.
    auto [value, member_width] = type.IsNil() ? std::pair<Value, Value>(default_value, width)
                                              : TypedDefault(type, default_value, width);
    // A given default replaces the typed one while the width stays typed: type "L", default .T.,
    // width 5 gives value .T. and width 1.
    if (!type.IsNil() && !default_value.IsNil()) value = default_value;
    // A non-text name becomes the empty key.
    aMembers.push_back(Member{MemberKey(name.IsText() ? std::string_view(name.text()) : ""),
                              std::move(value), type, std::move(member_width)});
  }
}

std::string TExStruct::MemberList() const {
  std::string out;
  // Every name, the last included, is followed by CR LF; an empty record gives "".
  for (const Member& m : aMembers) out += m.name + "\r\n";
  return out;
}

int TExStruct::GetMember(const Value& name) {
  int position = 0;
  if (name.IsText()) {
    // Compared against the stored keys by the same cut and upper-casing, so "csubject" finds
    // "CSUBJECT"; the first equal key wins.
    const std::string key = MemberKey(name.text());
    for (size_t i = 0; i < aMembers.size(); ++i) {
      if (aMembers[i].name == key) {
        position = static_cast<int>(i) + 1;
        break;
      }
    }
  } else if (name.IsNumber()) {
    // A number is truncated to an int and used as the position; any other type leaves 0.
    position = static_cast<int>(name.num());
  }
  if (position >= 1 && position <= static_cast<int>(aMembers.size())) return position;
  // When the error handler returns, 0 is still answered, so callers treat 0 as no member.
  if (lGenError) RaiseStructError("Structure Member does not exist", ShownLeftTrimmed(name));
  return 0;
}

Value TExStruct::GetValue(const Value& name) {
  const int position = GetMember(name);
  // Position 0 (no member) reads as nil.
  return position == 0 ? Value() : aMembers[static_cast<size_t>(position - 1)].value;
}

void TExStruct::SetValue(const Value& name, const Value& value) {
  const int position = GetMember(name);
  if (position == 0) return;
  Member& m = aMembers[static_cast<size_t>(position - 1)];
  const char letter = TypeLetterOf(m.type);
  // A typed member takes only a value with the same type letter: a member of type "N" given the
  // text "5" fails ('C' is not 'N'), raising the error with lGenError and otherwise ignoring the
  // write. An untyped member takes anything.
  if (!m.type.IsNil() && letter != value.TypeLetter()) {
    if (!lGenError) return;
    RaiseStructError("Data type error " + m.name + " (" + std::string(1, letter) + ")",
                     ShownLeftTrimmed(value) + " (" + std::string(1, value.TypeLetter()) + ")");
    return;
  }
  // A typed character member with a numeric width is cut or blank-filled to it: width 5 makes
  // "abcdefg" into "abcde" and "ab" into "ab   "; a width of 0 or less gives "".
  if (letter == 'C' && m.width.IsNumber()) {
    const size_t width = m.width.num() > 0 ? static_cast<size_t>(m.width.num()) : 0;
    std::string text = value.text().substr(0, std::min(value.text().size(), width));
    text.resize(width, ' ');
    m.value = Value::Text(std::move(text));
    return;
  }
  m.value = value;
}

bool TExStruct::OnUnknownMessage(std::string_view upper_message, Args args, Value& result) {
  // An assignment arrives as "_NAME"; each member name is compared by its first 31 characters with
  // the text after the underscore.
  if (upper_message.size() > 1 && upper_message[0] == '_') {
    const std::string_view wanted = upper_message.substr(1);
    for (size_t i = 0; i < aMembers.size(); ++i) {
      const std::string_view name = aMembers[i].name;
      if (name.substr(0, std::min<size_t>(name.size(), 31)) == wanted) {
        // The write goes through SetValue by position, so the type check and padding apply; the
        // message answers the argument as given.
        SetValue(Value::Int(static_cast<int64_t>(i) + 1), args[0]);
        result = args[0];
        return true;
      }
    }
  } else {
    // A read needs the full stored key to equal the message.
    for (const Member& m : aMembers) {
      if (m.name == upper_message) {
        result = m.value;
        return true;
      }
    }
  }
  // With lGenError off, an unknown message answers nil and counts as handled.
  if (lGenError) return false;  // the runtime's own error for a message not understood
  result = Value();
  return true;
}

std::shared_ptr<TExStruct> STRUCBEGIN(std::string_view name) {
  auto record = TExStruct::New();
  auto& stack = OpenStack().stack;
  // Only a named record begun inside another is linked: it becomes a member of type "OBJECT" whose
  // value is the record itself.
  if (!stack.empty() && !name.empty()) {
    stack.back()->AddMember(Value::Text(name), Value::Text("OBJECT"), Value::FromObject(record),
                            Value());
  }
  // Pushed after linking, so the record is added to its parent and not to itself.
  stack.push_back(record);
  return record;
}

void STRUCMEMBER(const Value& names, const Value& type, const Value& default_value,
                 const Value& width) {
  auto& stack = OpenStack().stack;
  // With no open record the call is ignored.
  if (!stack.empty()) stack.back()->AddMember(names, type, default_value, width);
}

void STRUCEND() {
  auto& stack = OpenStack().stack;
  // A STRUCEND with no open record is ignored.
  if (!stack.empty()) stack.pop_back();
}

void RegisterExStructFunctions(FunctionTable& table) {
  table.Register("TEXSTRUCT", [](Args) { return Value::FromObject(TExStruct::New()); });
  table.Register("STRUCBEGIN", [](Args a) {
    // A non-text name is taken as empty, so the record is not linked to an open one.
    return Value::FromObject(STRUCBEGIN(a[0].IsText() ? std::string_view(a[0].text()) : ""));
  });
  table.Register("STRUCMEMBER", [](Args a) {
    STRUCMEMBER(a[0], a[1], a[2], a[3]);
    return Value();
  });
  table.Register("STRUCEND", [](Args) {
    STRUCEND();
    return Value();
  });
}

Module ToolsModule() {
  // Module "tools", after "runtime"; it registers the record functions and has no install step.
  return Module{"tools", {"runtime"}, &RegisterExStructFunctions, nullptr};
}

}  // namespace xb::tools
