// Dialogs: windows of the dialog class "#32770" made from a template (resource.h) or built in
// memory, run modal (their own message loop, the owner disabled meanwhile) or modeless, with the
// dialog manager's keyboard handling (IsDialogMessage): Tab and Shift+Tab move through the
// controls with WS_TABSTOP, the arrow keys move within a group (WS_GROUP starts one; an automatic
// radio button is checked as it gets the focus), Enter presses the focused push button or else
// the default button (DM_GETDEFID, a BS_DEFPUSHBUTTON, else IDOK), Esc sends IDCANCEL, and an
// accelerator letter ("&x") moves to or presses its control.
//
// A dialog procedure answers non-zero for what it handled; for most messages its result then
// comes from SetWindowLong(DWL_MSGRESULT). WM_INITDIALOG (non-zero: give the focus to the first
// control), WM_CTLCOLOR* (a const Brush*) and WM_COMMAND-style answers are its return value. What
// it leaves (answers 0) gets the default handling: the background from WM_CTLCOLORDLG, WM_CLOSE
// becoming IDCANCEL, focus kept across activation.
//
// Nesting: a modal loop may run inside a handler of another loop (a dialog opened from a button
// of a dialog), and a handler may pump messages (ProcessPendingMessages) while a loop waits;
// WM_QUIT ends every loop it reaches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/font.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"

namespace xb::gui {

inline constexpr const char* kDialogClass = "#32770";

using DlgProc = std::function<intptr_t(Hwnd, uint32_t, WParam, LParam)>;

// Creates the dialog and its controls, sends WM_SETFONT to each control, then WM_INITDIALOG
// (wParam = the control that gets the focus, lParam = `init_param`) and shows it when the
// template has WS_VISIBLE. Returns 0 when a control's class is unknown or a procedure refused
// its creation. Template coordinates are dialog units of the template's font, relative to the
// owner's client area (the screen without owner); DS_CENTER centres it on the screen. A template
// with WS_CHILD makes a child dialog of `owner` (a page inside another window).
Hwnd CreateDialogIndirect(const DialogTemplate& tpl, Hwnd owner, DlgProc proc,
                          LParam init_param = 0);
// The same from a template of the current resource module; 0 when there is none of that name.
Hwnd CreateDialogParam(const ResourceName& name, Hwnd owner, DlgProc proc, LParam init_param = 0);
// A dialog without controls at `window_rect` (screen pixels), for dialogs built in memory: the
// procedure creates its controls on WM_INITDIALOG. Not shown.
Hwnd CreateDialogInMemory(std::string_view title, uint32_t style, Rect window_rect, FontPtr font,
                          Hwnd owner, DlgProc proc, LParam init_param = 0);

// Modal: creates the dialog, runs its loop until EndDialog, destroys it and returns EndDialog's
// result; -1 when it could not be created. WM_QUIT ends the loop with IDCANCEL (and stays posted).
intptr_t DialogBoxIndirect(const DialogTemplate& tpl, Hwnd owner, DlgProc proc,
                           LParam init_param = 0);
intptr_t DialogBoxParam(const ResourceName& name, Hwnd owner, DlgProc proc,
                        LParam init_param = 0);
// Runs the modal loop of a dialog made by CreateDialog*: shows it, disables its owner, dispatches
// until EndDialog, then hides it and gives the owner back its state. The dialog is not destroyed.
intptr_t RunModalDialog(Hwnd dlg);
// Ends a modal dialog's loop with `result` (the loop sees it after the current message) or hides
// a modeless one. False when `dlg` is not a dialog.
bool EndDialog(Hwnd dlg, intptr_t result);
// Whether EndDialog was called, and with what.
bool DialogEnded(Hwnd dlg, intptr_t* result = nullptr);
bool IsDialog(Hwnd hwnd);
// The 3-D look of dialogs: an edit field, list box or tree view asked for with WS_BORDER on a
// dialog gets the sunken client edge (WS_EX_CLIENTEDGE) in its place, as the dialog manager
// gives its controls. Used for the controls of templates and for controls made later on a dialog.
void ApplyDialogControlEdge(std::string_view class_name, uint32_t* style, uint32_t* ex_style);

// The dialog manager's handling of a message meant for `dlg` or one of its controls; false when
// the message is for another window. It dispatches what it does not handle itself.
bool IsDialogMessage(Hwnd dlg, const Msg& msg);
// The default procedure of dialogs.
LResult DefDlgProc(Hwnd dlg, uint32_t msg, WParam w, LParam l);

// Controls by id (direct children).
Hwnd GetDlgItem(Hwnd dlg, int id);
bool SetDlgItemText(Hwnd dlg, int id, std::string_view text);
std::string GetDlgItemText(Hwnd dlg, int id);
bool SetDlgItemInt(Hwnd dlg, int id, int value);
int GetDlgItemInt(Hwnd dlg, int id, bool* ok = nullptr);
LResult SendDlgItemMessage(Hwnd dlg, int id, uint32_t msg, WParam w = 0, LParam l = 0);
bool CheckDlgButton(Hwnd dlg, int id, int check);
int IsDlgButtonChecked(Hwnd dlg, int id);
// Checks `check` and unchecks the other radio buttons with ids first..last.
bool CheckRadioButton(Hwnd dlg, int first, int last, int check);

// Navigation: the next (or previous) enabled, visible control with WS_TABSTOP after `ctl`
// (0: from the start), wrapping; the next within `ctl`'s group.
Hwnd GetNextDlgTabItem(Hwnd dlg, Hwnd ctl, bool previous);
Hwnd GetNextDlgGroupItem(Hwnd dlg, Hwnd ctl, bool previous);
// Moves the focus to a control as the dialog manager does (an edit control gets its text
// selected).
void SetDialogFocus(Hwnd dlg, Hwnd ctl);

}  // namespace xb::gui
