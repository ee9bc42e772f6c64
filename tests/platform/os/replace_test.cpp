// Whole-file replacement: copies, atomic writes and a holder's own replace, under injected faults.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/os/fault_env.h"
#include "platform/os/files.h"
#include "tests/platform/os/os_fixture.h"

namespace xb::os {
namespace {

using testing::ChildHolder;
using testing::TempFolderTest;

// Adds to the temporary-folder fixture a fault sweep and a helper that clears leftover
// temporaries.
class ReplaceTest : public TempFolderTest {
 protected:
  // A source of several copy chunks, so a copy makes several writes.
  static std::string BigContents(char fill) { return std::string(200000, fill) + "end"; }

  // Runs `operation` with the n-th operation of `op` failing, for n = 1, 2, ... until the operation
  // goes through without the fault firing; after each run the target must be exactly `before` or
  // `after`, and with a non-sticky fault no temporary file may be left in the folder.
  template <typename Operation>
  void Sweep(FaultOp op, bool sticky, const std::string& target, const std::string& before,
             const std::string& after, const std::string& listing, Operation operation) {
    // Each run rewrites the target and installs a fresh FaultInjectionEnv through ScopedEnv, so
    // the file functions go through it with counts starting at zero. A sticky fault also fails
    // every later operation of that kind, so cleanup may fail as well. Only non-sticky runs
    // therefore check the error code and that the folder holds just `listing`.
    for (int n = 1; n < 100; ++n) {
      WriteFile(target, before);
      FaultInjectionEnv faults(Env::Default());
      ScopedEnv use(faults);
      faults.FailNth(op, n, OsError::kDiskFull, sticky);
      Status s = operation();
      // Whichever operation failed, the target must never be partly old and partly new.
      const std::string now = ReadFile(target);
      EXPECT_TRUE(now == before || now == after)
          << "fault " << static_cast<int>(op) << " #" << n << ": target is a mixture";
      // If the n-th operation never happened, the operation used fewer than n of that kind and
      // must have succeeded. n > 1 ensures it did at least one, or the sweep would prove nothing.
      if (!faults.Fired()) {
        EXPECT_TRUE(s.ok()) << s.ToString();
        EXPECT_EQ(now, after);
        EXPECT_GT(n, 1) << "the operation never did this kind of operation";
        return;
      }
      EXPECT_FALSE(s.ok()) << "fault #" << n << " was not reported";
      if (!sticky) {
        EXPECT_EQ(s.code(), OsError::kDiskFull);
        EXPECT_EQ(Listing(FolderOfTarget(target)), listing) << "fault #" << n << " left a file";
      }
      // Temporaries left by a sticky run are erased so they do not spoil the next run's listing.
      RemoveTemporaries(FolderOfTarget(target));
    }
    // Reached only if all 99 runs fired their fault.
    ADD_FAILURE() << "the sweep did not end";
  }

  // "dst/Empresa.dbf" gives "dst", and a name with no slash gives "", the temporary folder itself.
  static std::string FolderOfTarget(const std::string& relative) {
    const size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? "" : relative.substr(0, slash);
  }
  void RemoveTemporaries(const std::string& folder) {
    Result<std::vector<FolderEntry>> entries = Env::Default().ListFolder(Path(folder));
    for (const FolderEntry& e : *entries) {
      // A name containing kTempSuffixMark is taken for a replacement's temporary file.
      if (e.name.find(kTempSuffixMark) != std::string::npos) {
        ASSERT_TRUE(Env::Default().Erase(Path(folder) + "/" + e.name).ok());
      }
    }
  }
};

TEST_F(ReplaceTest, ACopyUnderFaultsLeavesTheOldTargetOrTheWholeCopy) {
  // The source is 200,003 bytes, enough for several copy chunks, so the sweep can fail writes in
  // the middle of the copy.
  WriteFile("src/Empresa.dbf", BigContents('n'));
  const FaultOp ops[] = {FaultOp::kWrite, FaultOp::kSync, FaultOp::kRename};
  for (FaultOp op : ops) {
    for (bool sticky : {false, true}) {
      // After a plain failure only the target may remain in dst.
      Sweep(op, sticky, "dst/Empresa.dbf", BigContents('o'), BigContents('n'), "Empresa.dbf", [&] {
        return CopyFile(Path("src/Empresa.dbf"), Path("dst/Empresa.dbf"));
      });
    }
  }
}

TEST_F(ReplaceTest, AnAtomicWriteUnderFaultsLeavesTheOldFileOrTheNewOne) {
  const FaultOp ops[] = {FaultOp::kWrite, FaultOp::kSync, FaultOp::kRename};
  for (FaultOp op : ops) {
    for (bool sticky : {false, true}) {
      Sweep(op, sticky, "emp/Config.ini", "old", "brand new", "Config.ini",
            [&] { return WriteFileAtomically(Path("emp/Config.ini"), "brand new"); });
    }
  }
}

TEST_F(ReplaceTest, ReplaceFileRefusesATargetOpenElsewhere) {
  WriteFile("Empresa.dbf", "old");
  WriteFile("Empresa.new", "new");
  {
    // The child holds the target open for reading and shares everything, yet the replacement is
    // still refused; both files stay as they were.
    ChildHolder child(Path("Empresa.dbf"), {{Access::kRead, Share::kDenyNone, Disposition::kOpenExisting}});
    ASSERT_EQ(child.code(), 0);
    EXPECT_EQ(ReplaceFile(Path("Empresa.new"), Path("Empresa.dbf")).code(), OsError::kSharingViolation);
    EXPECT_EQ(ReadFile("Empresa.dbf"), "old");
    EXPECT_EQ(ReadFile("Empresa.new"), "new");
  }
  // Once the child is released at the end of the block, the replacement goes through and the
  // source name is gone.
  ASSERT_TRUE(ReplaceFile(Path("Empresa.new"), Path("Empresa.dbf")).ok());
  EXPECT_EQ(ReadFile("Empresa.dbf"), "new");
  EXPECT_EQ(Listing(), "Empresa.dbf");
}

// Every whole-file replacement, as its callers use it: a copy over the target, an atomic write, a
// file made beside the target and put in place, and the holder's own replacement (a pack).
struct Replacement {
  const char* name;
  std::function<Status(const std::string& target, std::string_view contents)> run;
};
// Four ways to replace a file, each taking the target and the new contents and returning a Status,
// so the link and mode tests below run against all of them.
std::vector<Replacement> Replacements() {
  // CreateFileBeside makes a new file in the target's folder. The handle is closed before the path
  // is returned, because an open handle on the replacement makes a replacement fail with a sharing
  // violation, as a test below shows.
  auto beside = [](const std::string& target, std::string_view contents) -> Result<std::string> {
    Result<NewFile> file = CreateFileBeside(target);
    if (!file.ok()) return file.status();
    XB_OS_RETURN_IF_ERROR(file->file->Write(contents));
    file->file.reset();
    return file->path;
  };
  return {
      {"copy",
       [](const std::string& target, std::string_view contents) {
         // The source is itself written atomically beside the target and erased whatever happens,
         // so only the target is left.
         const std::string source = target + ".source";
         Status s = WriteFileAtomically(source, contents);
         if (s.ok()) s = CopyFile(source, target);
         (void)EraseFile(source);
         return s;
       }},
      {"atomic write",
       [](const std::string& target, std::string_view contents) {
         return WriteFileAtomically(target, contents);
       }},
      {"file made beside and put in place",
       [beside](const std::string& target, std::string_view contents) {
         Result<std::string> made = beside(target, contents);
         if (!made.ok()) return made.status();
         Status s = ReplaceFile(*made, target);
         // On failure the file made beside is erased so it does not stay in the folder.
         if (!s.ok()) (void)EraseFile(*made);
         return s;
       }},
      {"the holder's replacement",
       [beside](const std::string& target, std::string_view contents) {
         // The target is held exclusively first; the new file is made beside the handle's own
         // path, then the handle replaces its file.
         Result<std::unique_ptr<File>> held = CurrentEnv().Open(
             target, {Access::kReadWrite, Share::kExclusive, Disposition::kOpenExisting});
         if (!held.ok()) return held.status();
         Result<std::string> made = beside((*held)->path(), contents);
         if (!made.ok()) return made.status();
         Status s = (*held)->ReplaceWith(*made);
         if (!s.ok()) (void)EraseFile(*made);
         return s;
       }},
  };
}

// A table that is a symbolic link keeps its link: the file it leads to gets the new contents, in
// its own folder (also on another file system, where a rename from the link's folder could not
// reach it). A link that leads to nothing is not written through.
TEST_F(ReplaceTest, AReplacementThroughALinkRewritesItsFileAndKeepsTheLink) {
  namespace fs = std::filesystem;
  // /dev/shm is normally a separate in-memory file system, where a rename from the link's folder
  // cannot reach. Without it, both places share one file system.
  const std::string other_device = fs::exists("/dev/shm") ? "/dev/shm" : root_;
  for (const Replacement& r : Replacements()) {
    for (const std::string& far : {Path("shared"), other_device + "/xb_link_target"}) {
      SCOPED_TRACE(std::string(r.name) + ", file in " + far);
      fs::create_directories(far);
      const std::string file = far + "/Babeltra.dbf";
      std::ofstream(file, std::ios::binary | std::ios::trunc) << "old records";
      MakeFolder("emp001");
      const std::string link = Path("emp001/Babeltra.dbf");
      fs::remove(link);
      fs::create_symlink(file, link);
      // After each replacement the link is still a link, reading through it gives the new
      // contents, and neither folder holds a temporary.
      ASSERT_TRUE(r.run(link, "new records").ok());
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(ReadFile("emp001/Babeltra.dbf"), "new records");
      EXPECT_EQ(Listing("emp001"), "Babeltra.dbf");
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(far)) names.push_back(e.path().filename());
      EXPECT_EQ(names, std::vector<std::string>{"Babeltra.dbf"});
      fs::remove_all(far);
      fs::remove(link);
    }
    // A link to nothing, and links that lead round in a circle, are not written through.
    for (const auto& [what, code] : {std::pair{"a link to nothing", OsError::kFileNotFound},
                                     std::pair{"links in a circle", OsError::kCantResolveFilename}}) {
      SCOPED_TRACE(std::string(r.name) + ", " + what);
      const std::string link = Path("emp001/Babeltra.dbf");
      const bool circle = code == OsError::kCantResolveFilename;
      if (circle) {
        fs::create_symlink(Path("emp001/Vuelta.dbf"), link);
        fs::create_symlink(link, Path("emp001/Vuelta.dbf"));
      } else {
        fs::create_symlink(Path("nowhere/Babeltra.dbf"), link);
      }
      const Status s = r.run(link, "new records");
      // A dangling link gives kFileNotFound and a loop gives kCantResolveFilename. The holder's
      // variant fails already at its exclusive Open, whose code is not pinned here.
      if (std::string_view(r.name) != "the holder's replacement") {
        EXPECT_EQ(s.code(), code) << s.ToString();
      } else {
        EXPECT_FALSE(s.ok());
      }
      EXPECT_TRUE(fs::is_symlink(link));
      // Nothing was created at the place the dangling link names.
      EXPECT_FALSE(fs::exists(Path("nowhere")));
      // In the loop case both links remain, and no temporary is left beside them.
      EXPECT_EQ(Listing("emp001"), circle ? "Babeltra.dbf,Vuelta.dbf" : "Babeltra.dbf");
      fs::remove(link);
      fs::remove(Path("emp001/Vuelta.dbf"));
    }
  }
}

// The file that replaces a table keeps the table's mode, and its owner and group when the process
// may give them (here it runs as root, or as the owner of everything, so they can be checked).
TEST_F(ReplaceTest, AReplacementKeepsTheModeAndOwnerOfTheFileItReplaces) {
  // Root may give a file any owner and group, so fixed ids 4321 and 4322 are used. Otherwise the
  // process uses its own ids, which chown accepts.
  const bool privileged = geteuid() == 0;
  const uid_t owner = privileged ? 4321 : geteuid();
  const gid_t group = privileged ? 4322 : getegid();
  for (const Replacement& r : Replacements()) {
    for (const mode_t mode : {mode_t{0660}, mode_t{0604}}) {
      // The mode is shown as octal digits: 0660 gives "6", "6", "0".
      SCOPED_TRACE(std::string(r.name) + ", mode " + std::to_string(mode >> 6) + std::to_string((mode >> 3) & 7) + std::to_string(mode & 7));
      WriteFile("emp/Diario.dbf", "old records");
      const std::string table = Path("emp/Diario.dbf");
      ASSERT_EQ(chmod(table.c_str(), mode), 0);
      ASSERT_EQ(chown(table.c_str(), owner, group), 0);
      ASSERT_TRUE(r.run(table, "new records").ok());
      EXPECT_EQ(ReadFile("emp/Diario.dbf"), "new records");
      struct stat st {};
      ASSERT_EQ(stat(table.c_str(), &st), 0);
      // The mask keeps permission and special bits and drops the file-type bits of st_mode.
      EXPECT_EQ(st.st_mode & 07777, mode);
      EXPECT_EQ(st.st_uid, owner);
      EXPECT_EQ(st.st_gid, group);
    }
  }
}

// A table held exclusively is packed: the holder writes the new file beside it and puts it in place
// while keeping the table.
class HolderReplaceTest : public ReplaceTest {
 protected:
  // The table is held for reading and writing with no sharing, as during a pack.
  void SetUp() override {
    ReplaceTest::SetUp();
    WriteFile("Empresa.dbf", "old records");
    Result<std::unique_ptr<File>> table = CurrentEnv().Open(
        Path("Empresa.dbf"), {Access::kReadWrite, Share::kExclusive, Disposition::kOpenExisting});
    ASSERT_TRUE(table.ok());
    table_ = std::move(*table);
  }
  // The new file's handle is closed before its path is returned, since a replacement that is still
  // open is refused.
  std::string WriteReplacement(std::string_view contents) {
    Result<NewFile> file = CreateFileBeside(Path("Empresa.dbf"));
    EXPECT_TRUE(file.ok());
    EXPECT_TRUE(file->file->Write(contents).ok());
    file->file.reset();
    return file->path;
  }
  // Reads through the held handle, not by name, to show which file the handle now refers to. It
  // reads up to 64 bytes and returns "<error>" when the read fails.
  std::string ReadThroughHandle() {
    std::string buffer(64, '\0');
    Result<size_t> got = table_->ReadAt(0, buffer.data(), buffer.size());
    return got.ok() ? buffer.substr(0, *got) : "<error>";
  }

  std::unique_ptr<File> table_;
};

TEST_F(HolderReplaceTest, TheHandleKeepsTheTableAndReadsTheNewContents) {
  const std::string replacement = WriteReplacement("packed");
  // The position is moved off 0 so that the Tell check shows ReplaceWith resets it.
  table_->Seek(5);
  ASSERT_TRUE(table_->ReplaceWith(replacement).ok());
  EXPECT_EQ(ReadFile("Empresa.dbf"), "packed");
  EXPECT_EQ(ReadThroughHandle(), "packed");
  EXPECT_EQ(table_->Tell(), 0u);
  EXPECT_EQ(Listing(), "Empresa.dbf");
  // Still exclusive, for this process and for others.
  EXPECT_EQ(Open("Empresa.dbf", Access::kRead, Share::kDenyNone).status().code(),
            OsError::kSharingViolation);
  ChildHolder child(Path("Empresa.dbf"), {{Access::kRead, Share::kDenyNone, Disposition::kOpenExisting}});
  // Another process is refused too, with code 32.
  EXPECT_EQ(child.code(), 32);
  // Writes go to the new file.
  ASSERT_TRUE(table_->WriteAt(0, "P", 1).ok());
  // A one-byte write at offset 0 turns "packed" into "Packed" on disk, so the handle now writes to
  // the new file.
  EXPECT_EQ(ReadFile("Empresa.dbf"), "Packed");
  table_.reset();
  // Once the handle is closed, an exclusive open succeeds, so no handle on either file is left.
  EXPECT_TRUE(Open("Empresa.dbf", Access::kRead, Share::kExclusive).ok());
}

TEST_F(HolderReplaceTest, AFailedRenameKeepsTheOldTableOpen) {
  const std::string replacement = WriteReplacement("packed");
  table_.reset();
  FaultInjectionEnv faults(Env::Default());
  ScopedEnv use(faults);
  // The table is reopened through the fault environment so ReplaceWith's rename goes through it.
  Result<std::unique_ptr<File>> table = faults.Open(
      Path("Empresa.dbf"), {Access::kReadWrite, Share::kExclusive, Disposition::kOpenExisting});
  ASSERT_TRUE(table.ok());
  table_ = std::move(*table);
  faults.FailNth(FaultOp::kRename, 1, OsError::kDiskFull);
  // The first rename fails, and the name, the contents, the handle and its exclusive hold all stay
  // as before.
  EXPECT_EQ(table_->ReplaceWith(replacement).code(), OsError::kDiskFull);
  EXPECT_EQ(ReadFile("Empresa.dbf"), "old records");
  EXPECT_EQ(ReadThroughHandle(), "old records");
  EXPECT_EQ(Open("Empresa.dbf", Access::kRead, Share::kDenyNone).status().code(),
            OsError::kSharingViolation);
  ASSERT_TRUE(table_->ReplaceWith(replacement).ok()) << "the replacement is still there to use";
  EXPECT_EQ(ReadThroughHandle(), "packed");
  table_.reset();
}

TEST_F(HolderReplaceTest, ARefusedReplacementLeavesEverythingAsItWas) {
  const std::string replacement = WriteReplacement("packed");
  Result<std::unique_ptr<File>> busy =
      CurrentEnv().Open(replacement, {Access::kRead, Share::kDenyNone, Disposition::kOpenExisting});
  ASSERT_TRUE(busy.ok());
  EXPECT_EQ(table_->ReplaceWith(replacement).code(), OsError::kSharingViolation);
  EXPECT_EQ(ReadFile("Empresa.dbf"), "old records");
  EXPECT_EQ(ReadThroughHandle(), "old records");
  busy->reset();
  // Once that handle is closed, the same replacement succeeds.
  EXPECT_TRUE(table_->ReplaceWith(replacement).ok());
  EXPECT_EQ(ReadThroughHandle(), "packed");
}

TEST(FaultInjectionEnvTest, CountsAndFailsTheChosenOperation) {
  FaultInjectionEnv faults(Env::Default());
  ScopedEnv use(faults);
  Result<NewFile> file = CreateFileBeside("/tmp/xb_fault_count");
  ASSERT_TRUE(file.ok());
  // Only the third write is made to fail.
  faults.FailNth(FaultOp::kWrite, 3, OsError::kWriteFault);
  EXPECT_TRUE(file->file->Write("a").ok());
  EXPECT_TRUE(file->file->Write("b").ok());
  EXPECT_EQ(file->file->Write("c").code(), OsError::kWriteFault);
  EXPECT_TRUE(file->file->Write("d").ok()) << "a fault that is not sticky fires once";
  // The failed write is counted too, giving 4. The size is 3 because the failed write added
  // nothing: "a", "b" and "d".
  EXPECT_EQ(faults.Count(FaultOp::kWrite), 4);
  EXPECT_EQ(*file->file->Size(), 3u);
  file->file.reset();
  EXPECT_TRUE(EraseFile(file->path).ok());
  // EraseFile also goes through the fault environment and counts as one erase.
  EXPECT_EQ(faults.Count(FaultOp::kErase), 1);
}

}  // namespace
}  // namespace xb::os
