/*
 * Turns command-line options into a complete, repeatable data root. ParseArguments checks the
 * arguments and produces SampleOptions and a folder. GenerateDataRoot then checks the folder and
 * builds a Context holding the companies from MakeCompanies. While a Borrowed object holds the
 * process's clock, environment, SET options, error handler and current work area, it creates the
 * folders and calls the template, global-folder, company and report writers in that order. Writers
 * report problems through the shared TableWriter; if it has failed by the end, GenerateDataRoot
 * empties the folder again.
 */
#include "sample/sample_data.h"

#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "sample/sample_env.h"
#include "sample/sample_internal.h"

namespace xb::sample {

namespace fs = std::filesystem;

std::string_view VersionTableName(Edition edition) {
  switch (edition) {
    case Edition::kTop:
      return "Versiont.dbf";
    case Edition::kMiddle:
      return "Versionn.dbf";
    case Edition::kBasic:
      return "Versionk.dbf";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

std::string_view EditionName(Edition edition) {
  switch (edition) {
    case Edition::kTop:
      return "top";
    case Edition::kMiddle:
      return "middle";
    case Edition::kBasic:
      return "basic";
  }
  return "";
}

Date ReleaseDate(int release) {
  static constexpr int kDates[10][3] = {{2010, 9, 1},  {2011, 1, 1}, {2011, 2, 1},  {2011, 3, 1},
                                        {2011, 3, 11}, {2011, 4, 4}, {2011, 4, 25}, {2011, 5, 12},
                                        {2011, 6, 15}, {2011, 8, 1}};
  // Releases outside 1..10 give the default Date. Release n reads row n-1, so release 3 gives
  // 2011-02-01.
  if (release < 1 || release > 10) return Date();
  const auto& d = kDates[release - 1];
  return Date::FromYmd(d[0], d[1], d[2]);
}

std::string CompanyCode(int n) { return Digits(n, 3); }

std::string_view Usage() {
  return "usage: ledgora-sample --edition top|middle|basic --release 1..10|none "
         "[--companies N] [--entries N] DIR";
}

namespace {

// Accepts only a whole string of decimal digits in 0..max. from_chars must consume every
// character, so "12x" and an empty string fail. "-1" parses but fails the range check, and a
// number too large for int sets ec.
std::optional<int> ParseCount(std::string_view text, int max) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Results go into a local copy and reach *options and *dir only after every check passes, so on
// false the outputs keep what they held. A repeated option overwrites the earlier value; a second
// folder is an error.
bool ParseArguments(const std::vector<std::string>& args, SampleOptions* options, std::string* dir,
                    std::string* error) {
  SampleOptions parsed;
  bool have_edition = false, have_release = false;
  std::string folder;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    // Any argument not starting with "--" is taken as the folder.
    if (name.rfind("--", 0) != 0) {
      if (!folder.empty()) {
        *error = "more than one folder given: " + folder + " and " + name;
        return false;
      }
      if (name.empty()) {
        *error = "empty folder name";
        return false;
      }
      folder = name;
      continue;
    }
    std::string value;
    const auto eq = name.find('=');
    // "--name=value" splits at the first '='. Otherwise the four known options take the next
    // argument. Any other name keeps an empty value and is refused below as unknown.
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (name == "--edition" || name == "--release" || name == "--companies" ||
               name == "--entries") {
      if (i + 1 >= args.size()) {
        *error = name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    if (name == "--edition") {
      if (value == "top") {
        parsed.edition = Edition::kTop;
      } else if (value == "middle") {
        parsed.edition = Edition::kMiddle;
      } else if (value == "basic") {
        parsed.edition = Edition::kBasic;
      } else {
        *error = "unknown edition \"" + value + "\" (top, middle or basic)";
        return false;
      }
      have_edition = true;
    } else if (name == "--release") {
      if (value == "none") {
        parsed.release = 0;
      } else {
        // ParseCount already excludes negatives and values above 10; this check also rejects 0,
        // which only "none" may give.
        const auto n = ParseCount(value, 10);
        if (!n || *n < 1) {
          *error = "bad release \"" + value + "\" (1 to 10, or none)";
          return false;
        }
        parsed.release = *n;
      }
      have_release = true;
    } else if (name == "--companies") {
      const auto n = ParseCount(value, kMaxCompanies);
      if (!n) {
        *error = "bad company count \"" + value + "\" (0 to " + std::to_string(kMaxCompanies) + ")";
        return false;
      }
      parsed.companies = *n;
    } else if (name == "--entries") {
      const auto n = ParseCount(value, kMaxEntries);
      if (!n) {
        *error = "bad entry count \"" + value + "\" (0 to " + std::to_string(kMaxEntries) + ")";
        return false;
      }
      parsed.entries = *n;
    } else {
      *error = "unknown option " + name;
      return false;
    }
  }
  // Companies and entries keep the SampleOptions defaults when absent. Edition, release and folder
  // have no default and must be given.
  if (!have_edition) {
    *error = "--edition is required";
    return false;
  }
  if (!have_release) {
    *error = "--release is required";
    return false;
  }
  if (folder.empty()) {
    *error = "no folder given";
    return false;
  }
  *options = parsed;
  *dir = folder;
  return true;
}

// Replaces each '/' and nothing else, so a leading or trailing separator stays where it was.
std::string WindowsFormOf(std::string_view linux_path) {
  std::string out(linux_path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

// Each character is mixed as eight bytes, the seven high ones zero, followed by the edition and
// the release. Companies and entries are left out, so changing a count leaves every part's seed as
// it was. The same part name under the same edition and release always gives the same sequence.
Random Context::RandomFor(std::string_view part) const {
  // FNV-1a over the part's name and the options that shape the contents.
  uint64_t h = 0xCBF29CE484222325ULL;
  auto mix = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001B3ULL;
    }
  };
  for (char c : part) mix(static_cast<unsigned char>(c));
  mix(static_cast<uint64_t>(options.edition));
  mix(static_cast<uint64_t>(options.release));
  return Random(h);
}

// Company n takes seed (n-1) mod 8, so the ninth company reuses the first seed with " (2)" added
// to its name, since (9-1)/8+1 = 2. The CIF letter cycles through five letters, and the digits
// grow by 7919 per company: company 1 gets 46000000 + 7919 = 46007919.
std::vector<CompanyInfo> MakeCompanies(const SampleOptions& options) {
  struct Seed {
    std::string_view name, street, city, province, postal;
  };
  static const Seed kSeeds[] = {
      {"Distribuciones Levante, S.L."_w, "Avda. del Puerto, 112"_w, "Valencia"_w, "Valencia"_w,
       "46023"},
      {"Talleres Mecánicos del Ebro, S.A."_w, "Pol. Ind. Cogullada, nave 14"_w, "Zaragoza"_w,
       "Zaragoza"_w, "50014"},
      {"Agrícola del Segura, S.Coop."_w, "Ctra. de Alicante, km 7"_w, "Murcia"_w, "Murcia"_w,
       "30007"},
      {"Construcciones Duero, S.A."_w, "C/ Santiago, 23"_w, "Valladolid"_w, "Valladolid"_w,
       "47001"},
      {"Hostelería Cantábrica, S.L."_w, "Paseo de Pereda, 4"_w, "Santander"_w, "Cantabria"_w,
       "39004"},
      {"Papelería Alhambra, S.L."_w, "C/ Recogidas, 41"_w, "Granada"_w, "Granada"_w, "18005"},
      {"Transportes La Meseta, S.A."_w, "Ctra. N-IV, km 12"_w, "Getafe"_w, "Madrid"_w, "28906"},
      {"Asesoría Jurídica Núñez y Peña, S.L.P."_w, "C/ Mayor, 8, 2º"_w, "Salamanca"_w,
       "Salamanca"_w, "37002"},
  };
  std::vector<CompanyInfo> out;
  for (int n = 1; n <= options.companies; ++n) {
    const Seed& s = kSeeds[(n - 1) % std::size(kSeeds)];
    CompanyInfo c;
    c.code = CompanyCode(n);
    c.name = std::string(s.name);
    if (n > static_cast<int>(std::size(kSeeds))) {
      c.name += " (" + std::to_string((n - 1) / static_cast<int>(std::size(kSeeds)) + 1) + ")";
    }
    static constexpr char kLetters[] = "ABJFG";
    c.cif = std::string(1, kLetters[(n - 1) % 5]) + Digits(46000000LL + 7919LL * n, 8);
    c.street = std::string(s.street);
    c.city = std::string(s.city);
    c.province = std::string(s.province);
    c.postal = std::string(s.postal);
    // Charts of accounts: mostly the 2008 plans; now and then an old one.
    if (options.edition == Edition::kBasic) {
      c.plan = (n % 4 == 0) ? 1 : 3;  // 1-2 old plans, 3 and up new ones
    } else {
      static constexpr int kPlans[] = {5, 6, 8, 5, 2, 7};
      // The other editions cycle through six plans, so company 7 gets the same plan as company 1.
      c.plan = kPlans[(n - 1) % std::size(kPlans)];
    }
    out.push_back(std::move(c));
  }
  return out;
}

namespace {

// Puts back the process state the generator borrows: clock, SET options, error handler, the
// work area that was current.
class Borrowed {
 public:
  // scoped_clock_ is given clock_ and scoped_env_ is given env_. The declaration order builds each
  // object before its scope, and destruction in reverse ends each scope before its object goes.
  explicit Borrowed(TableWriter& writer)
      : clock_(os::WallTime{2011, 7, 29, 18LL * 3600 * 1000000}),
        scoped_clock_(clock_),
        env_(os::CurrentEnv()),
        scoped_env_(env_) {
    previous_area_ = db::Areas().current();
    // Any engine error is recorded as the writer's failure, with the file name and OS code when
    // present. Open and create errors also set the network-error flag, and the handler returns a
    // default-built answer.
    previous_handler_ = SetErrorHandler([&writer](Error& e) -> ErrorAnswer {
      writer.Fail(e.description + (e.filename.empty() ? "" : " (" + e.filename + ")") +
                  (e.oscode ? ", code " + std::to_string(e.oscode) : ""));
      if (e.gencode == kGenOpen || e.gencode == kGenCreate) SetNetErr(true);
      return {};
    });
  }
  // Restores the handler, clears the network-error flag and selects the earlier work area again.
  // The clock, environment and SET options come back as the members are destroyed after this body.
  ~Borrowed() {
    SetErrorHandler(previous_handler_);
    SetNetErr(false);
    db::Areas().Select(previous_area_);
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;

 private:
  os::ManualClock clock_;
  os::ScopedClock scoped_clock_;
  NoSyncEnv env_;
  os::ScopedEnv scoped_env_;
  ScopedSets sets_;
  ErrorHandler previous_handler_;
  int previous_area_ = 1;
};

// Writes the message only when the caller passed an error string, and always returns false so
// callers can return its result.
bool Refuse(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

// The ranges are checked again here, as SampleOptions can reach this function without passing
// through ParseArguments.
bool GenerateDataRoot(const SampleOptions& options, const std::string& dir, std::string* error) {
  if (options.release < 0 || options.release > 10) return Refuse(error, "bad release");
  if (options.companies < 0 || options.companies > kMaxCompanies) {
    return Refuse(error, "bad company count");
  }
  if (options.entries < 0 || options.entries > kMaxEntries) return Refuse(error, "bad entry count");
  std::error_code ec;
  const fs::path root = fs::absolute(fs::path(dir), ec).lexically_normal();
  if (ec) return Refuse(error, dir + ": " + ec.message());
  std::string root_text = root.string();
  while (root_text.size() > 1 && root_text.back() == '/') root_text.pop_back();
  bool created = false;
  // An existing folder is used only when it is empty. `created` records whether cleanup may remove
  // the folder itself.
  if (fs::exists(root, ec)) {
    if (!fs::is_directory(root, ec)) return Refuse(error, root_text + " is not a folder");
    if (!fs::is_empty(root, ec)) {
      return Refuse(error,
                    root_text + " is not empty: the generator writes only into a new folder");
    }
  } else {
    if (!fs::create_directories(root, ec)) return Refuse(error, root_text + ": " + ec.message());
    created = true;
  }

  // A root the engine's code page cannot spell is written through a drive of its own.
  char drive = 0;
  // A round trip through Windows-1252 changes any path with characters that code page lacks. Such
  // a root is mapped to the highest unmapped letter from Z down to D.
  if (Utf8FromCp1252(Cp1252FromUtf8(root_text)) != root_text) {
    for (char letter = 'Z'; letter >= 'D' && drive == 0; --letter) {
      if (os::DriveRoot(letter).empty()) drive = letter;
    }
    if (drive == 0) return Refuse(error, root_text + ": no free drive letter to reach it through");
    os::SetDriveRoot(drive, root_text);
  }
  // Declared before ctx, so it is destroyed after it. It removes the mapping on every return from
  // here on, including the refusal after a failed generation.
  struct Unmap {
    char drive;
    ~Unmap() {
      if (drive != 0) os::SetDriveRoot(drive, "");
    }
  } unmap{drive};

  Context ctx;
  if (drive != 0) ctx.writer.ReachRootThrough(drive, root_text);
  ctx.options = options;
  // Release 0 takes release 10's structures and contents.
  ctx.level = options.release == 0 ? 10 : options.release;
  ctx.root = root_text;
  ctx.previous = root_text + "/ANTERIOR";
  ctx.companies = MakeCompanies(options);
  {
    // The borrowed state covers only this block, so it is restored before the cleanup below
    // touches the files.
    Borrowed borrowed(ctx.writer);
    // The engine and the functions that index keys call, unless the host has them already
    // (registering again would undo a host's own replacements).
    db::InstallFieldHost();
    db::InstallIndexEngine();
    if (!Functions().Find("ORDLISTADD")) db::InitTableEngine();
    if (!Functions().Find("DTOS")) RegisterRuntimeFunctions(Functions());
    // create_directory does not make parents, so ANTERIOR comes before its subfolders. A failure
    // is recorded and creation goes on.
    std::vector<std::string> folders = {"EMP",      "INF",          "TMP",
                                        "ANTERIOR", "ANTERIOR/EMP", "ANTERIOR/INF"};
    for (const auto& c : ctx.companies) folders.push_back("EMP" + c.code);
    for (const auto& f : folders) {
      fs::create_directory(root / f, ec);
      if (ec) ctx.writer.Fail(root_text + "/" + f + ": " + ec.message());
    }
    // The writers run in this order even after a failure, which is judged once, below.
    WriteTemplates(ctx);
    WriteGlobalFolder(ctx);
    for (const auto& company : ctx.companies) WriteCompany(ctx, company);
    WriteReportDefinitions(ctx);
  }
  if (ctx.writer.failed()) {
    // A root is complete or absent.
    if (created) {
      fs::remove_all(root, ec);
    } else {
      // A folder that existed was empty, so removing its entries restores it while the folder
      // itself stays.
      for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
    }
    return Refuse(error, ctx.writer.error());
  }
  // A single syncfs for the whole file system stands in for the per-file syncs that NoSyncEnv
  // skips.
  SyncFileSystem(root_text);
  return true;
}

}  // namespace xb::sample
