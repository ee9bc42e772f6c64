// Upkeep of the framework's own tables: the erasure of a deleted user's tables, the driver query
// nobody calls, and SDEINDEX, the rebuild of every table and index of the framework.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// DELVENDBF(cUser): erases CPATHSTART() + "GesVen" + the trimmed code + ".dbf" (the user's window
// layouts). A file that is missing or held elsewhere stays; nothing is shown.
void DELVENDBF(std::string_view user);

// DELIMPRDBF(cUser): erases CPATHSTART() + "GesPrn" + the trimmed code + ".dbf" and its index
// file (the user's printer choices), as DELVENDBF does.
void DELIMPRDBF(std::string_view user);

// XDBSETDRIVER([x]): with an argument makes "SIX" the default table driver (when that driver is
// registered); always returns "DBFCDX".
std::string XDBSETDRIVER(const Value& argument = {});

// SDEINDEX(): rebuilds the framework's tables and indexes, each step skipped when its table is
// missing: the agenda (NTXAGENDA), the planning tables (CREAPLANNWIN), the macros table
// (CPATHSTART() + "Macros.dbf": packed and indexed on tag "Nombre", key "Upper(Nombre)"), the
// users tables (QZW_CREAUSUARIOS(.F., .T.)), the current user's layout tables (NTXCONFBRW, when
// "CnfBrw" + CCODUSER() + ".Dbf" exists), printer table (the host's NTXIMPRDBF, when "GesPrn" +
// code + ".Dbf" exists), access maps (NTXMAPAS, when "MapaCF" and "MapaCV" + code + ".Dbf"
// exist) and the report dictionary (the host's DICTREINDEX(CPATHINFORME(), .T.) when
// CPATHINFORME() + "Tablas.dbf" exists). The steps of other modules are called by name; a
// program without such a module skips its step.
void SDEINDEX();

// Registers DELVENDBF, DELIMPRDBF, XDBSETDRIVER and SDEINDEX.
void RegisterUserTableFunctions(FunctionTable& table);

}  // namespace xb::framework
