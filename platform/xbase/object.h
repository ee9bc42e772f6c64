// Objects. The system's classes are C++ classes deriving from xb::Object. Each class describes
// itself once in a ClassInfo: its name, its parent class, its exported data (readable and
// writable by name, for expressions, the inspector and the error report) and its methods by name.
// A message sent by name from an expression (`oWnd:cTitle`, `oWnd:cTitle := "x"`, `oBrw:Refresh()`)
// reaches the C++ code through the ClassInfo; an assignment is the message "_" + the data name, as
// in xBase.
//
//   class TCounter : public xb::Object {
//    public:
//     const ClassInfo& Class() const override {
//       static const ClassInfo info = ClassInfo("TCOUNTER")
//           .Bind<&TCounter::nValue>("nValue")
//           .Method("Inc", [](Object& self, Args) { ... });
//       return info;
//     }
//     xb::Value nValue = xb::Value::Num(0);
//   };
//
// A message the class does not define goes to OnUnknownMessage (the class's error hook), and
// when that declines, to the error handler: GENCODE kGenNoMethod, SUBCODE 1004 "No exported
// method" for a read or a call, 1005 "No exported variable" for an assignment. Every object also
// understands CLASSNAME and ISKINDOF(cClass).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb {

class Object;

using MethodFn = Value (*)(Object& self, Args args);
using GetterFn = Value (*)(Object& self);
using SetterFn = void (*)(Object& self, const Value& value);

class ClassInfo {
 public:
  struct Entry {
    std::string name;  // upper case
    GetterFn get = nullptr;  // data
    SetterFn set = nullptr;  // data, nullptr when read-only
    MethodFn method = nullptr;  // method
  };

  // REQUIRES: `parent`, when given, lives as long as this class (they are static).
  explicit ClassInfo(std::string_view name, const ClassInfo* parent = nullptr);

  const std::string& name() const { return name_; }  // upper case
  const ClassInfo* parent() const { return parent_; }

  // Declares exported data read by `get` and written by `set` (nullptr: read-only).
  ClassInfo& Data(std::string_view name, GetterFn get, SetterFn set = nullptr) &;
  ClassInfo&& Data(std::string_view name, GetterFn get, SetterFn set = nullptr) && {
    return std::move(Data(name, get, set));
  }
  ClassInfo& Method(std::string_view name, MethodFn fn) &;
  ClassInfo&& Method(std::string_view name, MethodFn fn) && { return std::move(Method(name, fn)); }

  // Declares a C++ data member as exported data. The member may be a Value, bool, int, double or
  // std::string; a value of another type assigned to a typed member is converted leniently
  // (AsLogical, AsNumber, AsText).
  template <auto Member>
  ClassInfo& Bind(std::string_view name) &;
  template <auto Member>
  ClassInfo&& Bind(std::string_view name) && { return std::move(Bind<Member>(name)); }

  // The entry for the upper-case `name` in this class or its ancestors, nullptr when none.
  const Entry* Find(std::string_view upper_name) const;
  // Whether this class or an ancestor is named `name` (without regard to case).
  bool IsKindOf(std::string_view name) const;
  // The exported data names, the ancestors' first, in declaration order.
  std::vector<std::string> DataNames() const;

 private:
  std::string name_;
  const ClassInfo* parent_;
  std::vector<Entry> entries_;  // in declaration order; classes are small
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  virtual const ClassInfo& Class() const = 0;
  virtual std::string_view ClassName() const { return Class().name(); }
  bool IsKindOf(std::string_view class_name) const;

  // Sends `message` (any case) with `args` and returns the result. Errors go to the handler.
  Value Send(std::string_view message, Args args);
  Value Send(std::string_view message) { return Send(message, Args(std::span<Value>())); }
  // The same with a message already in upper case (what compiled expressions keep).
  Value SendUpper(std::string_view upper_message, Args args);

  // Reads or writes exported data by name (any case); an unknown name goes the way of an
  // unknown message.
  Value GetData(std::string_view name);
  void SetData(std::string_view name, const Value& value);

 protected:
  // The class's error hook, for a message that neither the class nor the runtime defines.
  // Returns true when it handled the message, with its answer in `result`.
  virtual bool OnUnknownMessage(std::string_view upper_message, Args args, Value& result) {
    return false;
  }
};

// An object whose data members are made at run time, in order: a record of named values with a
// class name of its own choosing. Reading an unknown member is an error; assigning one creates
// it. Member names are kept in upper case.
class DynamicObject : public Object {
 public:
  explicit DynamicObject(std::string_view class_name = "DYNAMIC");

  const ClassInfo& Class() const override;
  std::string_view ClassName() const override { return class_name_; }

  // Appends a member (a second member of the same name is appended too; lookups find the first).
  void AddMember(std::string_view name, Value value = {});
  // The first member of that name, nullptr when none.
  Value* FindMember(std::string_view name);
  const std::vector<std::pair<std::string, Value>>& members() const { return members_; }

 protected:
  bool OnUnknownMessage(std::string_view upper_message, Args args, Value& result) override;

 private:
  std::string class_name_;
  std::vector<std::pair<std::string, Value>> members_;
};

// -- implementation of ClassInfo::Bind

namespace object_internal {

template <class T>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Class = C;
  using Type = T;
};

inline Value ToValue(const Value& v) { return v; }
inline Value ToValue(bool b) { return Value::Logical(b); }
inline Value ToValue(int n) { return Value::Int(n); }
inline Value ToValue(double d) { return Value::Num(d); }
inline Value ToValue(const std::string& s) { return Value::Text(s); }

inline void FromValue(const Value& v, Value& out) { out = v; }
inline void FromValue(const Value& v, bool& out) { out = v.AsLogical(out); }
inline void FromValue(const Value& v, int& out) { out = static_cast<int>(v.AsNumber(out)); }
inline void FromValue(const Value& v, double& out) { out = v.AsNumber(out); }
inline void FromValue(const Value& v, std::string& out) {
  if (v.IsText()) out = v.text();
}

}  // namespace object_internal

template <auto Member>
ClassInfo& ClassInfo::Bind(std::string_view name) & {
  using C = typename object_internal::MemberTraits<decltype(Member)>::Class;
  return Data(
      name,
      [](Object& self) -> Value {
        return object_internal::ToValue(static_cast<C&>(self).*Member);
      },
      [](Object& self, const Value& v) {
        object_internal::FromValue(v, static_cast<C&>(self).*Member);
      });
}

}  // namespace xb
