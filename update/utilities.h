// Public functions of the update module that are not migration steps: file copy and move (the
// HTML report output moves its pages with MOVEFILE), the current company record as an array, and
// table utilities offered to a hosting product (record transfer, table re-creation, index creation
// and removal). Nothing in the update run calls the table utilities.
//
// Files are the system's Windows paths (Windows-1252). Tables are opened through LNETUSE, whose
// message tells the user when an open fails.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::update {

// COPYFILE(cSource, cTarget, lFailIfExists): copies the file as CopyFileA does: an existing
// target is replaced unless `fail_if_exists`, in which case the call fails and the target stays.
// The target is written completely or not at all. Returns whether the file was copied.
bool COPYFILE(std::string_view source, std::string_view target, bool fail_if_exists);

// MOVEFILE(cSource, cTarget[, x]): moves or renames the file as MoveFileA does, also onto another
// file system (by copy and erase: the file is moved or both stay as they were); an existing
// target is never replaced (the call fails and both files stay). The third argument is not used.
// Returns whether the file was moved.
bool MOVEFILE(std::string_view source, std::string_view target);

// AEMPRESA(): the current record of the company list "Empresa" as a record array (ACAMPOSLEE).
// The selected area stays as it was. When "Empresa" is not open, raises "Alias does not exist"
// and returns nil.
Value AEMPRESA();

// CURDIRQZ(cPath): the path without blanks at either end.
std::string CURDIRQZ(std::string_view path);

// LCREARDBF(cFile, aStruct): re-creates the table cFile (given without extension): when
// cFile + ".Dbf" exists, erases it and its index file and waits half a second; then creates the
// table from the structure rows {name, type, width, decimals}. Returns whether cFile + ".Dbf"
// exists afterwards. A failed create goes through the error handler.
bool LCREARDBF(std::string_view file, const Value& structure);

// CHECKUSE(cFile): erases the table's index file (its folder and name without extension with
// the index extension). A missing file is not reported.
void CHECKUSE(std::string_view file);

// LANADEREG(cSource, cTarget, cCaption): opens the target exclusive under "Destino" and the
// source exclusive under "Origen" (2 seconds each, new areas), then appends one target record per
// visible source record in record order, copying field i of the source into field i of the target
// (as far as both have fields), and moves the second meter (caption `caption`, total the source's
// record count, one step per record, its total at the end). Closes both. Returns false when
// either table did not open (the one that did is closed again); true otherwise.
bool LANADEREG(std::string_view source, std::string_view target, std::string_view caption);
// The same without touching a meter.
bool LANADEREGSINMETER(std::string_view source, std::string_view target);

// CREAINDICE(cAlias, cKey, cIndex, lUnique, lClear, lFile, x): creates the tag named by cIndex
// without extension over the key compiled from `key`, for every record, in the area of `alias`
// (the current area when empty): in the table's structural index, or with `separate_file` in the
// index file cIndex (".cdx" added when it has no extension). With `clear` the area goes to record
// order first. The new tag becomes the controlling order. A failure (a key that does not compile,
// an index file held elsewhere) goes through the error handler. The area selected before stays
// selected.
struct IndexRequest {
  std::string alias;
  std::string key;
  std::string index_name;
  bool unique = false;
  bool clear = false;
  bool separate_file = false;
};
void CREAINDICE(const IndexRequest& request);

// Registers COPYFILE, MOVEFILE, AEMPRESA, CURDIRQZ, LCREARDBF, CHECKUSE, LANADEREG,
// LANADEREGSINMETER and CREAINDICE.
void RegisterUtilityFunctions(FunctionTable& table);

}  // namespace xb::update
