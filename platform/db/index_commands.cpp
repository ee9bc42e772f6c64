// The index operations of a work area: the structural index opened with its table, bags added
// and cleared, INDEX ON, REINDEX, a tag destroyed, an index repaired beside its table, and the
// checks of the indexes that writers stopped half-way left marked.
#include <algorithm>

#include "platform/db/cdx_check.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/index_rewrite.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"

namespace xb::db {

using index_rewrite::BagsOf;
using index_rewrite::BlankShape;
using index_rewrite::CompileFor;
using index_rewrite::FocusName;
using index_rewrite::PlansOf;
using index_rewrite::Reattach;
using index_rewrite::RecordWalk;
using index_rewrite::RewriteBag;
using index_rewrite::StructuralPathOf;
using index_rewrite::TagPlan;

// ---------------------------------------------------------------------------------------------
// Area-level operations

CdxOrder* ControllingCdxOrder(WorkArea& area) {
  // Null when the controlling order is not a CdxOrder; callers such as the scope functions then do
  // nothing.
  return dynamic_cast<CdxOrder*>(area.OrderAt(area.CurrentOrder()));
}

// A bag whose path string is already among the area's orders is not opened again; the comparison
// is of exact strings, so the same file spelled differently is opened a second time.
Status AddIndexBag(WorkArea& area, const std::string& path, bool structural) {
  auto bags = BagsOf(area);
  for (const auto& b : bags) {
    if (b->path == path) return Status::Ok();  // already open
  }
  auto opened = CdxFile::Open(path, {.read_only = area.table().read_only(), .shared = area.shared()});
  if (!opened.ok()) return opened.status();
  auto bag = std::make_shared<IndexBag>();
  bag->path = path;
  bag->structural = structural;
  bag->cdx = std::move(opened.value());
  // A bag with an unreadable tag header is refused before anything is attached, so the area keeps
  // its current orders.
  if (!bag->cdx->damaged_tags().empty()) {
    return Status::Corrupt(path, "index damaged, tag " + bag->cdx->damaged_tags().front() +
                                     ": its header cannot be read");
  }
  // A read-only file left marked by a stopped writer is attached as it is, since it cannot be
  // rewritten.
  if (bag->cdx->left_by_stopped_writer() && !bag->cdx->read_only()) {
    // [I6] A writer stopped in the middle of a change: every tag is rebuilt from the records.
    std::vector<TagPlan> plans;
    Status s = PlansOf(area, *bag, true, &plans);
    if (s.ok()) s = RewriteBag(area, *bag, plans);
    if (!s.ok()) return s;
  }
  // The focus is taken by tag name before Reattach, which clears every order and then restores the
  // focus by that name.
  const std::string focus = FocusName(area);
  // The structural bag goes first so its tags take the lowest order numbers.
  if (structural) {
    bags.insert(bags.begin(), bag);
  } else {
    bags.push_back(bag);
  }
  return Reattach(area, bags, focus);
}

Status OpenProductionIndex(WorkArea& area) {
  if (!area.table().HasProductionIndex()) return Status::Ok();
  const std::string path = StructuralPathOf(area.table().path());
  // A table that declares a structural index whose file is absent fails with OS code 2 instead of
  // opening without it.
  if (!os::CurrentEnv().FileExists(path)) {
    return Status::Os(2, path, "the table's structural index is missing");
  }
  return AddIndexBag(area, path, true);
}

Status ClearIndexBags(WorkArea& area) {
  // [I6] The bags closed here clear their marks: the table is written before they let go.
  (void)area.FlushRecord();  // a failure is raised there
  if (!area.table().read_only()) XB_DB_RETURN_IF_ERROR(area.table().Flush());
  auto bags = BagsOf(area);
  std::vector<std::shared_ptr<IndexBag>> keep;
  for (auto& b : bags) {
    if (b->structural) keep.push_back(b);
  }
  // Only structural bags survive; the empty focus leaves the area in record order.
  return Reattach(area, keep, "");
}

Status IndexOn(WorkArea& area, const IndexOnSpec& spec) {
  const std::string tag = ToUpperAscii(spec.tag);
  // An empty bag name means the tag goes into the table's structural index.
  const bool structural = spec.bag.empty();
  const std::string path = structural ? StructuralPathOf(area.table().path()) : spec.bag;
  if (area.table().read_only()) return Status::Make(StatusCode::kReadOnly, path, "table opened read-only");
  TagPlan plan;
  plan.def.name = tag;
  plan.def.key_expr = spec.key;
  plan.def.for_expr = spec.for_condition;
  plan.def.unique = spec.unique;
  plan.def.descending = spec.descending;
  XB_DB_RETURN_IF_ERROR(CompileFor(path, tag, "key expression", spec.key, &plan.key));
  XB_DB_RETURN_IF_ERROR(CompileFor(path, tag, "FOR condition", spec.for_condition, &plan.cond));
  {
    ScopedCurrent here(area.number());
    RecordWalk walk(area);
    auto shape = BlankShape(area, plan.key, path, tag);
    if (!shape.ok()) return shape.status();
    plan.def.shape = shape.value();
  }
  // The tag name is checked after the expressions compile; for example "CUSTOMERNAME" has 12
  // characters and is refused.
  if (tag.empty() || tag.size() > static_cast<std::size_t>(cdx::kDirectoryKeyLen)) {
    return Status::Make(StatusCode::kInvalid, path, "tag name \"" + spec.tag + "\" must have 1 to 10 characters");
  }

  auto bags = BagsOf(area);
  std::shared_ptr<IndexBag> bag;
  for (auto& b : bags) {
    if (b->path == path) bag = b;
  }
  if (!bag) {
    bag = std::make_shared<IndexBag>();
    bag->path = path;
    bag->structural = structural;
    if (os::CurrentEnv().FileExists(path)) {
      // If the existing file fails to open, cdx stays null and RewriteBag creates the file anew,
      // dropping the tags the damaged file held.
      auto opened = CdxFile::Open(path, {.read_only = false, .shared = area.shared()});
      if (opened.ok()) bag->cdx = std::move(opened.value());
      // A damaged file is replaced by the new one holding only this tag.
    }
    if (structural) {
      bags.insert(bags.begin(), bag);
    } else {
      bags.push_back(bag);
    }
  }
  std::vector<TagPlan> plans;
  // [I6] The keys of a file left by a stopped writer are not trusted: they are computed again.
  const bool untrusted = bag->cdx && bag->cdx->left_by_stopped_writer();
  XB_DB_RETURN_IF_ERROR(PlansOf(area, *bag, untrusted, &plans));
  bool replaced = false;
  // A tag of the same name is replaced where it stands; otherwise the new tag is appended.
  for (auto& p : plans) {
    if (p.def.name == tag) {
      p = std::move(plan);
      replaced = true;
      break;
    }
  }
  if (!replaced) plans.push_back(std::move(plan));
  // The orders hold the bag's tags: let go of them before the file changes under them.
  area.ClearOrders();
  Status s = RewriteBag(area, *bag, plans);
  // The table is marked as having a structural index only after that index was written
  // successfully.
  if (s.ok() && structural && !area.table().HasProductionIndex()) s = area.table().SetProductionIndex(true);
  // Reattach runs even after a failed rewrite; the rewrite's failure takes precedence over
  // Reattach's.
  Status r = Reattach(area, bags, tag);
  return s.ok() ? r : s;
}

Status Reindex(WorkArea& area) {
  auto bags = BagsOf(area);
  const std::string focus = FocusName(area);
  area.ClearOrders();
  Status first;
  // Every bag is rebuilt from the records; a failing bag does not stop the ones after it, and the
  // first failure is returned.
  for (auto& bag : bags) {
    std::vector<TagPlan> plans;
    Status s = PlansOf(area, *bag, true, &plans);
    if (s.ok()) s = RewriteBag(area, *bag, plans);
    if (!s.ok() && first.ok()) first = s;
  }
  Status r = Reattach(area, bags, focus);
  return first.ok() ? r : first;
}

Status DestroyOrder(WorkArea& area, std::string_view tag_name) {
  const std::string tag = ToUpperAscii(tag_name);
  auto bags = BagsOf(area);
  std::string focus = FocusName(area);
  // Destroying the controlling tag leaves the area in record order afterwards.
  if (ToUpperAscii(focus) == tag) focus.clear();
  for (auto& bag : bags) {
    // Only the first bag holding the tag is rewritten; the other tags keep the keys read from
    // their trees.
    if (!bag->cdx || !bag->cdx->FindTag(tag)) continue;
    std::vector<TagPlan> plans;
    XB_DB_RETURN_IF_ERROR(PlansOf(area, *bag, false, &plans));
    plans.erase(std::remove_if(plans.begin(), plans.end(), [&](const TagPlan& p) { return p.def.name == tag; }),
                plans.end());
    area.ClearOrders();
    Status s = RewriteBag(area, *bag, plans);
    Status r = Reattach(area, bags, focus);
    return s.ok() ? r : s;
  }
  // The file name in this status is empty.
  return Status::Make(StatusCode::kInvalid, "", "no order named " + tag);
}

Status RepairIndex(const std::string& dbf_path, const std::string& cdx_path) {
  // The definitions come from the tag headers; the damaged trees are never read.
  auto damaged = CdxFile::Open(cdx_path, {.read_only = false, .shared = false});
  if (!damaged.ok()) return damaged.status();
  auto bag = std::make_shared<IndexBag>();
  bag->path = cdx_path;
  bag->cdx = std::move(damaged.value());
  // Open the table without its index (which is what is damaged).
  SetProductionIndexOpener(nullptr);
  const int before = Areas().current();
  UseOptions options;
  options.new_area = true;
  const bool opened = Areas().Use(dbf_path, options);
  InstallIndexEngine();
  // Any failure of Use is reported as OS code 32 (in use).
  if (!opened) return Status::Os(32, dbf_path, "the table cannot be opened exclusive");
  WorkArea& area = *Areas().Current();
  const int number = area.number();
  std::vector<TagPlan> plans;
  Status s = PlansOf(area, *bag, true, &plans);
  if (s.ok()) s = RewriteBag(area, *bag, plans);
  // The bag is released before its area closes and the previously current area is selected again.
  bag.reset();
  Areas().Close(number);
  Areas().Select(before);
  return s;
}

std::vector<std::string> IndexesLeftByStoppedWriters(WorkArea& area) {
  std::vector<std::string> out;
  for (const auto& bag : BagsOf(area)) {
    // Only the bags attached as orders of this area are listed.
    if (bag->cdx && bag->cdx->left_by_stopped_writer()) out.push_back(bag->path);
  }
  return out;
}

std::vector<std::string> CheckIndexes(WorkArea& area) {
  std::vector<std::string> problems;
  ScopedCurrent here(area.number());
  for (int i = 1; i <= area.OrderCount(); ++i) {
    auto* o = dynamic_cast<CdxOrder*>(area.OrderAt(i));
    if (!o) continue;
    CdxTag* t = o->tag();
    if (!t) {
      problems.push_back("tag " + std::string(o->TagName()) + " is gone");
      continue;
    }
    // The tree structure is checked first; the key comparison is skipped for a tag whose tree
    // already has problems.
    const TagCheck check = CheckTagTree(*t);
    for (const auto& p : check.problems) problems.push_back(o->bag()->path + ": " + p);
    if (!check.ok()) continue;
    // The expected keys are computed from every record through the order's own key and FOR
    // expressions.
    KeyList expected(t->key_len());
    {
      RecordWalk walk(area);
      for (uint32_t r = 1; r <= area.RecCount(); ++r) {
        area.GoTo(r);
        auto k = o->CurrentKey();
        if (!k.ok()) {
          problems.push_back(k.status().ToString());
          break;
        }
        if (k.value()) expected.Add(*k.value(), r);
      }
    }
    // The expected keys are sorted with the tag's UNIQUE setting before CompareTagKeys reports
    // each difference with the tree.
    expected.Sort(t->unique());
    std::vector<std::string> diffs;
    CompareTagKeys(*t, expected, &diffs);
    for (const auto& d : diffs) problems.push_back(o->bag()->path + ": " + d);
  }
  return problems;
}

}  // namespace xb::db
