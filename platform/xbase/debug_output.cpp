/*
 * Sends each line to the current context's sink when one is installed; otherwise it converts the
 * line from Windows-1252 to UTF-8 and writes it to stderr with a newline.
 */
#include "platform/xbase/debug_output.h"

#include <cstdio>
#include <string>

#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

DebugSink& Sink() { return CurrentContext().debug_sink; }

}  // namespace

void DebugOutput(std::string_view line) {
  if (Sink()) {
    Sink()(line);
    return;
  }
  const std::string utf8 = Utf8FromCp1252(line);
  std::fprintf(stderr, "%s\n", utf8.c_str());
}

DebugSink SetDebugSink(DebugSink sink) {
  DebugSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

}  // namespace xb
