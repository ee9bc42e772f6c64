/*
 * Keeps the current context's shadow call stack as a vector of entries. A CallFrame appends an
 * entry when constructed, remembers that entry's stack and slot, and removes it when destroyed.
 * The setters write into that slot through the remembered stack, and the readers count levels from
 * the vector's end.
 */
#include "platform/xbase/call_stack.h"

#include <cassert>

#include "platform/xbase/context.h"

namespace xb {
namespace {

CallStack& Frames() { return CurrentContext().call_stack; }

}  // namespace

// index_ is the size before the push, which is the new entry's slot. It stays valid because frames
// are strictly nested.
CallFrame::CallFrame(std::string_view name, int line)
    : stack_(&Frames()), index_(stack_->size()) {
  stack_->push_back(CallStackEntry{name, line, {}, {}});
}

CallFrame::~CallFrame() {
  // Fails when frames are destroyed out of order, that is, when this frame is not the innermost.
  assert(stack_->size() == index_ + 1);
  stack_->pop_back();
}

void CallFrame::SetLine(int line) { (*stack_)[index_].line = line; }

// Only the span is stored; CallStackSnapshot copies the Values.
void CallFrame::SetParams(std::span<const Value> params) { (*stack_)[index_].params = params; }

void CallFrame::SetLocals(std::span<const Value> locals) { (*stack_)[index_].locals = locals; }

std::vector<FrameInfo> CallStackSnapshot() {
  const auto& frames = Frames();
  std::vector<FrameInfo> out;
  out.reserve(frames.size());
  // Reverse iteration lists the innermost frame first.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    out.push_back(FrameInfo{std::string(it->name), it->line,
                            std::vector<Value>(it->params.begin(), it->params.end()),
                            std::vector<Value>(it->locals.begin(), it->locals.end())});
  }
  return out;
}

std::size_t CallDepth() { return Frames().size(); }

std::string_view ProcName(std::size_t level) {
  const auto& frames = Frames();
  // Level 0 is the vector's back. With 3 frames, level 2 is frames[0], and level 3 gives empty
  // text.
  return level < frames.size() ? frames[frames.size() - 1 - level].name : std::string_view();
}

int ProcLine(std::size_t level) {
  const auto& frames = Frames();
  return level < frames.size() ? frames[frames.size() - 1 - level].line : 0;
}

}  // namespace xb
