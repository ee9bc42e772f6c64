// TCBrowse by name: its data and methods for stored expressions, TCBROWSE(), GENHEAD, GENFOOT
// and GENDATA.
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/cell_paint.h"

namespace xb::ui {
namespace cbrowse_by_name {

// The cast is unchecked. It is correct only when the object receiving the message really is a
// TCBrowse.
TCBrowse& B(Object& self) { return static_cast<TCBrowse&>(self); }
// Gives the receiving object's own shared pointer. New and ReDefine take it as `into`, so they
// build into this object and do not make another one.
std::shared_ptr<TCBrowse> Shared(Object& self) {
  return std::static_pointer_cast<TCBrowse>(self.shared_from_this());
}
// A missing argument, a non-object, or an object that is not a TCColumn all arrive at the column
// methods as nullptr.
std::shared_ptr<TCColumn> ColumnArg(const Value& v) {
  return v.IsObject() ? std::dynamic_pointer_cast<TCColumn>(v.object()) : nullptr;
}
// A nullptr answer, such as DelColumn refusing to remove the only column, comes back as nil.
Value ColumnValue(const std::shared_ptr<TCColumn>& c) {
  return c != nullptr ? Value::FromObject(c) : Value();
}

}  // namespace cbrowse_by_name

// Built once, on the first call. The parent is TWBrowse's class, and each Bind exposes one public
// field by its name, so stored expressions can read and assign it.
const ClassInfo& TCBrowse::ColumnBrowseClass() {
  using cbrowse_by_name::B;
  static const ClassInfo info =
      ClassInfo("TCBROWSE", &TWBrowse::BrowseClass())
          .Method("New",
                  [](Object& self, Args a) -> Value {
                    // Answers the same object it was sent to, now built by New from the arguments.
                    return Value::FromObject(TCBrowse::New(a, cbrowse_by_name::Shared(self)));
                  })
          .Method("ReDefine",
                  [](Object& self, Args a) -> Value {
                    return Value::FromObject(
                        TCBrowse::ReDefine(a, cbrowse_by_name::Shared(self)));
                  })
          .Bind<&TCBrowse::aColumns>("aColumns")
          .Bind<&TCBrowse::aArray>("aArray")
          .Bind<&TCBrowse::lNoHScroll>("lNoHScroll")
          .Bind<&TCBrowse::lNoVScroll>("lNoVScroll")
          .Bind<&TCBrowse::lNoLiteBar>("lNoLiteBar")
          .Bind<&TCBrowse::lNoGrayBar>("lNoGrayBar")
          .Bind<&TCBrowse::lLogicDrop>("lLogicDrop")
          .Bind<&TCBrowse::nAdjColumn>("nAdjColumn")
          .Bind<&TCBrowse::lRePaint>("lRePaint")
          .Bind<&TCBrowse::nFreeze>("nFreeze")
          .Bind<&TCBrowse::oDbf>("oDbf")
          .Bind<&TCBrowse::oCtx>("oCtx")
          .Bind<&TCBrowse::lColDrag>("lColDrag")
          .Bind<&TCBrowse::lLineDrag>("lLineDrag")
          .Bind<&TCBrowse::nDragCol>("nDragCol")
          .Bind<&TCBrowse::lAutoCtx>("lAutoCtx")
          .Bind<&TCBrowse::hBmpCursor>("hBmpCursor")
          .Bind<&TCBrowse::bSeekChange>("bSeekChange")
          .Bind<&TCBrowse::cSeek>("cSeek")
          .Bind<&TCBrowse::nColOrder>("nColOrder")
          .Bind<&TCBrowse::cOrderType>("cOrderType")
          .Bind<&TCBrowse::nOClrForeHead>("nOClrForeHead")
          .Bind<&TCBrowse::nOClrBackHead>("nOClrBackHead")
          .Bind<&TCBrowse::lFooting>("lFooting")
          .Bind<&TCBrowse::nClrBFoot>("nClrBFoot")
          .Bind<&TCBrowse::nClrFFoot>("nClrFFoot")
          .Bind<&TCBrowse::aImages>("aImages")
          .Bind<&TCBrowse::aBitmaps>("aBitmaps")
          .Bind<&TCBrowse::nEClrFore>("nEClrFore")
          .Bind<&TCBrowse::nEClrBack>("nEClrBack")
          .Bind<&TCBrowse::nCell>("nCell")
          .Bind<&TCBrowse::lCellBrw>("lCellBrw")
          .Bind<&TCBrowse::hBmpBrw>("hBmpBrw")
          .Method("AddColumn",
                  [](Object& self, Args a) -> Value {
                    return cbrowse_by_name::ColumnValue(
                        B(self).AddColumn(cbrowse_by_name::ColumnArg(a[0])));
                  })
          .Method("InsColumn",
                  [](Object& self, Args a) -> Value {
                    // A missing position counts as 1; InsColumn then bounds it to 1..count + 1.
                    B(self).InsColumn(NumArg(a[0], 1), cbrowse_by_name::ColumnArg(a[1]));
                    return Value();
                  })
          .Method("DelColumn",
                  [](Object& self, Args a) -> Value {
                    // A missing position counts as 1, so DelColumn() removes the first column
                    // unless it is the only one.
                    return cbrowse_by_name::ColumnValue(B(self).DelColumn(NumArg(a[0], 1)));
                  })
          .Method("GetColumn",
                  [](Object& self, Args a) -> Value {
                    return cbrowse_by_name::ColumnValue(B(self).GetColumn(NumArg(a[0], 1)));
                  })
          .Method("SwitchCols",
                  [](Object& self, Args a) -> Value {
                    // A missing column number arrives as 0; SwitchCols receives it unchanged.
                    B(self).SwitchCols(NumArg(a[0], 0), NumArg(a[1], 0));
                    return Value();
                  })
          .Method("Exchange",
                  [](Object& self, Args a) -> Value {
                    B(self).Exchange(NumArg(a[0], 0), NumArg(a[1], 0));
                    return Value();
                  })
          .Method("LoadFields",
                  [](Object& self, Args) -> Value {
                    B(self).LoadFields();
                    return Value();
                  })
          .Method("DrawHeaders",
                  [](Object& self, Args) -> Value {
                    B(self).DrawHeaders();
                    return Value();
                  })
          .Method("HiliteCell",
                  [](Object& self, Args) -> Value {
                    B(self).HiliteCell();
                    return Value();
                  })
          .Method("ResetSeek",
                  [](Object& self, Args) -> Value {
                    B(self).ResetSeek();
                    return Value();
                  })
          .Method("Seek",
                  [](Object& self, Args a) -> Value {
                    // The key arrives as a number; a missing one is 0.
                    B(self).Seek(NumArg(a[0], 0));
                    return Value();
                  })
          .Method("SetOrder",
                  [](Object& self, Args a) -> Value {
                    return Value::Logical(B(self).SetOrder(NumArg(a[0], 0)));
                  })
          .Method("nAtCol",
                  [](Object& self, Args a) -> Value {
                    // The argument is a client x coordinate, not a column number.
                    return Value::Int(B(self).nAtCol(NumArg(a[0], 0)));
                  })
          .Method("Reset",
                  [](Object& self, Args) -> Value {
                    B(self).Reset();
                    return Value();
                  })
          .Method("ResetBarPos",
                  [](Object& self, Args) -> Value {
                    B(self).ResetBarPos();
                    return Value();
                  })
          .Method("SetContext",
                  [](Object& self, Args a) -> Value {
                    // Any non-nil argument means keep. SetContext runs before oCtx is assigned, so
                    // it still sees the previous oCtx; a nil argument leaves oCtx as it was.
                    B(self).SetContext(!a[0].IsNil());
                    if (!a[0].IsNil()) B(self).oCtx = a[0];
                    return Value();
                  })
          .Method("SetoDBF",
                  [](Object& self, Args a) -> Value {
                    B(self).SetoDBF(a[0]);
                    return Value();
                  })
          .Method("Report",
                  [](Object& self, Args a) -> Value {
                    B(self).Report(a[0]);
                    return Value();
                  })
          .Method("Inspect",
                  [](Object&, Args a) -> Value {
                    // Asking for "aColumns" (ASCII case ignored) answers a block that only sounds
                    // a beep. Every other name answers nil.
                    if (a[0].IsText() && ToUpperAscii(a[0].text()) == "ACOLUMNS") {
                      return Value::FromBlock(MakeNativeBlock([](Args) -> Value {
                        gui::MessageBeep(0);
                        return Value();
                      }));
                    }
                    return Value();
                  })
          .Method("Destroy",
                  [](Object& self, Args) -> Value {
                    // By name, Destroy only runs SetContext(false) and answers nil.
                    B(self).SetContext(false);
                    return Value();
                  })
          .Method("lEditCol",
                  [](Object& self, Args a) -> Value {
                    // Argument 2 may be a get/set block: it is evaluated with no arguments for the
                    // starting value and, only when the edit is accepted, evaluated again with the
                    // new value. A plain value is edited in the local copy v, so the caller sees
                    // only the logical result. Example: lEditCol(2, 5) edits a 5 that goes
                    // nowhere.
                    Value v = a[1].IsBlock() ? EvalValue(a[1]) : a[1];
                    const bool ok = B(self).lEditCol(NumArg(a[0], 0), &v, a[2], a[3], a[4],
                                                     a[5], a[6], a[7]);
                    // Nothing is written back when the editor is cancelled, so the block's
                    // variable keeps its old value.
                    if (ok && a[1].IsBlock()) EvalValue(a[1], {v});
                    return Value::Logical(ok);
                  });
  return info;
}

const ClassInfo& TCBrowse::Class() const { return ColumnBrowseClass(); }

void RegisterColumnBrowseFunctions(FunctionTable& table) {
  // The class is registered first. The object returned is bare until New or ReDefine is sent to
  // it.
  table.Register("TCBROWSE", [](Args) -> Value {
    RegisterColumnBrowseClass();
    return Value::FromObject(std::make_shared<TCBrowse>());
  });
  // A missing column number counts as 1, both here and for GENFOOT and GENDATA.
  table.Register("GENHEAD",
                 [](Args a) -> Value { return GENHEAD(a[0], NumArg(a[1], 1)); });
  table.Register("GENFOOT",
                 [](Args a) -> Value { return GENFOOT(a[0], NumArg(a[1], 1)); });
  table.Register("GENDATA",
                 [](Args a) -> Value { return GENDATA(a[0], NumArg(a[1], 1)); });
  // Registering the browse's functions also registers those of the columns and of the cell
  // painter, so one call makes all three sets callable by name.
  RegisterColumnFunctions(table);
  RegisterCellPaintFunctions(table);
}

}  // namespace xb::ui
