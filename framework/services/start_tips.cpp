#include "framework/services/start_tips.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/say.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace {

constexpr int kTipsDialog = 20172;
constexpr int kTipText = 101, kTipShowCheck = 102, kTipClose = 551, kTipPrevious = 560,
              kTipNext = 550, kTipPicture = 600;
// The tips file's text is read whole; a tips file is a few kilobytes.
constexpr std::size_t kMaxTipsFileBytes = 16u << 20;

// The controls of the open tips dialog (borrowed while it runs).
struct TipsControls {
  ui::TSay* tip = nullptr;
  ui::TButton* previous = nullptr;
  ui::TButton* next = nullptr;
  ui::TButton* close = nullptr;
  ui::TCheckBox* check = nullptr;
};

struct TipsState {
  std::vector<std::string> lines;    // element 0 is the flag line
  bool show = true;                  // show the tips at start-up
  std::optional<std::string> file;   // the name SABIASQUE was given
  std::string loaded_from;           // the name the lines were read from
  int index = 0;                     // the line shown, 1-based
  std::optional<TipsControls> open;  // while the dialog runs
};

constinit ContextSlot<TipsState> kTipsSlot("start-up tips");
TipsState& Tips() { return CurrentContext().Get(kTipsSlot); }

std::string TipsFileName() { return Tips().file.value_or(kTipsFile); }

// Appends `line` cut into pieces of at most kTipWidth characters, each ending before a blank
// where one lies within the width.
void AppendWrapped(std::string_view line, std::vector<std::string>& out) {
  while (line.size() > kTipWidth) {
    std::size_t cut = line.rfind(' ', kTipWidth);
    // With no blank within the width, or only one at position 0, the piece would be empty or
    // missing, so it is cut hard at kTipWidth.
    if (cut == std::string_view::npos || cut == 0) cut = kTipWidth;
    out.emplace_back(TrimWhiteSpace(line.substr(0, cut)));
    // The rest is trimmed, dropping the blank at the cut. A 600-character line whose last blank in
    // range is at 480 gives a 480-character piece, then the remaining 119.
    line = TrimWhiteSpace(line.substr(cut));
  }
  out.emplace_back(line);
}

const std::string& TipText() {
  static const std::string kNone;
  const TipsState& s = Tips();
  // Index 2 is the first tip; an index outside the lines, such as 0 before any navigation, shows
  // "".
  return s.index >= 1 && s.index <= static_cast<int>(s.lines.size())
             ? s.lines[static_cast<std::size_t>(s.index) - 1]
             : kNone;
}

// The tips dialog; `navigate` false is MSGSBQ's form. Returns whether the check box was ticked
// when it closed.
bool RunTipsDialog(bool navigate, const std::string& text, int start) {
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kTipsDialog);
  options.title = std::string(" ¿Sabías que...? "_w);
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  const std::string product(CallRegisteredOrNil("__PRODUCT").AsText());
  auto picture = ui::TBitmap::ReDefine(kTipPicture, Value::Text(CBMPINTRO(product)), "", dlg, false,
                                       false, true);
  // The label reads this on every refresh, so in the navigating form it follows the index that
  // _CAMBIADATOS changes; MSGSBQ's form shows its fixed text.
  auto tip = ui::TSay::ReDefine(
      kTipText, [navigate, text] { return Value::Text(navigate ? TipText() : text); }, dlg);
  bool show = Tips().show;
  // The box edits a copy of the flag; the state changes only when the caller saves the returned
  // value.
  auto check = BoundCheckBox(*dlg, kTipShowCheck, &show);
  auto close = ActionButton(
      *dlg, kTipClose, [dlg] { dlg->End(2); }, /*cancels=*/true);
  auto previous = ActionButton(*dlg, kTipPrevious, [] { _CAMBIADATOS(false); });
  auto next = ActionButton(*dlg, kTipNext, [] { _CAMBIADATOS(true); });

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](ui::TDialog&) {
    if (!navigate) {
      previous->Hide();
      next->Hide();
      check->Hide();
      close->SetFocus();
      return false;
    }
    // The controls must be published before _CAMBIADATOS runs, or it would move the index without
    // updating the buttons. Setting start and stepping forward once opens on the line after
    // nStart: start 1 shows index 2, the first tip, and a forced start of 0 is clamped up to 2.
    Tips().open = TipsControls{tip.get(), previous.get(), next.get(), close.get(), check.get()};
    Tips().index = start;
    _CAMBIADATOS(true);
    return false;
  };
  dialog->Activate(activate);
  // The published pointers borrow this function's locals, so they are dropped before it returns.
  if (navigate) Tips().open.reset();
  return show;
}

}  // namespace

std::vector<std::string> SplitTips(std::string_view text) {
  std::vector<std::string> lines;
  text = TrimWhiteSpace(text);
  if (text.empty()) return lines;
  for (;;) {
    // Only CR LF separates lines; a lone LF stays inside its line.
    const std::size_t end = text.find("\r\n");
    const std::string_view line = TrimWhiteSpace(text.substr(0, end));
    // The flag line is kept whole and only the tips are wrapped: "1\r\nA\r\nB" gives {"1", "A",
    // "B"}.
    if (lines.empty())
      lines.emplace_back(line);
    else
      AppendWrapped(line, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return lines;
}

void LOADMSGS() {
  TipsState& s = Tips();
  const std::string name = TipsFileName();
  // The lines are cleared and the name recorded before reading, so a failed read leaves no lines
  // but still remembers the file it tried.
  s.lines.clear();
  s.loaded_from = name;
  auto path = os::ResolvePath(name);
  if (!path.ok()) return;
  auto text = os::ReadWholeFile(*path, kMaxTipsFileBytes);
  if (!text.ok()) return;
  s.lines = SplitTips(*text);
  // The flag changes only on a successful read. It is on with a leading "1" and off for any other
  // first line, including an empty file.
  s.show = !s.lines.empty() && s.lines[0].starts_with('1');
}

Value SABIASQUE(int start, std::string_view file, bool force) {
  TipsState& s = Tips();
  s.file = std::string(file);
  // Tips read from another file are not this file's: saving them would put them in it.
  if (s.lines.empty() || ToUpper(s.loaded_from) != ToUpper(file)) LOADMSGS();
  if (s.lines.size() <= 1) {
    ui::MSGSTOP(Value::Text("No hay datos para mostrar"), Value::Text("Error"));
    return Value();
  }
  // Only a start past the end is reset. A negative start stays, which keeps the dialog closed
  // unless forced.
  if (start > static_cast<int>(s.lines.size())) start = 1;
  if (force || (s.show && start > 0)) {
    // The file is rewritten every time the dialog closes, whether or not the box changed.
    _LACTUALIZAINTRO(RunTipsDialog(true, {}, start));
  }
  return Value::Logical(true);
}

Value GETFILESBQ() {
  const TipsState& s = Tips();
  return s.file ? Value::Text(*s.file) : Value();
}

// The result is discarded, so this form never saves the flag.
void MSGSBQ(std::string_view text) { RunTipsDialog(false, std::string(text), 0); }

std::string CBMPINTRO(std::string_view) { return "BMPINTRO"; }

void _CAMBIADATOS(bool next) {
  TipsState& s = Tips();
  const int last = static_cast<int>(s.lines.size());
  if (last <= 1) return;
  // The index is clamped to the tips: with five lines, "next" on index 5 stays at 5 and "previous"
  // on 2 stays at 2.
  s.index = std::clamp(s.index + (next ? 1 : -1), 2, last);
  if (!s.open) return;
  const TipsControls& c = *s.open;
  const bool first = s.index == 2, at_end = s.index == last;
  const auto enable = [](ui::TButton* button, bool on) {
    on ? button->Enable() : button->Disable();
  };
  enable(c.previous, !first);
  enable(c.next, !at_end);
  first ? c.check->Show() : c.check->Hide();
  // Between the first and the last tip the focus is left where it is.
  if (at_end && !first)
    c.previous->SetFocus();
  else if (first && !at_end)
    c.next->SetFocus();
  else if (first && at_end)
    c.close->SetFocus();
  // Refresh makes the label call TipText again and show the new index.
  c.tip->Refresh();
}

bool _LACTUALIZAINTRO(bool show) {
  TipsState& s = Tips();
  if (s.lines.empty()) LOADMSGS();
  s.show = show;
  if (s.lines.empty()) {
    ui::MSGSTOP(Value::Text("No se encontraron mensajes"), Value::Text(std::string("Atención"_w)));
    return false;
  }
  s.lines[0] = show ? "1" : "0";
  std::string contents;
  for (const std::string& line : s.lines) contents += line + "\r\n";
  // The lines go back to the file they were read from.
  const std::string& name = s.loaded_from;
  auto path = os::ResolvePath(name);
  // A name that does not resolve is reported with the resolver's status, like a failed write.
  const os::Status written = path.ok() ? os::WriteFileAtomically(*path, contents) : path.status();
  if (!written.ok()) {
    ui::MSGSTOP(Value::Text(std::string("No se ha podido guardar el fichero de mensajes ") + name +
                            " (error " + std::to_string(written.os_code()) + ")."),
                Value::Text(std::string("Atención"_w)));
    return false;
  }
  return true;
}

const std::vector<std::string>& TipLines() { return Tips().lines; }
bool TipsAtStartUp() { return Tips().show; }
int CurrentTipLine() { return Tips().index; }

void RegisterStartTipsFunctions(FunctionTable& table) {
  table.Register("SABIASQUE", [](Args a) {
    // A missing or non-numeric start counts as 1 and a fractional one is truncated; a non-text
    // file name falls back to MsgHelp.sbq.
    return SABIASQUE(a[0].IsNumber() ? static_cast<int>(a[0].num()) : 1,
                     a[1].IsText() ? a[1].AsText() : std::string_view(kTipsFile),
                     a[2].AsLogical(false));
  });
  table.Register("GETFILESBQ", [](Args) { return GETFILESBQ(); });
  table.Register("MSGSBQ", [](Args a) {
    MSGSBQ(a[0].IsText() ? a[0].AsText() : std::string_view());
    return Value();
  });
  table.Register("CBMPINTRO", [](Args a) { return Value::Text(CBMPINTRO(a[0].AsText())); });
  table.Register("LOADMSGS", [](Args) {
    LOADMSGS();
    return Value();
  });
  table.Register("_CAMBIADATOS", [](Args a) {
    // Anything but a logical argument moves forward.
    _CAMBIADATOS(a[0].AsLogical(true));
    return Value();
  });
  table.Register("_LACTUALIZAINTRO",
                 [](Args a) { return Value::Logical(_LACTUALIZAINTRO(a[0].AsLogical(false))); });
}

}  // namespace xb::framework
