// The browse listing (browse_listing.h).
#include "ui/browse/browse_listing.h"

#include <memory>

#include "platform/db/workarea.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "platform/kit/report.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {
namespace browse_listing {
namespace {

using namespace xb::literals;

// Wraps a native function as a code block value, so the report members that expect blocks
// (aFooter, aData, bSkip, bWhile) can hold C++ lambdas.
Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

// The report class, made by name: it lives above the browses.
std::shared_ptr<kit::TReport> NewReport(const std::string& title) {
  // The report class is looked up by name at run time. When it is missing or does not answer an
  // object, a runtime error with kGenNoFunc and subcode 1001 names it and no report is made.
  const std::optional<Value> made = CallIfRegistered("TDTREPORT");
  if (!made || !made->IsObject()) {
    Error e;
    e.gencode = kGenNoFunc;
    e.subcode = 1001;
    e.description = "Undefined function";
    e.operation = "TDTREPORT";
    RaiseError(e);
    return nullptr;
  }
  // Today's date and time come from the registered DTOC, DATE and TIME functions. A missing one
  // gives nil, whose text form goes into the heading.
  const Value today = CallRegisteredOrNil("DTOC", {CallRegisteredOrNil("DATE")});
  const Value now = CallRegisteredOrNil("TIME");
  // New takes thirteen positional arguments; those not set below stay default-constructed.
  std::vector<Value> args(13);
  args[0] = Value::NewArray({Value::Text(title)});
  args[1] = Value::NewArray(
      {Value::Text("Fecha: " + std::string(today.AsText()) + ", Hora: " + std::string(now.AsText()))});
  args[2] = Value::NewArray();  // the footer is a block of the report's page, set below
  args[3] = Value::NewArray();
  args[4] = Value::NewArray();
  args[5] = Value::Logical(false);
  args[9] = Value::Logical(true);
  args[12] = Value::Text(std::string("Impresión"_w));
  const Value report = made->object()->Send("New", Args(std::span<Value>(args)));
  if (!report.IsObject()) {
    // The report class makes no report without a printer, not even a preview.
    MSGALERT(Value::Text("No hay impresora instalada."));
    return nullptr;
  }
  auto r = std::dynamic_pointer_cast<kit::TReport>(report.object());
  if (r == nullptr) return nullptr;
  // The footer block holds the report weakly because the report owns the block through aFooter. A
  // strong capture would keep both alive; once the report is gone, page 0 is printed.
  std::weak_ptr<kit::TReport> weak = r;
  r->aFooter = {Block([weak](Args) -> Value {
    const auto self = weak.lock();
    const int page = self != nullptr ? self->nPage : 0;
    return Value::Text(std::string("Talvane QZ - Página"_w) + StrOf(page, 10, 0));
  })};
  return r;
}

}  // namespace
}  // namespace browse_listing

std::vector<ListingColumn> BrowseListingColumns(TWBrowse& browse) {
  // bLine is evaluated once here, on the source's current row, only to learn how many columns
  // there are and which of them hold arrays or numbers.
  const Value row = EvalIf(browse.bLine);
  const std::vector<Value> values = row.IsArray() ? row.array()->items : std::vector<Value>();
  // Widths for every value, kept in the browse.
  if (browse.aColSizes.IsArray()) {
    auto& widths = browse.aColSizes.array()->items;
    while (widths.size() < values.size()) widths.push_back(Value::Int(80));
  } else if (!browse.aColSizes.IsBlock()) {
    browse.aColSizes = Value::NewArray(std::vector<Value>(values.size(), Value::Int(80)));
  }
  const std::vector<int> widths = browse.GetColSizes();
  // One evaluation of bLine per printed line, shared by the columns.
  struct Line {
    Value values;
    int line = -1;
  };
  auto line = std::make_shared<Line>();
  std::vector<ListingColumn> columns;
  for (std::size_t i = 0; i < values.size(); ++i) {
    ListingColumn c;
    if (browse.aHeaders.IsArray() && i < browse.aHeaders.array()->items.size()) {
      c.heading = browse.aHeaders.array()->items[i];
    }
    if (!c.heading.IsText() || c.heading.text().empty()) c.heading = Value::Text(" ");
    // A column beyond what GetColSizes answers falls back to 80 pixels.
    c.width = i < widths.size() ? widths[i] : 80;
    // Whether a column prints blank is decided from the current row only, before the listing moves
    // the source.
    c.blank = values[i].IsArray() || (browse.lTree && values[i].IsNumber());
    // The closure holds the browse weakly; once the browse is gone every value is nil.
    std::weak_ptr<Object> weak = browse.weak_from_this();
    c.value = [weak, line, i](int printing) -> Value {
      const auto self = std::static_pointer_cast<TWBrowse>(weak.lock());
      if (self == nullptr) return Value();
      if (line->line != printing) {
        line->values = EvalIf(self->bLine);
        line->line = printing;
      }
      // A row that is not an array gives nil for every column.
      const auto& items = line->values.IsArray() ? line->values.array()->items
                                                  : std::vector<Value>();
      return i < items.size() ? items[i] : Value();
    };
    columns.push_back(std::move(c));
  }
  return columns;
}

void PrintBrowseListing(TWBrowse& browse, const Value& title, std::vector<ListingColumn> columns) {
  using namespace browse_listing;
  // The heading is the title when it is text. Otherwise it is the owner window's title, or empty
  // when there is no owner window.
  std::string heading;
  if (title.IsText()) {
    heading = title.text();
  } else if (browse.oWnd != nullptr && browse.oWnd->OwnerHwnd() != 0) {
    heading = gui::GetWindowText(browse.oWnd->OwnerHwnd());
  }
  // The place is saved before bGoTop moves the source. It is restored afterwards in every case,
  // including when no report could be made.
  const TWBrowse::Place place = browse.SavePlace();
  const bool array = browse.cAlias == kArrayAlias;
  // The length is taken before the source moves. It bounds an array listing, and when it is zero
  // it stops any listing before its first line.
  const int length = browse.LogicLen();
  // The pixel width of "B" in the browse font; at least 1 so the division below cannot be by zero,
  // and 8 without a window. A 120-pixel column with a "B" 8 pixels wide becomes 15 characters.
  int b_width = 8;
  if (browse.hWnd != 0) {
    gui::Dc dc = gui::GetDC(browse.hWnd);
    dc.SelectObject(browse.PaintFont());
    b_width = std::max(1, gui::GetTextExtentPoint32(dc, "B").cx);
  }
  EvalIf(browse.bGoTop);
  std::shared_ptr<kit::TReport> report = NewReport(heading);
  if (report != nullptr) {
    // Counts the skips done, so it is the index of the line being printed: 0 for the first, raised
    // by each bSkip before the next line's data is read.
    auto lines = std::make_shared<int>(0);  // the lines printed so far
    for (ListingColumn& c : columns) {
      auto column = std::make_shared<kit::TRColumn>();
      column->aTitle = {c.heading};
      const bool blank = c.blank;
      std::function<Value(int)> value = c.value;
      // The value is read even for a blank column, so every column keeps the shared line cache on
      // the current line.
      column->aData = {Block([blank, value, lines](Args) -> Value {
        const Value v = value ? value(*lines) : Value();
        return blank ? Value::Text("") : v;
      })};
      column->nWidth = std::max(1, c.width / b_width);
      report->aColumns.push_back(std::move(column));
    }
    // The lines: an array's elements, else while a skip moves one row.
    auto moved = std::make_shared<int>(length > 0 ? 1 : 0);
    std::weak_ptr<Object> weak = browse.weak_from_this();
    // Each skip counts one line and asks the browse to move one row. Any answer other than 1, or a
    // browse that is gone, ends a listing that is not over an array.
    report->bSkip = Block([weak, lines, moved](Args) -> Value {
      ++*lines;
      if (const auto self = std::static_pointer_cast<TWBrowse>(weak.lock())) {
        *moved = self->Skip(1);
      } else {
        *moved = 0;
      }
      return Value();
    });
    report->bWhile = Block([lines, moved, array, length](Args) -> Value {
      return Value::Logical(array ? *lines < length : *moved == 1);
    });
    // Activate runs the report over the source; the place is put back only after it returns.
    report->Send("Activate");
  }
  browse.RestorePlace(place);
  browse.Refresh();
}

// A plain browse lists the columns of its own bLine; TCBrowse replaces this with its column
// objects.
void TWBrowse::Report(const Value& title) {
  PrintBrowseListing(*this, title, BrowseListingColumns(*this));
}

}  // namespace xb::ui
