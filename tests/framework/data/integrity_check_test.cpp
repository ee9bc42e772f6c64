// The DBF header repair on tables written byte by byte: reserved descriptor bytes cleaned, the
// length made to agree with the header, and every damage that would make a repair lose or invent
// data refused and reported; the repair killed at each of its changes leaves the old table or the
// repaired one; the check over a folder asks first and names the tables it could not repair.
#include "framework/data/integrity_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/os/coding.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {
namespace {

using namespace xb::literals;

// A dBase III table as bytes: fields of the widths given (character fields "F1", "F2", ...),
// `records` live records of letters, the end byte, and reserved descriptor bytes as asked.
class DbfBytes {
 public:
  // Header length is 32 plus 32 per field plus 1 for the 0x0D terminator, and record length is 1
  // for the flag byte plus the widths. For {120}: header 65, record 121.
  DbfBytes(std::vector<int> widths, int records, bool dirty_reserved = false) {
    const int header_length = 32 + 32 * static_cast<int>(widths.size()) + 1;
    int record_length = 1;
    for (int w : widths) record_length += w;
    bytes_.assign(32, '\0');
    bytes_[0] = 0x03;
    bytes_[1] = 111;
    bytes_[2] = 8;
    bytes_[3] = 1;
    SetCount(records);
    SetHeaderLength(header_length);
    SetRecordLength(record_length);
    bytes_[29] = 0x03;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      std::string d(32, '\0');
      const std::string name = "F" + std::to_string(i + 1);
      d.replace(0, name.size(), name);
      d[11] = 'C';
      // A field's width goes in descriptor byte 16 as a single char.
      d[16] = static_cast<char>(widths[i]);
      if (dirty_reserved) {
        // The listed reserved bytes get 0xA5 so the repair has something to clean; a clean build
        // leaves them zero.
        for (int r : {18, 19, 24, 25, 26, 27, 28, 29, 30, 31}) d[r] = static_cast<char>(0xA5);
      }
      bytes_ += d;
    }
    // This terminator is the +1 counted in header_length.
    bytes_ += '\x0D';
    for (int r = 0; r < records; ++r) bytes_ += Record(record_length, r);
    // The end byte comes after the last record, so a correct file is header + count × record
    // length + 1 bytes.
    bytes_ += '\x1A';
  }
  // Each record is a space for the flag byte, then one letter repeated, cycling by record number:
  // n = 27 gives 'b'.
  static std::string Record(int record_length, int n) {
    return " " + std::string(record_length - 1, static_cast<char>('a' + n % 26));
  }
  // The setters only overwrite header bytes and return *this for chaining, so damage is made by a
  // header that disagrees with the records actually written.
  DbfBytes& SetCount(uint32_t n) {
    os::EncodeFixed32(bytes_.data() + 4, n);
    return *this;
  }
  // The value is stored low byte first at 8 and high byte at 9. For example, 4000 becomes 0xA0
  // then 0x0F.
  DbfBytes& SetHeaderLength(int n) {
    bytes_[8] = static_cast<char>(n & 0xFF);
    bytes_[9] = static_cast<char>(n >> 8);
    return *this;
  }
  DbfBytes& SetRecordLength(int n) {
    bytes_[10] = static_cast<char>(n & 0xFF);
    bytes_[11] = static_cast<char>(n >> 8);
    return *this;
  }
  DbfBytes& SetByte(std::size_t offset, char v) {
    bytes_[offset] = v;
    return *this;
  }
  DbfBytes& TruncateBy(std::size_t n) {
    bytes_.resize(bytes_.size() - n);
    return *this;
  }
  DbfBytes& Append(std::string_view more) {
    bytes_ += more;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class IntegrityCheck : public TableTest {
 protected:
  static TableInfoRepair Repair(const std::string& file) { return RepairTableInfo(file); }
};

TEST_F(IntegrityCheck, RepairsWhatItCanAndRefusesWhatWouldLoseOrInventData) {
  // Record length 121 (one field of 120): 100 bytes of garbage are less than a record.
  const std::vector<int> wide = {120};
  const DbfBytes good(wide, 3);
  const std::string& g = good.bytes();
  const std::size_t header = 32 + 32 + 1;
  const std::size_t expected = header + 3 * 121;
  struct Case {
    const char* name;
    std::string before;
    // An empty after means the file must equal before exactly.
    std::string after;  // "" = left exactly as it was
    bool written;
    int64_t expected_length;
    bool problem;
  };
  // Worked cases follow. Count 9 with a 50-byte tail holds only 3 whole records, so the count
  // drops to 3. Count 2 with 3 records expects 65 + 242 = 307 bytes, and cutting to that would
  // drop a record, so it is refused. A header cut at 52 expects 52 + 363 = 415. "Without the end
  // byte" still reports descriptors_written while leaving the bytes as they were.
  const Case cases[] = {
      {"a correct table stays byte for byte", g, "", true, static_cast<int64_t>(expected), false},
      {"dirty reserved bytes are cleaned", DbfBytes(wide, 3, true).bytes(), g, true,
       static_cast<int64_t>(expected), false},
      {"without the end byte at the exact length: left", DbfBytes(wide, 3).TruncateBy(1).bytes(),
       "", true, static_cast<int64_t>(expected), false},
      {"a wrong last byte becomes the end byte",
       DbfBytes(wide, 3).TruncateBy(1).Append("x").bytes(), g, true, static_cast<int64_t>(expected),
       false},
      {"100 bytes of garbage: cut to the records and the end byte",
       DbfBytes(wide, 3).Append(std::string(100, 'G')).bytes(), g, true,
       static_cast<int64_t>(expected), false},
      {"a count past the end comes down to the whole records held",
       DbfBytes(wide, 3).SetCount(9).TruncateBy(1).Append(std::string(50, 'p')).bytes(), g, true,
       static_cast<int64_t>(expected), false},
      {"a whole record past the count is not cut", DbfBytes(wide, 3).SetCount(2).bytes(), "", false,
       static_cast<int64_t>(header + 2 * 121), true},
      {"a short file is not a header", g.substr(0, 20), "", false, 0, true},
      {"header length 0", DbfBytes(wide, 3).SetHeaderLength(0).bytes(), "", false, 3 * 121, true},
      {"record length 0", DbfBytes(wide, 3).SetRecordLength(0).bytes(), "", false,
       static_cast<int64_t>(header), true},
      {"a header past the end of the file", DbfBytes(wide, 0).SetHeaderLength(4000).bytes(), "",
       false, 4000, true},
      {"a descriptor cut by the header length",
       DbfBytes(wide, 3).SetHeaderLength(32 + 20).SetByte(32 + 20, 'x').bytes(), "", false,
       32 + 20 + 3 * 121, true},
      {"no descriptor", DbfBytes({}, 0).SetRecordLength(5).bytes(), "", false, 33, true},
      {"widths that disagree with the record length",
       DbfBytes(wide, 3).SetByte(32 + 16, 20).bytes(), "", false, static_cast<int64_t>(expected),
       true},
  };
  // Each case gets its own file T1.DBF, T2.DBF, and so on, so no case reads an earlier one's
  // result.
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "T" + std::to_string(++n) + ".DBF";
    WriteFile(name, c.before);
    const TableInfoRepair r = Repair("C:\\" + name);
    const std::string after = ReadFile(name);
    EXPECT_EQ(after, c.after.empty() ? c.before : c.after) << c.name;
    EXPECT_EQ(r.descriptors_written, c.written) << c.name;
    EXPECT_EQ(static_cast<int64_t>(r.expected_length), c.expected_length) << c.name;
    EXPECT_EQ(r.length_before, static_cast<int64_t>(c.before.size())) << c.name;
    EXPECT_EQ(!r.problems.empty(), c.problem) << c.name;
    // The repair must not leave a ".~" file beside the table after success or refusal.
    EXPECT_EQ(Listing().find(".~"), std::string::npos) << c.name << ": no file left beside";
    if (!c.after.empty()) {
      // Only tables the repair changed are reopened, exclusively, to prove the result is readable.
      auto table = db::DbfTable::Open(Path(name), {.exclusive = true});
      EXPECT_TRUE(table.ok()) << c.name << ": the repaired table opens";
    }
  }
}

// The repaired table is the table as its users had it: its mode, its owner and group (checked
// when the test may give a file to another owner), and its link when it is one, whose file gets
// the repair.
TEST_F(IntegrityCheck, TheRepairKeepsTheTablesModeOwnerAndLink) {
  namespace fs = std::filesystem;
  // As root the file is given to other ids, 2345/2346, so keeping them proves something. Otherwise
  // it is chowned to the test's own ids, which always succeeds.
  const bool privileged = geteuid() == 0;
  const uid_t owner = privileged ? 2345 : geteuid();
  const gid_t group = privileged ? 2346 : getegid();
  // Dirty reserved bytes plus a 2-byte tail, shorter than the 16-byte record: both get repaired.
  const std::string damaged = DbfBytes({10, 5}, 3, /*dirty_reserved=*/true).Append("xx").bytes();
  const std::string repaired = DbfBytes({10, 5}, 3).bytes();
  struct Case {
    const char* name;
    mode_t mode;
    bool linked;
  };
  for (const Case& c : {Case{"shared with the group", 0660, false},
                        Case{"readable by all", 0644, false},
                        Case{"a link to the table", 0640, true}}) {
    SCOPED_TRACE(c.name);
    // In the linked case the real table lives in the subfolder and DIARIO.DBF becomes a symlink to
    // it. The repair must write through the link and keep it a link.
    const std::string file = c.linked ? "compartida/DIARIO.DBF" : "DIARIO.DBF";
    WriteFile(file, damaged);
    ASSERT_EQ(chmod(Path(file).c_str(), c.mode), 0);
    ASSERT_EQ(chown(Path(file).c_str(), owner, group), 0);
    if (c.linked) {
      fs::remove(Path("DIARIO.DBF"));
      fs::create_symlink(Path(file), Path("DIARIO.DBF"));
    }
    const TableInfoRepair r = Repair("C:\\DIARIO.DBF");
    EXPECT_TRUE(r.descriptors_written);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(ReadFile("DIARIO.DBF"), repaired);
    EXPECT_EQ(fs::is_symlink(Path("DIARIO.DBF")), c.linked);
    struct stat st {};
    // stat follows the link, so mode and owner are checked on the repaired target.
    ASSERT_EQ(stat(Path("DIARIO.DBF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    fs::remove(Path("DIARIO.DBF"));
  }
}

TEST_F(IntegrityCheck, TheArrayFormAndFilesThatCannotBeOpened) {
  const DbfBytes good({10, 5}, 2);
  WriteFile("EMPRESA.DBF", good.bytes());
  const Value ok = REWRITETABLEINFO("C:\\EMPRESA.DBF");
  // The array holds: success, record count 2, record length 1 + 10 + 5 = 16, expected length 32 +
  // 64 + 1 + 2 × 16 = 129, and the file's size before.
  ASSERT_EQ(ok.array()->items.size(), 5u);
  EXPECT_TRUE(ok.array()->items[0].logical());
  EXPECT_EQ(ok.array()->items[1].num(), 2);
  EXPECT_EQ(ok.array()->items[2].num(), 16);
  EXPECT_EQ(ok.array()->items[3].num(), 32 + 64 + 1 + 2 * 16);
  EXPECT_EQ(ok.array()->items[4].num(), static_cast<double>(good.bytes().size()));

  // A missing file gives .F., a count of 0 and a length of -1.
  const Value missing = REWRITETABLEINFO("C:\\FALTA.DBF");
  EXPECT_FALSE(missing.array()->items[0].logical());
  EXPECT_EQ(missing.array()->items[1].num(), 0);
  EXPECT_EQ(missing.array()->items[4].num(), -1);

  WriteFile("USADA.DBF", DbfBytes({10}, 1).Append("tail").bytes());
  const std::string before = ReadFile("USADA.DBF");
  // While another holder keeps the table open exclusively, the repair cannot open it. It reports
  // -1 as the length before and a problem, and writes nothing.
  ExclusiveHolder holder(Path("USADA.DBF"));
  ASSERT_TRUE(holder.holding());
  const TableInfoRepair r = RepairTableInfo("C:\\USADA.DBF");
  EXPECT_FALSE(r.descriptors_written);
  EXPECT_EQ(r.length_before, -1);
  EXPECT_FALSE(r.problems.empty());
  EXPECT_EQ(ReadFile("USADA.DBF"), before) << "a table in use is left untouched";
}

TEST_F(IntegrityCheck, AKilledOrFailedRepairLeavesTheOldTableOrTheRepairedOne) {
  // The damage is dirty bytes, a count of 45 over 40 records, and a 4-byte tail, so the repair has
  // to make several changes.
  const std::string damaged =
      DbfBytes({30, 8}, 40, /*dirty_reserved=*/true).SetCount(45).Append("tail").bytes();
  const std::string repaired = DbfBytes({30, 8}, 40).bytes();
  bool finished = false;
  int kills = 0;
  // Each pass kills a forked child at its change-th change. The loop stops at the first child that
  // runs to the end, so every prefix of the repair's changes gets interrupted once.
  for (int change = 1; change < 40 && !finished; ++change) {
    WriteFile("DIARIO.DBF", damaged);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      os::FaultInjectionEnv faults(os::Env::Default());
      os::ScopedEnv use(faults);
      faults.KillAtChange(change);
      const TableInfoRepair r = RepairTableInfo("C:\\DIARIO.DBF");
      // _exit skips the child's test teardown. Status 0 means a clean repair and 4 anything else.
      _exit(r.descriptors_written && r.problems.empty() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A normal exit means the repair finished before reaching change number change. Any other end
    // must be the SIGKILL the fault env sends.
    finished = WIFEXITED(status);
    if (finished) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the repair failed without a fault";
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "change " << change;
      ++kills;
    }
    const std::string now = ReadFile("DIARIO.DBF");
    EXPECT_TRUE(now == damaged || now == repaired) << "killed before change " << change;
  }
  EXPECT_TRUE(finished) << "the repair ends within the changes tried";
  EXPECT_GE(kills, 3) << "the file beside, its writes and the rename were each cut short";

  // A failed write, sync or rename: the table as it was (or, when the folder's sync after the
  // rename fails, repaired), no file left beside it, the failure reported.
  for (const auto& entry : std::filesystem::directory_iterator(Path(""))) {
    // Killed runs may leave a file beside the table. Removing them keeps the Listing() check below
    // about this phase only.
    if (entry.path().filename().string() != "DIARIO.DBF") std::filesystem::remove(entry.path());
  }
  for (os::FaultOp op : {os::FaultOp::kWrite, os::FaultOp::kSync, os::FaultOp::kRename}) {
    for (int nth = 1; nth <= 3; ++nth) {
      WriteFile("DIARIO.DBF", damaged);
      // The fault env wraps the current env. ScopedEnv is confined to the block, so the checks
      // below read the file without faults.
      os::FaultInjectionEnv faults(os::CurrentEnv());
      TableInfoRepair r;
      {
        os::ScopedEnv use(faults);
        faults.FailNth(op, nth);
        r = RepairTableInfo("C:\\DIARIO.DBF");
      }
      // When the repair performs the operation fewer than nth times, nothing failed and the case
      // is skipped.
      if (!faults.Fired()) continue;
      EXPECT_FALSE(r.descriptors_written) << static_cast<int>(op) << " #" << nth;
      EXPECT_FALSE(r.problems.empty());
      const std::string now = ReadFile("DIARIO.DBF");
      // Only a failed sync may leave the repaired table, since the folder's sync comes after the
      // rename.
      EXPECT_TRUE(now == damaged || (op == os::FaultOp::kSync && now == repaired));
      EXPECT_EQ(Listing(), "DIARIO.DBF");
    }
  }
}

TEST_F(IntegrityCheck, TheFolderCheckAsksFirstAndNamesTheTablesItCouldNotRepair) {
  MakeFolder("EMP");
  const std::string dirty = DbfBytes({10}, 2, /*dirty_reserved=*/true).bytes();
  const std::string clean = DbfBytes({10}, 2).bytes();
  const std::string broken = DbfBytes({10}, 2).SetRecordLength(0).bytes();
  WriteFile("EMP/CLIENTES.DBF", dirty);
  WriteFile("EMP/ROTA.DBF", broken);
  WriteFile("EMP/VACIA.DBF", "");
  WriteFile("EMP/NOTAS.TXT", dirty);

  int asked = 0;
  // The hook stands in for the question. Returning false cancels the whole check before any table
  // is touched.
  SetIntegrityWarningHook([&] {
    ++asked;
    return false;
  });
  EXPECT_FALSE(CHECKINTEGRITYDATA("C:\\EMP"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadFile("EMP/CLIENTES.DBF"), dirty) << "cancelled: nothing touched";

  // With no_question the hook is not called, and surrounding spaces in the path are trimmed.
  EXPECT_TRUE(CHECKINTEGRITYDATA(" C:\\EMP ", /*no_question=*/true));
  EXPECT_EQ(asked, 1) << "not asked again";
  EXPECT_EQ(ReadFile("EMP/CLIENTES.DBF"), clean);
  // The broken table is left as it was, the empty file is skipped, and a file that isn't .DBF is
  // never repaired even with dirty bytes. Only ROTA.DBF is named in the one alert.
  EXPECT_EQ(ReadFile("EMP/ROTA.DBF"), broken);
  EXPECT_EQ(ReadFile("EMP/VACIA.DBF"), "");
  EXPECT_EQ(ReadFile("EMP/NOTAS.TXT"), dirty);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageBox::kAlert);
  EXPECT_EQ(messages_.shown[0].text,
            "No se han podido reparar estas tablas:\n\rROTA.DBF: su cabecera declara una "
            "longitud de registro 0");

  SetIntegrityWarningHook([] { return true; });
  WriteFile("EMP/CLIENTES.DBF", dirty);
  // A hook that accepts lets the check run, and a trailing backslash on the folder is accepted.
  EXPECT_TRUE(CHECKINTEGRITYDATA("C:\\EMP\\"));
  EXPECT_EQ(ReadFile("EMP/CLIENTES.DBF"), clean);
  SetIntegrityWarningHook(nullptr);
  // With no hook installed, the acceptance function answers .F.
  EXPECT_FALSE(LACCEPTCHECKINTEGRITYDATA()) << "without the dialog nobody accepts";
}

}  // namespace
}  // namespace xb::framework::testing
