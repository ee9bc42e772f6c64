// The client side of the online company-information service: its six requests behind one
// interface (InformaService), the implementation over HTTPS, the service's settings, and the
// wrappers EINFORMA_* that hand the session object each request's result number and texts cut
// to the buffers the service's answers are read into.
//
// The service is reached at the address of the setting "Servicio" (there is no built-in one).
// Each request is a form posted to that address followed by the request's name; the answer is a
// form of its own (platform/os/https.h encodes both). Field names, in and out:
//   conexion             usuario, clave              -> resultado, sesion, texto
//   coste                sesion, tipo, nif           -> resultado, valor1..valor7, etiqueta1..7
//   datosfiscales        sesion, nif                 -> resultado, valor1..valor10, etiqueta1..10
//   riesgo               sesion, nif                 -> resultado, texto
//   busquedacifnif       sesion, nif                 -> resultado, texto
//   busquedarazonsocial  sesion, texto1, texto2      -> resultado, texto
// "resultado" is a whole number, 0 for success. Texts travel as Windows-1252 bytes. A service
// that cannot be reached, whose certificate cannot be checked, or whose answer is not such a
// form (another HTTP status, no whole "resultado") answers the service's own code of a failed
// connection: result number 3 with the code text "3" where the request's code is read (the
// first value of the cost and fiscal-data requests, the result text of the others).
//
// Settings: the file "Quorvia.ini" in the program's folder, section [Quorvia]:
//   Servicio      the service's address, "https://..." (required: nothing is sent without it)
//   Certificados  a PEM file of the authorities to trust instead of the system's (optional)
//   Registro      the provider's sign-up page
//   Buscador      the maker's service page; the maker's web site + "/quorvia" when not set
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

inline constexpr const char* kQuorviaSettingsFile = "Quorvia.ini";
inline constexpr const char* kQuorviaSettingsSection = "Quorvia";
// The code text of a connection that failed.
inline constexpr const char* kQuorviaConnectionFailed = "3";

struct QuorviaSettings {
  std::string service_url;
  std::string ca_file;
  std::string signup_url;
  std::string search_url;
};

// The settings in force: those set by SetQuorviaSettings, else read from the settings file
// (Buscador's default filled in).
QuorviaSettings CurrentQuorviaSettings();
// Replaces the settings file's values (nullopt: back to the file). For tests and hosts.
void SetQuorviaSettings(std::optional<QuorviaSettings> settings);

// The sizes of the buffers the requests' texts are read into (each text is taken up to its first
// zero byte and at most its buffer's size).
inline constexpr size_t kSessionBuffer = 35;
inline constexpr size_t kConnectTextBuffer = 200;
inline constexpr size_t kRequestTextBuffer = 100;
inline constexpr size_t kLabelBuffer = 40;
inline constexpr std::array<size_t, 7> kCostValueBuffers = {16, 256, 15, 10, 6, 10, 15};
inline constexpr std::array<size_t, 10> kFiscalValueBuffers = {15, 196, 21, 151, 6,
                                                               27, 65,  14, 14,  65};
// The request types of the cost request.
inline constexpr const char* kCostFiscalData = "XML_ETIQUETA_EMPRESA";
inline constexpr const char* kCostRiskRating = "XML_CALIFICACION_SOLVENCIA";

// The service's six requests. Texts are Windows-1252; what a request returns is not cut yet
// (the wrappers below cut it to the buffers).
class InformaService {
 public:
  struct Connection {
    int result = -1;
    std::string session, text;
  };
  struct Values {
    int result = -1;
    std::vector<std::string> values, labels;  // as many as the request returns
  };
  struct Text {
    int result = -1;
    std::string text;
  };

  virtual ~InformaService() = default;
  virtual Connection Connect(std::string_view user, std::string_view password) = 0;
  virtual Values Cost(std::string_view session, std::string_view type,
                      std::string_view tax_number) = 0;
  virtual Values FiscalData(std::string_view session, std::string_view tax_number) = 0;
  virtual Text Risk(std::string_view session, std::string_view tax_number) = 0;
  virtual Text SearchTaxNumber(std::string_view session, std::string_view tax_number) = 0;
  virtual Text SearchName(std::string_view session, std::string_view text1,
                          std::string_view text2) = 0;
};

// The service over HTTPS at the settings' address (read at each request).
std::unique_ptr<InformaService> NewHttpsInformaService();
// The service the session uses: the HTTPS one unless another was installed (nullptr: back to
// HTTPS). Returns the previous one installed.
InformaService& CurrentInformaService();
std::unique_ptr<InformaService> SetInformaService(std::unique_ptr<InformaService> service);

// The text up to its first zero byte, at most `buffer` bytes.
std::string TextFromBuffer(std::string_view text, size_t buffer);

// The wrappers, each a request of the current service with every returned text cut to its
// buffer:
// EINFORMA_PETICIONCONEXION(cUser, cPassword) -> {nResult, cSession, cText}
Value EINFORMA_PETICIONCONEXION(std::string_view user, std::string_view password);
// EINFORMA_PETICIONCOSTE(cSession, cType, cTaxNumber) -> {nResult, 7 values, 7 labels}
Value EINFORMA_PETICIONCOSTE(std::string_view session, std::string_view type,
                             std::string_view tax_number);
// EINFORMA_PETICIONDATOSFISCALES(cSession, cTaxNumber) -> {nResult, 10 values, 10 labels}
Value EINFORMA_PETICIONDATOSFISCALES(std::string_view session, std::string_view tax_number);
// EINFORMA_PETICIONRIESGO / EINFORMA_BUSQUEDACIFNIF(cSession, cTaxNumber) -> {nResult, cText}
Value EINFORMA_PETICIONRIESGO(std::string_view session, std::string_view tax_number);
Value EINFORMA_BUSQUEDACIFNIF(std::string_view session, std::string_view tax_number);
// EINFORMA_BUSQUEDARAZONSOCIAL(cSession, cText1, cText2) -> {nResult, cText}
Value EINFORMA_BUSQUEDARAZONSOCIAL(std::string_view session, std::string_view text1,
                                   std::string_view text2);

void RegisterOnlineClientFunctions(FunctionTable& table);

}  // namespace xb::framework
