// TCColumn: construction, the cell's value and text, the column by name.
#include "ui/browse/tccolumn.h"

#include <algorithm>

#include "platform/gui/gdi.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/value_helpers.h"

namespace xb::ui {
namespace tccolumn {

// Answers 0 left, 1 centred or 2 right. A number is clamped, so 5 gives 2 and -1 gives 0. A text
// is judged by its first letter in either case, so "right" gives 2, "Center" gives 1, and any
// other letter gives 0. Without either, a number in the data gives 2 and anything else gives 0.
int AlignOf(const Value& v, const Value& data) {
  if (v.IsNumber()) return std::clamp(static_cast<int>(v.num()), 0, 2);
  if (v.IsText() && !v.text().empty()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(v.text()[0])));
    return c == 'R' ? 2 : c == 'C' ? 1 : 0;
  }
  return data.IsNumber() ? 2 : 0;
}

}  // namespace tccolumn

// Fills `into` when one is given, so the script's own object is set up in place. Otherwise a new
// column is made. The data block is evaluated once here, before the width is set, because both the
// default alignment and the default width depend on its first value.
std::shared_ptr<TCColumn> TCColumn::New(Args a, std::shared_ptr<TCColumn> into) {
  auto c = into != nullptr ? std::move(into) : std::make_shared<TCColumn>();
  c->cHeading = a[0].IsNil() ? Value::Text("") : a[0];
  c->bData = a[1];
  c->cPicture = a[2];
  c->bClrFore = a[3];
  c->bClrBack = a[4];
  const Value first = c->Data();
  c->nAlign = tccolumn::AlignOf(a[5], first);
  c->lBitMap = a[7].AsLogical(false);
  c->lEdit = a[8].AsLogical(false);
  c->cMsg = a[9];
  c->bValid = a[10];
  c->cError = a[11];
  c->lNoLite = a[12].AsLogical(false);
  c->cOrder = a[13];
  c->cFooting = a[14];
  c->nEditMove = a[15].IsNumber() ? static_cast<int>(a[15].num()) : 0;
  if (a[6].IsNumber()) {
    c->nWidth = static_cast<int>(a[6].num());
  } else {
    // The width is measured in the default GUI font and one extra "B" is added as a margin. For
    // example, with heading "Name" and shown text "12.50", the text "12.50B" is measured. An image
    // column measures only its heading.
    gui::Dc dc = gui::Dc::CreateCompatible();
    dc.SelectObject(gui::GetStockFont(gui::kDefaultGuiFont));
    const std::string heading = CVALTOCHAR(c->cHeading);
    const std::string shown = c->lBitMap ? std::string() : c->Text(first);
    const std::string& longer = heading.size() > shown.size() ? heading : shown;
    c->nWidth = gui::GetTextExtentPoint32(dc, longer + "B").cx;
  }
  return c;
}

// Any value that is not a block answers nil instead of being evaluated.
Value TCColumn::Data() const { return bData.IsBlock() ? EvalValue(bData) : Value(); }

std::string TCColumn::Text(const Value& value) const {
  // An empty or non-text picture falls back to the plain text conversion.
  if (cPicture.IsText() && !cPicture.text().empty()) return Transform(value, cPicture.text());
  return CVALTOCHAR(value);
}

const ClassInfo& TCColumn::ColumnClass() {
  // The class description is built once, on first use. Its New method passes the calling object as
  // `into`, so the fields are set on that object instead of on a copy. Each Bind exposes a member
  // under its script name.
  static const ClassInfo info =
      ClassInfo("TCCOLUMN")
          .Method("New",
                  [](Object& self, Args a) -> Value {
                    return Value::FromObject(TCColumn::New(
                        a, std::static_pointer_cast<TCColumn>(self.shared_from_this())));
                  })
          .Bind<&TCColumn::cHeading>("cHeading")
          .Bind<&TCColumn::bData>("bData")
          .Bind<&TCColumn::cData>("cData")
          .Bind<&TCColumn::cPicture>("cPicture")
          .Bind<&TCColumn::bClrFore>("bClrFore")
          .Bind<&TCColumn::bClrBack>("bClrBack")
          .Bind<&TCColumn::nAlign>("nAlign")
          .Bind<&TCColumn::nWidth>("nWidth")
          .Bind<&TCColumn::lBitMap>("lBitMap")
          .Bind<&TCColumn::lEdit>("lEdit")
          .Bind<&TCColumn::lNoLite>("lNoLite")
          .Bind<&TCColumn::cMsg>("cMsg")
          .Bind<&TCColumn::bValid>("bValid")
          .Bind<&TCColumn::cError>("cError")
          .Bind<&TCColumn::cOrder>("cOrder")
          .Bind<&TCColumn::cFooting>("cFooting")
          .Bind<&TCColumn::bPrevEdit>("bPrevEdit")
          .Bind<&TCColumn::bPostEdit>("bPostEdit")
          .Bind<&TCColumn::nEditMove>("nEditMove")
          .Bind<&TCColumn::lFixLite>("lFixLite")
          .Bind<&TCColumn::Cargo>("Cargo")
          .Bind<&TCColumn::OnEdit>("OnEdit")
          .Bind<&TCColumn::bWhen>("bWhen")
          .Bind<&TCColumn::bPicture>("bPicture")
          .Bind<&TCColumn::bPostGet>("bPostGet")
          .Bind<&TCColumn::bChange>("bChange");
  return info;
}

const ClassInfo& TCColumn::Class() const { return ColumnClass(); }

void RegisterColumnFunctions(FunctionTable& table) {
  // The function answers a column whose fields all keep their declared defaults.
  table.Register("TCCOLUMN",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TCColumn>()); });
}

}  // namespace xb::ui
