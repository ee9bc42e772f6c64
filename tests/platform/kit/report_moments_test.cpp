// When the report's blocks run: each block and each page, group line and total as the output
// meets them, in order, across page breaks inside a group and before a group's header or total
// line; and the rules drawn with the report's first pen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/brush.h"
#include "platform/kit/report.h"
#include "platform/xbase/codeblock.h"

namespace xb::kit {
namespace report_moments {

// Pages of `lines` lines of characters that note, in one list with the report's blocks, each
// page's start and end, the group and total lines and the output's end; and each rule's pen.
class NotingOutput final : public ReportOutput {
 public:
  NotingOutput(std::vector<std::string>& log, int lines) : log_(log), lines_(lines) {}
  int Dpi() const override { return 0; }
  int PageWidth() const override { return 60; }
  int PageHeight() const override { return lines_; }
  bool Landscape() const override { return false; }
  void SetLandscape(bool) override {}
  int TextWidth(std::string_view text, const gui::Font&) const override {
    return static_cast<int>(text.size());
  }
  int LineHeight(const gui::Font&) const override { return 1; }
  void StartPage() override { log_.push_back("page starts"); }
  void EndPage() override { log_.push_back("page ends"); }
  void Text(int, int, std::string_view text, const gui::Font&) override {
    if (text.starts_with("Grupo") || text.starts_with("Total")) log_.emplace_back(text);
  }
  void Rule(int, int, int, const gui::Font&) override { rule_pens.push_back("plain"); }
  void RuleWithPen(int, int, int, const gui::Font&, const gui::Pen& pen) override {
    rule_pens.push_back(std::to_string(pen.width()) + " " + std::to_string(pen.color()));
  }
  os::Status End() override {
    log_.push_back("output ends");
    return os::Status::Ok();
  }

  std::vector<std::string> rule_pens;

 private:
  std::vector<std::string>& log_;
  int lines_;
};

// Records 1 to `rows`, those up to `last_of_a` in zone "A", the others in "B": a name and a
// totalled amount, one group per zone with a header and a total line, no page totals, every
// block noting itself.
struct ZoneReport {
  std::shared_ptr<TReport> report = std::make_shared<TReport>();
  std::vector<std::string> log;
  NotingOutput* output = nullptr;
  int record = 1;
  int cancel_after = 0;  // the user cancels once this record is printed (0: never)

  ZoneReport(int rows, int last_of_a, int page_lines) {
    auto zone = [this, last_of_a] { return std::string(record <= last_of_a ? "A" : "B"); };
    auto block = [](std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); };
    auto note = [this, block](std::string what) {
      return block([this, what](Args a) {
        log.push_back(what + (a.size() > 1 ? " " + std::to_string(static_cast<int>(a[1].num())) : ""));
        return Value();
      });
    };
    report->aTitle = {Value::Text("Ventas")};
    report->aHeader = {};
    report->lPageTotal = false;
    report->cGrandTotal = "Total general";
    auto name = std::make_shared<TRColumn>();
    name->aTitle = {Value::Text("Nombre")};
    name->aData = {block([this](Args) { return Value::Text("Cliente " + std::to_string(record)); })};
    name->nWidth = 14;
    auto amount = std::make_shared<TRColumn>();
    amount->aTitle = {Value::Text("Importe")};
    amount->aData = {block([this](Args) { return Value::Num(record, 4, 0); })};
    amount->nWidth = 7;
    amount->lTotal = true;
    report->aColumns = {name, amount};
    ReportGroup group;
    group.bGroup = block([zone](Args) { return Value::Text(zone()); });
    group.bHeader = block([zone](Args) { return Value::Text("Grupo " + zone()); });
    group.bFooter = block([this](Args) {
      // The total line closes the zone of the record printed last.
      return Value::Text("Total " + aGroupValue());
    });
    report->aGroups = {group};
    report->bWhile = block([this, rows](Args) { return Value::Logical(record <= rows); });
    report->bSkip = block([this](Args) {
      ++record;
      return Value();
    });
    report->bInit = note("init");
    report->bStartPage = block([this](Args) {
      log.push_back("start page " + std::to_string(report->nPage));
      return Value();
    });
    report->bEndPage = block([this](Args) {
      log.push_back("end page " + std::to_string(report->nPage));
      return Value();
    });
    report->bPostPage = block([this](Args) {
      log.push_back("post page " + std::to_string(report->nPage));
      return Value();
    });
    report->bStartGroup = note("start group");
    report->bEndGroup = note("end group");
    report->bPostGroup = note("post group");
    report->bStartLine = block([this](Args) {
      log.push_back("line " + std::to_string(record));
      return Value();
    });
    report->bEndLine = block([this](Args) {
      if (record == cancel_after) report->lBreak = true;
      return Value();
    });
    report->bChange = note("change");
    report->bEnd = note("end");
    report->bPostEnd = note("post end");
    auto out = std::make_unique<NotingOutput>(log, page_lines);
    output = out.get();
    report->SetOutput(std::move(out));
  }

  std::string aGroupValue() const { return report->aGroups[0].value_; }
};

std::vector<std::string> Lines(int from, int to) {
  std::vector<std::string> lines;
  for (int n = from; n <= to; ++n) {
    lines.push_back("line " + std::to_string(n));
    lines.push_back("change");
  }
  return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ReportMomentsTest, BlocksRunAtTheirMomentsAcrossPagesAndGroups) {
  // A page of 12 lines: the title, the column titles between rules (4), then 8 lines.
  const std::vector<std::string> first_page = {"init", "page starts", "start page 1", "start group 1",
                                               "Grupo A"};
  struct Case {
    const char* name;
    int rows, last_of_a, cancel_after;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a page break inside zone A, zone B's total on page three",
       11, 9, 0,
       Join({first_page, Lines(1, 7),
             {"end page 1", "page ends", "post page 1", "page starts", "start page 2"},
             Lines(8, 9),
             {"end group 1", "Total A", "post group 1", "start group 1", "Grupo B"},
             Lines(10, 11),
             {"end page 2", "page ends", "post page 2", "page starts", "start page 3", "end group 1",
              "Total B", "post group 1", "Total general", "end", "end page 3", "page ends",
              "post page 3", "output ends", "post end"}})},
      {"zone B's header does not fit under zone A's total: it starts page two",
       7, 5, 0,
       Join({first_page, Lines(1, 5),
             {"end group 1", "Total A", "post group 1", "end page 1", "page ends", "post page 1",
              "page starts", "start page 2", "start group 1", "Grupo B"},
             Lines(6, 7),
             {"end group 1", "Total B", "post group 1", "Total general", "end", "end page 2",
              "page ends", "post page 2", "output ends", "post end"}})},
      {"cancelled after record 3: no group ends, no end blocks",
       11, 9, 3,
       Join({first_page, Lines(1, 3),
             {"end page 1", "page ends", "post page 1", "output ends"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneReport r(c.rows, c.last_of_a, 12);
    r.cancel_after = c.cancel_after;
    EXPECT_TRUE(r.report->Play());
    EXPECT_EQ(r.log, c.expected);
  }
}

TEST(ReportMomentsTest, TheRulesAreDrawnWithTheFirstPen) {
  {
    ZoneReport r(3, 3, 30);
    ASSERT_TRUE(r.report->Play());
    ASSERT_FALSE(r.output->rule_pens.empty());
    for (const std::string& pen : r.output->rule_pens) EXPECT_EQ(pen, "plain");
  }
  ZoneReport r(3, 3, 30);
  r.report->aPen = {TPen::New(gui::kPsSolid, 3, gui::Rgb(200, 0, 0)), TPen::New(gui::kPsSolid, 9, 0)};
  ASSERT_TRUE(r.report->Play());
  // Two under the heading on the one page, one above the group's total and one above the grand.
  ASSERT_EQ(r.output->rule_pens.size(), 4u);
  for (const std::string& pen : r.output->rule_pens) EXPECT_EQ(pen, "3 200");
}

}  // namespace report_moments
}  // namespace xb::kit
