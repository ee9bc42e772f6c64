// Partial, damaged and repeated runs of the update tool, end to end: generated data roots given
// the damage or state each case names, the tool run on them as its own process, and the roots read
// back. A run that cannot do all its work ends unstamped with exit code 2 and says why; once the
// cause is gone the next run completes it, as an uninterrupted run would have.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <memory>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/xbase/text.h"
#include "tests/update/e2e_fixture.h"

namespace xb::update::testing::e2e {
namespace {

namespace fs = std::filesystem;
using sample::Edition;

class PartialRunTest : public EndToEndTest {
 protected:
  // Another program holding the file `relative` of `root` open exclusively, for as long as the
  // returned handle lives.
  static std::unique_ptr<os::File> Hold(const std::string& root, const std::string& relative) {
    auto file = os::Env::Default().Open(
        root + "/" + relative,
        {os::Access::kReadWrite, os::Share::kExclusive, os::Disposition::kOpenExisting});
    EXPECT_TRUE(file.ok()) << relative;
    return file.ok() ? std::move(file).value() : nullptr;
  }

  // Opens the table `relative` of `root` exclusive in a work area of this process, lets `edit`
  // change it and closes it.
  static void Edit(const std::string& root, const std::string& relative,
                   const std::function<void(db::WorkArea&)>& edit) {
    db::UseOptions options;
    options.new_area = true;
    options.alias = "EDITED";
    ASSERT_TRUE(db::Areas().Use(root + "/" + relative, options)) << relative;
    edit(*db::Areas().Current());
    db::Areas().CloseCurrent();
  }
  static void Put(db::WorkArea& area, std::string_view field, const Value& value) {
    ASSERT_TRUE(area.PutField(area.FieldIndex(field), value)) << field;
  }

  static bool Stamped(const std::string& root, Edition edition) {
    const auto version = Records(root, VersionTable(edition));
    return version.size() == 1 && version[0]["RELEASE"] == "10" &&
           version[0]["FECHA"] == "20110801";
  }

  // The column `field` of every live record of the table.
  static std::vector<std::string> Column(const std::string& root, const std::string& relative,
                                         const std::string& field) {
    std::vector<std::string> out;
    for (const auto& r : Records(root, relative)) {
      if (!r.deleted) out.push_back(r[field]);
    }
    return out;
  }

  static int Count(const std::vector<std::string>& values, const std::string& value) {
    return static_cast<int>(std::count(values.begin(), values.end(), value));
  }

  // A copy of `source` in the test folder.
  std::string CopyOf(const std::string& source) {
    const std::string copy = dir_ + "/copy" + std::to_string(++copies_);
    fs::copy(source, copy, fs::copy_options::recursive);
    return copy;
  }

 private:
  int copies_ = 0;
};

// A run stopped with exit code 2 (a company's journal held by another program) keeps the
// release's templates and the data set unstamped; once the journal is free, the next run
// completes, stamps and leaves the data as an uninterrupted run does.
TEST_F(PartialRunTest, AStoppedRunRepairedAndRunAgainEqualsAnUninterruptedRun) {
  for (const auto& [name, edition, release] :
       {std::tuple{"top 1", Edition::kTop, 1}, std::tuple{"middle 3", Edition::kMiddle, 3}}) {
    SCOPED_TRACE(name);
    const std::string source = Generate(edition, release, 2, 20);
    const std::string whole = CopyOf(source);
    ASSERT_EQ(RunUpdate(whole).exit_code, 0);
    const RootSnapshot once = Snapshot(whole);

    const std::string root = CopyOf(source);
    {
      const auto held = Hold(root, "EMP002/Diario.dbf");
      const UpdateRun stopped = RunUpdate(root);
      ASSERT_EQ(stopped.exit_code, 2) << stopped.output;
      EXPECT_NE(stopped.output.find("No se han podido actualizar todas las tablas"),
                std::string::npos)
          << stopped.output;
    }
    EXPECT_FALSE(Stamped(root, edition));
    EXPECT_TRUE(fs::exists(root + "/TMP/columnas.dbf"));
    EXPECT_TRUE(fs::exists(root + "/TMP/venci.dbf"));

    const UpdateRun again = RunUpdate(root);
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_TRUE(Stamped(root, edition));
    for (const auto& table : Changed(once, Snapshot(root))) {
      ADD_FAILURE() << table << " differs from an uninterrupted run";
    }
  }
}

// A company of the list whose folder does not exist holds nothing to update: the message for a
// missing folder, and the data set is stamped. A name that exists but is no folder still counts.
TEST_F(PartialRunTest, AMissingCompanyFolderIsReportedAndTheRunStillStamps) {
  struct Case {
    const char* name;
    bool file_instead;
    int exit_code;
  };
  for (const Case& c : {Case{"no folder", false, 0}, Case{"a file of that name", true, 2}}) {
    SCOPED_TRACE(c.name);
    const std::string root = Generate(Edition::kTop, 6, 2, 10);
    fs::remove_all(root + "/EMP002");
    if (c.file_instead) std::ofstream(root + "/EMP002") << "x";
    const UpdateRun run = RunUpdate(root);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_NE(run.output.find("EMP002\\ no existe o no es accesible"), std::string::npos)
        << run.output;
    EXPECT_EQ(Stamped(root, Edition::kTop), c.exit_code == 0);
  }
}

// The restore of the previous installation's report definitions stopped by one table it cannot
// have (held by another program, read-only, or opened by another program that locks it whole):
// the run ends unstamped and leaves the installed column table the release's, so that once the
// table is free the next run brings back every definition, as an uninterrupted run does. The
// previous installation's plain tables are only read: read-only or locked, they are copied all
// the same and the first run completes.
TEST_F(PartialRunTest, AStoppedRestoreOfReportDefinitionsIsFinishedByTheNextRun) {
  enum class HoldKind { kHeld, kReadOnly, kLocked };
  struct Table {
    const char* relative;
    bool only_read;  // the previous installation's table that the restore copies from
  };
  const Table tables[] = {
      {"INF/Informes.dbf", false},          {"INF/Condicio.dbf", false},
      {"INF/Cnfcolum.dbf", false},          {"INF/Fonts.dbf", false},
      {"INF/Cabeh.dbf", false},             {"INF/Cabed.dbf", false},
      {"ANTERIOR/INF/Informes.dbf", true},  {"ANTERIOR/INF/Condicio.dbf", true},
      {"ANTERIOR/INF/Cnfcolum.dbf", true},  {"ANTERIOR/INF/Fonts.dbf", true},
      {"ANTERIOR/INF/Cabeh.dbf", false},    {"ANTERIOR/INF/Cabed.dbf", false},
  };
  const std::pair<HoldKind, const char*> holds[] = {
      {HoldKind::kHeld, "held"}, {HoldKind::kReadOnly, "read-only"}, {HoldKind::kLocked, "locked"}};
  // The hold, released when the returned handle goes.
  auto apply = [](HoldKind kind, const std::string& path) -> std::shared_ptr<void> {
    switch (kind) {
      case HoldKind::kHeld:
        return std::shared_ptr<os::File>(Hold(fs::path(path).parent_path().string(),
                                              fs::path(path).filename().string()));
      case HoldKind::kReadOnly:
        EXPECT_EQ(chmod(path.c_str(), 0444), 0);
        return std::shared_ptr<void>(nullptr, [path](void*) { chmod(path.c_str(), 0644); });
      case HoldKind::kLocked: {
        db::UseOptions options;
        options.new_area = true;
        options.shared = true;
        options.alias = "LOCKER";
        EXPECT_TRUE(db::Areas().Use(path, options));
        EXPECT_TRUE(db::Areas().Current()->FLock());
        return std::shared_ptr<void>(nullptr, [](void*) { db::Areas().CloseAll(); });
      }
    }
    return nullptr;
  };

  const std::string source = Generate(Edition::kTop, 1, 1, 5);
  const std::string whole = CopyOf(source);
  ASSERT_EQ(RunUpdate(whole).exit_code, 0);
  const RootSnapshot once = Snapshot(whole);
  for (const Table& table : tables) {
    for (const auto& [kind, hold_name] : holds) {
      SCOPED_TRACE(std::string(table.relative) + " " + hold_name);
      const std::string root = CopyOf(source);
      const int first_exit = table.only_read && kind != HoldKind::kHeld ? 0 : 2;
      {
        // Every copy's version table names the generated root's previous installation.
        const bool previous = std::string_view(table.relative).starts_with("ANTERIOR/");
        const std::shared_ptr<void> hold =
            apply(kind, (previous ? source : root) + "/" + table.relative);
        const UpdateRun stopped = RunUpdate(root);
        ASSERT_EQ(stopped.exit_code, first_exit) << stopped.output;
      }
      EXPECT_EQ(Stamped(root, Edition::kTop), first_exit == 0);
      if (first_exit != 0) {
        const UpdateRun again = RunUpdate(root);
        ASSERT_EQ(again.exit_code, 0) << again.output;
      }
      for (const auto& changed : Changed(once, Snapshot(root))) {
        ADD_FAILURE() << changed << " differs from an uninterrupted run";
      }
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  }
}

// Work skipped for any reason of access leaves the data set unstamped: a due-date table that
// cannot be read, the global company data, a source of the report restore, a copy that fails, a
// journal record locked elsewhere.
TEST_F(PartialRunTest, EveryPieceOfSkippedWorkLeavesTheDataSetUnstamped) {
  struct Case {
    const char* name;
    Edition edition;
    int release;
    std::function<std::shared_ptr<void>(const std::string& root)> damage;
    std::function<void(const std::string& root)> check;
  };
  auto hold = [](const char* relative) {
    return [relative](const std::string& root) -> std::shared_ptr<void> {
      return std::shared_ptr<os::File>(Hold(root, relative));
    };
  };
  const Case cases[] = {
      {"company due dates unreadable", Edition::kTop, 2, hold("EMP001/venci.dbf"),
       [](const std::string& root) {
         // Still the old structure, and the template is still there for the next run.
         EXPECT_FALSE(Fields(root, "EMP001/venci.dbf").count("IMPGASTVEN"));
         EXPECT_TRUE(fs::exists(root + "/TMP/venci.dbf"));
       }},
      {"global company data unreadable", Edition::kMiddle, 4, hold("EMP/datempre.dbf"), {}},
      {"a source of the restore unreadable", Edition::kTop, 1, hold("ANTERIOR/INF/Recol.dbf"),
       {}},
      {"a copy that fails", Edition::kMiddle, 7,
       [](const std::string& root) -> std::shared_ptr<void> {
         chmod((root + "/EMP001/Babeltra.dbf").c_str(), 0444);  // the copy cannot replace it
         return nullptr;
       },
       [](const std::string& root) {
         chmod((root + "/EMP001/Babeltra.dbf").c_str(), 0644);
       }},
      {"a journal record locked elsewhere", Edition::kBasic, 1,
       [](const std::string& root) -> std::shared_ptr<void> {
         db::UseOptions options;
         options.new_area = true;
         options.shared = true;
         options.alias = "HOLDER";
         EXPECT_TRUE(db::Areas().Use(root + "/EMP001/Diario.dbf", options));
         EXPECT_TRUE(db::Areas().Current()->LockRecord(1));
         return std::shared_ptr<void>(nullptr, [](void*) { db::Areas().CloseAll(); });
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = Generate(c.edition, c.release, 2, 10);
    {
      const std::shared_ptr<void> damage = c.damage(root);
      const UpdateRun run = RunUpdate(root);
      EXPECT_EQ(run.exit_code, 2) << run.output;
      EXPECT_NE(run.output.find("No se han podido actualizar todas las tablas"), std::string::npos)
          << run.output;
    }
    EXPECT_FALSE(Stamped(root, c.edition));
    if (c.check) c.check(root);
    // The cause gone, the next run completes.
    const UpdateRun again = RunUpdate(root);
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_TRUE(Stamped(root, c.edition));
  }
}

// The version table at the start and at the stamp: unreadable (nothing is done), empty (reported,
// unstamped), locked by a reader (the stamp waits for the record's lock, then gives up), and at a
// later release (never stamped down).
TEST_F(PartialRunTest, TheVersionTableIsReadAndStampedSafely) {
  const std::string version = VersionTable(Edition::kTop);
  {
    SCOPED_TRACE("held at the start");
    const std::string root = Generate(Edition::kTop, 1, 2, 10);
    const RootSnapshot before = Snapshot(root);
    {
      const auto held = Hold(root, version);
      const UpdateRun run = RunUpdate(root);
      EXPECT_EQ(run.exit_code, 2) << run.output;
      EXPECT_NE(run.output.find("No se ha podido leer la tabla de versión"), std::string::npos)
          << run.output;
    }
    for (const auto& table : Changed(before, Snapshot(root))) ADD_FAILURE() << table << " changed";
  }
  {
    SCOPED_TRACE("empty");
    const std::string root = Generate(Edition::kTop, 6, 2, 10);
    Edit(root, version, [](db::WorkArea& area) { area.Zap(); });
    const UpdateRun run = RunUpdate(root);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("La tabla de versión no tiene ningún registro"), std::string::npos)
        << run.output;
    EXPECT_TRUE(Records(root, version).empty());
  }
  {
    SCOPED_TRACE("record locked by a reader");
    const std::string root = Generate(Edition::kTop, 6, 2, 10);
    db::UseOptions options;
    options.new_area = true;
    options.shared = true;
    options.alias = "READER";
    ASSERT_TRUE(db::Areas().Use(root + "/" + version, options));
    ASSERT_TRUE(db::Areas().Current()->LockRecord(1));
    const UpdateRun run = RunUpdate(root);
    db::Areas().CloseAll();
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("El registro que se intenta procesar está bloqueado"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(Stamped(root, Edition::kTop));
  }
  {
    SCOPED_TRACE("a later release");
    const std::string root = Generate(Edition::kTop, 10, 2, 10);
    Edit(root, version, [](db::WorkArea& area) {
      Put(area, "FECHA", Value::FromDate(Date::FromYmd(2012, 2, 1)));
      Put(area, "RELEASE", Value::Text("3"));
    });
    const UpdateRun run = RunUpdate(root);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto stamp = Records(root, version);
    ASSERT_EQ(stamp.size(), 1u);
    EXPECT_EQ(stamp[0]["FECHA"], "20120201");
    EXPECT_EQ(stamp[0]["RELEASE"], "3");
  }
}

// A lock held by a program outside the system never makes the tool wait for ever: a whole-file
// POSIX lock on the company list, or on the engine's own lock bytes of a company table, ends in
// the refused-access message and exit code 2 within a bounded time.
TEST_F(PartialRunTest, LocksHeldOutsideTheSystemEndInTheMessageInBoundedTime) {
  struct Case {
    const char* name;
    const char* relative;
    off_t start, length;  // length 0: to the end of every file
  };
  const Case cases[] = {
      {"whole-file lock on the company list", "EMP/Empresa.dbf", 0, 0},
      {"lock on the engine's bytes of a company table", "EMP001/Babeltra.dbf",
       static_cast<off_t>(os::kReservedLockBase), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = Generate(Edition::kTop, 8, 2, 10);
    const int fd = open((root + "/" + c.relative).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = c.start;
    lock.l_len = c.length;
    ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
    const auto start = std::chrono::steady_clock::now();
    const UpdateRun run = RunUpdate(root, 60);
    const auto took = std::chrono::steady_clock::now() - start;
    close(fd);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("Es necesario tener acceso exclusivo al fichero"), std::string::npos)
        << run.output;
    EXPECT_LT(took, std::chrono::seconds(45));
    EXPECT_FALSE(Stamped(root, Edition::kTop));
  }
}

// A dangling symbolic link in a company folder (an editor's lock file) does not hide the real
// tables: they are found and updated, and no second table is made beside them.
TEST_F(PartialRunTest, ADanglingLinkInACompanyFolderHidesNoTable) {
  const std::string root = Generate(Edition::kTop, 1, 2, 10);
  fs::create_symlink(root + "/nowhere/.~lock.HBABELC.dbf#", root + "/EMP001/.~lock.HBABELC.dbf#");
  const UpdateRun run = RunUpdate(root);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  int hbabelc = 0;
  for (const auto& entry : fs::directory_iterator(root + "/EMP001")) {
    hbabelc += strcasecmp(entry.path().filename().c_str(), "hbabelc.dbf") == 0;
  }
  EXPECT_EQ(hbabelc, 1);
  EXPECT_EQ(Records(root, "EMP001/HBABELC.dbf").size(), Records(root, "TMP/HBABELC.DBF").size());
  EXPECT_TRUE(IndexProblemsUnder(root).empty());
}

// Symbolic links in a company folder, met where the tool looks for a table without regard to case:
// a link to nothing whose name differs only in case from a table the run copies over or opens
// never takes the table's place, and a table (or its index) that is a link keeps its link while
// the file it leads to gets the update. Either way every table ends as in a run without links.
TEST_F(PartialRunTest, LinksInACompanyFolderNeitherHideNorReplaceATable) {
  struct Case {
    const char* name;
    Edition edition;
    const char* link;               // relative to the root
    std::vector<const char*> moved;  // tables the link's folder holds instead, linked from their place
    bool far_device;                 // that folder on another file system
  };
  const Case cases[] = {
      {"a link to nothing beside a table copied over", Edition::kTop, "EMP001/BABELTRA.DBF", {}, false},
      {"a link to nothing spelt as the tool spells a copied table", Edition::kTop,
       "EMP001/HBABELC.DBF", {}, false},
      {"a link to nothing beside a journal the tool opens", Edition::kBasic, "EMP001/DIARIO.DBF", {},
       false},
      {"a table copied over and its index", Edition::kTop, "", {"EMP001/Babeltra.dbf",
       "EMP001/Babeltra.cdx"}, false},
      {"a table packed, on another file system", Edition::kTop, "",
       {"EMP001/MovPerC.dbf", "EMP001/MovPerC.cdx"}, true},
      {"a due-date table rebuilt through the template", Edition::kTop, "",
       {"EMP001/venci.dbf", "EMP001/venci.cdx"}, true},
  };
  std::map<Edition, std::pair<std::string, RootSnapshot>> uninterrupted;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& [source, once] = uninterrupted[c.edition];
    if (source.empty()) {
      source = Generate(c.edition, 1, 1, 10);
      const std::string whole = CopyOf(source);
      ASSERT_EQ(RunUpdate(whole).exit_code, 0);
      once = Snapshot(whole);
    }
    const std::string root = CopyOf(source);
    const std::string far =
        (c.far_device && fs::exists("/dev/shm") ? std::string("/dev/shm/") : dir_ + "/") +
        "xb_linked_" + std::to_string(getpid()) + "_" + std::to_string(++n);
    fs::create_directories(far);
    if (*c.link != '\0') fs::create_symlink(root + "/nowhere/table.dbf", root + "/" + c.link);
    for (const char* table : c.moved) {
      const std::string place = root + "/" + table;
      const std::string file = far + "/" + fs::path(table).filename().string();
      fs::copy_file(place, file);
      fs::remove(place);
      fs::create_symlink(file, place);
    }
    const UpdateRun run = RunUpdate(root);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    if (*c.link != '\0') EXPECT_TRUE(fs::is_symlink(root + "/" + c.link));
    for (const char* table : c.moved) {
      EXPECT_TRUE(fs::is_symlink(root + "/" + table)) << table;
    }
    std::vector<std::string> far_files;
    for (const auto& e : fs::directory_iterator(far)) far_files.push_back(e.path().filename());
    std::sort(far_files.begin(), far_files.end());
    std::vector<std::string> moved_names;
    for (const char* table : c.moved) moved_names.push_back(fs::path(table).filename());
    std::sort(moved_names.begin(), moved_names.end());
    EXPECT_EQ(far_files, moved_names) << "nothing left beside the linked files";
    // Every table read where the run without links has it, through the links.
    for (const auto& [table, dump] : once) {
      auto now = sample::DumpTable(root + "/" + table);
      EXPECT_TRUE(now.ok() && *now == dump) << table << " differs from a run without links";
      EXPECT_TRUE(sample::IndexProblems(root + "/" + table).empty()) << table;
    }
    fs::remove_all(far);
  }
}

// A company code that is not a plain folder name is refused with a message and never used to
// build a path: nothing is written into the data root or the global folder.
TEST_F(PartialRunTest, ACompanyCodeThatIsNoFolderNameIsRefused) {
  for (const char* code : {"\\..", "../", "0\t1", ". ."}) {
    SCOPED_TRACE(code);
    const std::string root = Generate(Edition::kTop, 1, 1, 10);
    Edit(root, "EMP/Empresa.dbf", [&](db::WorkArea& area) {
      ASSERT_TRUE(area.Append());
      Put(area, "COD", Value::Text(code));
    });
    std::set<std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(root)) before.insert(e.path());
    const UpdateRun run = RunUpdate(root);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("no es un nombre de carpeta válido"), std::string::npos)
        << run.output;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      EXPECT_TRUE(before.count(e.path())) << e.path() << " was made";
    }
    EXPECT_FALSE(Stamped(root, Edition::kTop));
  }
}

// A table copied over a company's leaves no index describing the records it replaced: the tax
// form 390 of the top edition and the higher-edition tables of the basic one.
TEST_F(PartialRunTest, ACopiedTableLeavesNoStaleIndex) {
  struct Case {
    const char* name;
    Edition edition;
    const char* table;
  };
  for (const Case& c : {Case{"m390a", Edition::kTop, "EMP001/m390a.dbf"},
                        Case{"an empty AmoInv", Edition::kBasic, "EMP001/AmoInv.dbf"}}) {
    SCOPED_TRACE(c.name);
    const std::string root = Generate(c.edition, 1, 1, 10);
    if (!fs::exists(root + "/" + c.table)) {
      fs::copy_file(root + "/TMP/AmoInv.dbf", root + "/" + c.table);
    }
    // The company's own index, over more records than the copy brings.
    Edit(root, c.table, [](db::WorkArea& area) {
      for (int i = 0; i < 30; ++i) ASSERT_TRUE(area.Append());
      db::IndexOnSpec spec;
      spec.tag = "RECNO";
      spec.key = "STR(RECNO())";
      ASSERT_TRUE(db::IndexOn(area, spec).ok());
      for (uint32_t r = 1; r <= 30; ++r) {
        area.GoTo(r);
        area.Delete();
      }
      ASSERT_TRUE(area.Pack());
    });
    const UpdateRun run = RunUpdate(root);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(IndexProblemsUnder(root).empty());
    EXPECT_EQ(Tags(root, c.table), std::vector<std::string>{"RECNO"});
  }
}

// A company table whose index has a tag on a field the copy laid over it lacks: the run goes on
// and finishes, the table opens without that index and no index file is left beside it, and a
// second run finishes the same way.
TEST_F(PartialRunTest, ACopyWithoutAnIndexedFieldLeavesTheTableWithoutItsIndex) {
  const std::string root = Generate(Edition::kTop, 1, 1, 10);
  const std::string babeltra = root + "/EMP001/Babeltra.dbf";
  const std::string index = root + "/EMP001/Babeltra.cdx";
  fs::remove(babeltra);
  fs::remove(index);
  // The company's operation codes with a field of its own, indexed; the global table lacks it.
  ASSERT_TRUE(db::Areas().Create(babeltra, {{"COD_EX", 'C', 2}, {"DESCRIP", 'C', 80},
                                            {"COD_INT", 'C', 2}, {"OPBIEN", 'C', 1},
                                            {"CODAEAT", 'C', 3}}));
  Edit(root, "EMP001/Babeltra.dbf", [](db::WorkArea& area) {
    ASSERT_TRUE(area.Append());
    Put(area, "COD_EX", Value::Text("99"));
    Put(area, "CODAEAT", Value::Text("A99"));
    for (const auto& [tag, key] : {std::pair{"COD_EX", "COD_EX"}, std::pair{"AEAT", "CODAEAT"}}) {
      db::IndexOnSpec spec;
      spec.tag = tag;
      spec.key = key;
      ASSERT_TRUE(db::IndexOn(area, spec).ok()) << tag;
    }
  });

  const UpdateRun run = RunUpdate(root);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("Variable does not exist"), std::string::npos) << run.output;
  EXPECT_TRUE(Stamped(root, Edition::kTop));
  EXPECT_FALSE(fs::exists(index));
  EXPECT_TRUE(Tags(root, "EMP001/Babeltra.dbf").empty());
  EXPECT_TRUE(IndexProblemsUnder(root).empty());
  EXPECT_EQ(Count(Column(root, "EMP001/Babeltra.dbf", "COD_EX"), "53"), 1);
  const RootSnapshot once = Snapshot(root);

  const UpdateRun again = RunUpdate(root);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_TRUE(IndexProblemsUnder(root).empty());
  for (const auto& table : Changed(once, Snapshot(root))) {
    ADD_FAILURE() << table << " differs after the second run";
  }
}

// A basic-edition company that already keeps periodic entries keeps them after the integration
// of the higher-edition tables, in the template's structure.
TEST_F(PartialRunTest, TheIntegrationKeepsACompanysRecords) {
  const std::string root = Generate(Edition::kBasic, 1, 1, 10);
  fs::copy_file(root + "/TMP/MovPerC.dbf", root + "/EMP001/MovPerC.dbf");
  Edit(root, "EMP001/MovPerC.dbf", [](db::WorkArea& area) {
    for (const char* code : {"P1", "P2"}) {
      ASSERT_TRUE(area.Append());
      Put(area, "CODMOVPER", Value::Text(code));
    }
  });
  const UpdateRun run = RunUpdate(root);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Column(root, "EMP001/MovPerC.dbf", "CODMOVPER"),
            (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(Fields(root, "EMP001/MovPerC.dbf").size(), Fields(root, "TMP/MovPerC.dbf").size());
}

// The charged party of a due date is read without regard to case or trailing blanks.
TEST_F(PartialRunTest, NoDueDateLosesItsChargedParty) {
  const std::string root = Generate(Edition::kTop, 3, 1, 10);
  const std::vector<std::pair<std::string, std::string>> parties = {
      {"Cliente", "C"}, {"cliente", "C"}, {"EMPRESA ", "E"}, {"Proveedor", "P"}};
  Edit(root, "EMP001/venci.dbf", [&](db::WorkArea& area) {
    area.SetOrder(0);
    uint32_t r = 1;
    for (const auto& party : parties) {
      area.GoTo(r++);
      Put(area, "CCARGO", Value::Text(party.first));
      Put(area, "IMPGASTO", Value::Int(5));
    }
  });
  const UpdateRun run = RunUpdate(root);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::multiset<std::string> got, expected;
  for (const auto& r : Records(root, "EMP001/venci.dbf")) {
    if (r["IMPGASTO"] == "5.00") got.insert(r["CCARGO"]);
  }
  for (const auto& party : parties) expected.insert(party.second);
  EXPECT_EQ(got, expected);
}

// The previous installation is found whatever the data root's folder is called and however
// CPATHACT ends.
TEST_F(PartialRunTest, ThePreviousInstallationIsFoundFromCpathact) {
  struct Case {
    const char* name;
    const char* under;  // the folder the root is generated in
    bool drop_final_backslash;
  };
  for (const Case& c : {Case{"under a folder named EMP", "EMP/datos", false},
                        Case{"CPATHACT without its final backslash", "otra", true}}) {
    SCOPED_TRACE(c.name);
    sample::SampleOptions options;
    options.edition = Edition::kTop;
    options.release = 1;
    options.companies = 1;
    options.entries = 10;
    const std::string root = dir_ + "/" + c.under;
    std::string error;
    ASSERT_TRUE(sample::GenerateDataRoot(options, root, &error)) << error;
    if (c.drop_final_backslash) {
      Edit(root, VersionTable(Edition::kTop), [](db::WorkArea& area) {
        std::string path = area.GetField(area.FieldIndex("CPATHACT")).text();
        path.erase(path.find_last_not_of(' ') + 1);
        path.pop_back();
        Put(area, "CPATHACT", Value::Text(path));
      });
    }
    const UpdateRun run = RunUpdate(root);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(Count(Column(root, "INF/Informes.dbf", "INFORME"), "USRVENTAS"), 1);
  }
}

// The release's new operation codes are there once after every run, whatever the release.
TEST_F(PartialRunTest, TheNewOperationCodesSurviveEveryRun) {
  for (const int release : {1, 6, 10}) {
    SCOPED_TRACE(release);
    const std::string root = Generate(Edition::kMiddle, release, 1, 10);
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(RunUpdate(root).exit_code, 0);
      const auto codes = Column(root, "EMP001/Babeltra.dbf", "COD_EX");
      for (const char* code : {"53", "54", "55"}) EXPECT_EQ(Count(codes, code), 1) << code;
    }
  }
}

// The restore of the previous installation's report definitions keeps the report, column and
// start rows that only the new release has.
TEST_F(PartialRunTest, TheRestoreKeepsTheRowsTheNewReleaseAdds) {
  const std::string root = Generate(Edition::kTop, 1, 1, 10);
  // The installed columns must stay the release's for the restore to happen: the new rows go into
  // the release's column template too.
  for (const char* columns : {"INF/Columnas.dbf", "TMP/columnas.dbf"}) {
    Edit(root, columns, [](db::WorkArea& area) {
      ASSERT_TRUE(area.Append());
      Put(area, "INFORME", Value::Text("NUEVO10"));
      Put(area, "IDCOL", Value::Int(1));
      Put(area, "TIPOCOL", Value::Int(1));
    });
  }
  for (const char* table : {"INF/Informes.dbf", "INF/Inicial.dbf"}) {
    Edit(root, table, [](db::WorkArea& area) {
      ASSERT_TRUE(area.Append());
      Put(area, "INFORME", Value::Text("NUEVO10"));
    });
  }
  const UpdateRun run = RunUpdate(root);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (const char* table : {"INF/Informes.dbf", "INF/Inicial.dbf", "INF/Columnas.dbf"}) {
    EXPECT_EQ(Count(Column(root, table, "INFORME"), "NUEVO10"), 1) << table;
  }
  EXPECT_EQ(Count(Column(root, "INF/Informes.dbf", "INFORME"), "USRVENTAS"), 1);
  EXPECT_TRUE(IndexProblemsUnder(root).empty());
}

// Every indexed table of every generated root passes the index check after the update, in every
// edition and release: the check of xbase-check, run in this process for every root and as the
// command itself for the first release of each edition.
TEST_F(PartialRunTest, EveryIndexedTablePassesXbaseCheckAfterTheUpdate) {
  for (Edition edition : {Edition::kTop, Edition::kMiddle, Edition::kBasic}) {
    for (int release = 1; release <= 10; ++release) {
      const std::string name = std::string(sample::VersionTableName(edition)) + " release " +
                               std::to_string(release);
      SCOPED_TRACE(name);
      const std::string root = Generate(edition, release, 2, 10);
      const UpdateRun run = RunUpdate(root);
      ASSERT_EQ(run.exit_code, 0) << run.output;
      for (const auto& table : sample::TablesUnder(root)) {
        const fs::path dbf = fs::path(root) / table;
        fs::path cdx = dbf;
        cdx.replace_extension(".cdx");
        bool indexed = fs::exists(cdx);
        if (!indexed) {
          cdx.replace_extension(".CDX");
          indexed = fs::exists(cdx);
        }
        if (!indexed) continue;
        const auto problems = sample::IndexProblems(dbf.string());
        EXPECT_TRUE(problems.empty()) << table << ": " << problems.front();
        if (release != 1) continue;
        const std::string command =
            ProgramFolder() + "/xbase-check " + dbf.string() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << table;
      }
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  }
}

// ledgora-sample writes a root under any UTF-8 path, and the tool updates one the code page can
// spell.
TEST_F(PartialRunTest, SampleRootsUnderAnyUtf8Path) {
  for (const char* folder : {"Año", "Ärger ñandú", "日本"}) {
    SCOPED_TRACE(folder);
    const std::string root = dir_ + "/" + folder;
    const std::string command = ProgramFolder() + "/ledgora-sample --edition top --release 1 " +
                                "--companies 1 --entries 5 '" + root + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Records(root, "EMP/Empresa.dbf").size(), 1u);
  }
  const UpdateRun run = RunUpdate(dir_ + "/Año");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Stamped(dir_ + "/Año", Edition::kTop));
}

}  // namespace
}  // namespace xb::update::testing::e2e
