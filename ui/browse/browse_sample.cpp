// The appearance dialogs' sample browse shown by the real browse: when the browse layer is set
// up, its "TWBrowse" class is the one the dialogs' templates create, and their samples (the
// rows, the headers, the look being edited, the font) go to a TWBrowse bound to that window.
#include <algorithm>
#include <map>

#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "ui/browse/wbrowse.h"
#include "ui/look/sample_browse.h"

namespace xb::ui {
namespace browse_sample {

// The browses made for sample windows, until their windows go.
std::map<gui::Hwnd, std::shared_ptr<TWBrowse>>& Samples() {
  static auto* samples = new std::map<gui::Hwnd, std::shared_ptr<TWBrowse>>;
  return *samples;
}

void ApplyLook(TWBrowse& b, const BrowseLook& l) {
  b.nLineStyle = l.line_style;
  b.lAlterClr = l.alternate;
  b.nxClrLine = Value::Int(l.line_colour);
  b.nClrForeHead = l.header_text;
  b.nClrBackHead = l.header_back;
  b.nClrForeFocus = l.focus_text;
  b.nClrBackFocus = l.focus_back;
  // The sample shows the selection colours being edited whether or not it has the focus.
  b.nClrBackFocusNoFocused = l.focus_back;
  b.nxClrText = Value::Int(l.text);
  b.nXClrPane = Value::Int(l.pane);
  b.SetColor(static_cast<gui::ColorRef>(l.text), static_cast<gui::ColorRef>(l.pane));
  b.nClrTRow1 = l.odd_text;
  b.nClrPRow1 = l.odd_pane;
  b.nClrTRow2 = l.even_text;
  b.nClrPRow2 = l.even_pane;
  b.nHLine = l.extra_height;
}

void ShowOnBrowse(gui::Hwnd hwnd, const SampleBrowse& sample) {
  for (auto it = Samples().begin(); it != Samples().end();) {
    it = gui::IsWindow(it->first) ? std::next(it) : Samples().erase(it);
  }
  std::shared_ptr<TWBrowse>& b = Samples()[hwnd];
  if (b == nullptr) b = TWBrowse::OnWindow(hwnd);
  if (b == nullptr) return;
  std::vector<Value> cells, headers, widths;
  for (const std::string& c : sample.cells) cells.push_back(Value::Text(c));
  for (const std::string& h : sample.headers) {
    headers.push_back(Value::Text(h));
    widths.push_back(Value::Int(sample.column_width));
  }
  std::vector<Value> rows(std::max(0, sample.rows), Value::NewArray(cells));
  b->aHeaders = Value::NewArray(std::move(headers));
  b->aColSizes = Value::NewArray(std::move(widths));
  b->SetArray(Value::NewArray(std::move(rows)));
  const Value line = Value::NewArray(std::move(cells));
  b->bLine = Value::FromBlock(MakeNativeBlock([line](Args) -> Value { return line; }));
  b->lClassic = sample.classic;
  ApplyLook(*b, sample.look);
  if (sample.font != nullptr) b->SetFont(kit::TFont::FromFont(sample.font));
  b->nRowPos = 1;
  b->nAt = 1;
  b->Refresh();
}

}  // namespace browse_sample

void InstallBrowseSamples() {
  RegisterBrowseClass();
  SetSampleBrowseShower(browse_sample::ShowOnBrowse);
}

}  // namespace xb::ui
