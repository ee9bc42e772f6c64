// Message boxes: the Windows MessageBox, and the way every box of the system reaches the user.
// A box is first offered to the test seam (SetMessageBoxHook: the test driver answers from its
// queue and records the box), then to the display (the terminal display prints it and answers),
// and only then shown as a modal dialog: the icon at the left, the text beside it, the buttons
// centred below, the default one marked; Enter presses the default button, Esc closes the box
// when it has a way out (Cancel, or OK alone).
// Button captions are the Spanish ones of the system's Windows ("Aceptar", "Cancelar", "&Sí",
// "&No", "&Reintentar", "&Anular", "&Omitir").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/gui/display.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

// MessageBox types.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
inline constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
inline constexpr uint32_t MB_APPLMODAL = 0x0000;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;

// MessageBox: returns the pressed button's IDOK, IDCANCEL, IDYES, IDNO, IDRETRY, IDABORT or
// IDIGNORE; the way-out answer (IDCANCEL, or IDOK for an OK box) when closed otherwise. The
// owner (0 for none) is disabled while the box is shown. Texts are Windows-1252.
int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type);

// The request MessageBox builds (kind "MessageBox").
MessageBoxRequest MessageBoxRequestFor(std::string_view text, std::string_view caption,
                                       uint32_t type);

// For boxes that callers lay out themselves (the runtime's own message dialogs): offers the box
// to the test seam and the display; the answer when one of them took it, else nothing (the
// caller then shows its own dialog).
std::optional<int> OfferMessageBox(const MessageBoxRequest& box);
// Offers the box and, when nobody took it, shows it as a modal dialog of this module.
int ShowMessageBox(Hwnd owner, const MessageBoxRequest& box);

// The test seam: a hook that sees every box first; its answer, when it gives one, is final.
using MessageBoxHook = std::function<std::optional<int>(const MessageBoxRequest&)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

}  // namespace xb::gui
