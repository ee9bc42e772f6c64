// The error object that expressions and code blocks see: class "ERROR" with the data GENCODE,
// OSCODE, SUBSYSTEM, SUBCODE, DESCRIPTION, FILENAME, OPERATION, SEVERITY, ARGS, CANRETRY,
// CANDEFAULT, CANSUBSTITUTE and TRIES, read and written by name (`oErr:Description`).
#pragma once

#include <memory>

#include "platform/xbase/error.h"
#include "platform/xbase/object.h"

namespace xb {

class ErrorObject : public Object {
 public:
  ErrorObject() = default;
  explicit ErrorObject(Error error) : error_(std::move(error)) {}

  const ClassInfo& Class() const override;

  Error& error() { return error_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
};

// A new error object holding a copy of `error`.
ObjectRef NewErrorObject(const Error& error);
// The error held by `value` when it is an error object, else nullptr.
Error* ErrorOf(const Value& value);

}  // namespace xb
