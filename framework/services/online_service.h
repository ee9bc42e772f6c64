// The online company-information service "Quorvia": the session object EInforma, which drives
// the service's requests (online_client.h) and turns their result codes into Spanish messages,
// the service's dialogs, and the QUORVIA_* entry points the host (and the main menu's pop-up)
// call by name. One session object per process, made by the first QUORVIA_LOGIN and forgotten by
// QUORVIA_GLOBAL_LOGOUT.
//
// The service password is a secret: held in memory only, never written anywhere, and registered
// (platform/os/secrets.h) the moment it is given or typed, so that no report, mail or log shows
// it. It is no exported data of the object.
//
// Dialog templates (dialogs.xrc): 20091 login, 20092 progress, 20093 cost, 20094 session expired,
// 20095 error, 20096 risk rating; pictures QUORVIA_BITMAP and the traffic lights
// QUORVIA_SEMAFORO_VERDE, _AMARILLO, _ROJO.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TDialog;
}

namespace xb::framework {

// The result message of a code text (exact match) and what it does to the session's flags;
// an unset flag is left as it was.
struct QuorviaCode {
  std::string_view code;
  std::string_view message;  // UTF-8
  std::optional<bool> logged_in, can_retry, can_continue;
  bool loses_session = false;
};
// The row of `code`; the catch-all row for a code not listed.
const QuorviaCode& QuorviaCodeOf(std::string_view code);

class EInforma : public Object {
 public:
  // New([cLogin], [cPassword]): "<Usuario>" and "<Password>" for what is not given.
  static std::shared_ptr<EInforma> New(std::optional<std::string> login = std::nullopt,
                                       std::optional<std::string> password = std::nullopt);
  const ClassInfo& Class() const override;

  // End(): does nothing.
  void End() {}
  // Replaces the name and password given (nullopt: kept).
  void UpdateLoginInformation(std::optional<std::string> login,
                              std::optional<std::string> password);

  // The modeless progress dialog (when none is shown): `text`, "Espere, por favor..." and a meter
  // of 10 that a 1000 ms timer moves on by one (back to 1 after 10).
  void ShowProgress(std::string_view text = "INICIANDO SESION");
  // Ends the progress dialog when shown; pending messages run.
  void HideProgress();

  // The flags and message of the last result; step 1 connect, 2 cost, 3 fiscal data, 4 risk,
  // 5 and 6 the searches. A failure of a request made in a session that its code loses, or
  // made with no session, shows the session-expired dialog; a failed connect never does (there
  // was no session to expire): the login's error dialog says why it failed.
  void E_ProcessExceptions(int step);
  // The error dialog: the last failure's message, `line2`, `line3`. Its Reintentar button (shown
  // only when the failure allows a retry) asks for the login again once the dialog has closed.
  void E_Generic_Error_Message(std::string_view line2 = "", std::string_view line3 = "");
  // True at once in an established session; else the login dialog, the connect and, when it
  // failed, the error dialog. Returns whether the login dialog was accepted.
  bool E_PeticionInformacionLogin(std::optional<std::string> login = std::nullopt);
  void E_PeticionConexion();
  // Opens the provider's sign-up page (the setting "Registro") through the management panel.
  void E_LanzaRegistro();
  // nType 1 fiscal data, 2 risk rating.
  void E_PeticionCoste(int type, std::string_view tax_number);
  void E_PeticionDatosFiscales(std::string_view tax_number);
  void E_PeticionRiesgo(std::string_view tax_number);
  void E_BusquedaNifCif(std::string_view tax_number);
  void E_BusquedaRazonSocial(std::string_view text1, std::string_view text2);
  // The session-expired dialog.
  void E_SessionExpired();

  const std::string& E_cGetLoginName() const { return cLoginName; }
  const std::string& E_cGetLoginPassword() const { return cLoginPassword; }
  bool E_IsLoggedIn() const { return lLoggedIn; }
  bool E_CanContinue() const { return lCanContinue; }
  bool E_CanRetry() const { return lCanRetry; }
  const std::string& E_GetResultMsg() const { return cMsgResultado; }  // Windows-1252
  const std::string& E_GetResultado() const { return cResultado; }
  std::vector<std::string> E_GetValores() const { return aResValores; }
  std::vector<std::string> E_GetLabels() const { return aResDescValores; }

  // The progress dialog while shown (exported data).
  std::shared_ptr<ui::TDialog> oDlgProgress;

 private:
  // Stores the result number and the values and labels of a cost or fiscal-data answer.
  void TakeValues(const Value& answer, size_t count);

  std::string cLoginName = "<Usuario>";
  std::string cLoginPassword = "<Password>";
  std::string cSession = std::string(32, ' ');
  bool lLoggedIn = false;
  bool lCanContinue = false;
  bool lCanRetry = false;
  bool lValidSession = false;
  std::string cResultado;
  std::vector<std::string> aResDescValores;
  std::vector<std::string> aResValores;
  int nResultado = -1;
  std::string cMsgResultado;
  std::shared_ptr<bool> progress_done_;
};

// The session object; nullptr before the first QUORVIA_LOGIN or after QUORVIA_GLOBAL_LOGOUT.
std::shared_ptr<EInforma> QuorviaSession();

// QUORVIA_LOGIN([cLogin]): makes the session object on first use, E_PeticionInformacionLogin;
// whether the user is logged in.
bool QUORVIA_LOGIN(std::optional<std::string> login = std::nullopt);
// QUORVIA_LOGOUT(): nothing.
void QUORVIA_LOGOUT();
// QUORVIA_GLOBAL_LOGOUT(): ends and forgets the session object.
void QUORVIA_GLOBAL_LOGOUT();
// QUORVIA_PETICIONCOSTE(nType, cTaxNumber, @lDone, [lShowRisk]): the cost, its confirmation and
// the request. Fiscal data: {labels, values}; risk rating: its code text (and with `show_risk`
// the rating dialog). Nil (and *done false) when not confirmed or failed; a failure, of the cost
// request too, shows its message. Nil without a session object.
Value QUORVIA_PETICIONCOSTE(int type, std::string_view tax_number, bool* done,
                            bool show_risk = false);
// QUORVIA_CONSUMO(nType): the cost dialog; true when confirmed.
bool QUORVIA_CONSUMO(int type);
// The searches; the error dialog when they do not allow continuing.
void QUORVIA_BUSQUEDACIFNIF(std::string_view tax_number);
void QUORVIA_BUSQUEDARAZONSOCIAL(std::string_view text1, std::string_view text2);
// The sign-up page and the maker's service page (the settings "Registro" and "Buscador").
void QUORVIA_LANZAREGISTRO();
void QUORVIA_LANZABUSCADOR();
// QUORVIA_SHOWRISKLEVEL(cTaxNumber): the rating dialog for the last rating code; returns it.
std::string QUORVIA_SHOWRISKLEVEL(std::string_view tax_number);

// Registers EINFORMA (the class), the QUORVIA_* functions and the client's wrappers.
void RegisterOnlineServiceFunctions(FunctionTable& table);

}  // namespace xb::framework
