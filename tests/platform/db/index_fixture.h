// A work-area fixture with the index engine installed: the runtime and index functions registered,
// compound indexes opened with their tables, INDEX ON in one call and the consistency check.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/db/cdx_check.h"
#include "platform/db/index_order.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {

class IndexFixture : public WorkAreaFixture {
 protected:
  void SetUp() override {
    WorkAreaFixture::SetUp();
  }

  void Index(WorkArea& a, const std::string& tag, const std::string& key, const std::string& cond = "",
             bool unique = false, bool descending = false, const std::string& bag = "") {
    const Status s = IndexOn(a, {tag, key, cond, unique, descending, bag});
    ASSERT_TRUE(s.ok()) << s.ToString();
  }
  // Every tag of the area agrees with the records.
  void ExpectConsistent(WorkArea& a, const std::string& when) {
    const auto problems = CheckIndexes(a);
    EXPECT_TRUE(problems.empty()) << when << ": " << problems.front();
  }
};

}  // namespace xb::db::testing
