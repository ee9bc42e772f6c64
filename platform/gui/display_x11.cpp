#include "platform/gui/display_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/gui/message.h"
#include "platform/gui/message_port.h"
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/gui/x11_keys.h"
#include "platform/os/clock.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

// Windows' lParam of key messages: bit 29 Alt down, bits 30-31 set on a release.
constexpr int kWheelNotch = 120;

// Requests refused by the server (focus given to a window being unmapped, a window already
// gone) are expected now and then; they must not end the program as Xlib's default handler does.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// The window manager's decorations, as the Motif hints ask for them (none for caption-less
// windows).
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long input_mode;
  unsigned long status;
};

// The part of a window's image the X window shows: the client area without the manager's
// frame and caption for a window with a caption, the whole image otherwise (window coordinates).
Rect ContentInWindow(const internal::WindowRecord& w) {
  const Rect whole{0, 0, w.rect.Width(), w.rect.Height()};
  if ((w.style & WS_CAPTION) != WS_CAPTION) return whole;
  const int frame = internal::FrameWidth(w);
  Rect r = whole.Inflate(-frame, -frame);
  r.top += GetSystemMetrics(SM_CYCAPTION);
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return r;
}

class X11Display;
X11Display* current_x11 = nullptr;

class X11Display final : public Display {
 public:
  explicit X11Display(::Display* dpy) : dpy_(dpy) {
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    const int sw = DisplayWidth(dpy_, screen_);
    const int sh = DisplayHeight(dpy_, screen_);
    origin_ = {std::max(0, (sw - GetSystemMetrics(SM_CXSCREEN)) / 2),
               std::max(0, (sh - GetSystemMetrics(SM_CYSCREEN)) / 2)};
    XSetErrorHandler(IgnoreXError);
    wm_protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    net_wm_name_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
    utf8_string_ = XInternAtom(dpy_, "UTF8_STRING", False);
    window_type_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
    type_dialog_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    type_normal_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    motif_hints_ = XInternAtom(dpy_, "_MOTIF_WM_HINTS", False);
    clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
    targets_ = XInternAtom(dpy_, "TARGETS", False);
    text_ = XInternAtom(dpy_, "TEXT", False);
    // The input method turns keys into text (dead keys, compose); without one, keys are read
    // as Latin-1.
    XSetLocaleModifiers("");
    xim_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
    current_x11 = this;
  }

  ~X11Display() override {
    if (current_x11 == this) current_x11 = nullptr;
    for (auto& [hwnd, shown] : shown_) Release(shown);
    shown_.clear();
    if (selection_owner_ != 0) XDestroyWindow(dpy_, selection_owner_);
    if (xim_ != nullptr) XCloseIM(xim_);
    XCloseDisplay(dpy_);
  }

  const char* Name() const override { return "x11"; }

  unsigned long WindowOf(Hwnd hwnd) const {
    const auto it = shown_.find(hwnd);
    return it == shown_.end() ? 0 : it->second.win;
  }

  bool Viewable(Hwnd top) const {
    const unsigned long win = WindowOf(top);
    XWindowAttributes a{};
    return win != 0 && XGetWindowAttributes(dpy_, win, &a) != 0 && a.map_state == IsViewable;
  }

  BitmapPtr ServerPicture(Hwnd top, Rect* part) const {
    const auto it = shown_.find(top);
    if (it == shown_.end() || it->second.win == 0 || !Viewable(top)) return nullptr;
    const Rect content = it->second.content;
    XImage* x = XGetImage(dpy_, it->second.win, 0, 0, static_cast<unsigned>(content.Width()),
                          static_cast<unsigned>(content.Height()), AllPlanes, ZPixmap);
    if (x == nullptr) return nullptr;
    auto image = std::make_shared<Bitmap>(content.Width(), content.Height(), kWhite);
    for (int y = 0; y < content.Height(); ++y) {
      for (int px = 0; px < content.Width(); ++px) {
        const unsigned long rgb = XGetPixel(x, px, y);
        image->SetPixel(px, y, Rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
      }
    }
    XDestroyImage(x);
    if (part != nullptr) *part = content;
    return image;
  }

  void WindowShown(Hwnd top) override {
    internal::WindowRecord* w = internal::Find(top);
    if (w == nullptr) return;
    Shown& s = shown_[top];
    if (s.win == 0) Create(top, *w, s);
    s.dirty = Rect{0, 0, s.content.Width(), s.content.Height()};
    XMapRaised(dpy_, s.win);
  }

  void WindowHidden(Hwnd top) override {
    const auto it = shown_.find(top);
    if (it == shown_.end()) return;
    XUnmapWindow(dpy_, it->second.win);
    it->second.mapped = false;
    if (focus_given_ == top) focus_given_ = 0;
    XFlush(dpy_);
  }

  void WindowDestroyed(Hwnd hwnd) override {
    const auto it = shown_.find(hwnd);
    if (it == shown_.end()) return;
    Release(it->second);
    shown_.erase(it);
    if (focus_given_ == hwnd) focus_given_ = 0;
    XFlush(dpy_);
  }

  void WindowPainted(Hwnd hwnd) override { MarkDirty(hwnd); }
  void WindowFramePainted(Hwnd hwnd) override { MarkDirty(hwnd); }

  void Flush() override {
    for (auto& [top, s] : shown_) Sync(top, s);
    GiveFocusToActive();
    XSync(dpy_, False);
  }

  bool SharesClipboard() const override { return true; }

  // The program's clipboard text: the program owns the CLIPBOARD selection while it holds one.
  void ClipboardTextChanged(const std::optional<std::string>& text) override {
    if (!text) {
      if (owns_clipboard_) XSetSelectionOwner(dpy_, clipboard_, None, CurrentTime);
      owns_clipboard_ = false;
      clipboard_utf8_.clear();
      XFlush(dpy_);
      return;
    }
    if (selection_owner_ == 0) {
      // A window of our own that is never mapped answers the other programs' requests.
      selection_owner_ = XCreateSimpleWindow(dpy_, root_, 0, 0, 1, 1, 0, 0, 0);
    }
    clipboard_utf8_ = Utf8FromCp1252(*text);
    clipboard_latin1_ = *text;
    // Windows-1252's own characters (0x80 to 0x9F) have no Latin-1 form.
    for (char& c : clipboard_latin1_) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x80 && u <= 0x9F) c = '?';
    }
    XSetSelectionOwner(dpy_, clipboard_, selection_owner_, CurrentTime);
    owns_clipboard_ = XGetSelectionOwner(dpy_, clipboard_) == selection_owner_;
    XFlush(dpy_);
  }

  // Called when no posted message waits.
  void PumpInput() override { Pump(); }

  // Returns the number of events handled.
  int Pump() {
    if (pumping_) return 0;
    pumping_ = true;
    int handled = 0;
    // One key or mouse event at a time: the loop handles its messages before the next one
    // changes the key state that they read (Shift released right after Shift+Tab).
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (XFilterEvent(&ev, None)) continue;
      Handle(ev);
      ++handled;
      if (ev.type == KeyPress || ev.type == KeyRelease || ev.type == ButtonPress ||
          ev.type == ButtonRelease || ev.type == MotionNotify) {
        break;
      }
    }
    pumping_ = false;
    return handled;
  }

  bool WaitForInput(std::optional<uint64_t> deadline_tick) override {
    Flush();
    // What arrived while drawing (read by the round trip) may have posted messages already.
    if (Pump() > 0 || XPending(dpy_) > 0) return true;
    os::Clock& clock = os::CurrentClock();
    // Nothing is shown and no timer runs: nothing can ever come.
    const bool any_mapped = std::any_of(shown_.begin(), shown_.end(),
                                        [](const auto& e) { return e.second.mapped; });
    if (!deadline_tick && !any_mapped && !MessagePortIsOpen()) return false;
    int timeout = -1;
    if (deadline_tick) {
      const uint64_t now = clock.TickMillis();
      timeout = *deadline_tick > now ? static_cast<int>(std::min<uint64_t>(*deadline_tick - now,
                                                                           1u << 30))
                                     : 0;
    }
    // Messages of other processes wake the wait too (message_port.h).
    const bool ready = internal::WaitForPortOr(ConnectionNumber(dpy_), timeout);
    if (!ready && deadline_tick) {
      // A clock that is not the system's (a test's) is moved to the deadline.
      const uint64_t now = clock.TickMillis();
      if (now < *deadline_tick) clock.Sleep(*deadline_tick - now);
    }
    Pump();
    return true;
  }

 private:
  struct Shown {
    Window win = 0;
    XIC xic = nullptr;
    cairo_surface_t* target = nullptr;
    Rect rect;     // the window rectangle the X window was last placed for
    Rect content;  // what it shows, in window coordinates
    std::string title;
    Rect dirty;  // content coordinates
    bool mapped = false;
  };

  void Create(Hwnd top, const internal::WindowRecord& w, Shown& s) {
    s.rect = w.rect;
    s.content = ContentInWindow(w);
    const Point at = ContentOnX(s);
    XSetWindowAttributes attrs{};
    attrs.background_pixel = WhitePixel(dpy_, screen_);
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                       ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                       StructureNotifyMask;
    s.win = XCreateWindow(dpy_, root_, at.x, at.y, static_cast<unsigned>(s.content.Width()),
                          static_cast<unsigned>(s.content.Height()), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBackPixel | CWBitGravity | CWEventMask,
                          &attrs);
    by_x_[s.win] = top;
    XSetWMProtocols(dpy_, s.win, &wm_delete_, 1);
    XClassHint cls;
    char name[] = "ledgora";
    cls.res_name = name;
    cls.res_class = name;
    XSetClassHint(dpy_, s.win, &cls);
    const bool popup = (w.style & WS_POPUP) != 0 || w.owner != 0;
    XChangeProperty(dpy_, s.win, window_type_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(popup ? &type_dialog_ : &type_normal_),
                    1);
    if (w.owner != 0) {
      if (const auto it = shown_.find(w.owner); it != shown_.end()) {
        XSetTransientForHint(dpy_, s.win, it->second.win);
      }
    }
    if ((w.style & WS_CAPTION) != WS_CAPTION) {
      MotifHints hints{2, 0, 0, 0, 0};  // decorations given, none
      XChangeProperty(dpy_, s.win, motif_hints_, motif_hints_, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&hints), 5);
    }
    SetSizeHints(w, s);
    SetTitle(s, w.text);
    if (xim_ != nullptr) {
      s.xic = XCreateIC(xim_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                        s.win, XNFocusWindow, s.win, nullptr);
    }
    if (s.xic != nullptr) {
      long filter = 0;
      XGetICValues(s.xic, XNFilterEvents, &filter, nullptr);
      XSelectInput(dpy_, s.win, attrs.event_mask | filter);
    }
    s.target = cairo_xlib_surface_create(dpy_, s.win, DefaultVisual(dpy_, screen_),
                                         s.content.Width(), s.content.Height());
  }

  void Release(Shown& s) {
    if (s.target != nullptr) cairo_surface_destroy(s.target);
    if (s.xic != nullptr) XDestroyIC(s.xic);
    if (s.win != 0) {
      by_x_.erase(s.win);
      XDestroyWindow(dpy_, s.win);
    }
    s = Shown{};
  }

  // Where the content's top-left corner goes on the X screen.
  Point ContentOnX(const Shown& s) const {
    return {origin_.x + s.rect.left + s.content.left, origin_.y + s.rect.top + s.content.top};
  }

  void SetSizeHints(const internal::WindowRecord& w, const Shown& s) {
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize;
    const Point at = ContentOnX(s);
    hints.x = at.x;
    hints.y = at.y;
    hints.width = s.content.Width();
    hints.height = s.content.Height();
    if (!(w.style & WS_THICKFRAME)) {
      hints.flags |= PMinSize | PMaxSize;
      hints.min_width = hints.max_width = s.content.Width();
      hints.min_height = hints.max_height = s.content.Height();
    }
    XSetWMNormalHints(dpy_, s.win, &hints);
  }

  void SetTitle(Shown& s, const std::string& cp1252) {
    s.title = cp1252;
    const std::string utf8 = Utf8FromCp1252(cp1252);
    XChangeProperty(dpy_, s.win, net_wm_name_, utf8_string_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    XStoreName(dpy_, s.win, cp1252.c_str());  // WM_NAME: Latin-1, which Windows-1252 extends
  }

  void MarkDirty(Hwnd hwnd) {
    const Hwnd top = GetAncestorRoot(hwnd);
    const auto it = shown_.find(top);
    const internal::WindowRecord* w = internal::Find(hwnd);
    if (it == shown_.end() || w == nullptr) return;
    Shown& s = it->second;
    const Rect part = internal::VisibleWindowInSurface(*w)
                          .Offset(-s.content.left, -s.content.top)
                          .Intersect(Rect{0, 0, s.content.Width(), s.content.Height()});
    s.dirty = s.dirty.IsEmpty() ? part : s.dirty.Union(part);
  }

  // Brings the X window up to the window: title, place and size, and the drawn pixels.
  void Sync(Hwnd top, Shown& s) {
    internal::WindowRecord* w = internal::Find(top);
    if (w == nullptr || s.win == 0) return;
    if (w->text != s.title) SetTitle(s, w->text);
    const Rect content = ContentInWindow(*w);
    if (!(w->rect == s.rect) || !(content == s.content)) {
      const bool sized = content.Width() != s.content.Width() ||
                         content.Height() != s.content.Height();
      s.rect = w->rect;
      s.content = content;
      const Point at = ContentOnX(s);
      SetSizeHints(*w, s);
      XMoveResizeWindow(dpy_, s.win, at.x, at.y, static_cast<unsigned>(content.Width()),
                        static_cast<unsigned>(content.Height()));
      if (sized) {
        cairo_xlib_surface_set_size(s.target, content.Width(), content.Height());
        s.dirty = Rect{0, 0, content.Width(), content.Height()};
      }
    }
    if (s.dirty.IsEmpty() || !w->surface) return;
    w->surface->Flush();
    cairo_t* cr = cairo_create(s.target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, w->surface->surface(), -s.content.left, -s.content.top);
    cairo_rectangle(cr, s.dirty.left, s.dirty.top, s.dirty.Width(), s.dirty.Height());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s.target);
    s.dirty = Rect{};
  }

  // The X keyboard focus follows the window system's active window, once it is on the screen.
  void GiveFocusToActive() {
    const Hwnd active = GetActiveWindow();
    if (active == 0 || active == focus_given_) return;
    const auto it = shown_.find(active);
    if (it == shown_.end() || !it->second.mapped) return;
    Restack();
    XSetInputFocus(dpy_, it->second.win, RevertToParent, CurrentTime);
    focus_given_ = active;
  }

  // The X windows of the shown windows stacked as the window system stacks them, the front one
  // raised: the active window comes up without covering a pop-up that the window system keeps
  // in front of it (a dropped list or a menu shown before the server reported either mapped;
  // a window asked to map is stacked too, its notice may still be on its way).
  void Restack() {
    std::vector<Window> front_first;
    EnumWindows([&](Hwnd h) {
      const auto found = shown_.find(h);
      if (found != shown_.end() && found->second.win != 0 && IsWindowVisible(h)) {
        front_first.push_back(found->second.win);
      }
      return true;
    });
    if (front_first.empty()) return;
    XRaiseWindow(dpy_, front_first.front());
    XRestackWindows(dpy_, front_first.data(), static_cast<int>(front_first.size()));
  }

  Hwnd TopOf(Window win) const {
    const auto it = by_x_.find(win);
    return it == by_x_.end() ? 0 : it->second;
  }

  // The window system's screen point of a point of the X window.
  Point ScreenPoint(Hwnd top, int x, int y) const {
    const Shown& s = shown_.at(top);
    return {s.rect.left + s.content.left + x, s.rect.top + s.content.top + y};
  }

  static void SyncModifiers(unsigned int state) {
    SetKeyDown(VK_SHIFT, (state & ShiftMask) != 0);
    SetKeyDown(VK_CONTROL, (state & ControlMask) != 0);
    SetKeyDown(VK_MENU, (state & Mod1Mask) != 0);
  }

  void Handle(XEvent& ev) {
    if (selection_owner_ != 0 && ev.xany.window == selection_owner_) {
      if (ev.type == SelectionRequest) OnSelectionRequest(ev.xselectionrequest);
      if (ev.type == SelectionClear) owns_clipboard_ = false;  // another program took it
      return;
    }
    const Hwnd top = TopOf(ev.xany.window);
    if (top == 0 || internal::Find(top) == nullptr) return;
    switch (ev.type) {
      case Expose: OnExpose(top, ev.xexpose); break;
      case MapNotify: shown_[top].mapped = true; break;
      case UnmapNotify: shown_[top].mapped = false; break;
      case ConfigureNotify: OnConfigure(top, ev.xconfigure); break;
      case ClientMessage: OnClientMessage(top, ev.xclient); break;
      case KeyPress: OnKeyPress(top, ev.xkey); break;
      case KeyRelease: OnKeyRelease(ev); break;
      case ButtonPress: OnButton(top, ev.xbutton, true); break;
      case ButtonRelease: OnButton(top, ev.xbutton, false); break;
      case MotionNotify: OnMotion(top, ev); break;
      case FocusIn: OnFocusIn(top, ev.xfocus); break;
      case FocusOut: OnFocusOut(top, ev.xfocus); break;
      default: break;
    }
  }

  void OnExpose(Hwnd top, const XExposeEvent& e) {
    Shown& s = shown_[top];
    const Rect part{e.x, e.y, e.x + e.width, e.y + e.height};
    s.dirty = s.dirty.IsEmpty() ? part : s.dirty.Union(part);
    if (e.count == 0) Sync(top, s);
  }

  // The user (or the manager) moved or resized the window: the window system follows.
  void OnConfigure(Hwnd top, const XConfigureEvent& e) {
    Shown& s = shown_[top];
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, s.win, root_, 0, 0, &x, &y, &child);
    const internal::WindowRecord* w = internal::Find(top);
    const int extra_w = w->rect.Width() - s.content.Width();
    const int extra_h = w->rect.Height() - s.content.Height();
    const Rect wanted{x - origin_.x - s.content.left, y - origin_.y - s.content.top,
                      x - origin_.x - s.content.left + e.width + extra_w,
                      y - origin_.y - s.content.top + e.height + extra_h};
    if (wanted == w->rect) return;
    const bool sized = wanted.Width() != w->rect.Width() || wanted.Height() != w->rect.Height();
    s.rect = wanted;  // already there: nothing to send back
    if (sized) {
      cairo_xlib_surface_set_size(s.target, e.width, e.height);
      s.content = Rect{s.content.left, s.content.top, s.content.left + e.width,
                       s.content.top + e.height};
    }
    SetWindowPos(top, 0, wanted.left, wanted.top, wanted.Width(), wanted.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOREDRAW));
  }

  // Another program asks for the clipboard: the text as UTF-8 (UTF8_STRING, TEXT) or Latin-1
  // (STRING), or the list of those targets. A text too large for one request is refused (the
  // incremental transfer is not offered).
  void OnSelectionRequest(const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom property = r.property != None ? r.property : r.target;  // an obsolete client
    const long max_bytes = std::max(XExtendedMaxRequestSize(dpy_), XMaxRequestSize(dpy_)) * 4 - 64;
    if (owns_clipboard_ && r.selection == clipboard_) {
      if (r.target == targets_) {
        const Atom offered[] = {targets_, utf8_string_, text_, XA_STRING};
        XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 4);
        reply.property = property;
      } else if (r.target == utf8_string_ || r.target == text_ || r.target == XA_STRING) {
        const std::string& data = r.target == XA_STRING ? clipboard_latin1_ : clipboard_utf8_;
        if (static_cast<long>(data.size()) <= max_bytes) {
          XChangeProperty(dpy_, r.requestor, property, r.target == XA_STRING ? XA_STRING : utf8_string_,
                          8, PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size()));
          reply.property = property;
        }
      }
    }
    XEvent ev{};
    ev.xselection = reply;
    XSendEvent(dpy_, r.requestor, False, NoEventMask, &ev);
    XFlush(dpy_);
  }

  void OnClientMessage(Hwnd top, const XClientMessageEvent& e) {
    if (e.message_type != wm_protocols_ || static_cast<Atom>(e.data.l[0]) != wm_delete_) return;
    // The close button: as a click on the window's own close box (a window held by a modal
    // dialog does not close).
    if (IsWindowEnabled(top)) PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  }

  void OnKeyPress(Hwnd top, XKeyEvent& e) {
    const KeySym base = XLookupKeysym(&e, 0);
    const int vk = internal::VirtualKeyOfKeysym(base);
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) SyncModifiers(e.state);
    std::string text = TypedText(top, e);
    // With Alt the loop makes the accelerator character itself (WM_SYSCHAR).
    if (GetKeyState(VK_MENU) < 0 || vk == VK_MENU) text.clear();
    if (vk == 0 && text.empty()) return;
    InjectKeyWithText(vk, text);
  }

  // The characters a key press types, through the input method, in Windows-1252.
  std::string TypedText(Hwnd top, XKeyEvent& e) {
    char buf[64];
    KeySym sym = 0;
    std::string text;
    Shown& s = shown_[top];
    if (s.xic != nullptr) {
      Status status = 0;
      const int n = Xutf8LookupString(s.xic, &e, buf, sizeof buf - 1, &sym, &status);
      if ((status == XLookupChars || status == XLookupBoth) && n > 0) {
        text = Cp1252FromUtf8(std::string_view(buf, static_cast<size_t>(n)));
      }
    } else {
      const int n = XLookupString(&e, buf, sizeof buf - 1, &sym, nullptr);
      text.assign(buf, static_cast<size_t>(std::max(0, n)));  // Latin-1
    }
    text.erase(std::remove(text.begin(), text.end(), '\x7f'), text.end());  // Delete types nothing
    return text;
  }

  void OnKeyRelease(XEvent& ev) {
    // Auto-repeat shows as a release followed at once by a press of the same key: keep it down.
    if (XEventsQueued(dpy_, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(dpy_, &next);
      if (next.type == KeyPress && next.xkey.keycode == ev.xkey.keycode &&
          next.xkey.time == ev.xkey.time) {
        return;
      }
    }
    const int vk = internal::VirtualKeyOfKeysym(XLookupKeysym(&ev.xkey, 0));
    if (vk != 0) InjectKey(vk, false);
  }

  void BringForward(Hwnd top) {
    if (IsWindowEnabled(top)) SetWindowPos(top, HWND_TOP, 0, 0, 0, 0,
                                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  }

  void OnButton(Hwnd top, const XButtonEvent& e, bool press) {
    SyncModifiers(e.state);
    const Point screen = ScreenPoint(top, e.x, e.y);
    if (e.button == Button4 || e.button == Button5) {
      if (press) Wheel(screen, e.button == Button4 ? kWheelNotch : -kWheelNotch);
      return;
    }
    uint32_t msg = 0;
    switch (e.button) {
      case Button1: msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
      case Button2: msg = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
      case Button3: msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
      default: return;
    }
    if (press) BringForward(top);
    InjectMouse(msg, screen);
  }

  void Wheel(Point screen, int delta) {
    Hwnd target = GetFocus();
    if (target == 0) target = GetActiveWindow();
    if (target == 0) return;
    WParam keys = 0;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    PostMessage(target, WM_MOUSEWHEEL,
                MakeWParam(static_cast<uint16_t>(keys), static_cast<uint16_t>(delta)),
                MakeLParam(screen.x, screen.y));
  }

  void OnMotion(Hwnd top, XEvent& ev) {
    // Only the latest position of a run of moves matters.
    while (XCheckTypedWindowEvent(dpy_, ev.xany.window, MotionNotify, &ev)) {
    }
    SyncModifiers(ev.xmotion.state);
    InjectMouse(WM_MOUSEMOVE, ScreenPoint(top, ev.xmotion.x, ev.xmotion.y));
  }

  void OnFocusIn(Hwnd top, const XFocusChangeEvent& e) {
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer) return;
    if (shown_[top].xic != nullptr) XSetICFocus(shown_[top].xic);
    focus_given_ = top;
    if (GetActiveWindow() != top && IsWindowEnabled(top)) SetActiveWindow(top);
  }

  void OnFocusOut(Hwnd top, const XFocusChangeEvent& e) {
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyInferior ||
        e.detail == NotifyPointer) {
      return;
    }
    if (shown_[top].xic != nullptr) XUnsetICFocus(shown_[top].xic);
    if (focus_given_ == top) focus_given_ = 0;
    if (GetActiveWindow() != top) return;
    // Another of our windows takes it: its FocusIn activates it.
    Window now = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &now, &revert);
    if (TopOf(now) != 0) return;
    SetActiveWindow(0);
    SetFocus(0);
  }

  ::Display* dpy_;
  int screen_ = 0;
  Window root_ = 0;
  Point origin_;
  Atom wm_protocols_ = 0, wm_delete_ = 0, net_wm_name_ = 0, utf8_string_ = 0;
  Atom window_type_ = 0, type_dialog_ = 0, type_normal_ = 0, motif_hints_ = 0;
  Atom clipboard_ = 0, targets_ = 0, text_ = 0;
  Window selection_owner_ = 0;  // answers for the clipboard; created when first needed
  bool owns_clipboard_ = false;
  std::string clipboard_utf8_, clipboard_latin1_;
  XIM xim_ = nullptr;
  std::map<Hwnd, Shown> shown_;
  std::map<Window, Hwnd> by_x_;
  Hwnd focus_given_ = 0;
  bool pumping_ = false;
};

}  // namespace

std::unique_ptr<Display> MakeX11Display(const char* display_name, std::string* error) {
  const char* name = display_name != nullptr && *display_name != '\0' ? display_name : nullptr;
  ::Display* dpy = XOpenDisplay(name);
  if (dpy == nullptr) {
    if (error != nullptr) {
      const char* shown = name != nullptr ? name : std::getenv("DISPLAY");
      *error = std::string("cannot open the X display \"") + (shown ? shown : "") + "\"";
    }
    return nullptr;
  }
  return std::make_unique<X11Display>(dpy);
}

unsigned long X11WindowOf(Hwnd hwnd) {
  if (current_x11 == nullptr || &CurrentDisplay() != current_x11) return 0;
  return current_x11->WindowOf(hwnd);
}

BitmapPtr X11ServerPicture(Hwnd hwnd, Rect* shown_part) {
  if (current_x11 == nullptr || &CurrentDisplay() != current_x11) return nullptr;
  return current_x11->ServerPicture(hwnd, shown_part);
}

bool X11SettleShownWindows(int millis) {
  if (current_x11 == nullptr || &CurrentDisplay() != current_x11) return false;
  os::Clock& clock = os::CurrentClock();
  const auto run_until = [&](const std::function<bool()>& done, int within) {
    const uint64_t end = clock.TickMillis() + static_cast<uint64_t>(within);
    for (;;) {
      ProcessPendingMessages();
      CurrentDisplay().Flush();
      if (done()) return true;
      const uint64_t now = clock.TickMillis();
      if (now >= end) return false;
      CurrentDisplay().WaitForInput(std::min(end, now + 20));
    }
  };
  const bool shown = run_until(
      [] {
        bool all = true;
        EnumWindows([&](Hwnd h) {
          if (IsWindowVisible(h) && !current_x11->Viewable(h)) all = false;
          return all;
        });
        return all;
      },
      millis);
  run_until([] { return false; }, 300);  // what the windows painted meanwhile reaches the server
  return shown;
}

}  // namespace xb::gui
