// The framework's user data in CPATHSTART(): the users table Usuarios, the groups table GrpUser,
// the optional per-user configuration table Config (its fields after cCodigo are the hosting
// product's, QZ_ACONFIG), the appearance table ColorW, the shadow copy of Usuarios
// (Usuarios.seg / Usuarios.sgx), the hosting product's access-map tables per user, and the
// readers of a user's permission flags.
//
// User codes are two characters of "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"; "00" is the supervisor.
// Group codes are three characters; "000" is the administrators' group. An access string is 255
// characters, one level ("0" none, "1" read, "2" full) per menu-table row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::db {
class WorkArea;
}

namespace xb::framework {

inline constexpr std::string_view kUserCodeAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view kSupervisorCode = "00";
inline constexpr std::string_view kAdministratorsGroup = "000";
inline constexpr int kAccessStringLength = 255;

// The structures, in field order, as QZW_CREAUSUARIOS creates them.
std::vector<db::FieldSpec> UsuariosStructure();
std::vector<db::FieldSpec> GrpUserStructure();

// QZW_CREAUSUARIOS([lCreate = .F.], [lReindex = .F.]): with lReindex erases the index files of
// Usuarios, GrpUser, ColorW and Config first. With lCreate creates whichever of Usuarios (with the
// supervisor's row: a blank password to be defined, every access "2", group "000") and GrpUser
// (with the administrators' row) is missing, and Config when QZ_ACONFIG gives fields (one row per
// user). A table without its index gets it anew (Usuarios and GrpUser packed first: "Codigo",
// "Nombre", "Grupo" and "Codigo", each over the rows not deleted); ColorW is created whenever it is
// missing, with one default row per user. LCONFIG() becomes whether Config exists. Tables that
// cannot be opened are skipped after the opener's message.
void QZW_CREAUSUARIOS(bool create = false, bool reindex = false);

// COMPRUEBAFICHEROUSUARIOS(): a missing Usuarios.dbf is restored from Usuarios.seg, its index
// from Usuarios.sgx; when that copy is missing (or fails) the stale Usuarios.cdx is erased and the
// index built from the restored rows. A missing shadow copy is made from the table.
void COMPRUEBAFICHEROUSUARIOS();

// COPIAFINUSUARIOS(): copies Usuarios.dbf to Usuarios.seg and Usuarios.cdx to Usuarios.sgx.
void COPIAFINUSUARIOS();

// The alias of the users table the users window works on, which LNOUSER and LISADMIN read (the
// window sets it while it is open). Empty: the login's users table.
void SetUsersWindowAlias(std::string alias);
const std::string& UsersWindowAlias();

// LNOUSER(cCode): true when the trimmed code has 2 characters of the code alphabet and no row has
// it (the table's order and record are kept); otherwise MSGSTOP "Código de usuario no válido o ya
// existe" / "Atención" and false.
bool LNOUSER(const Value& code);
// LISADMIN([cCode = CCODUSER()]): whether that user's row has Grupo "000" (false without a row).
bool LISADMIN(const Value& code = {});
// Whether the row of `code` in the users table open in `users` has Grupo "000" (false without a
// row); the table keeps its order and place.
bool IsAdministratorIn(db::WorkArea& users, const Value& code);

// The permission flags of a user (default CCODUSER()): LVERESCTLV, LPERESCTLV (false outside the
// top edition), LEXCLIENT, LTLVNRESP of its row; false when Usuarios is missing, cannot be opened
// (3 seconds) or has no such row.
bool LPUEDEVERESCRITORIOTALVANE(const Value& code = {});
bool LPUEDEPERSONALIZARESCRITORIOTALVANE(const Value& code = {});
bool LPUEDEEXCLUSIVOCLIENTES(const Value& code = {});
bool LPUEDETALVANERESPONDE(const Value& code = {});

// NTXMAPAS(): rebuilds the indexes of "MapaCF" + CCODUSUARIO() ("Cod" on COD and "Nombre" on
// NOMBRE, both unique) and "MapaCV" + CCODUSUARIO() ("Cod" on COD); a table that cannot be opened
// exclusive is skipped.
void NTXMAPAS();
// DELMAPAS(cCode): erases the user's map tables with their indexes and "MapnCF" + cCode.
void DELMAPAS(std::string_view code);

// Registers the functions above by name.
void RegisterUsersTableFunctions(FunctionTable& table);

}  // namespace xb::framework
