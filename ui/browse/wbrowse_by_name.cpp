// TWBrowse by name: its data and methods for stored expressions, TWBROWSE(), and the browse
// layer's functions (STRTOCB, RECLOGIC, _AFIELDS, SETBROWSE, SELFON, SCROLLWINDOWEX, WNDBOXQZ).
#include <algorithm>

#include "platform/gui/gdi_handles.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/program.h"
#include "ui/browse/browse_module.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/edit_line.h"
#include "ui/browse/get2.h"
#include "ui/browse/key_range.h"
#include "ui/browse/qzbrowse.h"
#include "ui/browse/wbrowse_ex.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {

// Gives the by-name method table typed access to a browse. B uses a static_cast, so the object
// must really be a TWBrowse. Shared calls shared_from_this, so the object must already be owned by
// a shared_ptr.
struct BrowseByName {
  static TWBrowse& B(Object& self) { return static_cast<TWBrowse&>(self); }
  static std::shared_ptr<TWBrowse> Shared(Object& self) {
    return std::static_pointer_cast<TWBrowse>(self.shared_from_this());
  }
};

namespace {

using BN = BrowseByName;

// The empty Value that methods with no useful result send back.
Value Nothing() { return Value(); }

// A method without arguments that answers nothing.
template <void (TWBrowse::*M)()>
Value Plain(Object& self, Args) {
  (BN::B(self).*M)();
  // The member's own work is all that matters, so the caller always gets the empty Value.
  return Nothing();
}

// Lets GoUp and GoDown share one wrapper. The first argument becomes the member's flag, and it is
// true when omitted or not logical.
Value DrawFlagMethod(Object& self, Args a, void (TWBrowse::*m)(bool)) {
  (BN::B(self).*m)(a[0].AsLogical(true));
  return Nothing();
}

}  // namespace

// Built once in a function-local static and reused by every later call. Lookups for names not
// listed here fall through to the TControl class given as parent.
const ClassInfo& TWBrowse::BrowseClass() {
  static const ClassInfo info =
      ClassInfo("TWBROWSE", &TControl::ControlClass())
          .Method("New",
                  [](Object& self, Args a) -> Value {
                    // The arguments and a shared pointer to this same object go to TWBrowse::New,
                    // and the object that New answers is what the caller gets back.
                    return Value::FromObject(TWBrowse::New(a, BN::Shared(self)));
                  })
          .Method("ReDefine",
                  [](Object& self, Args a) -> Value {
                    // Mirrors New, but goes through ReDefine for a control defined by an existing
                    // window.
                    return Value::FromObject(TWBrowse::ReDefine(a, BN::Shared(self)));
                  })
          .Bind<&TWBrowse::cAlias>("cAlias")
          .Bind<&TWBrowse::cField>("cField")
          .Bind<&TWBrowse::uValue1>("uValue1")
          .Bind<&TWBrowse::uValue2>("uValue2")
          .Bind<&TWBrowse::bLine>("bLine")
          .Bind<&TWBrowse::bSkip>("bSkip")
          .Bind<&TWBrowse::bGoTop>("bGoTop")
          .Bind<&TWBrowse::bGoBottom>("bGoBottom")
          .Data("bLogicLen", [](Object& self) -> Value { return BN::B(self).bLogicLen; },
                [](Object& self, const Value& v) {
                  // The setter does more than store the block, unlike the plain Bind entries.
                  BN::B(self).bLogicLen = v;
                  // A new length block makes any cached record count stale, so the count is
                  // dropped here and recomputed from the new block the next time it is needed.
                  BN::B(self).ForgetCount();
                })
          .Bind<&TWBrowse::bChange>("bChange")
          .Bind<&TWBrowse::bAdd>("bAdd")
          .Bind<&TWBrowse::nRowPos>("nRowPos")
          .Bind<&TWBrowse::nColPos>("nColPos")
          .Bind<&TWBrowse::nLen>("nLen")
          .Bind<&TWBrowse::nAt>("nAt")
          .Bind<&TWBrowse::nColAct>("nColAct")
          .Bind<&TWBrowse::nMaxFilter>("nMaxFilter")
          .Bind<&TWBrowse::lHitTop>("lHitTop")
          .Bind<&TWBrowse::lHitBottom>("lHitBottom")
          .Bind<&TWBrowse::lMChange>("lMChange")
          .Bind<&TWBrowse::lAutoEdit>("lAutoEdit")
          .Bind<&TWBrowse::lAutoSkip>("lAutoSkip")
          .Bind<&TWBrowse::lCellStyle>("lCellStyle")
          .Bind<&TWBrowse::aHeaders>("aHeaders")
          .Bind<&TWBrowse::aColSizes>("aColSizes")
          .Bind<&TWBrowse::nClrBackHead>("nClrBackHead")
          .Bind<&TWBrowse::nClrForeHead>("nClrForeHead")
          .Bind<&TWBrowse::nClrBackFocus>("nClrBackFocus")
          .Bind<&TWBrowse::nClrForeFocus>("nClrForeFocus")
          .Bind<&TWBrowse::aJustify>("aJustify")
          .Bind<&TWBrowse::aActions>("aActions")
          .Bind<&TWBrowse::oGet>("oGet")
          .Bind<&TWBrowse::nLineStyle>("nLineStyle")
          .Bind<&TWBrowse::lIconView>("lIconView")
          .Bind<&TWBrowse::aIcons>("aIcons")
          .Bind<&TWBrowse::bIconDraw>("bIconDraw")
          .Bind<&TWBrowse::bIconText>("bIconText")
          .Bind<&TWBrowse::nIconPos>("nIconPos")
          .Bind<&TWBrowse::nHLine>("nHLine")
          .Bind<&TWBrowse::nxClrLine>("nxClrLine")
          .Bind<&TWBrowse::nXClrPane>("nXClrPane")
          .Bind<&TWBrowse::nxClrText>("nxClrText")
          .Bind<&TWBrowse::nClrPRow1>("nClrPRow1")
          .Bind<&TWBrowse::nClrPRow2>("nClrPRow2")
          .Bind<&TWBrowse::nClrTRow1>("nClrTRow1")
          .Bind<&TWBrowse::nClrTRow2>("nClrTRow2")
          .Bind<&TWBrowse::lAlterClr>("lAlterClr")
          .Bind<&TWBrowse::cColor>("cColor")
          .Bind<&TWBrowse::nPRow>("nPRow")
          .Bind<&TWBrowse::nTRow>("nTRow")
          .Bind<&TWBrowse::bSkipColor>("bSkipColor")
          .Bind<&TWBrowse::lTree>("lTree")
          .Bind<&TWBrowse::lClassic>("lClassic")
          .Bind<&TWBrowse::aBmpWidths>("aBmpWidths")
          .Bind<&TWBrowse::aBmpHeight>("aBmpHeight")
          .Bind<&TWBrowse::lTCB>("lTCB")
          .Bind<&TWBrowse::lDrawingSel>("lDrawingSel")
          .Bind<&TWBrowse::lNoHead>("lNoHead")
          .Bind<&TWBrowse::nClrBackFocusNoFocused>("nClrBackFocusNoFocused")
          .Method("nAtCol",
                  [](Object& self, Args a) -> Value {
                    // A missing or non-numeric argument is read as 0.
                    return Value::Int(BN::B(self).nAtCol(NumArg(a[0], 0)));
                  })
          .Method("nAtIcon",
                  [](Object& self, Args a) -> Value {
                    return Value::Int(BN::B(self).nAtIcon(NumArg(a[0], 0), NumArg(a[1], 0)));
                  })
          .Method("lCloseArea",
                  [](Object& self, Args) -> Value {
                    // Only a browse that has an alias owns a work area to close. With an empty
                    // alias nothing happens and the call still answers true.
                    TWBrowse& b = BN::B(self);
                    if (!b.cAlias.empty()) {
                      // When the alias no longer resolves to a work area, nothing is closed, but
                      // the alias is still cleared on the next line.
                      if (db::WorkArea* area = b.Area()) db::Areas().Close(area->number());
                      b.cAlias.clear();
                    }
                    // The answer is true on every path.
                    return Value::Logical(true);
                  })
          .Method("Default", Plain<&TWBrowse::Default>)
          .Method("BugUp", Plain<&TWBrowse::UpStable>)
          .Method("UpStable", Plain<&TWBrowse::UpStable>)
          .Method("Display",
                  [](Object& self, Args) -> Value {
                    // Display is just another name for a full Refresh.
                    BN::B(self).Refresh();
                    return Nothing();
                  })
          .Method("DrawIcons", Plain<&TWBrowse::DrawIcons>)
          .Method("DrawIcon",
                  [](Object& self, Args a) -> Value {
                    // The second argument defaults to false, unlike the flag in DrawFlagMethod,
                    // which defaults to true.
                    BN::B(self).DrawIcon(NumArg(a[0], 0), a[1].AsLogical(false));
                    return Nothing();
                  })
          .Method("DrawLine",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).DrawLine(NumArg(a[0], 0));
                    // Always answers 0, whatever the drawing did.
                    return Value::Int(0);
                  })
          .Method("DrawSelect",
                  [](Object& self, Args) -> Value {
                    BN::B(self).DrawSelect();
                    return Value::Int(0);
                  })
          .Method("GetColSizes",
                  [](Object& self, Args) -> Value {
                    TWBrowse& b = BN::B(self);
                    // aColSizes may hold either an array or a block. A block is evaluated on every
                    // call, so its widths can change between calls, while an array is returned as
                    // it stands.
                    return b.aColSizes.IsBlock() ? EvalValue(b.aColSizes) : b.aColSizes;
                  })
          .Method("GoUp",
                  [](Object& self, Args a) -> Value {
                    // GoUp(), with no argument, passes true to the member.
                    return DrawFlagMethod(self, a, &TWBrowse::GoUp);
                  })
          .Method("GoDown",
                  [](Object& self, Args a) -> Value {
                    return DrawFlagMethod(self, a, &TWBrowse::GoDown);
                  })
          .Method("GoLeft", Plain<&TWBrowse::GoLeft>)
          .Method("GoRight", Plain<&TWBrowse::GoRight>)
          .Method("GoTop", Plain<&TWBrowse::GoTop>)
          .Method("GoBottom", Plain<&TWBrowse::GoBottom>)
          .Method("PageUp",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).PageUp(NumArg(a[0], 0));
                    return Nothing();
                  })
          .Method("PageDown",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).PageDown(NumArg(a[0], 0));
                    return Nothing();
                  })
          .Method("IsColVisible",
                  [](Object& self, Args a) -> Value {
                    // A missing column number means column 1.
                    return Value::Logical(BN::B(self).IsColVisible(NumArg(a[0], 1)));
                  })
          .Method("KeyDown",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).KeyDown(NumArg(a[0], 0), NumArg(a[1], 0));
                    return Value::Int(0);
                  })
          .Method("GetDlgCode",
                  [](Object& self, Args a) -> Value {
                    TWBrowse& b = BN::B(self);
                    // The key from the first argument is recorded before GetDlgCode runs, so the
                    // member can take it into account. The member itself always receives 0.
                    b.NoteOwnersLastKey(NumArg(a[0], 0));
                    return Value::Int(b.GetDlgCode(0));
                  })
          .Method("KeyChar",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).KeyChar(NumArg(a[0], 0), NumArg(a[1], 0));
                    return Value::Int(0);
                  })
          .Method("MouseWheel",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).MouseWheel(NumArg(a[0], 0), NumArg(a[1], 0), NumArg(a[2], 0),
                                           NumArg(a[3], 0));
                    return Nothing();
                  })
          .Method("VScroll",
                  [](Object& self, Args a) -> Value {
                    // The packed argument is split into its low and high words. For example
                    // 0x00050004 gives 4 as the first value and 5 as the second.
                    BN::B(self).VScroll(NumArg(a[0], 0) & 0xFFFF, NumArg(a[0], 0) >> 16);
                    return Nothing();
                  })
          .Method("HScroll",
                  [](Object& self, Args a) -> Value {
                    // Uses the same low/high word split as VScroll.
                    BN::B(self).HScroll(NumArg(a[0], 0) & 0xFFFF, NumArg(a[0], 0) >> 16);
                    return Nothing();
                  })
          .Method("RecAdd", Plain<&TWBrowse::RecAdd>)
          .Method("Edit",
                  [](Object& self, Args a) -> Value {
                    // With no argument, editing starts at column 1.
                    BN::B(self).Edit(NumArg(a[0], 1));
                    return Nothing();
                  })
          .Method("lEditCol",
                  [](Object& self, Args a) -> Value {
                    // The value by reference: the block's variable when a block is given.
                    Value v = a[1].IsBlock() ? EvalValue(a[1]) : a[1];
                    // The member may change v through the pointer. The remaining arguments are
                    // passed on unchanged.
                    const bool ok = BN::B(self).lEditCol(NumArg(a[0], 0), &v, a[2], a[3], a[4],
                                                         a[5], a[6], a[7]);
                    // A block argument works as a getter and setter. It was called with no
                    // arguments to read the value, and it is called again with the edited value
                    // only when the edit succeeded.
                    if (ok && a[1].IsBlock()) EvalValue(a[1], {v});
                    return Value::Logical(ok);
                  })
          .Method("EditCol",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).EditCol(NumArg(a[0], 0), a[1], a[2], a[3], a[4], a[5], a[6]);
                    // EditCol answers false whatever the edit did.
                    return Value::Logical(false);
                  })
          .Method("RecCount", [](Object& self, Args a) -> Value {
            // The first argument goes to the member unchanged, and its integer result is returned.
            return Value::Int(BN::B(self).RecCount(a[0]));
          })
          .Method("Report",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).Report(a[0]);
                    return Nothing();
                  })
          .Method("nRowCount",
                  [](Object& self, Args) -> Value { return Value::Int(BN::B(self).nRowCount()); })
          .Method("nHRow",
                  [](Object& self, Args) -> Value { return Value::Int(BN::B(self).nHRow()); })
          .Method("SetArray",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).SetArray(a[0]);
                    return Nothing();
                  })
          .Method("SetCols",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).SetCols(a[0], a[1], a[2]);
                    return Nothing();
                  })
          .Method("SetFilter",
                  [](Object& self, Args a) -> Value {
                    BN::B(self).SetFilter(a[0], a[1], a[2]);
                    return Nothing();
                  })
          .Method("SetTree",
                  [](Object& self, Args a) -> Value {
                    // A null tree is passed on when the argument is not an object, or is an object
                    // that is not a TLinkList.
                    std::shared_ptr<TLinkList> tree;
                    if (a[0].IsObject()) {
                      tree = std::dynamic_pointer_cast<TLinkList>(a[0].object());
                    }
                    BN::B(self).SetTree(tree);
                    return Nothing();
                  })
          .Method("ShowSizes", [](Object& self, Args) -> Value {
            // Shows the text built by ShowSizesText in an information box.
            MSGINFO(Value::Text(ShowSizesText(BN::B(self))));
            return Nothing();
          })
          .Method("Skip",
                  [](Object& self, Args a) -> Value {
                    // The step defaults to 1. The answer is the member's integer result.
                    return Value::Int(BN::B(self).Skip(NumArg(a[0], 1)));
                  })
          .Method("GetPColor",
                  [](Object& self, Args a) -> Value {
                    // Both arguments go to the member unchanged, and its Value is returned
                    // directly.
                    return BN::B(self).GetPColor(a[0], a[1]);
                  })
          .Method("DC", Plain<&TWBrowse::DC>)
          .Method("UC", Plain<&TWBrowse::UC>)
          .Method("ResetColor", Plain<&TWBrowse::ResetColor>)
          .Method("nClrLine",
                  [](Object& self, Args) -> Value { return BN::B(self).nClrLine(); })
          .Method("_nClrLine",
                  [](Object& self, Args a) -> Value { return BN::B(self).nClrLine(a[0]); })
          .Method("lWClassic",
                  [](Object& self, Args a) -> Value {
                    // A missing argument means false.
                    BN::B(self).lWClassic(a[0].AsLogical(false));
                    return Nothing();
                  })
          .Method("LoadLook", Plain<&TWBrowse::LoadLook>)
          .Method("AdjClient", Plain<&TWBrowse::AdjClient>)
          .Method("SelFont", Plain<&TWBrowse::SelFont>)
          .Method("RecuperaScrollBar", Plain<&TWBrowse::RecuperaScrollBar>)
          .Method("CalcLen", [](Object& self, Args) -> Value {
            // Recomputes the length directly instead of waiting for it to be needed.
            TWBrowse& b = BN::B(self);
            // The cached count is dropped first, so LogicLen counts again instead of returning the
            // old value.
            b.ForgetCount();
            b.nLen = b.LogicLen();
            // nLen is updated as a side effect, and the same number is returned.
            return Value::Int(b.nLen);
          });
  return info;
}

// Every instance shares the one static ClassInfo built by BrowseClass.
const ClassInfo& TWBrowse::Class() const { return BrowseClass(); }

// Adding a record is left entirely to the bAdd block, which is passed to EvalIf.
void TWBrowse::RecAdd() { EvalIf(bAdd); }

// ShowSizes: one line per column, its header, ": " and its width in three characters.
std::string ShowSizesText(TWBrowse& browse) {
  // Builds the text that the ShowSizes method displays.
  std::string text;
  const std::vector<int> widths = browse.GetColSizes();
  const std::vector<Value> headers =
      browse.aHeaders.IsArray() ? browse.aHeaders.array()->items : std::vector<Value>{};
  // One line per width. Headers beyond the number of widths are ignored, and widths beyond the
  // number of headers get an empty header.
  for (std::size_t i = 0; i < widths.size(); ++i) {
    std::string width = std::to_string(widths[i]);
    // Pads on the left to three characters, so 45 becomes " 45". Widths of three or more digits,
    // such as 1234, are left as they are.
    if (width.size() < 3) width.insert(0, 3 - width.size(), ' ');
    // The separator goes between lines only, so the text has no leading or trailing break.
    if (!text.empty()) text += "\n\r";
    text += (i < headers.size() ? std::string(headers[i].AsText()) : std::string()) + ": " + width;
  }
  return text;
}

// Compiles the text into a code block. When compiling fails, the empty Value is returned instead
// of a block.
Value STRTOCB(std::string_view text) {
  const BlockRef block = expr::CompileBlock(text);
  return block != nullptr ? Value::FromBlock(block) : Value();
}

void SETBROWSE(gui::Hwnd window, TWBrowse& browse, const TControl* bar, int mode, int top,
               int left, int right, int bottom) {
  // Starts from the whole client area of the parent window. Without a bar the mode is treated as
  // 0, so this area is used unchanged.
  gui::Rect r = gui::GetClientRect(window);
  const int w = bar != nullptr ? bar->nWidth() : 0;
  const int h = bar != nullptr ? bar->nHeight() : 0;
  switch (bar != nullptr ? mode : 0) {
    // Mode 1 puts the bar at the top: the top edge moves down by the offset plus the bar height.
    // With a bar 30 high, a 0,0,800,600 client area and no offsets, the browse gets nTop 30,
    // nBottom 599 and nRight 799.
    case 1: r.top += top + h; r.left += left; r.right -= right; r.bottom -= bottom; break;
    // Mode 2 puts the bar at the left, so the left edge moves right by the offset plus the bar
    // width minus one.
    case 2: r.top += top - 1; r.left += left + w - 1; r.right -= right; r.bottom -= bottom; break;
    // Mode 3 puts the bar at the right, so the right edge moves in by the offset, the bar width
    // and one more pixel.
    case 3: r.top += top - 1; r.left += left - 1; r.right -= right + w + 1; r.bottom -= bottom; break;
    // Mode 4 puts the bar at the bottom, so the bottom edge moves up by the offset, the bar height
    // and two pixels.
    case 4: r.top += top - 1; r.left += left - 1; r.right -= right; r.bottom -= bottom + h + 2; break;
    // Mode 5 applies only the four offsets and leaves no room for the bar.
    case 5: r.top += top - 1; r.left += left - 1; r.right -= right; r.bottom -= bottom; break;
    default: break;
  }
  browse.nTop = r.top;
  browse.nLeft = r.left;
  // nBottom and nRight are stored one less than the rectangle's edges, while MoveWindow below is
  // given the rectangle's own width and height.
  browse.nBottom = r.bottom - 1;
  browse.nRight = r.right - 1;
  // A browse without a window handle only has its coordinates updated. With a handle, the window
  // is moved and repainted.
  if (browse.hWnd != 0) gui::MoveWindow(browse.hWnd, r.left, r.top, r.Width(), r.Height(), true);
}

// SelFont runs before the browse takes focus.
void SELFON(TWBrowse& browse) {
  browse.SelFont();
  browse.SetFocus();
}

namespace {

// Answers null for a non-object or for an object that is not a TWBrowse. The registered functions
// use this to skip their work instead of failing.
TWBrowse* BrowseArg(const Value& v) {
  return v.IsObject() ? dynamic_cast<TWBrowse*>(v.object().get()) : nullptr;
}

Value ScrollWindowExFn(Args a) {
  // SCROLLWINDOWEX(hWnd, nDy, {nTop, nLeft, nBottom, nRight}).
  gui::Rect clip;
  // The first argument is the window handle as a number.
  const gui::Hwnd hwnd = static_cast<gui::Hwnd>(NumArg(a[0], 0));
  if (a[2].IsArray() && a[2].array()->items.size() >= 4) {
    const auto& r = a[2].array()->items;
    // The array elements are read in the order second, first, fourth, third to build the clip
    // rectangle.
    clip = gui::Rect{NumArg(r[1], 0), NumArg(r[0], 0), NumArg(r[3], 0), NumArg(r[2], 0)};
  } else {
    // A missing array, or one with fewer than four elements, clips to the whole client area.
    clip = gui::GetClientRect(hwnd);
  }
  // Scrolls vertically only, with no horizontal shift, and erases the uncovered area. The result
  // of the scroll is returned as an integer.
  return Value::Int(gui::ScrollWindowEx(hwnd, 0, NumArg(a[1], 0), nullptr, &clip, nullptr,
                                        gui::SW_ERASE));
}

}  // namespace

// Registers the browse layer's functions, then the related groups. Each group's own functions come
// from its own Register call.
void RegisterBrowseFunctions(FunctionTable& table) {
  table.Register("TWBROWSE", [](Args) -> Value {
    // The class is registered before the first browse is created. The new browse has default
    // fields and no window yet.
    RegisterBrowseClass();
    return Value::FromObject(std::make_shared<TWBrowse>());
  });
  RegisterKeyRangeFunctions(table);
  RegisterBrowseExFunctions(table);
  table.Register("STRTOCB", [](Args a) -> Value { return STRTOCB(a[0].AsText()); });
  table.Register("RECLOGIC", [](Args) -> Value { return Value::Int(RECLOGIC()); });
  table.Register("_AFIELDS", [](Args a) -> Value {
    TWBrowse* b = BrowseArg(a[0]);
    // A non-browse argument gives an empty array instead of an error.
    return b != nullptr ? _AFIELDS(*b) : Value::NewArray();
  });
  table.Register("SETBROWSE", [](Args a) -> Value {
    TWBrowse* b = BrowseArg(a[1]);
    // SETBROWSE does nothing, and answers nil, unless the second argument is a browse.
    if (b == nullptr) return Value();
    gui::Hwnd window = 0;
    // The parent window handle is read from the first argument's hWnd data. Without an object, the
    // handle stays 0.
    if (a[0].IsObject()) window = static_cast<gui::Hwnd>(NumArg(a[0].object()->GetData("hWnd"), 0));
    // The bar counts only when it is a TControl. Otherwise the mode is 0 and no bar room is taken.
    const TControl* bar = a[2].IsObject() ? dynamic_cast<TControl*>(a[2].object().get()) : nullptr;
    // The bar's placement mode comes from its nMode data.
    const int mode = bar != nullptr ? NumArg(a[2].object()->GetData("nMode"), 0) : 0;
    SETBROWSE(window, *b, bar, mode, NumArg(a[3], 0), NumArg(a[4], 0), NumArg(a[5], 0),
              NumArg(a[6], 0));
    return Value();
  });
  table.Register("SELFON", [](Args a) -> Value {
    // A non-browse argument is ignored.
    if (TWBrowse* b = BrowseArg(a[0])) SELFON(*b);
    return Value();
  });
  table.Register("SCROLLWINDOWEX", ScrollWindowExFn);
  table.Register("WNDBOXQZ", [](Args a) -> Value {
    // Both the device context and the pen are looked up from numeric handles.
    gui::Dc* dc = gui::DcFrom(static_cast<gui::Hgdi>(NumArg(a[0], 0)));
    const gui::PenPtr pen = gui::PenFrom(static_cast<gui::Hgdi>(NumArg(a[5], 0)));
    // Draws only when both handles resolve. Otherwise nothing is drawn, and both cases answer nil.
    if (dc != nullptr && pen != nullptr) {
      WNDBOXQZ(*dc, NumArg(a[1], 0), NumArg(a[2], 0), NumArg(a[3], 0), NumArg(a[4], 0), pen);
    }
    return Value();
  });
  RegisterBrowseStripFunctions(table);
  RegisterEditLineFunctions(table);
  RegisterColumnBrowseFunctions(table);
  RegisterGet2Functions(table);
  RegisterEditingBrowseFunctions(table);
}

// The module's descriptor. It names "runtime" and "look" as the modules this one needs, the
// function that fills the function table, and InstallBrowseSamples as its hook installer.
Module BrowseModule() {
  return {.name = "browse",
          .needs = {"runtime", "look"},
          .register_functions = [](FunctionTable& table) { RegisterBrowseFunctions(table); },
          .install_hooks = InstallBrowseSamples};
}

}  // namespace xb::ui
