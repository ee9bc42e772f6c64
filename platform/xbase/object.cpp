/*
 * Dispatches messages by name to C++ objects. ClassInfo keeps each class's upper-cased entries in
 * declaration order, and Find walks from the class up through its parent pointers, so an entry in
 * a subclass hides an ancestor's entry of the same name. Send upper-cases the message, and
 * SendUpper then tries, in order, a setter, a method, a getter, the built-in CLASSNAME and
 * ISKINDOF, the OnUnknownMessage hook and finally the no-method error. DynamicObject uses that
 * hook to keep its members as name/value pairs, and the first assignment to a name creates the
 * member.
 */
#include "platform/xbase/object.h"

#include "platform/xbase/error.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

// Compares the two strings byte by byte after ToUpper, so "Tcounter" matches "TCOUNTER"; strings
// of different lengths fail at once.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}

// An assignment arrives as "_NAME", so the reported operation drops the underscore ("_CTITLE"
// reports "CTITLE"). The args are copied into the error's operands, and the handler's substitute
// becomes the message's result.
Value RaiseNoMethod(std::string_view upper_message, Args args, bool assignment) {
  Error e;
  e.gencode = kGenNoMethod;
  e.subsystem = "BASE";
  e.subcode = assignment ? 1005 : 1004;
  e.description = assignment ? "No exported variable" : "No exported method";
  e.operation = std::string(assignment ? upper_message.substr(1) : upper_message);
  return RaiseSubstitutable(e, std::vector<Value>(args.all().begin(), args.all().end()));
}

}  // namespace

ClassInfo::ClassInfo(std::string_view name, const ClassInfo* parent)
    : name_(ToUpper(name)), parent_(parent) {}

ClassInfo& ClassInfo::Data(std::string_view name, GetterFn get, SetterFn set) & {
  entries_.push_back(Entry{ToUpper(name), get, set, nullptr});
  return *this;
}

ClassInfo& ClassInfo::Method(std::string_view name, MethodFn fn) & {
  entries_.push_back(Entry{ToUpper(name), nullptr, nullptr, fn});
  return *this;
}

// Searches this class's own entries before each ancestor's and returns the first match, so a
// duplicate within one class resolves to the earlier declaration.
const ClassInfo::Entry* ClassInfo::Find(std::string_view upper_name) const {
  for (const ClassInfo* c = this; c != nullptr; c = c->parent_) {
    for (const Entry& e : c->entries_) {
      if (e.name == upper_name) return &e;
    }
  }
  return nullptr;
}

bool ClassInfo::IsKindOf(std::string_view name) const {
  for (const ClassInfo* c = this; c != nullptr; c = c->parent_) {
    if (EqualsNoCase(c->name_, name)) return true;
  }
  return false;
}

// Recurses to the root first, so ancestors' names come first. Only entries with a getter count,
// which leaves methods out; a name redeclared in a subclass appears twice.
std::vector<std::string> ClassInfo::DataNames() const {
  std::vector<std::string> names = parent_ != nullptr ? parent_->DataNames()
                                                      : std::vector<std::string>();
  for (const Entry& e : entries_) {
    if (e.get != nullptr) names.push_back(e.name);
  }
  return names;
}

bool Object::IsKindOf(std::string_view class_name) const {
  // ClassName can differ from Class().name() (DynamicObject overrides it), so both are checked.
  return EqualsNoCase(ClassName(), class_name) || Class().IsKindOf(class_name);
}

Value Object::Send(std::string_view message, Args args) {
  return SendUpper(ToUpper(message), args);
}

Value Object::SendUpper(std::string_view msg, Args args) {
  // A lone "_" has length 1 and is looked up as an ordinary message, not as an assignment.
  const bool assignment = msg.size() > 1 && msg[0] == '_';
  const ClassInfo& info = Class();
  if (assignment) {
    // Looks for a data entry under the name without the underscore. A read-only entry has no
    // setter, so it falls through to the underscored method lookup and then to the hook.
    const ClassInfo::Entry* e = info.Find(msg.substr(1));
    if (e != nullptr && e->set != nullptr) {
      e->set(*this, args[0]);
      // The assigned value is the value of the assignment expression.
      return args[0];
    }
    // A class's own setter method (_cTitle beside the method cTitle).
    if (const ClassInfo::Entry* setter = info.Find(msg); setter != nullptr && setter->method != nullptr) {
      return setter->method(*this, args);
    }
  } else if (const ClassInfo::Entry* e = info.Find(msg)) {
    // Within one entry a method wins over a getter; Data entries carry no method and Method
    // entries carry no getter.
    if (e->method != nullptr) return e->method(*this, args);
    if (e->get != nullptr) return e->get(*this);
  } else if (msg == "CLASSNAME") {
    return Value::Text(ClassName());
  } else if (msg == "ISKINDOF") {
    return Value::Logical(args[0].IsText() && IsKindOf(args[0].text()));
  }
  Value result;
  if (OnUnknownMessage(msg, args, result)) return result;
  return RaiseNoMethod(msg, args, assignment);
}

// Goes through Send, so an unknown name takes the same path as an unknown message.
Value Object::GetData(std::string_view name) { return Send(name); }

void Object::SetData(std::string_view name, const Value& value) {
  // Copied into a local because Args is built over a span of non-const Value.
  Value arg = value;
  SendUpper("_" + ToUpper(name), Args(std::span<Value>(&arg, 1)));
}

DynamicObject::DynamicObject(std::string_view class_name) : class_name_(ToUpper(class_name)) {}

// Every DynamicObject shares this one entry-less class, so every message except CLASSNAME and
// ISKINDOF reaches OnUnknownMessage, and IsKindOf("DYNAMIC") holds whatever class name the object
// was given.
const ClassInfo& DynamicObject::Class() const {
  static const ClassInfo info("DYNAMIC");
  return info;
}

void DynamicObject::AddMember(std::string_view name, Value value) {
  members_.emplace_back(ToUpper(name), std::move(value));
}

// Upper-cases the name so that lookups ignore case, and scans linearly, returning the first match.
Value* DynamicObject::FindMember(std::string_view name) {
  const std::string upper = ToUpper(name);
  for (auto& m : members_) {
    if (m.first == upper) return &m.second;
  }
  return nullptr;
}

bool DynamicObject::OnUnknownMessage(std::string_view msg, Args args, Value& result) {
  // "_X" overwrites an existing member X or appends a new one; the value is both stored and
  // returned.
  if (msg.size() > 1 && msg[0] == '_') {
    if (Value* v = FindMember(msg.substr(1))) {
      *v = args[0];
    } else {
      AddMember(msg.substr(1), args[0]);
    }
    result = args[0];
    return true;
  }
  // A read copies the member's value; an unknown name returns false, which leads to the 1004
  // error.
  if (Value* v = FindMember(msg)) {
    result = *v;
    return true;
  }
  return false;
}

}  // namespace xb
