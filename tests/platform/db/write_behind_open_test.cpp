// A table whose files are being copied into place while their renames are still queued
// (platform/os/write_behind.h) opens with them: its memo file too, found by a name in another
// case, although the folder holds only its temporary name yet.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/os/write_behind.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

class WriteBehindOpen : public WorkAreaFixture {
 protected:
  void TearDown() override {
    (void)os::DisableWriteBehind();
    WorkAreaFixture::TearDown();
  }
};

TEST_F(WriteBehindOpen, ATableCopiedIntoPlaceOpensWithItsMemoBeforeTheRenames) {
  TableWith("src.dbf", 5);
  WorkArea& src = Open("src.dbf");
  src.GoTo(3);
  src.PutField(src.FieldIndex("NOTE"), Value::Text("the third note"));
  Areas().CloseAll();
  // One worker, so that the memo's rename comes well after the table's, which the open waits for.
  os::EnableWriteBehind(1);
  os::SetWriteBehindDelayForTesting(100000);
  ASSERT_TRUE(os::CopyFile(Path("src.dbf"), Path("t.dbf")).ok());
  ASSERT_TRUE(os::CopyFile(Path("src.fpt"), Path("T.FPT")).ok());
  ASSERT_GT(os::WriteBehindQueued(), 0u) << "nothing was queued";
  UseOptions options;
  options.new_area = true;
  ASSERT_TRUE(Areas().Use(Path("t.dbf"), options)) << "the table or its memo was not there";
  WorkArea& t = *Areas().Current();
  EXPECT_EQ(t.RecCount(), 5u);
  t.GoTo(3);
  EXPECT_EQ(std::string(t.GetField(t.FieldIndex("NOTE")).AsText()), "the third note");
  Areas().CloseAll();
  EXPECT_TRUE(os::WriteBehindBarrier().ok());
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

}  // namespace
}  // namespace xb::db::testing
