/*
 * Edits which reports one user may reach, as a tree of report categories, sub-categories and
 * reports in which each report shows the level '0', '1' or '2'. USRINFORMES opens the three tables
 * exclusively, and AccessMap reads each report's current level into a working list. It then builds
 * the tree and, through the rights dialog's buttons, changes levels in both the list and the tree.
 * On saving, it writes the levels back into ACCESO1/ACCESO2, the user's access text, which holds
 * one three-character slot per user. CACCESOINFORME reads a level back from that text; with
 * `selected_user` it reads for the user whose map is open, kept in the context state.
 */
#include "framework/menus/report_access.h"

#include <functional>
#include <memory>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/menus/report_rights.h"
#include "framework/menus/report_tree.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/look/tree_builder.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace report_access {

using namespace xb::literals;

// Resource of the rights dialog.
constexpr int kDialog = 20046;
// ACCESO1 takes the first 200 characters of the access text and ACCESO2 takes the rest.
constexpr std::size_t kFirstFieldRoom = 200;

// The user being edited, set by USRINFORMES and read by ReportMapUser and CACCESOINFORME.
struct ReportAccessState {
  std::string user;
};
constinit ContextSlot<ReportAccessState> kReportAccessState("report access map");
ReportAccessState& State() { return CurrentContext().Get(kReportAccessState); }

std::string ReportField(db::WorkArea& area, std::string_view name) {
  return std::string(FieldNamed(area, name).AsText());
}
// Comparison form of codes: trimmed, in upper case.
std::string Key(std::string_view text) { return ToUpper(TrimBlanks(text)); }
std::string Description(db::WorkArea& area) {
  return std::string(TrimBlanks(ReportField(area, "DESCRIPC")));
}

// ACCESO1 and ACCESO2 form one access text, read together.
std::string AccessText(db::WorkArea& area) {
  return access_text::WithoutBlanks(ReportField(area, "ACCESO1") + ReportField(area, "ACCESO2"));
}

// Whether the entry exists in the running product: PRODUCTOS empty or true (a report also when
// it reads ".F.").
bool InProduct(db::WorkArea& area, bool report) {
  const std::string condition = ReportField(area, "PRODUCTOS");
  if (report && ToUpper(TrimBlanks(condition)) == ".F.") return true;
  return ConditionHolds(condition);
}

// The host's TI_COMPARE when it gives one; else the two codes, trimmed and in upper case, are
// equal.
bool SameCode(const Value& code, const Value& record_code) {
  // A TI_COMPARE result that is not logical counts as not equal.
  if (const std::optional<Value> r = CallIfRegistered("TI_COMPARE", {code, record_code})) {
    return r->IsLogical() && r->logical();
  }
  return Key(code.AsText()) == Key(record_code.AsText());
}

enum class Kind { kCategory = 1, kSubCategory = 2, kReport = 3 };

// A node of the map and what it stands for.
struct MapNode {
  std::shared_ptr<ui::TTreeItem> item;
  Kind kind;
  // Headings keep an empty `report`; sub-category and report nodes keep their SUBCAT key, which is
  // empty for reports directly under a category.
  std::string category, subcat, report;  // keys: trimmed, upper case
};

// The working list: one entry per report.
struct ReportLevel {
  std::string report, category, subcat;
  // Level as read at Prepare, '0' when the table gave none; the buttons change it and Save writes
  // it.
  char level = '0';
  uint32_t recno = 0;
};

// Holds the three work areas by reference, so they must stay open while the map lives; Prepare
// must run before BuildTree, and BuildTree before SetLevel, NodeOf and Save.
class AccessMap {
 public:
  AccessMap(db::WorkArea& categories, db::WorkArea& subcats, db::WorkArea& reports,
            std::string user)
      : categories_(categories), subcats_(subcats), reports_(reports), user_(std::move(user)) {}

  // Fills the working list; false (after the message) when there is no report category.
  bool Prepare() {
    // The orders the Seek calls below and in BuildTree rely on.
    categories_.SetOrder(3);
    subcats_.SetOrder(2);
    reports_.SetOrder(5);
    for (reports_.GoTop(); !reports_.Eof(); reports_.Skip(1)) {
      // The level starts as the first character of what CACCESOINFORME gives for the user being
      // edited.
      const std::string level = CACCESOINFORME(reports_.alias(), {}, /*selected_user=*/true);
      levels_.push_back({Key(ReportField(reports_, "INFORME")), Key(ReportField(reports_, "CATEGORIA")),
                         Key(ReportField(reports_, "SUBCAT")), level.empty() ? '0' : level[0],
                         reports_.RecNo()});
    }
    // A soft seek of "I" puts the categories at the first key from "I" on; BuildTree starts from
    // this position.
    categories_.Seek(Value::Text("I"), /*soft=*/true);
    if (categories_.Eof()) {
      ui::MSGSTOP(Value::Text("No existen categorías."_w), Value::Text(" Atención"_w));
      return false;
    }
    return true;
  }

  std::shared_ptr<ui::TLinkList> BuildTree() {
    auto root = ui::TREEBEGIN();
    // Only consecutive categories whose INFDOC is "I" are shown; the loop ends at the first other
    // one.
    for (; !categories_.Eof() && Key(ReportField(categories_, "INFDOC")) == "I";
         categories_.Skip(1)) {
      if (!InProduct(categories_, /*report=*/false)) continue;
      const Value category = FieldNamed(categories_, "CATEGORIA");
      Add(ui::_TREEITEM(Description(categories_), kHeadingOpened, kHeadingClosed),
          Kind::kCategory, category, Value::Text(""), "");
      // A category's sub-level opens only with its first child, so a heading with no shown reports
      // or sub-categories gets no empty level; every TREEBEGIN here is matched by the TREEEND
      // below.
      bool opened = false;
      const auto open_once = [&opened] {
        if (!opened) ui::TREEBEGIN();
        opened = true;
      };
      // Reports with a blank SUBCAT come directly under the category, before its sub-categories.
      AddReports(category, std::nullopt, open_once);
      for (subcats_.Seek(category, /*soft=*/true);
           !subcats_.Eof() && SameCode(category, FieldNamed(subcats_, "CATEGORIA"));
           subcats_.Skip(1)) {
        if (!InProduct(subcats_, /*report=*/false)) continue;
        open_once();
        const Value subcat = FieldNamed(subcats_, "SUBCAT");
        Add(ui::_TREEITEM(Description(subcats_), kHeadingOpened, kHeadingClosed),
            Kind::kSubCategory, category, subcat, "");
        bool sub_opened = false;
        AddReports(category, subcat, [&sub_opened] {
          if (!sub_opened) ui::TREEBEGIN();
          sub_opened = true;
        });
        if (sub_opened) ui::TREEEND();
      }
      if (opened) ui::TREEEND();
    }
    ui::TREEEND();
    return root;
  }

  // Sets `level` on every report node for which `which` holds, in the list and in the picture.
  void SetLevel(char level, const std::function<bool(const MapNode&)>& which) {
    for (const MapNode& node : nodes_) {
      if (node.kind != Kind::kReport || !which(node)) continue;
      // Every list entry with this report code takes the level, since Save looks levels up by
      // code.
      for (ReportLevel& r : levels_) {
        if (r.report == node.report) r.level = level;
      }
      ShowLevel(*node.item, level);
    }
  }

  // Linear search by pointer; nullptr for any item the map did not add.
  const MapNode* NodeOf(const ui::TTreeItem* item) const {
    for (const MapNode& node : nodes_) {
      if (node.item.get() == item) return &node;
    }
    return nullptr;
  }

  // The reports of the branch of `node` (see the header of the buttons 403 to 405).
  static std::function<bool(const MapNode&)> Branch(const MapNode& node) {
    // A category, or a report directly under it, stands for the whole category, sub-categories
    // included; a sub-category or a report in one stands for that sub-category only.
    const bool whole_category =
        node.kind == Kind::kCategory || (node.kind == Kind::kReport && node.subcat.empty());
    return [whole_category, category = node.category, subcat = node.subcat](const MapNode& r) {
      return r.category == category && (whole_category || r.subcat == subcat);
    };
  }

  bool Save() {
    struct Change {
      uint32_t recno;
      std::string first, rest;
    };
    std::vector<Change> changes;
    // Total room of the access text: 200 plus the width of ACCESO2.
    const std::size_t room = kFirstFieldRoom + FieldRoom(reports_, "ACCESO2");
    // Restores the reports table's place after the scan.
    KeepPlace kept(reports_);
    reports_.SetOrder(5);
    for (reports_.GoTop(); !reports_.Eof(); reports_.Skip(1)) {
      const std::string report = Key(ReportField(reports_, "INFORME"));
      char level = '0';
      for (const ReportLevel& r : levels_) {
        if (r.report == report) level = r.level;
      }
      std::string text = AccessText(reports_);
      const std::string slot = user_ + level;
      // When FindSlot places user "CD" at 3 in "AB1CD2", level '0' turns the text into "AB1CD0";
      // when there is no slot, "CD0" is appended.
      const std::size_t at = access_text::FindSlot(text, user_, 3);
      if (at == std::string::npos) {
        text += slot;
      } else {
        // The width is capped so that a slot cut short at the end of the text is replaced whole.
        text.replace(at, std::min<std::size_t>(3, text.size() - at), slot);
      }
      // Too long for the two fields: nothing has been written yet, so the whole save is abandoned.
      if (text.size() > room) {
        ui::MSGSTOP(Value::Text(std::string("No caben más usuarios en los accesos del informe "_w) +
                                std::string(TrimBlanks(ReportField(reports_, "INFORME"))) + " (" +
                                std::string(TrimBlanks(ReportField(reports_, "DESCRIPC"))) +
                                std::string("). No se ha guardado ningún cambio."_w)),
                    Value::Text(" Atención"_w));
        return false;
      }
      std::string first = text.substr(0, std::min(kFirstFieldRoom, text.size()));
      std::string rest = text.size() > kFirstFieldRoom ? text.substr(kFirstFieldRoom) : "";
      // Only records whose fields really change are written.
      if (first != TrimTrailingBlanks(ReportField(reports_, "ACCESO1")) ||
          rest != TrimTrailingBlanks(ReportField(reports_, "ACCESO2"))) {
        changes.push_back({reports_.RecNo(), std::move(first), std::move(rest)});
      }
    }
    std::vector<uint32_t> records;
    for (const Change& c : changes) records.push_back(c.recno);
    // Writes the changes, in the order they were collected, through WriteLockedRecords and returns
    // what it reports.
    return WriteLockedRecords(reports_, records, [&](std::size_t i) {
      PutNamed(reports_, "ACCESO1", Value::Text(changes[i].first));
      PutNamed(reports_, "ACCESO2", Value::Text(changes[i].rest));
    });
  }

 private:
  void Add(std::shared_ptr<ui::TTreeItem> item, Kind kind, const Value& category,
           const Value& subcat, std::string report) {
    nodes_.push_back({std::move(item), kind, Key(category.AsText()), Key(subcat.AsText()),
                      std::move(report)});
  }

  // The reports of `category` without sub-category (no `subcat`) or of the sub-category.
  void AddReports(const Value& category, const std::optional<Value>& subcat,
                  const std::function<void()>& open_level) {
    // A sub-category's reports are sought with the category and sub-category codes joined; reports
    // without one are sought with the category alone.
    const Value key =
        subcat ? Value::Text(std::string(category.AsText()) + std::string(subcat->AsText()))
               : category;
    // The scan stops at the first record of another category or with a different SUBCAT, or, with
    // no `subcat`, at the first record with a non-blank SUBCAT.
    for (reports_.Seek(key, /*soft=*/true);
         !reports_.Eof() && SameCode(category, FieldNamed(reports_, "CATEGORIA")) &&
         (subcat ? SameCode(*subcat, FieldNamed(reports_, "SUBCAT"))
                 : TrimBlanks(ReportField(reports_, "SUBCAT")).empty());
         reports_.Skip(1)) {
      if (!InProduct(reports_, /*report=*/true)) continue;
      open_level();
      const std::string report = Key(ReportField(reports_, "INFORME"));
      char level = '0';
      for (const ReportLevel& r : levels_) {
        if (r.report == report) level = r.level;
      }
      auto item = ui::_TREEITEM(Description(reports_));
      // The report's code as the item's cargo.
      item->Cargo = Value::Text(report);
      ShowLevel(*item, level);
      Add(item, Kind::kReport, category, FieldNamed(reports_, "SUBCAT"), report);
    }
  }

  db::WorkArea& categories_;
  db::WorkArea& subcats_;
  db::WorkArea& reports_;
  std::string user_;
  std::vector<ReportLevel> levels_;
  std::vector<MapNode> nodes_;
};

}  // namespace report_access

// Empty until USRINFORMES has picked a user.
std::string ReportMapUser() { return report_access::State().user; }

std::string CACCESOINFORME(std::string_view alias, const Value& report, bool selected_user,
                           bool seek) {
  using namespace report_access;
  // Either the user being edited in the map or the logged-in user.
  const std::string who =
      Key(selected_user ? std::string_view(State().user) : CCODUSER().AsText());
  // The supervisor, or LKUDREL(), gets level "2" without the table being read.
  if (who == kSupervisorCode || LKUDREL().AsLogical(false)) return "2";
  db::WorkArea* area = AreaNamed(alias);
  if (area == nullptr) return "0";
  if (seek) {
    const Value wanted = report.IsText() ? report : FieldNamed(*area, "INFORME");
    // An exact search for the code in upper case; when it is not found, the level is "0".
    if (!area->Seek(Value::Text(ToUpper(wanted.AsText())), /*soft=*/false)) return "0";
  }
  const std::string text = AccessText(*area);
  const std::size_t at = access_text::FindSlot(text, who, 3);
  // No slot for the user, or a slot without its third character, gives "0".
  if (at == std::string::npos || at + 2 >= text.size()) return "0";
  return std::string(1, text[at + 2]);
}

bool USRINFORMES(const Value& users_browse, std::string_view users_alias) {
  using namespace report_access;
  const std::string user = ConfigurableUser(users_alias);
  // No user picked: nothing is opened and false is returned.
  if (user.empty()) return false;
  State().user = user;
  std::string categories_alias, subcats_alias, reports_alias;
  const ViewAddOptions in_reports = InFolder(CPATHINFORME());
  VIEWBEGIN();
  VIEWADD("Categor", &categories_alias, {"Categor"}, "EXCLUSIVE", in_reports);
  VIEWADD("SubCat", &subcats_alias, {"SubCat"}, "EXCLUSIVE", in_reports);
  VIEWADD("Informes", &reports_alias, {"Informe"}, "EXCLUSIVE", in_reports);
  // When the view does not open, there is no dialog, yet the result is still true.
  const int view = NOPENVIEW();
  if (view == 0) return true;
  db::WorkArea* categories = AreaNamed(categories_alias);
  db::WorkArea* subcats = AreaNamed(subcats_alias);
  db::WorkArea* reports = AreaNamed(reports_alias);
  if (categories != nullptr && subcats != nullptr && reports != nullptr) {
    AccessMap map(*categories, *subcats, *reports, user);
    if (map.Prepare()) {
      RightsDialog d;
      d.resource = kDialog;
      d.label = "Listados e informes";
      d.header = "Arbol desglose de listados e informes";
      d.tree = map.BuildTree();
      // 400 to 402 set every report to '2', '1' or '0'.
      const auto every = [&map](char level) {
        return [&map, level](ui::TTreeItem*) {
          map.SetLevel(level, [](const MapNode&) { return true; });
        };
      };
      // 403 to 405 set the branch of the given item.
      const auto branch = [&map](char level) {
        return [&map, level](ui::TTreeItem* item) {
          if (const MapNode* node = map.NodeOf(item)) map.SetLevel(level, AccessMap::Branch(*node));
        };
      };
      const auto one = [&map](char level) {
        return [&map, level](ui::TTreeItem* item) {
          const MapNode* node = map.NodeOf(item);
          // 406 to 408 act only on a report item; headings and unknown items are ignored.
          if (node == nullptr || node->kind != Kind::kReport) return;
          map.SetLevel(level, [item](const MapNode& n) { return n.item.get() == item; });
        };
      };
      d.buttons = {{400, every('2')},  {401, every('1')},  {402, every('0')},
                   {403, branch('2')}, {404, branch('1')}, {405, branch('0')},
                   {406, one('2')},    {407, one('1')},    {408, one('0')}};
      d.save = [&map] { return map.Save(); };
      d.Run(users_browse);
    }
  }
  // Restores the work areas when the view opened, whether or not the map was shown.
  RESTOREVIEW(view);
  return true;
}

void RegisterReportAccessFunctions(FunctionTable& table) {
  // Arguments: the users browse and the users alias, trimmed.
  table.Register("USRINFORMES", [](Args a) {
    return Value::Logical(USRINFORMES(a[0], TrimBlanks(a[1].AsText())));
  });
  // Arguments: alias, report code, selected user, seek.
  table.Register("CACCESOINFORME", [](Args a) {
    return Value::Text(CACCESOINFORME(TrimBlanks(a[0].AsText()), a[1], a[2].AsLogical(false),
                                      a[3].AsLogical(false)));
  });
}

}  // namespace xb::framework
