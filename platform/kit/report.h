// The report engine behind the kit's report class: TReport lays out columns (TRColumn) whose
// widths are counted in characters, prints a line per record with page breaks, header, title and
// footer lines on every page, page numbers, group totals, page totals and a grand total, on a
// printer (TPrinter's device) or into a text file.
//
// Page layout, top to bottom: the margin (0.2 inch on a printer), the header lines, the title
// lines, a rule, the column titles, a rule, the record lines; at the foot, above the bottom
// margin, the page total (when a column totals and page totals are on) and the footer lines. A
// record whose lines would reach into the foot goes to the next page. The last page carries no
// page total: the group and grand totals that close the report take its room, so a report
// whose records fill their last page exactly needs no page for the grand total alone. A totals
// line's label (cPageTotal, cGrandTotal, a group's) stands before the first total column, or on
// a line of its own above the totals when the first column totals. Header, title and footer
// lines and column data are texts or code blocks; a block is evaluated with the report as its
// argument, so {|o| "Página " + LTRIM(STR(o:nPage))} numbers pages.
//
// The blocks, each given the report (the group blocks also the group's number, 1 the outermost),
// at these moments:
//   bInit            before the first record;
//   bStartPage       a page begins, before its header lines;
//   bStartGroup      a group begins (on the page that will hold it), before its header line;
//   bStartLine       a record's lines begin (after any page break they need);
//   bEndLine         a record is printed;
//   bChange          the report has skipped to the next record (also the skip that finds none);
//   bEndGroup        a group ends (on the page that takes its total line), before that line;
//   bPostGroup       a group has ended, after its total line;
//   bEndPage         a page ends, after its foot (page total, footer lines), still on the page;
//   bPostPage        the page has gone to the output;
//   bEnd             after the closing totals, still on the last page (not when cancelled);
//   bPostEnd         the output has ended and the document is written (not when cancelled,
//                    nor when the output failed).
// Groups end inner first and begin outer first; those still open end after the last record.
//
// Widths: the unit is the width of the character pattern ("B") in the standard font (font 1);
// a column of nWidth characters is nWidth units wide and columns are one unit apart. The report
// is centred between the margins. In a text file a unit is one character and a line one line;
// its page is the report's width plus ten units, pages end with a form feed, lines with CR LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/kit/print_device.h"
#include "platform/os/status.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb::kit {

class TFont;
class TPen;
class TPrinter;

// Where a report's pages go.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  // Logical units per inch; 0 for a text file (units are characters and lines).
  virtual int Dpi() const = 0;
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual bool Landscape() const = 0;
  // Takes effect from the next page.
  virtual void SetLandscape(bool landscape) = 0;
  // A text file's page is as wide as it is told; devices ignore it.
  virtual void FitWidth(int width) {}
  virtual int TextWidth(std::string_view text, const gui::Font& font) const = 0;
  virtual int LineHeight(const gui::Font& font) const = 0;
  virtual void StartPage() = 0;
  virtual void EndPage() = 0;
  // Text whose cell's top-left corner is at (x, y).
  virtual void Text(int x, int y, std::string_view text, const gui::Font& font) = 0;
  // A horizontal rule from x1 to x2 on the line whose top is y.
  virtual void Rule(int x1, int x2, int y, const gui::Font& font) = 0;
  // The same rule drawn with `pen`; an output that draws no pens draws the plain rule.
  virtual void RuleWithPen(int x1, int x2, int y, const gui::Font& font, const gui::Pen& pen) {
    (void)pen;
    Rule(x1, x2, y, font);
  }
  virtual os::Status End() = 0;
};

// Draws on the printer's device (borrowed: the printer outlives the output). REQUIRES: the
// printer has a device (hDC() != 0).
std::unique_ptr<ReportOutput> MakePrinterOutput(TPrinter& printer);
// Writes the pages as text (Windows-1252 bytes) to `linux_path`, atomically, at End.
std::unique_ptr<ReportOutput> MakeTextFileOutput(std::string linux_path, int lines_per_page = 66);

// Alignment numbers as the report takes them.
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignCenter = 3;

class TRColumn : public Object {
 public:
  const ClassInfo& Class() const override;

  std::vector<Value> aTitle;  // title lines: texts or blocks
  std::vector<Value> aData;   // data lines: blocks (or fixed values)
  int nWidth = 0;             // characters; 0: the longest title line
  std::string cPicture;       // TRANSFORM picture for the data, "" for none
  bool lTotal = false;        // totals of the first data line's numbers
  Value bTotalExpr;           // what is totalled instead of the data, when a block
  int nPad = 0;               // 0: numbers right, others left; else kAlign*
  int nFont = 1;              // font number of the data
  int nDecimals = 0;          // decimals of the totals: the most any totalled value had

  double nTotal = 0;       // grand total
  double nPageTotal = 0;
  double nGroupTotal = 0;
  int nCol = 0;            // left edge, set by the layout (logical units)
  int nSize = 0;           // width in logical units, set by the layout
  int title_align_ = kAlignLeft;  // the titles' alignment when nPad is 0, from the first record
};

// A group: records with the same value of bGroup, with a header line before and a total line
// after them.
struct ReportGroup {
  Value bGroup;    // block giving the group's value
  Value bHeader;   // text or block: the header line ("" none)
  Value bFooter;   // text or block: the label of the total line ("" none and no total line)
  bool lEject = false;  // each group starts a page
  std::string value_;   // current value (as text)
  std::vector<double> totals_;  // per column
};

class TReport : public Object {
 public:
  const ClassInfo& Class() const override;

  // Layout results.
  enum class Fit { kStable, kNeedsLandscape, kTooWide, kNoColumns };

  std::vector<Value> aTitle, aHeader, aFooter;
  int nTitleAlign = kAlignCenter;
  int nHeaderAlign = kAlignLeft;
  int nFooterAlign = kAlignLeft;
  std::vector<std::shared_ptr<TFont>> aFont;  // font 1 is the standard font
  std::vector<std::shared_ptr<TPen>> aPen;    // pen 1 draws the rules (none: a thin black line)
  std::vector<std::shared_ptr<TRColumn>> aColumns;
  std::vector<ReportGroup> aGroups;
  std::string cCharPattern = "B";
  std::string cPageTotal;   // label of the page total line
  std::string cGrandTotal;  // label of the grand total line
  bool lPageTotal = true;
  bool lAutoLand = true;
  bool lSummary = false;    // totals only, no record lines
  bool lAllowWide = false;  // print a report wider than the page all the same (the user agreed)

  // Blocks (the moments above); bWhile and bSkip default to the work area's !EOF() and DBSKIP(1).
  Value bWhile, bFor, bSkip, bInit, bEnd, bStartPage, bEndPage, bStartLine, bEndLine;
  Value bStartGroup, bEndGroup, bChange, bPostEnd, bPostPage, bPostGroup;

  int nPage = 0;
  int nRow = 0;        // top of the next line (logical units)
  int nCounter = 0;    // records printed
  bool lBreak = false; // set to stop printing (a cancelled report)
  bool lNarrow = false;
  bool lStable = false;
  int nWidth = 0;      // the report's width (logical units)
  int nSeparator = 0;
  int nLeftMargin = 0;

  // The report draws on `output` (owned from here on).
  void SetOutput(std::unique_ptr<ReportOutput> output);
  ReportOutput* output() const { return output_.get(); }

  // Computes the layout. kNeedsLandscape: the report is wider than a portrait page and turns
  // itself narrow (the caller switches the output to landscape and calls again); kTooWide: it
  // does not fit even so (unless lAllowWide: then it is stable and runs off the page's right).
  Fit Stabilize();
  // Prints every record (stabilising first; a report that does not fit prints nothing and
  // answers false). Ends the output and answers whether the pages were written.
  bool Play();
  // The status of the output's end (why Play answered false).
  const os::Status& status() const { return status_; }

 private:
  const gui::Font& FontOf(int n) const;
  std::string TextOf(const Value& v);
  void PrintAligned(const std::vector<Value>& lines, int align);
  void StartPage();
  void EndPage(bool last);
  bool HasTotals() const;
  // Whether a totals line's label fits before the first total column.
  bool LabelBesideTotals(const std::string& label) const;
  // The lines a totals block takes: the rule and the totals, and the label's own line when it
  // does not fit beside them.
  int TotalsLines(const std::string& label) const;
  int FootHeight() const;
  // Whether `lines` more lines fit above the foot (the page total's room kept free) or, on the
  // last page, above the footer lines (the last page has no page total).
  bool Fits(int lines) const;
  bool FitsOnLastPage(int lines) const;
  void PrintRecord();
  void PrintTotals(const std::string& label, const std::vector<double>& totals);
  void Rule();
  // Runs a group block with the report and the group's number (index + 1).
  void RunGroupBlock(const Value& block, std::size_t group);
  // Starts a new page unless a totals block of `lines` fits on this one. `closing`: the lines
  // the report's closing totals still take; when they all fit on this page as the last one,
  // they may also take the page total's room.
  void MakeRoomForTotals(int lines, int closing = 0);
  // Ends the groups from the innermost down to `first`: their end blocks and total lines.
  // `closing` as above, less the lines printed.
  void CloseGroups(std::size_t first, int& closing);
  void NewLine(int lines = 1);

  std::unique_ptr<ReportOutput> output_;
  gui::FontPtr default_font_;
  int line_height_ = 0;
  int bottom_ = 0;
  bool in_page_ = false;
  os::Status status_;
};

// Registers TREPORT and TRCOLUMN for expressions (objects to read and set by name).
void RegisterReportFunctions(FunctionTable& table);

}  // namespace xb::kit
