/*
 * Implements TProductLine and TURLLink and the font helpers they use, and exposes the classes to
 * scripts. TPRODUCTLINE and TURLLINK answer empty objects; the Redefine, ReDefine and New methods
 * bound in Class() build and answer a new control from script arguments. LinkOptionsFrom decodes
 * the link's shared optional arguments, and both of the link's builders copy them into its fields
 * through Apply. At run time HandleEvent holds the mouse capture while hovering so it can see the
 * mouse leave. LButtonDown switches to the visited colour and runs the action or opens cURL, and
 * MouseLeave repaints in nClrInit.
 */
#include "framework/users/link_controls.h"

#include <cstdint>
#include <utility>

#include "framework/data/startup.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

// Mouse messages pack x in the low word and y in the high word. Each is cast to int16_t so that
// positions left of or above the window, which a captured mouse can report, come out negative; for
// example, 0xFFFB becomes -5.
gui::Point PointOf(gui::LParam l) {
  const auto bits = static_cast<uintptr_t>(l);
  return {static_cast<int16_t>(gui::LoWord(bits)), static_cast<int16_t>(gui::HiWord(bits))};
}

// Left press, release and double-click, plus right press and release: the messages that are passed
// on when the mouse leaves while the capture is held.
bool IsButtonMessage(uint32_t msg) {
  return msg == gui::WM_LBUTTONDOWN || msg == gui::WM_LBUTTONUP || msg == gui::WM_LBUTTONDBLCLK ||
         msg == gui::WM_RBUTTONDOWN || msg == gui::WM_RBUTTONUP;
}

// A non-object or a non-font argument gives null, which each caller treats as its "no font" case.
std::shared_ptr<kit::TFont> FontArg(const Value& v) {
  return v.IsObject() ? std::dynamic_pointer_cast<kit::TFont>(v.object()) : nullptr;
}
ui::ControlOwner* OwnerArg(const Value& v) {
  return v.IsObject() ? dynamic_cast<ui::ControlOwner*>(v.object().get()) : nullptr;
}
// Only a number counts as a colour; anything else gives nullopt so the caller's default applies.
// For example, a nil nClrOver gives kOver (255).
std::optional<gui::ColorRef> ColourArg(const Value& v) {
  if (!v.IsNumber()) return std::nullopt;
  return static_cast<gui::ColorRef>(v.num());
}

// The optional arguments TURLLink's New and ReDefine share, from `first` on: oFont, cMsg,
// cCaption, cToolTip, nClrInit, nClrOver, nClrVisit, bAction, lTransparent.
TURLLink::Options LinkOptionsFrom(Args a, std::size_t first) {
  // Indexes past the end read as nil, so trailing arguments may be left out.
  auto at = [&](std::size_t i) { return first + i < a.size() ? a[first + i] : Value(); };
  TURLLink::Options o;
  o.font = FontArg(at(0));
  if (at(1).IsText()) o.msg = at(1).text();
  if (at(2).IsText()) o.caption = at(2).text();
  if (at(3).IsText()) o.tooltip = at(3).text();
  o.init = ColourArg(at(4)).value_or(TURLLink::kInit);
  o.over = ColourArg(at(5)).value_or(TURLLink::kOver);
  o.visit = ColourArg(at(6)).value_or(TURLLink::kVisit);
  // A script block becomes the action. It is evaluated with the link object as its only argument,
  // and its result is the action's result.
  if (at(7).IsBlock()) {
    BlockRef block = at(7).block();
    o.action = [block](TURLLink& link) {
      return block->Eval({Value::FromObject(link.shared_from_this())});
    };
  }
  o.transparent = at(8).AsLogical(false);
  return o;
}

}  // namespace

// Selects the font only to read its metrics and then selects the previous font back, so the DC is
// left as it was found.
BaseText BASETEXT(gui::Dc& dc, const gui::FontPtr& font) {
  const gui::FontPtr previous = dc.SelectObject(font);
  const gui::TextMetrics tm = gui::GetTextMetrics(dc);
  dc.SelectObject(previous);
  return {tm.height, tm.descent};
}

std::shared_ptr<kit::TFont> OCREATEFONTUNDERLINE(const std::shared_ptr<kit::TFont>& font) {
  // Without a font, a new font of the framework's dialog face and sizes is the source.
  const std::shared_ptr<kit::TFont> source =
      font != nullptr ? font : kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE());
  // Copies the source's logical font and sets only the underline, so every other attribute carries
  // over. A new font is returned, and the source is left untouched.
  gui::LogFont request = source->hFont()->log_font();
  request.underline = true;
  return kit::TFont::FromFont(gui::CreateFont(request));
}

// --- TProductLine

void RegisterProductLineClass() {
  ui::TControl::RegisterKitClass(kProductLineClass,
                                 gui::CS_VREDRAW | gui::CS_HREDRAW | gui::CS_GLOBALCLASS);
}

std::shared_ptr<TProductLine> TProductLine::Redefine(ui::ControlOwner* owner, int id,
                                                     std::string producto, std::string linea,
                                                     std::shared_ptr<kit::TFont> font_producto,
                                                     std::shared_ptr<kit::TFont> font_linea,
                                                     gui::ColorRef text, bool transparent) {
  // The window class is registered before the control is bound to the template.
  RegisterProductLineClass();
  auto line = std::make_shared<TProductLine>();
  line->nId = id;
  line->oWnd = owner;
  line->cProducto = std::move(producto);
  line->cLinea = std::move(linea);
  line->oFontProducto = std::move(font_producto);
  line->oFontLinea = std::move(font_linea);
  line->nClrText = Value::Int(text);
  line->lTransparente = transparent;
  line->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP;
  // The control is handed to the owner only when there is one; otherwise it is returned unbound.
  if (owner != nullptr) owner->DefControl(line);
  return line;
}

const ClassInfo& TProductLine::Class() const {
  // Redefine answers a new control: the object TPRODUCTLINE() answered is only what the message
  // is sent to.
  static const ClassInfo info =
      ClassInfo("TPRODUCTLINE", &TControl::ControlClass())
          .Bind<&TProductLine::cProducto>("cProducto")
          .Bind<&TProductLine::cLinea>("cLinea")
          .Bind<&TProductLine::lTransparente>("lTransparente")
          .Method("Redefine", [](Object&, Args a) -> Value {
            auto at = [&](std::size_t i) { return i < a.size() ? a[i] : Value(); };
            // Missing arguments read as nil, giving id 0, empty texts, null fonts (Paint then
            // draws nothing), colour 0 and transparent true.
            return Value::FromObject(TProductLine::Redefine(
                OwnerArg(at(0)), static_cast<int>(at(1).AsNumber(0)), std::string(at(2).AsText()),
                std::string(at(3).AsText()), FontArg(at(4)), FontArg(at(5)),
                ColourArg(at(6)).value_or(0), at(7).AsLogical(true)));
          });
  return info;
}

gui::LResult TProductLine::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // Answering 1 reports the background as erased, so whatever lies under the control stays visible
  // around its text.
  if (msg == gui::WM_ERASEBKGND) return 1;
  return TControl::HandleEvent(msg, w, l);
}

void TProductLine::Paint(gui::Dc& dc) {
  // Both fonts are needed to place the shared baseline; with either one missing, nothing is drawn.
  if (oFontProducto == nullptr || oFontLinea == nullptr) return;
  const gui::Rect client = gui::GetClientRect(hWnd);
  const int previous_mode = dc.SetBkMode(gui::kTransparent);
  const gui::ColorRef previous_colour =
      dc.SetTextColor(static_cast<gui::ColorRef>(nClrText.AsNumber(0)));
  const BaseText p = BASETEXT(dc, oFontProducto->hFont());
  const BaseText e = BASETEXT(dc, oFontLinea->hFont());
  const gui::FontPtr previous_font = dc.SelectObject(oFontProducto->hFont());
  gui::TextOut(dc, client.left, client.top, cProducto);
  // The edition starts after the product text plus one blank, measured in the product font, which
  // is still selected.
  const int x = client.left + gui::GetTextExtentPoint32(dc, cProducto + " ").cx;
  dc.SelectObject(oFontLinea->hFont());
  // Ascent is height minus descent. For example, a product font of height 24 and descent 5 (ascent
  // 19) with an edition font of height 14 and descent 3 (ascent 11) draws the edition 8 pixels
  // lower, so both baselines sit at top + 19.
  gui::TextOut(dc, x, client.top + (p.height - p.descent) - (e.height - e.descent), cLinea);
  // Puts back the DC's font, background mode and text colour.
  dc.SelectObject(previous_font);
  dc.SetBkMode(previous_mode);
  dc.SetTextColor(previous_colour);
}

// --- TURLLink

void TURLLink::Apply(ui::ControlOwner* owner, Options o) {
  // Shared by ReDefine and New. Without a caption, cCaption keeps whatever it already holds, and
  // cURL copies it either way; Initiate copies it again if cURL is still empty.
  oWnd = owner;
  if (o.caption) cCaption = *o.caption;
  cURL = cCaption;
  oFont = std::move(o.font);
  cMsg = std::move(o.msg);
  cToolTip = std::move(o.tooltip);
  nClrInit = o.init;
  nClrOver = o.over;
  nClrVisit = o.visit;
  bAction = std::move(o.action);
  lWantClick = true;
}

std::shared_ptr<TURLLink> TURLLink::ReDefine(int id, ui::ControlOwner* owner, Options o) {
  auto link = std::make_shared<TURLLink>();
  ValueBlock get;
  // With a caption, the get block answers that fixed text; without one, the block stays empty.
  if (o.caption) get = [text = *o.caption] { return Value::Text(text); };
  // A non-transparent link gets system colour 15 as its background; a transparent one gets none.
  const std::optional<gui::ColorRef> back =
      o.transparent ? std::nullopt : std::optional<gui::ColorRef>(gui::GetSysColor(15));
  link->SetupReDefine(id, std::move(get), owner, std::nullopt, o.init, back, false, nullptr);
  link->Apply(owner, std::move(o));
  return link;
}

std::shared_ptr<TURLLink> TURLLink::New(int row, int col, ui::ControlOwner* owner, bool pixel,
                                        bool design, Options o) {
  auto link = std::make_shared<TURLLink>();
  // The options are passed by copy, not moved, because o.init is read again for SetColor below.
  link->Apply(owner, o);
  // The block captures the caption as it is now, so a later change to cCaption does not change
  // what the block answers.
  link->bGet = [text = link->cCaption] { return Value::Text(text); };
  if (link->oFont == nullptr) {
    link->oFont = OCREATEFONTUNDERLINE(owner != nullptr ? owner->OwnerFont() : nullptr);
  }
  // The size is the caption's extent in the font, with inclusive right and bottom edges, hence the
  // -1. For example, row 2 and column 10 with a 60x13 caption give top 30, left 60, bottom 42 and
  // right 119.
  const gui::Size extent = link->oFont->hFont()->TextExtent(link->cCaption);
  link->nTop = pixel ? row : row * 15;
  link->nLeft = pixel ? col : col * 6;
  link->nBottom = link->nTop + extent.cy - 1;
  link->nRight = link->nLeft + extent.cx - 1;
  link->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::SS_NOTIFY |
                 (design ? gui::WS_CLIPSIBLINGS : 0u);
  link->lDrag = link->lDesign = design;
  const bool plain_window = owner != nullptr && owner->OwnerClassName() == "TWINDOW";
  // The background is the owner's pane colour when the owner is a plain TWINDOW, and system colour
  // 15 otherwise.
  link->SetColor(o.init, plain_window ? owner->OwnerClrPane() : gui::GetSysColor(15));
  link->Register(std::static_pointer_cast<TControl>(link->shared_from_this()));
  return link;
}

const ClassInfo& TURLLink::Class() const {
  static const ClassInfo info =
      ClassInfo("TURLLINK", &TSay::SayClass())
          .Bind<&TURLLink::cURL>("cURL")
          .Data("nClrInit",
                [](Object& self) { return Value::Int(static_cast<TURLLink&>(self).nClrInit); })
          .Data("nClrOver",
                [](Object& self) { return Value::Int(static_cast<TURLLink&>(self).nClrOver); })
          .Data("nClrVisit",
                [](Object& self) { return Value::Int(static_cast<TURLLink&>(self).nClrVisit); })
          .Method("LButtonDown",
                  [](Object& self, Args) -> Value {
                    static_cast<TURLLink&>(self).LButtonDown(0, 0, 0);
                    return {};
                  })
          .Method("MouseLeave",
                  [](Object& self, Args) -> Value {
                    static_cast<TURLLink&>(self).MouseLeave();
                    return {};
                  })
          // ReDefine and New answer a new control, as TProductLine's Redefine.
          .Method("ReDefine",
                  [](Object&, Args a) -> Value {
                    ui::ControlOwner* owner = a.size() > 1 ? OwnerArg(a[1]) : nullptr;
                    return Value::FromObject(TURLLink::ReDefine(static_cast<int>(a[0].AsNumber(0)),
                                                                owner, LinkOptionsFrom(a, 2)));
                  })
          .Method("New", [](Object&, Args a) -> Value {
            auto at = [&](std::size_t i) { return i < a.size() ? a[i] : Value(); };
            return Value::FromObject(TURLLink::New(static_cast<int>(at(0).AsNumber(0)),
                                                   static_cast<int>(at(1).AsNumber(0)),
                                                   OwnerArg(at(2)), at(3).AsLogical(false),
                                                   at(4).AsLogical(false), LinkOptionsFrom(a, 5)));
          });
  return info;
}

void TURLLink::Initiate(gui::Hwnd dlg) {
  TSay::Initiate(dlg);
  // A link of a template without a caption of its own opens the template's text.
  if (cURL.empty()) cURL = cCaption;
}

void TURLLink::Default() {
  // The underlined font is made here only when none has been set, and TSay::Default then runs with
  // it.
  if (oFont == nullptr) oFont = OCREATEFONTUNDERLINE(oWnd != nullptr ? oWnd->OwnerFont() : nullptr);
  TSay::Default();
}

gui::LResult TURLLink::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // Sets the hand cursor on each WM_SETCURSOR and answers it as handled, so the default cursor is
  // not put back.
  if (msg == gui::WM_SETCURSOR) {
    gui::SetCursor(gui::LoadCursor(gui::IDC_HAND));
    return 1;
  }
  // The mouse is followed while it is over the link (the window keeps the capture), so that its
  // leaving is seen; a press elsewhere meanwhile goes on to the window under it.
  if (msg == gui::WM_MOUSEMOVE || (hovering_ && IsButtonMessage(msg))) {
    const gui::Point p = PointOf(l);
    const bool inside = gui::GetClientRect(hWnd).Contains(p);
    // A point outside while hovering ends the hover: the capture is released and MouseLeave resets
    // the colour. A button message is then posted again to the window under the point, in that
    // window's client coordinates, unless there is no such window or it is this link. Answering 0
    // keeps TSay from seeing the message.
    if (!inside && hovering_) {
      hovering_ = false;
      if (gui::GetCapture() == hWnd) gui::ReleaseCapture();
      MouseLeave();
      if (IsButtonMessage(msg)) {
        const gui::Point screen = gui::ClientToScreen(hWnd, p);
        if (const gui::Hwnd under = gui::WindowFromPoint(screen); under != 0 && under != hWnd) {
          const gui::Point there = gui::ScreenToClient(under, screen);
          gui::PostMessage(under, msg, w, gui::MakeLParam(there.x, there.y));
        }
      }
      return 0;
    }
    // Only a move inside starts the hover and takes the capture; a button message inside while
    // hovering goes on to TSay.
    if (inside && msg == gui::WM_MOUSEMOVE && !hovering_) {
      hovering_ = true;
      gui::SetCapture(hWnd);
    }
  }
  return TSay::HandleEvent(msg, w, l);
}

bool TURLLink::LButtonDown(int row, int col, gui::WParam keys) {
  // Nothing is repainted here. Because nClrText no longer equals the new nClrInit, MouseLeave
  // repaints the link later.
  nClrInit = nClrVisit;
  if (bAction) {
    // The action may end the dialog and with it this control.
    const std::shared_ptr<Object> keep = shared_from_this();
    bAction(*this);
    return true;
  }
  (void)os::ShellOpen(cURL);
  return true;
}

bool TURLLink::MouseMove(int row, int col, gui::WParam keys) {
  // On each move, the owner shows cMsg when one is set.
  if (oWnd != nullptr && !cMsg.empty()) oWnd->SetMsg(cMsg);
  return TSay::MouseMove(row, col, keys);
}

void TURLLink::MouseLeave() {
  // Nothing is done when the link is already in the current colour, so a plain leave causes no
  // repaint.
  if (static_cast<gui::ColorRef>(nClrText.AsNumber(0)) == nClrInit) return;
  nClrText = Value::Int(nClrInit);
  if (hWnd != 0) gui::InvalidateRect(hWnd, nullptr, true);
  TSay::Refresh();
}

void TURLLink::Refresh() {
  // Only the window text is set; TSay::Refresh is not called here.
  if (hWnd != 0) gui::SetWindowText(hWnd, cCaption);
}

void RegisterLinkControlFunctions(FunctionTable& table) {
  table.Register("OCREATEFONTUNDERLINE", [](Args a) -> Value {
    // An absent or non-font argument gives the default dialog font.
    return Value::FromObject(OCREATEFONTUNDERLINE(a.size() > 0 ? FontArg(a[0]) : nullptr));
  });
  // Each answers a new empty control. Scripts then send it Redefine, ReDefine or New, which answer
  // a different, fully built control.
  table.Register("TPRODUCTLINE",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TProductLine>()); });
  table.Register("TURLLINK",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TURLLink>()); });
}

}  // namespace xb::framework
