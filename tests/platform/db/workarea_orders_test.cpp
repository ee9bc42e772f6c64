// Navigation through a controlling order and the hooks that keep orders right, with an in-memory
// order on NAME standing in for an index tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

// Keys are the trimmed NAME of each record, read through the field host as an index key
// expression would read it.
class NameOrder final : public Order {
 public:
  // The keys are built at once, so the order can be walked as soon as AddOrder takes it. `log`
  // must outlive the order, because every hook and Rebuild appends to it.
  explicit NameOrder(WorkArea& area, std::vector<std::string>* log) : area_(area), log_(log) {
    Rebuild();
  }

  std::string_view TagName() const override { return "NOMBRE"; }
  std::string_view KeyExpression() const override { return "NAME"; }

  // First and Last give the record number of the lowest or highest key, and 0 when there are no
  // keys.
  uint32_t First() override { return keys_.empty() ? 0 : keys_.front().second; }
  uint32_t Last() override { return keys_.empty() ? 0 : keys_.back().second; }
  // Moves n places from recno's position in keys_, and gives 0 past either end. With keys A(3)
  // B(5) C(2) D(4) E(1), Skip(2, 1) gives 4 and Skip(3, -1) gives 0.
  uint32_t Skip(uint32_t recno, int64_t n) override {
    const int64_t i = IndexOf(recno) + n;
    return (i < 0 || i >= static_cast<int64_t>(keys_.size())) ? 0 : keys_[i].second;
  }
  // lower_bound on (key, 0) finds the first entry not below the key. Entries that start with the
  // key are matches, tried in order (last to first when `last`) until `visible` accepts one. If
  // none is accepted and `soft` is set, the search goes on from the first entry past the matches.
  // For example, "CZ" has no matches, so a soft seek returns D (record 4) with found false.
  SeekResult Seek(const Value& key, bool soft, bool last, const Visible& visible) override {
    const std::string k(key.AsText());
    auto starts = [&](const std::string& s) { return s.compare(0, k.size(), k) == 0; };
    auto it = std::lower_bound(keys_.begin(), keys_.end(), std::make_pair(k, uint32_t{0}));
    std::vector<size_t> matches;
    size_t i = it - keys_.begin();
    for (; i < keys_.size() && starts(keys_[i].first); ++i) matches.push_back(i);
    if (last) std::reverse(matches.begin(), matches.end());
    for (size_t m : matches) {
      if (visible(keys_[m].second)) return {keys_[m].second, true};
    }
    if (soft) {
      for (; i < keys_.size(); ++i) {
        if (visible(keys_[i].second)) return {keys_[i].second, false};
      }
    }
    return {};
  }
  // The 1-based position in keys_; a record with no entry gives 0.
  uint32_t KeyNo(uint32_t recno) override { return static_cast<uint32_t>(IndexOf(recno) + 1); }
  uint32_t KeyCount() override { return static_cast<uint32_t>(keys_.size()); }

  // Runs while the record still holds its old key, and removes exactly that (key, recno) pair. The
  // pair must be present for the erase to be valid. KeyChanged then reads the new key and inserts
  // it.
  Status KeyWillChange(uint32_t recno) override {
    const std::string key = CurrentKey();
    log_->push_back("will " + std::to_string(recno) + " " + key);
    keys_.erase(std::find(keys_.begin(), keys_.end(), std::make_pair(key, recno)));
    return {};
  }
  Status KeyChanged(uint32_t recno) override {
    const std::string key = CurrentKey();
    log_->push_back("changed " + std::to_string(recno) + " " + key);
    Insert(key, recno);
    return {};
  }
  // The key is read at the moment of the append, when NAME is still blank, so the log shows
  // "appended 6 " with an empty key.
  Status RecordAppended(uint32_t recno) override {
    const std::string key = CurrentKey();
    log_->push_back("appended " + std::to_string(recno) + " " + key);
    Insert(key, recno);
    return {};
  }
  // Reads every record straight from the DbfTable rather than through the field host, and trims
  // trailing spaces from field 1 (NAME). Both the constructor and PACK come through here.
  Status Rebuild() override {
    keys_.clear();
    DbfTable& table = area_.table();
    std::string record;
    for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
      table.ReadRecord(r, record);
      std::string key = table.GetValue(1, record).value().text();
      while (!key.empty() && key.back() == ' ') key.pop_back();
      Insert(key, r);
    }
    log_->push_back("rebuilt");
    return {};
  }

 private:
  // Reads NAME through the current field host. That only gives this order's record if its area is
  // the current one, which the expectation checks.
  std::string CurrentKey() {
    FieldHost* host = CurrentFieldHost();
    EXPECT_EQ(host->CurrentArea(), area_.number());  // rule 1: the area is current
    std::string key = host->GetField(host->CurrentArea(), 1).text();
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
  }
  // Keeps keys_ sorted by (name, recno), so equal names follow record order.
  void Insert(const std::string& key, uint32_t recno) {
    auto entry = std::make_pair(key, recno);
    keys_.insert(std::lower_bound(keys_.begin(), keys_.end(), entry), entry);
  }
  int64_t IndexOf(uint32_t recno) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i].second == recno) return static_cast<int64_t>(i);
    }
    return -1;
  }

  WorkArea& area_;
  std::vector<std::string>* log_;
  std::vector<std::pair<std::string, uint32_t>> keys_;
};

class WorkAreaOrders : public WorkAreaFixture {
 protected:
  // Records 1..5 named E C A D B: in NAME order 3 5 2 4 1.
  WorkArea& Named(const std::vector<int>& deleted = {}) {
    // Records are appended, named and deleted, then committed before the order is added. The
    // constructor's Rebuild therefore sees all five. AddOrder numbers this first order 1, and
    // clearing the log leaves each test only its own hook calls.
    CreateTable("t.dbf");
    WorkArea& area = Open("t.dbf");
    const char* names[] = {"E", "C", "A", "D", "B"};
    for (int i = 0; i < 5; ++i) {
      area.Append();
      area.PutField(0, Value::Int(i + 1));
      area.PutField(1, Value::Text(names[i]));
      if (std::find(deleted.begin(), deleted.end(), i + 1) != deleted.end()) area.Delete();
    }
    area.Commit();
    EXPECT_EQ(area.AddOrder(std::make_unique<NameOrder>(area, &log_)), 1);
    area.SetOrder(1);
    log_.clear();
    return area;
  }
  std::vector<std::string> log_;
};

TEST_F(WorkAreaOrders, NavigationWalksTheControllingOrder) {
  WorkArea& area = Named();
  std::vector<uint32_t> seen;
  // The loop ends on the phantom, record 6.
  for (area.GoTop(); !area.Eof(); area.Skip(1)) seen.push_back(area.RecNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{3, 5, 2, 4, 1}));
  EXPECT_EQ(area.RecNo(), 6u);
  area.Skip(-1);
  EXPECT_EQ(area.RecNo(), 1u);
  area.GoBottom();
  // The bottom is E (record 1); two keys back from it is C (record 2).
  area.Skip(-2);
  EXPECT_EQ(area.RecNo(), 2u);
  // From C, the third key, SKIP -5 passes the top. The area stops on A (record 3) with BOF set.
  area.Skip(-5);
  EXPECT_TRUE(area.Bof());
  EXPECT_EQ(area.RecNo(), 3u);

  // Order 0 is record order again.
  area.SetOrder(0);
  area.GoTop();
  area.Skip(1);
  EXPECT_EQ(area.RecNo(), 2u);
}

TEST_F(WorkAreaOrders, SetDeletedAppliesToOrderWalks) {
  Sets().deleted = true;
  // A and E (records 3 and 1) are hidden, so the walk is B C D, which is records 5, 2 and 4.
  WorkArea& area = Named({3, 1});
  std::vector<uint32_t> seen;
  for (area.GoTop(); !area.Eof(); area.Skip(1)) seen.push_back(area.RecNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{5, 2, 4}));
  area.GoBottom();
  EXPECT_EQ(area.RecNo(), 4u);
}

TEST_F(WorkAreaOrders, SeekFindsSkipsInvisibleAndSoftSeeks) {
  Sets().deleted = true;
  WorkArea& area = Named({5});
  struct Case {
    const char* name;
    const char* key;
    bool soft;
    bool found;
    uint32_t recno;
  };
  // Record 5 (B) is deleted and hidden. A hard seek that fails leaves the area on the phantom 6,
  // and so does a soft seek past the last key.
  const Case cases[] = {
      {"exact", "C", false, true, 2},
      {"missing, hard", "CZ", false, false, 6},
      {"missing, soft lands on the next key", "CZ", true, false, 4},
      {"match deleted and hidden", "B", false, false, 6},
      {"past every key, soft", "Z", true, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(area.Seek(Value::Text(c.key), c.soft), c.found);
    EXPECT_EQ(area.Found(), c.found);
    EXPECT_EQ(area.RecNo(), c.recno);
    EXPECT_EQ(area.Eof(), c.recno == 6);
  }
  // SKIP 0 counts as a move.
  area.Skip(0);
  EXPECT_FALSE(area.Found());  // movement clears FOUND()
}

TEST_F(WorkAreaOrders, WritesTellEveryOrderOldAndNewKeys) {
  WorkArea& area = Named();
  // Both writes to record 1 are held until the area moves. GO TOP then calls the hooks once, with
  // the old key E and the new key AA. AA sorts after A, so the top is record 3 and the next record
  // is 1.
  area.GoTo(1);
  area.PutField(1, Value::Text("AA"));
  area.PutField(0, Value::Int(9));
  EXPECT_TRUE(log_.empty());  // nothing is written before the area moves or commits
  area.GoTop();
  EXPECT_EQ(log_, (std::vector<std::string>{"will 1 E", "changed 1 AA"}));
  EXPECT_EQ(area.RecNo(), 3u);
  area.Skip(1);
  EXPECT_EQ(area.RecNo(), 1u);

  log_.clear();
  ASSERT_TRUE(area.Append());
  area.PutField(1, Value::Text("F"));
  area.Commit();
  // The append is announced with its blank key. The commit of NAME "F" then replaces the blank key
  // with F.
  EXPECT_EQ(log_, (std::vector<std::string>{"appended 6 ", "will 6 ", "changed 6 F"}));
  area.GoBottom();
  EXPECT_EQ(area.RecNo(), 6u);

  log_.clear();
  // DELETE calls both hooks even though the key stays F.
  area.Delete();
  EXPECT_EQ(log_, (std::vector<std::string>{"will 6 F", "changed 6 F"}));
  log_.clear();
  // PACK removes record 6 and rebuilds the order instead of calling per-record hooks. It leaves
  // the area at the top of the order, record 3.
  ASSERT_TRUE(area.Pack());
  EXPECT_EQ(log_, (std::vector<std::string>{"rebuilt"}));
  EXPECT_EQ(area.RecNo(), 3u);  // top of the order
}

// D is the fourth key of five, and the deleted C comes before it. With 2 as third argument,
// ADSKEYCOUNT gives 4 and ADSKEYNO gives 3. With 1, they give 5 and 4.
TEST_F(WorkAreaOrders, KeyCountAndKeyNoAsTheBrowseAsksThem) {
  Sets().deleted = true;
  WorkArea& area = Named({2});
  area.GoTo(4);  // D: keys A B C D E, C deleted
  auto call = [](const char* name, std::vector<Value> args) {
    return Functions().Find(name)->fn(Args(args)).num();
  };
  EXPECT_EQ(call("ADSKEYCOUNT", {Value(), Value(), Value::Int(2)}), 4);
  EXPECT_EQ(call("ADSKEYCOUNT", {Value(), Value(), Value::Int(1)}), 5);
  EXPECT_EQ(call("ADSKEYNO", {Value::Text("NOMBRE"), Value(), Value::Int(2)}), 3);
  EXPECT_EQ(call("ADSKEYNO", {Value::Text("NOMBRE"), Value(), Value::Int(1)}), 4);
  EXPECT_EQ(area.RecNo(), 4u);  // counting leaves the area where it was
  EXPECT_EQ(call("ADSKEYNO", {Value::Int(0), Value(), Value::Int(1)}), 4);

  const FunctionInfo* focus = Functions().Find("ORDSETFOCUS");
  std::vector<Value> none;
  // With no argument, ORDSETFOCUS gives the current tag. 0 switches to record order, and the tag
  // name is matched regardless of case.
  EXPECT_EQ(focus->fn(Args(none)).text(), "NOMBRE");
  std::vector<Value> zero = {Value::Int(0)};
  focus->fn(Args(zero));
  EXPECT_EQ(area.CurrentOrder(), 0);
  std::vector<Value> tag = {Value::Text("nombre")};
  focus->fn(Args(tag));
  EXPECT_EQ(area.CurrentOrder(), 1);

  // Report(true) lists each order with its tag, its key expression and whether it is the current
  // one.
  const AreaReport report = area.Report(true);
  ASSERT_EQ(report.orders.size(), 1u);
  EXPECT_EQ(report.orders[0].tag, "NOMBRE");
  EXPECT_EQ(report.orders[0].key, "NAME");
  EXPECT_TRUE(report.orders[0].current);
}

}  // namespace
}  // namespace xb::db::testing
