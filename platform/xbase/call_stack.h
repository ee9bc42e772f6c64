// The shadow call stack. The system's C++ functions that the error report should name, and the
// expression evaluator for every function it calls, push a CallFrame for as long as they run;
// PROCNAME(), PROCLINE() and the error report read the stack. Frames are popped in reverse order
// of pushing (they are RAII objects), also when a BREAK or an exception unwinds them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {

// One frame of the stack as it is kept (in the context, context.h).
struct CallStackEntry {
  std::string_view name;
  int line = 0;
  std::span<const Value> params;
  std::span<const Value> locals;
};
// A vector rather than a linked list of the CallFrame objects, so that pushing costs no more than
// a store once the vector has grown: the evaluator pushes a frame per call.
using CallStack = std::vector<CallStackEntry>;

// Pushes a frame on the current context's stack for as long as it lives.
class CallFrame {
 public:
  // REQUIRES: `name` outlives the frame (a literal, or a name owned by a compiled expression).
  explicit CallFrame(std::string_view name, int line = 0);
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  // The line being run, as PROCLINE() reports it.
  void SetLine(int line);
  // The parameters of the call, for the error report. REQUIRES: they outlive the frame.
  void SetParams(std::span<const Value> params);
  // The local variables of the call, for the error report. REQUIRES: they outlive the frame.
  void SetLocals(std::span<const Value> locals);

 private:
  CallStack* stack_;  // the stack it was pushed on, should the current context change meanwhile
  std::size_t index_;
};

// A frame as the error report lists it.
struct FrameInfo {
  std::string name;
  int line = 0;
  std::vector<Value> params;
  std::vector<Value> locals;
};

// The frames from the innermost outwards.
std::vector<FrameInfo> CallStackSnapshot();
// The number of frames pushed.
std::size_t CallDepth();
// The name and line of the frame `level` steps out from the innermost (0); empty text and 0 past
// the outermost.
std::string_view ProcName(std::size_t level);
int ProcLine(std::size_t level);

}  // namespace xb
