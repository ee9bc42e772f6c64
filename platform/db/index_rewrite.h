// What the index files of this folder share (not for use outside platform/db): building the tags
// of an index bag from the records of a work area (index_order.cpp), used by the orders and by the
// area-level index operations (index_commands.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"

namespace xb::db::index_rewrite {

// Walks every record of the area with GOTO and puts the area back afterwards [I1].
class RecordWalk {
 public:
  explicit RecordWalk(WorkArea& area) : area_(area), saved_(area.Save()) {}
  ~RecordWalk() { area_.Restore(saved_); }

 private:
  WorkArea& area_;
  WorkArea::Position saved_;
};

// What a rewrite of a bag needs for one tag: its definition and either its compiled expressions
// (keys computed from the records) or the keys it already holds.
struct TagPlan {
  TagDef def;
  expr::ExpressionRef key;
  expr::ExpressionRef cond;
  bool recompute = true;
  KeyList held{1};
};

// The structural index of the table at `table_path`: its name with ".cdx", as the disk has it.
std::string StructuralPathOf(const std::string& table_path);

// Compiles a tag's key or FOR expression `text` in restricted mode into `out` (reset when empty).
Status CompileFor(const std::string& file, const std::string& tag, const char* what,
                  const std::string& text, expr::ExpressionRef* out);

// The shape of a key on a blank record (the phantom), as INDEX ON fixes it.
// `char_len` > 0: the length an existing character tag keeps.
Result<KeyShape> BlankShape(WorkArea& area, const expr::ExpressionRef& key, const std::string& file,
                            const std::string& tag, int char_len = 0);

// The index bags of the area's orders, each once, in order.
std::vector<std::shared_ptr<IndexBag>> BagsOf(WorkArea& area);

// Replaces the area's orders by those of `bags` and makes `focus` controlling (record order when
// empty or gone). Returns the first failure; the orders that could be made stay.
Status Reattach(WorkArea& area, const std::vector<std::shared_ptr<IndexBag>>& bags,
                const std::string& focus);

// The tag name of the controlling order; "" in record order.
std::string FocusName(WorkArea& area);

// Rewrites `bag` with `plans` [I3]: one pass over the records computes every key to recompute.
Status RewriteBag(WorkArea& area, IndexBag& bag, std::vector<TagPlan>& plans);

// The plans of every tag of `bag`: keys recomputed from the records when `recompute`, else kept.
Status PlansOf(WorkArea& area, IndexBag& bag, bool recompute, std::vector<TagPlan>* plans);

}  // namespace xb::db::index_rewrite
