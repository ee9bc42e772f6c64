/*
 * Lays out and prints tabular reports on a pluggable ReportOutput. PrinterOutput draws through a
 * TPrinter's device in device units; TextFileOutput lays characters into rows of a text file,
 * where one unit is one character and one line. Play first calls Stabilize to size the columns
 * from cCharPattern and centre them, retrying once in landscape when that is allowed. It then
 * loops over records through bWhile/bSkip or the registered EOF and DBSKIP functions, printing
 * each one with PrintRecord. PrintRecord reopens groups whose key changed, adds to the grand, page
 * and group totals, and breaks the page when its lines do not fit above the foot room. After the
 * loop, the open groups' totals and the grand total are placed, the last page is closed, and the
 * output's End status becomes the result.
 */
#include "platform/kit/report.h"

#include <algorithm>
#include <cmath>

#include "platform/kit/brush.h"
#include "platform/kit/font.h"
#include "platform/kit/printer.h"
#include "platform/os/files.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/value_helpers.h"

namespace xb::kit {
namespace {

// --- outputs ---------------------------------------------------------------------------------

class PrinterOutput final : public ReportOutput {
 public:
  // Keeps a reference, so the TPrinter must outlive this output.
  explicit PrinterOutput(TPrinter& printer) : printer_(printer) {}
  int Dpi() const override { return printer_.nLogPixelY(); }
  int PageWidth() const override { return printer_.nHorzRes(); }
  int PageHeight() const override { return printer_.nVertRes(); }
  bool Landscape() const override { return printer_.nOrientation() == 2; }
  void SetLandscape(bool landscape) override {
    landscape ? printer_.SetLandscape() : printer_.SetPortrait();
  }
  int TextWidth(std::string_view text, const gui::Font& font) const override {
    return font.TextWidth(text);
  }
  int LineHeight(const gui::Font& font) const override { return font.metrics().height; }
  void StartPage() override { printer_.StartPage(); }
  void EndPage() override { printer_.EndPage(); }
  void Text(int x, int y, std::string_view text, const gui::Font& font) override {
    // Draws straight on the device, so unlike TPrinter::Say it neither opens a page nor counts
    // one; TReport::StartPage opens the page through StartPage beforehand.
    printer_.device()->Say(x, y, text, font);
  }
  void Rule(int x1, int x2, int y, const gui::Font& font) override {
    // The thickness follows the resolution: 600 dpi gives 4 units, and anything below 300 dpi
    // gives 1.
    const int thickness = std::max(1, Dpi() / 150);
    RuleWithPen(x1, x2, y, font, gui::Pen(gui::kPsSolid, thickness, gui::kBlack));
  }
  void RuleWithPen(int x1, int x2, int y, const gui::Font& font, const gui::Pen& pen) override {
    // The rule runs through the middle of the text line at y, not along its top.
    const int middle = y + font.metrics().height / 2;
    printer_.device()->Line(x1, middle, x2, middle, pen);
  }
  os::Status End() override {
    // End's bool is dropped; last_status() carries the same outcome, and a second call repeats the
    // first.
    printer_.End();
    return printer_.last_status();
  }

 private:
  TPrinter& printer_;
};

class TextFileOutput final : public ReportOutput {
 public:
  // A page of fewer than 5 lines is raised to 5.
  TextFileOutput(std::string path, int lines_per_page)
      : path_(std::move(path)), lines_per_page_(std::max(5, lines_per_page)) {}
  // A Dpi of 0 makes TReport use no margins, start each page at row 0 and size its default font
  // for 96.
  int Dpi() const override { return 0; }
  int PageWidth() const override { return width_; }
  int PageHeight() const override { return lines_per_page_; }
  bool Landscape() const override { return false; }
  void SetLandscape(bool) override {}
  // Stabilize passes the report width plus ten separators, so a text page is always wide enough
  // for the report.
  void FitWidth(int width) override { width_ = std::max(1, width); }
  int TextWidth(std::string_view text, const gui::Font&) const override {
    // Counts one unit per byte, so a multibyte UTF-8 character takes more than one column.
    return static_cast<int>(text.size());
  }
  int LineHeight(const gui::Font&) const override { return 1; }
  void StartPage() override {
    // Starting a page closes the one still open, so the implicit start in Text never loses rows.
    if (in_page_) EndPage();
    in_page_ = true;
    rows_.clear();
  }
  void EndPage() override {
    if (!in_page_) return;
    in_page_ = false;
    // A form feed precedes every page but the first. Trailing blanks are trimmed, and each row
    // ends with CR LF.
    if (pages_ > 0) out_ += "\f";
    ++pages_;
    for (std::string& row : rows_) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      out_ += row;
      out_ += "\r\n";
    }
  }
  void Text(int x, int y, std::string_view text, const gui::Font&) override {
    if (!in_page_) StartPage();
    // Text at negative positions is dropped rather than clipped.
    if (x < 0 || y < 0) return;
    std::string& row = Row(y);
    // Pads the row with spaces so text can land past its end; later text overwrites earlier
    // characters in the same columns.
    if (row.size() < static_cast<std::size_t>(x) + text.size()) row.resize(x + text.size(), ' ');
    row.replace(static_cast<std::size_t>(x), text.size(), text);
  }
  void Rule(int x1, int x2, int y, const gui::Font& font) override {
    // A text rule is a run of dashes from x1 up to x2, so 0 to 5 gives "-----".
    if (x2 > x1) Text(x1, y, std::string(static_cast<std::size_t>(x2 - x1), '-'), font);
  }
  os::Status End() override {
    EndPage();
    // Only the first End writes the file; later calls return Ok without writing again.
    if (ended_) return os::Status::Ok();
    ended_ = true;
    // The whole text is written at once; nothing reaches the file before End.
    return os::WriteFileAtomically(path_, out_);
  }

 private:
  std::string& Row(int y) {
    // Rows are created on demand, so a page has as many rows as its lowest line plus one.
    if (rows_.size() <= static_cast<std::size_t>(y)) rows_.resize(static_cast<std::size_t>(y) + 1);
    return rows_[static_cast<std::size_t>(y)];
  }

  std::string path_;
  int lines_per_page_;
  int width_ = 80;
  bool in_page_ = false;
  bool ended_ = false;
  int pages_ = 0;
  std::vector<std::string> rows_;
  std::string out_;
};

bool IsBlock(const Value& v) { return v.IsBlock(); }

// Only a logical true counts; NIL, numbers and text are all false.
bool Truthy(const Value& v) { return v.IsLogical() && v.logical(); }

// Evaluates a block the report holds; an empty slot (NIL) does nothing.
Value Run(const Value& block, const Value& report) {
  // A block receives the report as its single argument.
  return block.IsBlock() ? EvalValue(block, {report}) : Value();
}

}  // namespace

std::unique_ptr<ReportOutput> MakePrinterOutput(TPrinter& printer) {
  return std::make_unique<PrinterOutput>(printer);
}

std::unique_ptr<ReportOutput> MakeTextFileOutput(std::string linux_path, int lines_per_page) {
  return std::make_unique<TextFileOutput>(std::move(linux_path), lines_per_page);
}

// --- layout ----------------------------------------------------------------------------------

void TReport::SetOutput(std::unique_ptr<ReportOutput> output) {
  output_ = std::move(output);
  // A new output invalidates the layout until Stabilize runs again.
  lStable = false;
}

const gui::Font& TReport::FontOf(int n) const {
  // nFont is 1-based. An index out of range, or an empty slot, falls back to the first font and
  // then to the default Arial.
  if (n >= 1 && static_cast<std::size_t>(n) <= aFont.size() && aFont[n - 1] != nullptr) {
    return *aFont[n - 1]->hFont();
  }
  if (!aFont.empty() && aFont[0] != nullptr) return *aFont[0]->hFont();
  return *default_font_;
}

// Returns kNeedsLandscape at most once, so Play can turn the output and call again; lNarrow stops
// a second request.
TReport::Fit TReport::Stabilize() {
  lStable = false;
  if (aColumns.empty() || output_ == nullptr) return Fit::kNoColumns;
  // Made once, for the first output stabilised. At 600 dpi its size is -83; for text output, which
  // uses 96, it is -(960/72) = -13.
  if (default_font_ == nullptr) {
    // Arial of 10 points on the output's resolution.
    const int dpi = output_->Dpi() > 0 ? output_->Dpi() : 96;
    default_font_ = gui::CreateFont("Arial", -(10 * dpi / 72));
  }
  const gui::Font& standard = FontOf(1);
  // One character unit is the width of cCharPattern in the standard font, at least 1; each
  // column's width in characters is multiplied by it.
  const int unit = std::max(1, output_->TextWidth(cCharPattern, standard));
  nSeparator = unit;
  nWidth = 0;
  for (const auto& column : aColumns) {
    int chars = column->nWidth;
    // A column without a width takes the length of its longest title, evaluating title blocks.
    if (chars <= 0) {
      for (const Value& t : column->aTitle) {
        chars = std::max(chars, static_cast<int>(TextOf(t).size()));
      }
    }
    column->nSize = std::max(1, chars) * unit;
    nWidth += column->nSize;
  }
  // Separators go only between columns: three columns of 10 characters at a unit of 50 give 3·500
  // + 2·50 = 1600.
  nWidth += nSeparator * static_cast<int>(aColumns.size() - 1);
  // The margin is a fifth of an inch on each side (120 at 600 dpi); text output has none.
  const int margin = output_->Dpi() > 0 ? output_->Dpi() / 5 : 0;
  output_->FitWidth(nWidth + 10 * nSeparator);
  const int usable = output_->PageWidth() - 2 * margin;
  if (nWidth > usable) {
    // A report that is too wide asks for landscape only with lAutoLand, only once, and only while
    // the output is in portrait; otherwise it fails unless lAllowWide is set.
    if (lAutoLand && !lNarrow && !output_->Landscape()) {
      lNarrow = true;
      return Fit::kNeedsLandscape;
    }
    if (!lAllowWide) return Fit::kTooWide;
  }
  // A report wider than the page (accepted) starts at the margin and runs off the right edge.
  nLeftMargin = margin + std::max(0, (usable - nWidth) / 2);
  // Columns are laid left to right, each nSize wide and followed by one separator. On a page 4800
  // wide with the 1600 above, nLeftMargin is 120 + (4560 − 1600)/2 = 1600.
  int x = nLeftMargin;
  for (const auto& column : aColumns) {
    column->nCol = x;
    x += column->nSize + nSeparator;
  }
  line_height_ = output_->LineHeight(standard);
  // bottom_ lies a margin above the page's end; text output keeps all of its lines.
  bottom_ = output_->PageHeight() - margin;
  lStable = true;
  return Fit::kStable;
}

// --- printing --------------------------------------------------------------------------------

std::string TReport::TextOf(const Value& v) {
  // A block is evaluated with the report as its argument. A result that is neither text nor NIL is
  // converted with CVALTOCHAR.
  const Value value = IsBlock(v) ? Run(v, Value::FromObject(shared_from_this())) : v;
  if (value.IsText()) return value.text();
  if (value.IsNil()) return "";
  return CVALTOCHAR(value);
}

// nRow is in output units, and one line is line_height_ units.
void TReport::NewLine(int lines) { nRow += lines * line_height_; }

void TReport::Rule() {
  const int right = nLeftMargin + nWidth;
  // The first pen in aPen, when it has a handle, replaces the output's own rule.
  if (!aPen.empty() && aPen[0] != nullptr && aPen[0]->hPen() != nullptr) {
    output_->RuleWithPen(nLeftMargin, right, nRow, FontOf(1), *aPen[0]->hPen());
  } else {
    output_->Rule(nLeftMargin, right, nRow, FontOf(1));
  }
  NewLine();
}

void TReport::RunGroupBlock(const Value& block, std::size_t group) {
  if (block.IsBlock()) {
    // A group block receives the report and the 1-based group number.
    EvalValue(block, {Value::FromObject(shared_from_this()), Value::Int(static_cast<int>(group) + 1)});
  }
}

void TReport::PrintAligned(const std::vector<Value>& lines, int align) {
  const gui::Font& font = FontOf(1);
  for (const Value& line : lines) {
    const std::string text = TextOf(line);
    const int w = output_->TextWidth(text, font);
    int x = nLeftMargin;
    if (align == kAlignRight) x = nLeftMargin + nWidth - w;
    if (align == kAlignCenter) x = nLeftMargin + (nWidth - w) / 2;
    // An empty line draws nothing but still takes up a line.
    if (!text.empty()) output_->Text(x, nRow, text, font);
    NewLine();
  }
}

bool TReport::HasTotals() const {
  return std::any_of(aColumns.begin(), aColumns.end(), [](const auto& c) { return c->lTotal; });
}

bool TReport::LabelBesideTotals(const std::string& label) const {
  // The label's room runs from the left margin to one separator before the first totalled column;
  // with no totalled column it is the whole width.
  int limit = nLeftMargin + nWidth;
  for (const auto& c : aColumns) {
    if (c->lTotal) {
      limit = c->nCol - nSeparator;
      break;
    }
  }
  return nLeftMargin + output_->TextWidth(label, FontOf(1)) <= limit;
}

int TReport::TotalsLines(const std::string& label) const {
  // A rule plus one totals line, and one line more when the label needs a line of its own.
  return label.empty() || LabelBesideTotals(label) ? 2 : 3;
}

int TReport::FootHeight() const {
  const int totals = lPageTotal && HasTotals() ? TotalsLines(cPageTotal) : 0;
  // The room a page that is not the last reserves at its foot: the footer lines, plus the
  // page-total lines when page totals are on.
  return (static_cast<int>(aFooter.size()) + totals) * line_height_;
}

bool TReport::Fits(int lines) const { return nRow + lines * line_height_ <= bottom_ - FootHeight(); }

bool TReport::FitsOnLastPage(int lines) const {
  // The last page reserves room for the footer only, since it carries no page total.
  return nRow + lines * line_height_ <= bottom_ - static_cast<int>(aFooter.size()) * line_height_;
}

void TReport::StartPage() {
  ++nPage;
  output_->StartPage();
  in_page_ = true;
  // Each page starts a margin below its top (120 at 600 dpi); text pages start at row 0.
  nRow = output_->Dpi() > 0 ? output_->Dpi() / 5 : 0;
  Run(bStartPage, Value::FromObject(shared_from_this()));
  PrintAligned(aHeader, nHeaderAlign);
  PrintAligned(aTitle, nTitleAlign);
  const gui::Font& font = FontOf(1);
  Rule();
  std::size_t title_lines = 0;
  for (const auto& c : aColumns) title_lines = std::max(title_lines, c->aTitle.size());
  for (std::size_t i = 0; i < title_lines; ++i) {
    for (const auto& c : aColumns) {
      if (i >= c->aTitle.size()) continue;
      const std::string t = TextOf(c->aTitle[i]);
      // A column's own nPad wins; otherwise the alignment that PrintRecord derived from its first
      // data value applies.
      const int align = c->nPad != 0 ? c->nPad : c->title_align_;
      int x = c->nCol;
      if (align == kAlignRight) x = c->nCol + c->nSize - output_->TextWidth(t, font);
      if (align == kAlignCenter) x = c->nCol + (c->nSize - output_->TextWidth(t, font)) / 2;
      output_->Text(x, nRow, t, font);
    }
    NewLine();
  }
  Rule();
}

void TReport::PrintTotals(const std::string& label, const std::vector<double>& totals) {
  const gui::Font& font = FontOf(1);
  Rule();
  if (!label.empty()) {
    // The label goes before the first total; where there is no room for it there (the first
    // column totals), on a line of its own above the totals, cut only at the report's width.
    std::string shown = label;
    if (!LabelBesideTotals(label)) {
      while (!shown.empty() && output_->TextWidth(shown, font) > nWidth) shown.pop_back();
      output_->Text(nLeftMargin, nRow, shown, font);
      NewLine();
    } else {
      output_->Text(nLeftMargin, nRow, shown, font);
    }
  }
  for (std::size_t i = 0; i < aColumns.size(); ++i) {
    const TRColumn& c = *aColumns[i];
    if (!c.lTotal) continue;
    // Formatted with up to 20 digits and the most decimals seen in that column's values.
    const Value total = Value::Num(totals[i], 20, c.nDecimals);
    std::string text = c.cPicture.empty() ? TrimmedStr(total.number()) : Transform(total, c.cPicture);
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    // A total wider than its column becomes as many asterisks as fit, and at least one.
    if (output_->TextWidth(text, font) > c.nSize) {
      const int star = std::max(1, output_->TextWidth("*", font));
      text = std::string(static_cast<std::size_t>(std::max(1, c.nSize / star)), '*');
    }
    output_->Text(c.nCol + c.nSize - output_->TextWidth(text, font), nRow, text, font);
  }
  NewLine();
}

void TReport::EndPage(bool last) {
  if (!in_page_) return;
  // Nothing follows the last page: it carries no page total (its room took the closing totals).
  const bool totals = lPageTotal && HasTotals() && !last;
  // A page that is not the last jumps to its foot, so the page totals and footer end at bottom_;
  // the last page leaves room for the footer only.
  nRow = last ? bottom_ - static_cast<int>(aFooter.size()) * line_height_ : bottom_ - FootHeight();
  if (totals) {
    std::vector<double> page(aColumns.size());
    for (std::size_t i = 0; i < aColumns.size(); ++i) {
      page[i] = aColumns[i]->nPageTotal;
      // Each page total is reset as it is taken for printing.
      aColumns[i]->nPageTotal = 0;
    }
    PrintTotals(cPageTotal, page);
  }
  PrintAligned(aFooter, nFooterAlign);
  // bEndPage runs before the output's page ends, and bPostPage after it.
  Run(bEndPage, Value::FromObject(shared_from_this()));
  output_->EndPage();
  in_page_ = false;
  Run(bPostPage, Value::FromObject(shared_from_this()));
}

void TReport::MakeRoomForTotals(int lines, int closing) {
  // While the report closes, if everything still to print fits above this page's footer, it stays
  // here as the last page, even inside the room kept for the page total.
  if (closing > 0 && FitsOnLastPage(closing)) return;
  // Otherwise the page breaks when these lines do not fit above the foot room.
  if (!Fits(lines)) {
    EndPage(false);
    StartPage();
  }
}

void TReport::CloseGroups(std::size_t first, int& closing) {
  // Walks from the innermost group out to `first`. Decrementing inside the test stops after
  // `first` and cannot wrap when `first` is 0.
  for (std::size_t g = aGroups.size(); g-- > first;) {
    ReportGroup& group = aGroups[g];
    // The group ends on the page that takes its total line.
    const std::string label = TextOf(group.bFooter);
    // A group whose footer label is empty prints no totals, but bEndGroup still runs.
    const int lines = label.empty() ? 0 : TotalsLines(label);
    if (lines > 0) MakeRoomForTotals(lines, closing);
    RunGroupBlock(bEndGroup, g);
    if (lines > 0) {
      PrintTotals(label, group.totals_);
      // closing shrinks by the lines just printed, never below 0.
      closing = std::max(0, closing - lines);
    }
    RunGroupBlock(bPostGroup, g);
  }
}

void TReport::PrintRecord() {
  const Value self = Value::FromObject(shared_from_this());
  // On the first record only, each column's first data value (evaluated when it is a block) sets
  // its title alignment.
  if (nCounter == 0) {
    // Titles of columns without an alignment of their own follow their data: numbers right.
    for (const auto& c : aColumns) {
      const Value first = c->aData.empty()        ? Value()
                          : c->aData[0].IsBlock() ? Run(c->aData[0], self)
                                                  : c->aData[0];
      const bool number = first.IsNumber();
      c->title_align_ = number ? kAlignRight : kAlignLeft;
    }
  }
  if (!in_page_) StartPage();
  // Groups whose value changed close (inner first) and open again (outer first).
  std::size_t changed = aGroups.size();
  std::vector<std::string> values(aGroups.size());
  for (std::size_t g = 0; g < aGroups.size(); ++g) {
    values[g] = TextOf(aGroups[g].bGroup);
    // changed is the outermost group whose key differs, and every group counts as changed on the
    // first record. With groups by country and then city, a record that changes only the city
    // gives changed 1, so only the city group closes and reopens.
    if (changed == aGroups.size() && (nCounter == 0 || values[g] != aGroups[g].value_)) changed = g;
  }
  if (changed < aGroups.size()) {
    if (nCounter > 0) {
      int mid_report = 0;
      // With closing at 0, MakeRoomForTotals never takes the last-page shortcut here.
      CloseGroups(changed, mid_report);
    }
    for (std::size_t g = changed; g < aGroups.size(); ++g) {
      ReportGroup& group = aGroups[g];
      group.value_ = values[g];
      // The group's totals restart at zero, one per column.
      group.totals_.assign(aColumns.size(), 0);
      // lEject starts a new page for the group, except on the first record, which is already on a
      // fresh page.
      if (group.lEject && nCounter > 0) {
        EndPage(false);
        StartPage();
      }
      const std::string header = TextOf(group.bHeader);
      // A group header needs room for itself and one data line.
      if (!header.empty() && !Fits(2)) {
        EndPage(false);
        StartPage();
      }
      RunGroupBlock(bStartGroup, g);
      if (!header.empty()) {
        output_->Text(nLeftMargin, nRow, header, FontOf(1));
        NewLine();
      }
    }
  }
  std::size_t lines = 1;
  // A record takes as many lines as the column with the most aData entries.
  for (const auto& c : aColumns) lines = std::max(lines, c->aData.size());
  // In summary mode no detail lines print, so no room check is needed.
  if (!lSummary && !Fits(static_cast<int>(lines))) {
    EndPage(false);
    StartPage();
  }
  Run(bStartLine, self);
  for (std::size_t i = 0; i < aColumns.size(); ++i) {
    TRColumn& c = *aColumns[i];
    if (!c.lTotal) continue;
    // The value totalled is bTotalExpr when that is a block; otherwise it is the first data entry,
    // evaluated when it is a block.
    Value v = IsBlock(c.bTotalExpr) ? Run(c.bTotalExpr, self)
              : c.aData.empty()     ? Value()
              : IsBlock(c.aData[0]) ? Run(c.aData[0], self)
                                    : c.aData[0];
    // Values that are not numbers are not totalled.
    if (!v.IsNumber()) continue;
    c.nDecimals = std::max(c.nDecimals, static_cast<int>(v.number().decimals));
    c.nTotal += v.num();
    c.nPageTotal += v.num();
    for (ReportGroup& g : aGroups) {
      // Only groups that have been opened, with totals sized to the columns, accumulate.
      if (g.totals_.size() == aColumns.size()) g.totals_[i] += v.num();
    }
  }
  if (!lSummary) {
    for (std::size_t line = 0; line < lines; ++line) {
      for (const auto& column : aColumns) {
        const TRColumn& c = *column;
        if (line >= c.aData.size()) continue;
        const Value v = IsBlock(c.aData[line]) ? Run(c.aData[line], self) : c.aData[line];
        const gui::Font& font = FontOf(c.nFont);
        std::string text = !c.cPicture.empty() ? Transform(v, c.cPicture)
                           : v.IsText()        ? v.text()
                           : v.IsNil()         ? std::string()
                                               : CVALTOCHAR(v);
        // nPad wins; otherwise numbers align right and everything else left.
        const int align = c.nPad != 0 ? c.nPad : v.IsNumber() ? kAlignRight : kAlignLeft;
        // Text that does not fit is cut one byte at a time from its end until it fits.
        if (output_->TextWidth(text, font) > c.nSize) {
          if (v.IsNumber()) {
            // A number that does not fit shows as asterisks, never cut to other digits.
            const int star = std::max(1, output_->TextWidth("*", font));
            text = std::string(static_cast<std::size_t>(std::max(1, c.nSize / star)), '*');
          } else {
            while (!text.empty() && output_->TextWidth(text, font) > c.nSize) text.pop_back();
          }
        }
        const int w = output_->TextWidth(text, font);
        int x = c.nCol;
        if (align == kAlignRight) x = c.nCol + c.nSize - w;
        if (align == kAlignCenter) x = c.nCol + (c.nSize - w) / 2;
        output_->Text(x, nRow, text, font);
      }
      NewLine();
    }
  }
  ++nCounter;
  Run(bEndLine, self);
}

bool TReport::Play() {
  // The status is reset at the start of each play.
  status_ = os::Status::Ok();
  if (output_ == nullptr) {
    status_ = os::Status::Error(os::OsError::kInvalidHandle, "", "report without an output");
    return false;
  }
  Fit fit = Stabilize();
  if (fit == Fit::kNeedsLandscape) {
    output_->SetLandscape(true);
    fit = Stabilize();
  }
  // On failure the output is still ended before returning false.
  if (fit != Fit::kStable) {
    status_ = os::Status::Error(os::OsError::kInvalidParameter, "",
                                fit == Fit::kNoColumns ? "report without columns"
                                                       : "report wider than the page");
    (void)output_->End();
    return false;
  }
  const Value self = Value::FromObject(shared_from_this());
  nPage = 0;
  nCounter = 0;
  lBreak = false;
  // The counters are reset so that a report can be played again.
  for (const auto& c : aColumns) c->nTotal = c->nPageTotal = c->nGroupTotal = 0;
  Run(bInit, self);
  // Without bWhile, records continue only while a registered EOF function answers false; with no
  // EOF function, no record is read.
  auto more = [&]() -> bool {
    if (!bWhile.IsNil()) return Truthy(Run(bWhile, self));
    std::optional<Value> eof = CallIfRegistered("EOF", {});
    return eof.has_value() && eof->IsLogical() && !eof->logical();
  };
  while (!lBreak && more()) {
    // bFor filters records, and records it skips still advance to the next.
    if (bFor.IsNil() || Truthy(Run(bFor, self))) PrintRecord();
    if (!bSkip.IsNil()) {
      Run(bSkip, self);
    } else if (!CallIfRegistered("DBSKIP", {Value::Int(1)}).has_value()) {
      break;  // nothing can move to the next record
    }
    Run(bChange, self);
  }
  // There is always at least one page, so an empty report still prints its headers, titles and
  // footer.
  if (!in_page_) StartPage();
  if (!lBreak) {
    // The closing totals: the open groups' (inner first), then the grand total. What is left of
    // them goes on this page when it all fits there as the last page; otherwise a total goes
    // above the page total, or on a new page.
    int closing = HasTotals() ? TotalsLines(cGrandTotal) : 0;
    if (nCounter > 0) {
      for (const ReportGroup& group : aGroups) {
        const std::string label = TextOf(group.bFooter);
        if (!label.empty()) closing += TotalsLines(label);
      }
      CloseGroups(0, closing);
    }
    if (HasTotals()) {
      std::vector<double> grand(aColumns.size());
      for (std::size_t i = 0; i < aColumns.size(); ++i) grand[i] = aColumns[i]->nTotal;
      // The grand total needs its own lines; closing tells MakeRoomForTotals whether everything
      // left fits on this page.
      MakeRoomForTotals(TotalsLines(cGrandTotal), closing);
      PrintTotals(cGrandTotal, grand);
    }
    Run(bEnd, self);
  }
  // The last page gets no page total.
  EndPage(true);
  status_ = output_->End();
  // bPostEnd runs only after a successful End and when the loop was not broken.
  if (status_.ok() && !lBreak) Run(bPostEnd, self);
  return status_.ok();
}

// --- by name ---------------------------------------------------------------------------------

const ClassInfo& TRColumn::Class() const {
  // Each Bind exposes one field to xbase code under the name given.
  static const ClassInfo info = ClassInfo("TRCOLUMN")
                                    .Bind<&TRColumn::nWidth>("nWidth")
                                    .Bind<&TRColumn::cPicture>("cPicture")
                                    .Bind<&TRColumn::lTotal>("lTotal")
                                    .Bind<&TRColumn::bTotalExpr>("bTotalExpr")
                                    .Bind<&TRColumn::nPad>("nPad")
                                    .Bind<&TRColumn::nFont>("nFont")
                                    .Bind<&TRColumn::nTotal>("nTotal")
                                    .Bind<&TRColumn::nCol>("nCol")
                                    .Bind<&TRColumn::nSize>("nSize");
  return info;
}

const ClassInfo& TReport::Class() const {
  static const ClassInfo info = ClassInfo("TREPORT")
                                    .Bind<&TReport::nPage>("nPage")
                                    .Bind<&TReport::nRow>("nRow")
                                    .Bind<&TReport::nCounter>("nCounter")
                                    .Bind<&TReport::lBreak>("lBreak")
                                    .Bind<&TReport::lNarrow>("lNarrow")
                                    .Bind<&TReport::lStable>("lStable")
                                    .Bind<&TReport::lSummary>("lSummary")
                                    .Bind<&TReport::lAutoLand>("lAutoLand")
                                    .Bind<&TReport::lAllowWide>("lAllowWide")
                                    .Bind<&TReport::lPageTotal>("lPageTotal")
                                    .Bind<&TReport::nWidth>("nWidth")
                                    .Bind<&TReport::nSeparator>("nSeparator")
                                    .Bind<&TReport::nLeftMargin>("nLeftMargin")
                                    .Bind<&TReport::cCharPattern>("cCharPattern")
                                    .Bind<&TReport::cPageTotal>("cPageTotal")
                                    .Bind<&TReport::cGrandTotal>("cGrandTotal")
                                    .Bind<&TReport::bWhile>("bWhile")
                                    .Bind<&TReport::bFor>("bFor")
                                    .Bind<&TReport::bSkip>("bSkip")
                                    .Bind<&TReport::bInit>("bInit")
                                    .Bind<&TReport::bEnd>("bEnd")
                                    .Bind<&TReport::bStartPage>("bStartPage")
                                    .Bind<&TReport::bEndPage>("bEndPage")
                                    .Bind<&TReport::bStartLine>("bStartLine")
                                    .Bind<&TReport::bEndLine>("bEndLine")
                                    .Bind<&TReport::bStartGroup>("bStartGroup")
                                    .Bind<&TReport::bEndGroup>("bEndGroup")
                                    .Bind<&TReport::bChange>("bChange")
                                    .Bind<&TReport::bPostEnd>("bPostEnd")
                                    .Bind<&TReport::bPostPage>("bPostPage")
                                    .Bind<&TReport::bPostGroup>("bPostGroup");
  return info;
}

void RegisterReportFunctions(FunctionTable& table) {
  // Both functions return bare objects, whose fields scripts fill through the bindings.
  table.Register("TREPORT", [](Args) -> Value { return Value::FromObject(std::make_shared<TReport>()); });
  table.Register("TRCOLUMN", [](Args) -> Value { return Value::FromObject(std::make_shared<TRColumn>()); });
}

}  // namespace xb::kit
