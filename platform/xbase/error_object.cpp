/*
 * Lets expressions use an Error as an object of class ERROR, whose named data read and write the
 * held Error's fields through getter and setter pairs. NewErrorObject wraps a copy of an Error in
 * a shared object. ErrorOf goes the other way and returns a pointer into the object's own Error,
 * so a handler's writes through the object reach it.
 */
#include "platform/xbase/error_object.h"

namespace xb {
namespace {

// Casts without a check; its only callers are the accessors in ErrorObject's own class info.
Error& E(Object& o) { return static_cast<ErrorObject&>(o).error(); }

// These setters ignore a value of the wrong type, so assigning text to GENCODE leaves the code as
// it was; numbers are truncated toward zero, so 2.9 sets 2.
void SetInt(const Value& v, int& out) {
  if (v.IsNumber()) out = static_cast<int>(v.num());
}
void SetText(const Value& v, std::string& out) {
  if (v.IsText()) out = v.text();
}
void SetBool(const Value& v, bool& out) {
  if (v.IsLogical()) out = v.logical();
}

}  // namespace

const ClassInfo& ErrorObject::Class() const {
  // Built on the first call and shared by every error object.
  static const ClassInfo info =
      ClassInfo("ERROR")
          .Data("GENCODE", [](Object& o) { return Value::Int(E(o).gencode); },
                [](Object& o, const Value& v) { SetInt(v, E(o).gencode); })
          .Data("OSCODE", [](Object& o) { return Value::Int(E(o).oscode); },
                [](Object& o, const Value& v) { SetInt(v, E(o).oscode); })
          .Data("SUBSYSTEM", [](Object& o) { return Value::Text(E(o).subsystem); },
                [](Object& o, const Value& v) { SetText(v, E(o).subsystem); })
          .Data("SUBCODE", [](Object& o) { return Value::Int(E(o).subcode); },
                [](Object& o, const Value& v) { SetInt(v, E(o).subcode); })
          .Data("DESCRIPTION", [](Object& o) { return Value::Text(E(o).description); },
                [](Object& o, const Value& v) { SetText(v, E(o).description); })
          .Data("FILENAME", [](Object& o) { return Value::Text(E(o).filename); },
                [](Object& o, const Value& v) { SetText(v, E(o).filename); })
          .Data("OPERATION", [](Object& o) { return Value::Text(E(o).operation); },
                [](Object& o, const Value& v) { SetText(v, E(o).operation); })
          .Data("SEVERITY", [](Object& o) { return Value::Int(E(o).severity); },
                [](Object& o, const Value& v) { SetInt(v, E(o).severity); })
          .Data("ARGS",
                [](Object& o) { return E(o).has_args ? Value::NewArray(E(o).args) : Value(); },
                [](Object& o, const Value& v) {
                  // Unlike the other setters, ARGS does not ignore other types: any non-array
                  // clears both args and has_args, so reading ARGS afterwards gives NIL.
                  Error& e = E(o);
                  e.has_args = v.IsArray();
                  e.args = v.IsArray() ? v.array()->items : std::vector<Value>();
                })
          .Data("CANRETRY", [](Object& o) { return Value::Logical(E(o).can_retry); },
                [](Object& o, const Value& v) { SetBool(v, E(o).can_retry); })
          .Data("CANDEFAULT", [](Object& o) { return Value::Logical(E(o).can_default); },
                [](Object& o, const Value& v) { SetBool(v, E(o).can_default); })
          .Data("CANSUBSTITUTE", [](Object& o) { return Value::Logical(E(o).can_substitute); },
                [](Object& o, const Value& v) { SetBool(v, E(o).can_substitute); })
          .Data("TRIES", [](Object& o) { return Value::Int(E(o).tries); },
                [](Object& o, const Value& v) { SetInt(v, E(o).tries); });
  return info;
}

ObjectRef NewErrorObject(const Error& error) { return std::make_shared<ErrorObject>(error); }

// Gives nullptr for a non-object, a null object, or an object of another class.
Error* ErrorOf(const Value& value) {
  if (!value.IsObject() || value.object() == nullptr) return nullptr;
  auto* e = dynamic_cast<ErrorObject*>(value.object().get());
  return e != nullptr ? &e->error() : nullptr;
}

}  // namespace xb
