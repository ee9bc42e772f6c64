// Where the HTML report's pages go: the destination dialog (TQZWeb::SetUbication: a new folder
// under one the user picks, optionally mailed through the management panel or opened in the
// browser), the mailing of documents in document mode (TQZWeb::SendDocumentsViaEmail) with the
// clean-up when the panel answers, and the small file helpers they use.
//
// The management panel's mail spool and page opener live above this library: they are called by
// name (OMAILSPOOL, QZCCWEBBROWSE). Attachments are handed over as a list, one path an element,
// so names holding commas ("Ventas, 2011") stay whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The destination dialog's template and controls.
inline constexpr int kWebDestinationDialog = 20180;
inline constexpr int kWebDestinationHelpId = 999900400;
inline constexpr int kWebFolderField = 100;
inline constexpr int kWebSubFolderField = 101;
inline constexpr int kWebNavigatorField = 102;
inline constexpr int kWebDateTimeCheck = 300;
inline constexpr int kWebMailCheck = 301;
inline constexpr int kWebOpenCheck = 302;
inline constexpr int kWebAcceptButton = 400;
inline constexpr int kWebCancelButton = 401;
inline constexpr int kWebHelpButton = 402;
inline constexpr int kWebFolderButton = 410;
// The host's report destination that means "e-mail" (NDESTINOLISTADO()).
inline constexpr int kDestinationEmail = 128;

// "Nota : Guarde todos los archivos adjuntos para una visualización correcta."
std::string WebMailNote();

// PARSEDIR(cText): every "\", ":" and "/" replaced by "_".
std::string PARSEDIR(std::string_view text);
// CVALIDNAME(cName): every colon, backslash, slash, double quote and every one of á é í ó ú
// Á É Í Ó Ú ñ Ñ replaced by "_".
std::string CVALIDNAME(std::string_view name);
// LDIROK(cFolder, cSubFolder): creates cFolder + cSubFolder (both trimmed; only that last level)
// and checks that a file can be made in it. A folder that existed already is refused ("El
// directorio ya existe, por favor, seleccione otro"), one that cannot be made or written too
// ("Directorio No válido, por favor seleccione otro"), each with MSGSTOP titled "Atención".
bool LDIROK(std::string_view folder, std::string_view sub_folder);
// CSELDESTINO(cFolder): the folder picker ("Seleccione directorio"); the chosen folder with a
// trailing backslash, else cFolder, or "C:\" when that is empty; padded to 150 characters.
std::string CSELDESTINO(std::string_view folder);

// The Kernel32 entry points through the kit's library call (nil, after the alert "Error code: N
// loading Kernel32.dll", when the library cannot be loaded).
Value CREATEDIRECTORY(std::string_view path);
Value CREATEFILE(std::string_view path, int access, int share, int security, int disposition,
                 int attributes, int template_handle);
Value CLOSEHANDLE(const Value& handle);
Value DELETEFILE(std::string_view path);

// DELETETHISDOCUMENT(nId, nResult, oWeb) and DOEXPLORE(nId, nResult, lOpen, oWeb, cNavigator):
// the mail callbacks, by name.
void RegisterWebDestinationFunctions(FunctionTable& table);

}  // namespace xb::framework
