#include "platform/xbase/call_stack.h"

#include <cassert>

namespace xb {
namespace {

struct Frame {
  std::string_view name;
  int line = 0;
  std::span<const Value> params;
};

// A vector rather than a linked list of the CallFrame objects, so that pushing costs no more
// than a store once the vector has grown. A plain global: the evaluator pushes a frame per call.
std::vector<Frame> g_frames;

std::vector<Frame>& Frames() { return g_frames; }

}  // namespace

CallFrame::CallFrame(std::string_view name, int line) : index_(Frames().size()) {
  Frames().push_back(Frame{name, line, {}});
}

CallFrame::~CallFrame() {
  assert(Frames().size() == index_ + 1);
  Frames().pop_back();
}

void CallFrame::SetLine(int line) { Frames()[index_].line = line; }

void CallFrame::SetParams(std::span<const Value> params) { Frames()[index_].params = params; }

std::vector<FrameInfo> CallStackSnapshot() {
  const auto& frames = Frames();
  std::vector<FrameInfo> out;
  out.reserve(frames.size());
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    out.push_back(FrameInfo{std::string(it->name), it->line,
                            std::vector<Value>(it->params.begin(), it->params.end())});
  }
  return out;
}

std::size_t CallDepth() { return Frames().size(); }

std::string_view ProcName(std::size_t level) {
  const auto& frames = Frames();
  return level < frames.size() ? frames[frames.size() - 1 - level].name : std::string_view();
}

int ProcLine(std::size_t level) {
  const auto& frames = Frames();
  return level < frames.size() ? frames[frames.size() - 1 - level].line : 0;
}

}  // namespace xb
