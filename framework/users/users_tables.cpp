/*
 * Creates, checks, backs up and reindexes the framework's users tables in the start folder:
 * Usuarios, GrpUser, Config, ColorW and the per-user Mapa tables. It also answers permission
 * questions about users and registers all of this as script functions. A missing table is built
 * with its first row in a temporary file that is moved into place only once the row is written.
 * Reindexing opens tables exclusive, either alone or through a view that is restored afterwards.
 * Permission checks read either the users window's area, found by an alias kept per context, or
 * Usuarios opened just for the question.
 */
#include "framework/users/users_tables.h"

#include <optional>
#include <utility>

#include "framework/data/locks.h"
#include "framework/data/logged_user.h"
#include "framework/data/message_hook.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "framework/data/views.h"
#include "framework/users/login_values.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance_tables.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// Per-context state: the alias set by SetUsersWindowAlias, empty until then.
struct UsersTablesState {
  std::string window_alias;
};
constinit ContextSlot<UsersTablesState> kUsersTablesState("users tables");
UsersTablesState& TablesState() { return CurrentContext().Get(kUsersTablesState); }

Value Blank(int width) { return Value::Text(std::string(static_cast<std::size_t>(width), ' ')); }
// kAccessStringLength '2' characters, given to the supervisor and to the administrators group.
Value FullAccess() { return Value::Text(std::string(kAccessStringLength, '2')); }

std::string UsuariosFile() { return StartFile("Usuarios.dbf"); }
std::string GrpUserFile() { return StartFile("GrpUser.dbf"); }
std::string ConfigFile() { return StartFile("Config.dbf"); }
std::string ColorWFile() { return StartFile("ColorW.Dbf"); }

// Opens `table` exclusive under `alias` once its header no longer asks for an index that is not
// there; false (after the opener's message) when it cannot be opened.
bool OpenAlone(const std::string& table, std::string_view alias) {
  CHECKMDX(table);
  return LNETUSE(table, /*exclusive=*/true, 0, alias);
}

// Creates `table` with `structure` and its one first row, under a name of its own that becomes
// the table's only once the row is written: a table is never found without its first row.
void CreateWithRow(const std::string& table, const std::vector<db::FieldSpec>& structure,
                   const std::vector<std::pair<const char*, Value>>& fill) {
  // The old index is erased first so it can never be paired with the new table.
  EraseStartFile(IndexFileOf(table));
  // The table name must end in a four-character extension: Usuarios.dbf is built as Usuarios.new
  // in the same folder.
  const std::string making = table.substr(0, table.size() - 4) + ".new";
  EraseStartFile(making);
  if (!db::Areas().Create(making, structure)) return;
  bool written = false;
  if (LNETUSE(making, /*exclusive=*/true, 0, "MAKINGUSERS")) {
    db::WorkArea& area = *db::Areas().Current();
    if (area.Append()) {
      for (const auto& [name, value] : fill) PutNamed(area, name, value);
      area.Commit();
      // Success means exactly one record after the commit.
      written = area.RecCount() == 1;
    }
    db::Areas().CloseCurrent();
  }
  const os::Result<std::string> from = os::ResolvePath(making);
  const os::Result<std::string> to = os::ResolvePath(table);
  // The temporary file replaces the table only when the row was written and both paths resolve.
  // Otherwise it is erased and the table stays missing.
  if (!written || !from.ok() || !to.ok() || !os::MoveFile(*from, *to).ok()) {
    EraseStartFile(making);
  }
}

void CreateUsuarios() {
  // Nothing is made without the key: a supervisor's password scrambled with another key could
  // never be read.
  const std::string blank_password = CENCRIPTA200(std::string(kPasswordWidth, ' '));
  // A scrambled blank password of any other length stops the creation.
  if (blank_password.size() != kPasswordWidth) return;
  // The supervisor row is inactive, in the administrators group and has full access in all four
  // strings. It has a blank password, three tries and a password change required.
  CreateWithRow(UsuariosFile(), UsuariosStructure(),
                {{"cCodigo", Value::Text(kSupervisorCode)},
                 {"cNombre", Value::Text("Supervisor")},
                 {"lActivo", Value::Logical(false)},
                 {"cClave", Value::Text(blank_password)},
                 {"Accesos1", FullAccess()},
                 {"Accesos2", FullAccess()},
                 {"Accesos3", FullAccess()},
                 {"Accesos4", FullAccess()},
                 {"lLogo", Value::Logical(true)},
                 {"Grupo", Value::Text(kAdministratorsGroup)},
                 {"ESTADO", Value::Text("1")},
                 {"CHGPASS", Value::Logical(true)},
                 {"CADUCAPAS", Value::Logical(false)},
                 {"DIASVIGEN", Value::Int(0)},
                 {"PREAVISO", Value::Int(0)},
                 {"PREGUNTA", Blank(200)},
                 {"RESPUESTA", Blank(200)},
                 {"DFECHA", TodayValue()},
                 {"TRY", Value::Int(3)},
                 {"NOCOPIAS", Value::Logical(false)},
                 {"LOOK2010", Value::Logical(false)},
                 {"LVERESCTLV", Value::Logical(true)},
                 {"LPERESCTLV", Value::Logical(true)},
                 {"LEXCLIENT", Value::Logical(true)},
                 {"LTLVNRESP", Value::Logical(true)}});
}

void CreateGrpUser() {
  // The administrators group: full access, no password expiry, 30 days of validity and 7 days of
  // notice.
  CreateWithRow(GrpUserFile(), GrpUserStructure(),
                {{"CODIGO", Value::Text(kAdministratorsGroup)},
                 {"DESCRIPC", Value::Text("Administradores")},
                 {"ACCESOS1", FullAccess()},
                 {"ACCESOS2", FullAccess()},
                 {"ACCESOS3", FullAccess()},
                 {"ACCESOS4", FullAccess()},
                 {"CADUCAPAS", Value::Logical(false)},
                 {"DIASVIGEN", Value::Int(30)},
                 {"PREAVISO", Value::Int(7)}});
}

// Tags built on the current area: code as stored, name and group upper-cased.
void UsuariosTags() {
  LIB_INDEXDATA("Codigo", "cCodigo");
  LIB_INDEXDATA("Nombre", "UPPER( cNombre )");
  LIB_INDEXDATA("Grupo", "UPPER( Grupo )");
}

// Usuarios and GrpUser packed and indexed anew, both open exclusive in one view (nothing is done
// when either cannot be opened).
void IndexUsersAndGroups() {
  CHECKMDX(UsuariosFile());
  CHECKMDX(GrpUserFile());
  const ViewAddOptions in_start = InFolder(CPATHSTART());
  std::string users, groups;
  VIEWBEGIN();
  VIEWADD("Usuarios", &users, {}, "EXCLUSIVE", in_start);
  VIEWADD("GrpUser", &groups, {}, "EXCLUSIVE", in_start);
  const int view = NOPENVIEW();
  // View 0 means the view could not be opened; then neither table is packed or indexed.
  if (view == 0) return;
  if (db::WorkArea* area = AreaNamed(users)) {
    // Pack and the tag builder act on the current area, so each area is made current for its
    // block.
    db::ScopedCurrent selected(area->number());
    area->Pack();
    UsuariosTags();
  }
  if (db::WorkArea* area = AreaNamed(groups)) {
    db::ScopedCurrent selected(area->number());
    area->Pack();
    LIB_INDEXDATA("Codigo", "UPPER( Codigo )");
  }
  RESTOREVIEW(view);
}

// The index of a table built alone: `tags` run with the table open exclusive and current.
template <class Tags>
void IndexAlone(const std::string& table, std::string_view alias, Tags tags) {
  // When the exclusive open fails the tags never run; otherwise the table is closed right after
  // them.
  if (!OpenAlone(table, alias)) return;
  tags();
  db::Areas().CloseCurrent();
}

// The structure of Config: cCodigo and the hosting product's fields ({name, type, width,
// decimals} each); only cCodigo when the host gives none.
std::vector<db::FieldSpec> ConfigStructure() {
  std::vector<db::FieldSpec> fields = {{"cCodigo", 'C', 2, 0}};
  const Value extra = CallRegisteredOrNil("QZ_ACONFIG");
  if (!extra.IsArray()) return fields;
  // Example: the row {"cTexto", "C", 40} adds a character field 40 wide with 0 decimals; rows with
  // fewer than three items are skipped.
  for (const Value& row : extra.array()->items) {
    if (!row.IsArray() || row.array()->items.size() < 3) continue;
    const std::vector<Value>& d = row.array()->items;
    db::FieldSpec f;
    f.name = std::string(TrimBlanks(d[0].AsText()));
    const std::string_view type = d[1].AsText();
    // An empty type defaults to character; otherwise only the first letter counts.
    f.type = type.empty() ? 'C' : type[0];
    f.width = static_cast<int>(d[2].AsNumber());
    f.decimals = d.size() > 3 ? static_cast<int>(d[3].AsNumber()) : 0;
    fields.push_back(std::move(f));
  }
  return fields;
}

// One Config row per user, with the user's code.
void FillConfig() {
  const ViewAddOptions in_start = InFolder(CPATHSTART());
  std::string users, config;
  VIEWBEGIN();
  VIEWADD("Usuarios", &users, {}, "", in_start);
  VIEWADD("Config", &config, {}, "EXCLUSIVE", in_start);
  const int view = NOPENVIEW();
  if (view == 0) return;
  db::WorkArea* u = AreaNamed(users);
  db::WorkArea* c = AreaNamed(config);
  if (u != nullptr && c != nullptr) {
    // Users are visited in Usuarios' current order; a failed append skips that user without
    // stopping the loop.
    for (u->GoTop(); !u->Eof(); u->Skip()) {
      const Value code = FieldNamed(*u, "cCodigo");
      if (c->Append()) PutNamed(*c, "cCodigo", code);
    }
  }
  RESTOREVIEW(view);
}

// One default appearance row per user in the new ColorW.
void FillColorW() {
  const ViewAddOptions in_start = InFolder(CPATHSTART());
  const ViewAddOptions in_reports = InFolder(CPATHINFORME());
  std::string users, colorw, fonts;
  VIEWBEGIN();
  VIEWADD("Usuarios", &users, {}, "", in_start);
  VIEWADD("ColorW", &colorw, {}, "EXCLUSIVE", in_start);
  VIEWADD("Fonts", &fonts, {}, "", in_reports);
  const int view = NOPENVIEW();
  if (view == 0) return;
  if (db::WorkArea* u = AreaNamed(users)) {
    for (u->GoTop(); !u->Eof(); u->Skip()) {
      // Each call adds a new ColorW row for the user's code, given the Fonts table of the reports
      // folder.
      ui::SAVECOLORS(colorw, /*new_row=*/true, FieldNamed(*u, "cCodigo"), fonts);
    }
  }
  RESTOREVIEW(view);
}

// Copies the Windows file `from` over `to`; false when it could not.
bool CopyOver(const std::string& from, const std::string& to) { return QZCOPYFILE(from, to); }

db::WorkArea* UsersWindowArea() {
  // With no alias set by the users window, the login's users alias is used.
  const std::string& alias =
      TablesState().window_alias.empty() ? LoginUsersAlias() : TablesState().window_alias;
  return AreaNamed(alias);
}

Value UserOrCurrent(const Value& code) { return code.IsNil() ? CCODUSER() : code; }

// The flag `field` of the user's row, read from Usuarios opened for the question alone.
bool PermissionFlag(const Value& code, std::string_view field) {
  return UserFlag(UserOrCurrent(code), field);
}

Value CreaUsuariosFn(Args a) {
  // Missing or non-logical arguments read as false, so a bare call neither creates nor reindexes.
  QZW_CREAUSUARIOS(a[0].AsLogical(false), a[1].AsLogical(false));
  return {};
}
Value CompruebaFn(Args) {
  COMPRUEBAFICHEROUSUARIOS();
  return {};
}
Value CopiaFinFn(Args) {
  COPIAFINUSUARIOS();
  return {};
}
Value NoUserFn(Args a) { return Value::Logical(LNOUSER(a[0])); }
Value IsAdminFn(Args a) { return Value::Logical(LISADMIN(a[0])); }
Value VerEscritorioFn(Args a) { return Value::Logical(LPUEDEVERESCRITORIOTALVANE(a[0])); }
Value PersonalizarFn(Args a) {
  return Value::Logical(LPUEDEPERSONALIZARESCRITORIOTALVANE(a[0]));
}
Value ExclusivoFn(Args a) { return Value::Logical(LPUEDEEXCLUSIVOCLIENTES(a[0])); }
Value RespondeFn(Args a) { return Value::Logical(LPUEDETALVANERESPONDE(a[0])); }
// Whether nothing else has `table` open now: this program could have it to itself.
bool FreeForReindex(const std::string& table) {
  const auto path = os::ResolvePath(table);
  // Either an unresolved path or a failed exclusive open counts as busy.
  return path.ok() && db::DbfTable::Open(path.value(), {.exclusive = true}).ok();
}

Value NtxMapasFn(Args) {
  NTXMAPAS();
  return {};
}
Value DelMapasFn(Args a) {
  DELMAPAS(a[0].AsText());
  return {};
}

}  // namespace

// cCodigo is 2 wide, matching the two-character codes that LNOUSER accepts.
std::vector<db::FieldSpec> UsuariosStructure() {
  return {{"cCodigo", 'C', 2, 0},    {"cNombre", 'C', 25, 0},   {"cClave", 'C', 20, 0},
          {"lActivo", 'L', 1, 0},    {"Accesos1", 'C', 255, 0}, {"Accesos2", 'C', 255, 0},
          {"Accesos3", 'C', 255, 0}, {"Accesos4", 'C', 255, 0}, {"lLogo", 'L', 1, 0},
          {"UltEmpresa", 'C', 3, 0}, {"Grupo", 'C', 3, 0},      {"UltMatriz", 'C', 2, 0},
          {"ESTADO", 'C', 1, 0},     {"CHGPASS", 'L', 1, 0},    {"CADUCAPAS", 'L', 1, 0},
          {"DIASVIGEN", 'N', 3, 0},  {"PREAVISO", 'N', 2, 0},   {"PREGUNTA", 'C', 200, 0},
          {"RESPUESTA", 'C', 200, 0}, {"DFECHA", 'D', 8, 0},    {"TRY", 'N', 1, 0},
          {"NOCOPIAS", 'L', 1, 0},   {"LOOK2010", 'L', 1, 0},   {"LVERESCTLV", 'L', 1, 0},
          {"LPERESCTLV", 'L', 1, 0}, {"LEXCLIENT", 'L', 1, 0},  {"LTLVNRESP", 'L', 1, 0}};
}

std::vector<db::FieldSpec> GrpUserStructure() {
  return {{"CODIGO", 'C', 3, 0},     {"DESCRIPC", 'C', 25, 0},  {"ACCESOS1", 'C', 255, 0},
          {"ACCESOS2", 'C', 255, 0}, {"ACCESOS3", 'C', 255, 0}, {"ACCESOS4", 'C', 255, 0},
          {"CADUCAPAS", 'L', 1, 0},  {"DIASVIGEN", 'N', 3, 0},  {"PREAVISO", 'N', 2, 0}};
}

void QZW_CREAUSUARIOS(bool create, bool reindex) {
  const std::string usuarios = UsuariosFile(), grpuser = GrpUserFile();
  const std::string config = ConfigFile(), colorw = ColorWFile();
  const bool had_users = WindowsFileExists(usuarios);
  const bool had_groups = WindowsFileExists(grpuser);
  // Erasing the indexes first makes the checks below find them missing and rebuild them.
  if (reindex) {
    for (const std::string* table : {&usuarios, &grpuser, &colorw, &config}) {
      EraseStartFile(IndexFileOf(*table));
    }
  }
  // Each table is created when it is missing: creating both whenever one is missing would throw
  // away the rows of the one that is there.
  if (create && !had_users) CreateUsuarios();
  if (create && !had_groups) CreateGrpUser();
  // Usuarios and GrpUser are reindexed together whenever either of them exists without its index.
  if ((WindowsFileExists(usuarios) && !HasIndexFile(usuarios)) ||
      (WindowsFileExists(grpuser) && !HasIndexFile(grpuser))) {
    IndexUsersAndGroups();
  }

  bool config_made_now = false;
  if (create && !WindowsFileExists(config)) {
    const std::vector<db::FieldSpec> fields = ConfigStructure();
    // Config is created only when the host adds fields beyond cCodigo. With none, the file stays
    // absent, LCONFIG turns false and FillConfig is skipped, although config_made_now is set.
    if (fields.size() > 1) {
      EraseStartFile(IndexFileOf(config));
      db::Areas().Create(config, fields);
    }
    config_made_now = true;
  }
  LCONFIG(Value::Logical(WindowsFileExists(config)));
  if (LCONFIG().logical() && !HasIndexFile(config)) {
    IndexAlone(config, "Config", [] { LIB_INDEXDATA("Codigo", "cCodigo"); });
  }
  if (config_made_now && LCONFIG().logical()) FillConfig();

  bool colorw_made_now = false;
  // ColorW is created even when `create` is false, and filled only when it was made in this call.
  if (!WindowsFileExists(colorw)) {
    colorw_made_now = ui::CreateColorWTable(colorw);
  }
  if (WindowsFileExists(colorw) && !HasIndexFile(colorw)) {
    IndexAlone(colorw, "ColorW", [] { LIB_INDEXDATA("Codigo", "cCodigo"); });
  }
  if (colorw_made_now && WindowsFileExists(colorw)) FillColorW();
}

void COMPRUEBAFICHEROUSUARIOS() {
  const std::string table = UsuariosFile(), index = IndexFileOf(table);
  const std::string shadow = StartFile("Usuarios.seg"), shadow_index = StartFile("Usuarios.sgx");
  const bool had_shadow = WindowsFileExists(shadow);
  const bool had_table = WindowsFileExists(table);
  // The backup is restored only over a missing table; if that copy fails, the table stays missing.
  if (!had_table && had_shadow && CopyOver(shadow, table)) {
    // An index that is not the restored table's own would disagree with its rows.
    if (!CopyOver(shadow_index, index)) {
      EraseStartFile(index);
      IndexAlone(table, "Usuarios", UsuariosTags);
    }
  }
  // A backup is taken only when the table exists and no backup does; a table restored above gets
  // none here, since had_table was false.
  if (!had_shadow && had_table) COPIAFINUSUARIOS();
}

void COPIAFINUSUARIOS() {
  // Records that a table open exclusive keeps back reach the file before it is copied.
  db::WriteDeferredRecords();
  const std::string table = UsuariosFile();
  // Copy results are ignored: a failed copy leaves whatever backup was already there.
  CopyOver(table, StartFile("Usuarios.seg"));
  CopyOver(IndexFileOf(table), StartFile("Usuarios.sgx"));
}

void SetUsersWindowAlias(std::string alias) { TablesState().window_alias = std::move(alias); }
const std::string& UsersWindowAlias() { return TablesState().window_alias; }

// Example: " A" trims to one character and is refused without a lookup.
bool LNOUSER(const Value& code) {
  const std::string c(TrimBlanks(code.AsText()));
  bool valid = c.size() == 2 && kUserCodeAlphabet.find(c[0]) != std::string_view::npos &&
               kUserCodeAlphabet.find(c[1]) != std::string_view::npos;
  if (valid) {
    // Without the users window's area only the format is checked. With it, the code must also be
    // absent, and KeepPlace puts back the previous order and record.
    if (db::WorkArea* area = UsersWindowArea()) {
      KeepPlace kept(*area);
      area->SetOrder(1);
      valid = !area->Seek(Value::Text(c), /*soft=*/false);
    }
  }
  // One message serves both refusals, bad format and existing code.
  if (!valid) MSGSTOP("Código de usuario no válido o ya existe"_w, "Atención"_w);
  return valid;
}

bool IsAdministratorIn(db::WorkArea& users, const Value& code) {
  KeepPlace kept(users);
  users.SetOrder(1);
  // True only when the code is found and the row's Grupo, trimmed, is the administrators group.
  return users.Seek(code, /*soft=*/false) &&
         TrimBlanks(FieldNamed(users, "Grupo").AsText()) == kAdministratorsGroup;
}

bool LISADMIN(const Value& code) {
  // Reads the users window's area rather than opening Usuarios; false when that area is not open.
  db::WorkArea* area = UsersWindowArea();
  return area != nullptr && IsAdministratorIn(*area, UserOrCurrent(code));
}

bool LPUEDEVERESCRITORIOTALVANE(const Value& code) { return PermissionFlag(code, "LVERESCTLV"); }
bool LPUEDEPERSONALIZARESCRITORIOTALVANE(const Value& code) {
  // LTOVARO must be true as well; a nil or non-logical LTOVARO denies it.
  return LTOVARO().AsLogical(false) && PermissionFlag(code, "LPERESCTLV");
}
bool LPUEDEEXCLUSIVOCLIENTES(const Value& code) { return PermissionFlag(code, "LEXCLIENT"); }
bool LPUEDETALVANERESPONDE(const Value& code) { return PermissionFlag(code, "LTLVNRESP"); }

void NTXMAPAS() {
  // The code is trimmed, so the MapaCF and MapaCV names carry no blanks.
  const std::string code(TrimBlanks(CCODUSUARIO().AsText()));
  struct MapTable {
    std::string table;
    const char* alias;
    bool with_names;
  };
  for (const MapTable& m : {MapTable{StartFile("MapaCF" + code + ".dbf"), "Mapas1", true},
                            MapTable{StartFile("MapaCV" + code + ".dbf"), "Mapas2", false}}) {
    // A table that another program is using keeps its index: the old index goes (whole, so no
    // tag of an earlier release survives the rebuild) only once the table is known to be free.
    // When it is not, the opener tells why.
    if (!FreeForReindex(m.table)) {
      // Opened only so that the opener reports why; if it opens after all, it is closed again with
      // its index kept.
      if (LNETUSE(m.table, /*exclusive=*/true, 0, m.alias)) db::Areas().CloseCurrent();
      continue;
    }
    EraseStartFile(IndexFileOf(m.table));
    DELDBFMDX(m.table);
    if (!LNETUSE(m.table, /*exclusive=*/true, 0, m.alias)) continue;
    // Cod is unique only in MapaCF; MapaCV gets a non-unique Cod and no Nombre tag.
    LIB_INDEXDATA("Cod", "COD", /*unique=*/m.with_names);
    if (m.with_names) LIB_INDEXDATA("Nombre", "NOMBRE", /*unique=*/true);
    db::Areas().CloseCurrent();
  }
}

void DELMAPAS(std::string_view code) {
  // The code is used as given, untrimmed, in every name built here.
  const std::string c(code);
  for (const char* name : {"MapaCF", "MapaCV"}) {
    const std::string table = StartFile(name + c + ".dbf");
    EraseStartFile(table);
    EraseStartFile(IndexFileOf(table));
  }
  // MapnCF plus the code is erased as a name with no extension added.
  EraseStartFile(StartFile("MapnCF" + c));
}

void RegisterUsersTableFunctions(FunctionTable& table) {
  table.Register("QZW_CREAUSUARIOS", CreaUsuariosFn);
  table.Register("COMPRUEBAFICHEROUSUARIOS", CompruebaFn);
  table.Register("COPIAFINUSUARIOS", CopiaFinFn);
  table.Register("LNOUSER", NoUserFn);
  table.Register("LISADMIN", IsAdminFn);
  table.Register("LPUEDEVERESCRITORIOTALVANE", VerEscritorioFn);
  table.Register("LPUEDEPERSONALIZARESCRITORIOTALVANE", PersonalizarFn);
  table.Register("LPUEDEEXCLUSIVOCLIENTES", ExclusivoFn);
  table.Register("LPUEDETALVANERESPONDE", RespondeFn);
  table.Register("NTXMAPAS", NtxMapasFn);
  table.Register("DELMAPAS", DelMapasFn);
}

}  // namespace xb::framework
