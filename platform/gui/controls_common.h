// Helpers shared by the built-in controls (static, button, edit, scroll bar, progress) and the
// dialog manager. Private to platform/gui.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"

namespace xb::gui::internal {

// The edit control's undo, one step in both modes: how a change joins the step before it, and
// the step.
enum class EditKind {
  kTyping,     // typed characters and Backspace: a run at the caret
  kDeleting,   // Delete: a run at the caret's position
  kStep,       // a step of its own (clipboard, EM_REPLACESEL that may be undone)
  kNoUndo,     // empties the undo buffer (EM_REPLACESEL that may not be undone)
};

struct UndoStep {
  bool has = false;
  int pos = 0;           // where the change starts
  int inserted = 0;      // characters it put at pos
  std::string removed;   // the text it took away at pos
  // The run the step is open to (typing or deleting); kStep when closed.
  EditKind run = EditKind::kStep;
};

// Folds a change at `a` (the text `removed` gone, `inserted` characters put there) into the
// step: a typing or deleting run grows, anything else starts a new step.
void RecordUndo(UndoStep& u, EditKind kind, int a, const std::string& removed, int inserted);

// Asks the parent for the control's colours (WM_CTLCOLORxxx with the DC, as Windows does): the
// parent sets the DC's text and background colours and mode and answers a brush, which it keeps
// alive; when it answers 0 the system defaults are set. Returns the brush to erase with (never
// null; a null-style brush erases nothing).
const Brush* ControlColors(Hwnd hwnd, Dc& dc, uint32_t ctlcolor_msg);

// WM_COMMAND to the parent: (id, code) with the control's handle.
void NotifyParent(Hwnd hwnd, uint16_t code);
// WM_NOTIFY to the parent: fills the header (the control, its id, `code`) and answers the
// parent's answer (0 without a parent).
LResult NotifyParentOf(Hwnd hwnd, NmHdr* hdr, int code);

// The control's text without accelerator marks ("&Aceptar" -> "Aceptar").
std::string StripAmpersands(std::string_view text);
// The accelerator letter of a text (lower case), or 0.
char MnemonicOf(std::string_view text);

// Whether the window is of the built-in class `name` (compared without case).
bool IsClass(Hwnd hwnd, std::string_view name);
// The window style of `hwnd` (0 for no window).
inline uint32_t StyleOf(Hwnd hwnd) {
  return static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
}

// One message to an edit control (one-line or multi-line), with the mode's state.
template <typename State>
struct EditMessage {
  Hwnd hwnd;
  State& s;
  uint32_t style;
  uint32_t msg;
  WParam wp;
  LParam lp;
};
// Repaints the whole edit control; the answer to a message that changes only its look.
template <typename State>
LResult Redraw(const EditMessage<State>& c) {
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

// The edit control's multi-line mode (controls_edit_multiline.cpp): its procedure, and its
// selection and modified flag (false for a window that is not a multi-line edit).
LResult MultiLineEditProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp);
bool MultiLineEditSelection(Hwnd hwnd, int* anchor, int* caret, bool* modified);

// Selects the font the window draws its text with (its own, else the default GUI font).
void SelectWindowFont(Hwnd hwnd, Dc& dc);

}  // namespace xb::gui::internal
