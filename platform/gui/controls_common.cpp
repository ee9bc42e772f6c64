/*
 * Gathers the helpers the built-in controls share: asking the parent for colours with two
 * fallbacks, sending WM_COMMAND and WM_NOTIFY notifications, reading and removing ampersand
 * accelerator marks, comparing class names, selecting the window's font and folding edit changes
 * into one undo step. The functions do not call one another, and the fallback brush in
 * ControlColors is their only shared state.
 */
#include "platform/gui/controls_common.h"

#include <algorithm>


#include "platform/xbase/text.h"

namespace xb::gui::internal {

// Three tries in order: the parent's answer, then the default procedure of the parent (or of the
// control when it has none), then a button-face brush.
const Brush* ControlColors(Hwnd hwnd, Dc& dc, uint32_t ctlcolor_msg) {
  const Hwnd parent = GetParent(hwnd);
  LResult r = 0;
  if (parent != 0) {
    r = SendMessage(parent, ctlcolor_msg, reinterpret_cast<WParam>(&dc),
                    static_cast<LParam>(hwnd));
  }
  if (r == 0) {
    r = DefWindowProc(parent != 0 ? parent : hwnd, ctlcolor_msg, reinterpret_cast<WParam>(&dc),
                      static_cast<LParam>(hwnd));
  }
  if (r == 0) {
    // Created on the first fallback and kept from then on, so the pointer returned below stays
    // valid.
    static const BrushPtr face = CreateSolidBrush(GetSysColor(kColorBtnFace));
    return face.get();
  }
  return reinterpret_cast<const Brush*>(r);
}

void NotifyParent(Hwnd hwnd, uint16_t code) {
  const Hwnd parent = GetParent(hwnd);
  if (parent == 0) return;
  SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<uint16_t>(GetDlgCtrlID(hwnd)), code),
              static_cast<LParam>(hwnd));
}

LResult NotifyParentOf(Hwnd hwnd, NmHdr* hdr, int code) {
  hdr->hwndFrom = hwnd;
  hdr->idFrom = static_cast<uintptr_t>(GetDlgCtrlID(hwnd));
  hdr->code = code;
  const Hwnd parent = GetParent(hwnd);
  if (parent == 0) return 0;
  return SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LParam>(hdr));
}

// A doubled "&&" keeps one ampersand and a lone trailing '&' is dropped: "a&&b&" gives "a&b".
std::string StripAmpersands(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size()) out += text[++i];
    } else {
      out += text[i];
    }
  }
  return out;
}

char MnemonicOf(std::string_view text) {
  // Stopping one short of the end means a final '&' names no letter; "Save && &Exit" skips the
  // pair and answers 'e'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return ToLower(text[i + 1]);
    }
  }
  return 0;
}

bool IsClass(Hwnd hwnd, std::string_view name) {
  const std::string cls = GetClassName(hwnd);
  return !cls.empty() && ToUpper(cls) == ToUpper(name);
}

void SelectWindowFont(Hwnd hwnd, Dc& dc) { dc.SelectObject(FontForWindow(hwnd)); }

// Example: a typing run at pos 5 with inserted 1 ends at 6. Backspace there (a 5, one character
// gone) leaves inserted 0. A second Backspace (a 4) gives over 1, so the run's removed text gains
// that character and pos becomes 4.
void RecordUndo(UndoStep& u, EditKind kind, int a, const std::string& removed, int inserted) {
  const int gone = static_cast<int>(removed.size());
  if (kind == EditKind::kNoUndo) {
    u = UndoStep{};
    return;
  }
  if (u.has && u.run == EditKind::kTyping && kind == EditKind::kTyping) {
    const int end = u.pos + u.inserted;
    if (gone == 0 && a == end) {  // typed on at the run's end
      u.inserted += inserted;
      return;
    }
    if (inserted == 0 && a + gone == end) {  // Backspace at the run's end
      const int over = std::max(0, u.pos - a);  // characters from before the run
      u.inserted -= gone - over;
      u.removed.insert(0, removed, 0, static_cast<size_t>(over));
      u.pos -= over;
      return;
    }
  }
  // Repeated Delete keeps the caret at the same place, so each removed text is appended at the
  // end.
  if (u.has && u.run == EditKind::kDeleting && kind == EditKind::kDeleting && inserted == 0 &&
      u.inserted == 0 && a == u.pos) {
    u.removed += removed;
    return;
  }
  u = UndoStep{true, a, inserted, removed, kind};
}

}  // namespace xb::gui::internal
