/*
 * A label that works as a link. TSayRef builds on TSay: its caption comes from a value block and
 * its target from cHRef. It overrides the mouse handlers so that, when no script block is set for
 * an event, the event shows the hand cursor, and a left-button release opens Target() with the
 * shell's opener. Labels are made in code through New/Setup, where position, size and colours come
 * from the options, or over a template control through ReDefine/SetupRef. The class record exposes
 * both by name, plus cHRef and lMailTo. HandleEvent sends the raw mouse messages straight to these
 * overrides instead of to TSay.
 */
#include "ui/window/say_ref.h"

#include "platform/gui/window.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/codeblock.h"

namespace xb::ui {

// The object must already be owned by a shared_ptr before Setup runs, because Setup registers
// itself through shared_from_this.
std::shared_ptr<TSayRef> TSayRef::New(ControlOwner* owner, const RefOptions& o) {
  auto ref = std::make_shared<TSayRef>();
  ref->Setup(owner, o);
  return ref;
}

void TSayRef::Setup(ControlOwner* owner, const RefOptions& o) {
  TSayRef* ref = this;
  ref->oWnd = owner;
  ref->cHRef = o.href;
  ref->lMailTo = o.mail_to;
  ref->lWantClick = false;
  ref->lUpdate = o.update;
  // Without a get block the caption comes from a block that returns the empty text.
  ref->bGet = o.get ? o.get : ValueBlock([] { return Value::Text(""); });
  ref->oFont = o.font;
  // The caption is evaluated once here, and its length sets the default width below.
  ref->cCaption = ref->TextOf(ref->bGet());
  const int font_width = o.font ? o.font->nWidth() : 6;
  const int font_height = o.font ? o.font->nHeight() : 15;
  // Without a font a character counts as 6 by 15 pixels, so a 10-character caption such as "haga
  // click" with no width given is 6*10-4 = 56 pixels wide and 15 high.
  const int width = o.width != 0 ? o.width : font_width * static_cast<int>(ref->cCaption.size()) - 4;
  const int height = o.height != 0 ? o.height : font_height;
  // In grid units row 2 and column 3 with no font give top 2*15+2 = 32 and left 3*6 = 18. The
  // bottom and right edges are inclusive, so bottom is 32+15-1 = 46.
  ref->nTop = o.pixel ? o.row : o.row * font_height + 2;
  ref->nLeft = o.pixel ? o.col : o.col * font_width;
  ref->nBottom = ref->nTop + height - 1;
  ref->nRight = ref->nLeft + width - 1;
  // Centred takes precedence over right alignment. Left alignment is used only when neither is
  // set.
  ref->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::SS_NOTIFY |
                (o.centered ? gui::SS_CENTER : o.right ? gui::SS_RIGHT : gui::SS_LEFT);
  // The text colour is the explicit one, else the owner's text colour, else black. Only with a
  // background colour does SetColor store both. Otherwise just nClrText is set and nClrPane is
  // left as it was.
  const gui::ColorRef text = o.text ? *o.text : (owner ? owner->OwnerClrText() : gui::kBlack);
  if (o.back) {
    ref->SetColor(text, *o.back);
  } else {
    ref->nClrText = Value::Int(text);
  }
  // This call is why Setup needs shared ownership: shared_from_this on an object not held by a
  // shared_ptr fails.
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

std::shared_ptr<TSayRef> TSayRef::ReDefine(int id, ValueBlock get, ControlOwner* owner,
                                           std::string href, bool mail_to,
                                           std::optional<gui::ColorRef> text,
                                           std::optional<gui::ColorRef> back, bool update,
                                           std::shared_ptr<kit::TFont> font) {
  auto ref = std::make_shared<TSayRef>();
  ref->SetupRef(id, std::move(get), owner, std::move(href), mail_to, text, back, update,
                std::move(font));
  return ref;
}

void TSayRef::SetupRef(int id, ValueBlock get, ControlOwner* owner, std::string href,
                       bool mail_to, std::optional<gui::ColorRef> text,
                       std::optional<gui::ColorRef> back, bool update,
                       std::shared_ptr<kit::TFont> font) {
  // The link fields are stored before the base TSay redefinition, which builds the label from the
  // template control.
  cHRef = std::move(href);
  lMailTo = mail_to;
  // A label of the template without picture.
  SetupReDefine(id, std::move(get), owner, std::nullopt, text, back, update, std::move(font));
  // This is set after the base setup, so HandleEvent always routes mouse moves to this class's
  // MouseMove.
  lWantClick = false;
}

const ClassInfo& TSayRef::Class() const {
  // The record is built once per process and chains to TSay's record, so names not bound here
  // resolve there.
  static const ClassInfo info =
      ClassInfo("TSAYREF", &TSay::Class())
          .Bind<&TSayRef::cHRef>("cHRef")
          .Bind<&TSayRef::lMailTo>("lMailTo")
          .Method("New", [](Object& self, Args a) -> Value {
            auto& ref = static_cast<TSayRef&>(self);
            // Both helpers tolerate short or mistyped argument lists: a missing or non-numeric
            // argument counts as 0, and a missing or non-logical one as false.
            auto number = [&](size_t i) { return i < a.size() && a[i].IsNumber(); };
            auto flag = [&](size_t i) { return i < a.size() && a[i].AsLogical(false); };
            RefOptions o;
            o.row = number(0) ? static_cast<int>(a[0].num()) : 0;
            o.col = number(1) ? static_cast<int>(a[1].num()) : 0;
            // bText may be a block, evaluated each time the caption is read, or a text, which
            // stays fixed. Anything else leaves o.get empty, and Setup then uses the empty text.
            if (a.size() > 2 && a[2].IsBlock()) {
              BlockRef block = a[2].block();
              o.get = [block] { return block->Eval({}); };
            } else if (a.size() > 2 && a[2].IsText()) {
              o.get = [text = a[2].text()] { return Value::Text(text); };
            }
            ControlOwner* owner = nullptr;
            // An oWnd that is not a ControlOwner gives no owner, so the text colour falls back to
            // black.
            if (a.size() > 3 && a[3].IsObject()) owner = dynamic_cast<ControlOwner*>(a[3].object().get());
            o.href = a.size() > 4 && a[4].IsText() ? a[4].text() : std::string();
            o.mail_to = flag(5);
            if (a.size() > 6 && a[6].IsObject()) {
              o.font = std::dynamic_pointer_cast<kit::TFont>(a[6].object());
            }
            o.centered = flag(7);
            o.right = flag(8);
            o.pixel = flag(9);
            if (number(10)) o.text = static_cast<gui::ColorRef>(a[10].num());
            if (number(11)) o.back = static_cast<gui::ColorRef>(a[11].num());
            // Argument 14, lDesign, is not read; lUpdate is taken from argument 15.
            o.width = number(12) ? static_cast<int>(a[12].num()) : 0;
            o.height = number(13) ? static_cast<int>(a[13].num()) : 0;
            o.update = flag(15);
            ref.Setup(owner, o);
            return Value::FromObject(ref.shared_from_this());
          })
          // ReDefine(nId, bText, oWnd, cHRef, lMailTo, nClrText, nClrBack, lUpdate, oFont).
          .Method("ReDefine", [](Object& self, Args a) -> Value {
            auto& ref = static_cast<TSayRef&>(self);
            // A numeric colour argument becomes a colour; anything else means none, which leaves
            // that colour to SetupReDefine's defaults.
            auto colour = [&](size_t i) {
              return a[i].IsNumber() ? std::optional<gui::ColorRef>(static_cast<gui::ColorRef>(a[i].num()))
                                     : std::nullopt;
            };
            ValueBlock get;
            if (a[1].IsBlock()) {
              BlockRef block = a[1].block();
              get = [block] { return block->Eval({}); };
            } else if (a[1].IsText()) {
              get = [text = a[1].text()] { return Value::Text(text); };
            }
            ControlOwner* owner = a[2].IsObject() ? dynamic_cast<ControlOwner*>(a[2].object().get()) : nullptr;
            std::shared_ptr<kit::TFont> font =
                a[8].IsObject() ? std::dynamic_pointer_cast<kit::TFont>(a[8].object()) : nullptr;
            ref.SetupRef(a[0].IsNumber() ? static_cast<int>(a[0].num()) : 0, std::move(get), owner,
                         a[3].IsText() ? a[3].text() : std::string(), a[4].AsLogical(false),
                         colour(5), colour(6), a[7].AsLogical(false), std::move(font));
            return Value::FromObject(ref.shared_from_this());
          });
  return info;
}

// With lMailTo and cHRef "soporte" this gives "MAILTO:soporte". Without lMailTo, cHRef is returned
// unchanged.
std::string TSayRef::Target() const { return (lMailTo ? "MAILTO:" : "") + cHRef; }

void TSayRef::ShowHand() { gui::SetCursor(gui::LoadCursor(gui::IDC_HAND)); }

gui::LResult TSayRef::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  switch (msg) {
    case gui::WM_MOUSEMOVE:
      if (lWantClick) return TSay::HandleEvent(msg, w, l);
      // The row comes from the high word of lParam and the column from the low word. Setup and
      // SetupRef clear lWantClick, so moves normally come here.
      MouseMove(gui::HiWord(static_cast<uintptr_t>(l)), gui::LoWord(static_cast<uintptr_t>(l)), w);
      return 0;
    case gui::WM_LBUTTONDOWN:
    case gui::WM_LBUTTONUP:
    case gui::WM_LBUTTONDBLCLK:
    case gui::WM_RBUTTONDOWN:
    // Each button message is handled by its override and answered with 0, so TSay never sees these
    // messages.
    case gui::WM_RBUTTONUP: {
      const int row = gui::HiWord(static_cast<uintptr_t>(l));
      const int col = gui::LoWord(static_cast<uintptr_t>(l));
      if (msg == gui::WM_LBUTTONDOWN) LButtonDown(row, col, w);
      if (msg == gui::WM_LBUTTONUP) LButtonUp(row, col, w);
      if (msg == gui::WM_LBUTTONDBLCLK) LDblClick(row, col, w);
      if (msg == gui::WM_RBUTTONDOWN) RButtonDown(row, col, w);
      if (msg == gui::WM_RBUTTONUP) RButtonUp(row, col, w);
      return 0;
    }
    case gui::WM_NCHITTEST:
      // The label takes the mouse, which a plain label lets through.
      return gui::DefWindowProc(hWnd, msg, w, l);
    default:
      return TSay::HandleEvent(msg, w, l);
  }
}

// A script block for left clicks takes the event through TControl's handling instead of showing
// the hand.
bool TSayRef::LButtonDown(int row, int col, gui::WParam keys) {
  if (bLClicked.IsBlock()) return TControl::LButtonDown(row, col, keys), true;
  ShowHand();
  return true;
}

bool TSayRef::LButtonUp(int row, int col, gui::WParam keys) {
  // A button-up block replaces the link entirely. It gets row, column, key state and the label
  // itself, and nothing is opened.
  if (bLButtonUp.IsBlock()) {
    EvalIf(bLButtonUp, {Value::Int(row), Value::Int(col), Value::Int(keys),
                        Value::FromObject(shared_from_this())});
    return true;
  }
  ShowHand();
  // The shell's "start": the desktop's opener, given the target as one argument. A label without
  // a target opens nothing.
  if (!cHRef.empty()) (void)os::ShellOpen(Target());
  return true;
}

bool TSayRef::LDblClick(int row, int col, gui::WParam keys) {
  if (bLDblClick.IsBlock()) return TControl::LDblClick(row, col, keys), true;
  ShowHand();
  return true;
}

bool TSayRef::RButtonDown(int row, int col, gui::WParam keys) {
  // The base handling always runs first, and the hand cursor is shown in every case.
  TControl::RButtonDown(row, col, keys);
  ShowHand();
  return true;
}

bool TSayRef::RButtonUp(int row, int col, gui::WParam keys) {
  // This handler is declared here rather than inherited. The block gets the same four arguments as
  // for the left button, and the hand is shown either way.
  if (bRButtonUp.IsBlock()) {
    EvalIf(bRButtonUp, {Value::Int(row), Value::Int(col), Value::Int(keys),
                        Value::FromObject(shared_from_this())});
  }
  ShowHand();
  return true;
}

bool TSayRef::MouseMove(int row, int col, gui::WParam keys) {
  // The status message is set before the block check, so the owner's message bar shows cMsg even
  // when a move block takes over the cursor.
  if (oWnd != nullptr && !cMsg.empty()) oWnd->SetMsg(cMsg);
  if (bMMoved.IsBlock()) return TControl::MouseMove(row, col, keys), true;
  ShowHand();
  return true;
}

}  // namespace xb::ui
