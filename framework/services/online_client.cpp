/*
 * Talks to the online company-information service over HTTPS and turns its answers into the arrays
 * the script layer reads. HttpsInformaService builds each request's address from the settings in
 * force and posts a form. It keeps an answer only when it came back with status 200 and a
 * whole-number "resultado"; any other outcome becomes result 3 with the failure code text. The
 * settings come from an override guarded by a mutex or, when there is none, from the settings
 * file, read on each call. The EINFORMA_* wrappers call the installed service, which is created on
 * first use as the HTTPS one, and cut every text to its buffer size.
 */
#include "framework/services/online_client.h"

#include <charconv>
#include <mutex>
#include <utility>

#include "framework/services/panel_link.h"
#include "platform/os/https.h"
#include "platform/os/ini_file.h"
#include "platform/os/secrets.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/window/error_dialog.h"

namespace xb::framework {
namespace {

// Guards the settings override.
std::mutex quorvia_settings_mutex;

// A function-local static is built on first use, so it is ready whichever translation unit calls
// first.
std::optional<QuorviaSettings>& QuorviaOverride() {
  static std::optional<QuorviaSettings> settings;
  return settings;
}

// Stays empty until CurrentInformaService or SetInformaService fills it.
std::unique_ptr<InformaService>& InstalledService() {
  static std::unique_ptr<InformaService> service;
  return service;
}

// The value of `name` in the answer, nullopt when it has none.
std::optional<std::string> AnswerField(const os::FormFields& fields, std::string_view name) {
  // When the answer repeats a name, the first field with that name wins.
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

class HttpsInformaService : public InformaService {
 public:
  Connection Connect(std::string_view user, std::string_view password) override {
    const auto answer = Post("conexion", {{"usuario", std::string(user)},
                                          {"clave", std::string(password)}});
    Text t = TextOf(answer);
    Connection c;
    c.result = t.result;
    // On failure the session stays empty, while the text carries the failure code.
    if (answer) c.session = AnswerField(answer->fields, "sesion").value_or("");
    c.text = std::move(t.text);
    return c;
  }
  Values Cost(std::string_view session, std::string_view type,
              std::string_view tax_number) override {
    // The number of values asked for is the number of buffers: 7 here, 10 for fiscal data.
    return ValuesOf("coste", kCostValueBuffers.size(),
                    {{"sesion", std::string(session)},
                     {"tipo", std::string(type)},
                     {"nif", std::string(tax_number)}});
  }
  Values FiscalData(std::string_view session, std::string_view tax_number) override {
    return ValuesOf("datosfiscales", kFiscalValueBuffers.size(),
                    {{"sesion", std::string(session)}, {"nif", std::string(tax_number)}});
  }
  Text Risk(std::string_view session, std::string_view tax_number) override {
    return TextOf(
        Post("riesgo", {{"sesion", std::string(session)}, {"nif", std::string(tax_number)}}));
  }
  Text SearchTaxNumber(std::string_view session, std::string_view tax_number) override {
    return TextOf(Post("busquedacifnif",
                       {{"sesion", std::string(session)}, {"nif", std::string(tax_number)}}));
  }
  Text SearchName(std::string_view session, std::string_view text1,
                  std::string_view text2) override {
    return TextOf(Post("busquedarazonsocial", {{"sesion", std::string(session)},
                                               {"texto1", std::string(text1)},
                                               {"texto2", std::string(text2)}}));
  }

 private:
  struct Answer {
    int result = 0;
    os::FormFields fields;
  };

  // The answer of request `name`; nullopt when there was no usable one.
  static std::optional<Answer> Post(std::string_view name, const os::FormFields& form) {
    // Read at every request, so an override or a changed file takes effect without a new service.
    const QuorviaSettings settings = CurrentQuorviaSettings();
    // Without an address nothing is sent; this also ensures `back()` below has a character to
    // read.
    if (settings.service_url.empty()) return std::nullopt;
    os::HttpsPost post;
    post.url = settings.service_url;
    if (post.url.back() != '/') post.url += '/';
    post.url += name;
    post.form = os::FormEncode(form);
    post.ca_file = settings.ca_file;
    const os::HttpsAnswer reply = os::PostHttps(post);
    // Any transport failure, or any status other than 200, counts as no answer.
    if (reply.kind != os::HttpsAnswer::kAnswered || reply.status != 200) return std::nullopt;
    Answer answer;
    answer.fields = os::FormDecode(reply.body);
    const std::optional<std::string> result = AnswerField(answer.fields, "resultado");
    // A missing or empty "resultado" also counts as no answer.
    if (!result || result->empty()) return std::nullopt;
    const char* end = result->data() + result->size();
    // The whole text must parse: "0" and "-2" are accepted, but " 0", "+1", "12a" and numbers
    // beyond int are not.
    const auto [at, ec] = std::from_chars(result->data(), end, answer.result);
    if (ec != std::errc() || at != end) return std::nullopt;
    return answer;
  }

  static Values ValuesOf(std::string_view name, size_t count, const os::FormFields& form) {
    Values v;
    // Every slot exists up front, so missing fields and failures leave empty strings.
    v.values.assign(count, "");
    v.labels.assign(count, "");
    const auto answer = Post(name, form);
    if (!answer) {
      // A failure puts the code text only in the first value, where callers read the request's
      // code.
      v.result = 3;
      v.values[0] = kQuorviaConnectionFailed;
      return v;
    }
    v.result = answer->result;
    for (size_t i = 0; i < count; ++i) {
      // Names are 1-based: values[0] comes from "valor1", labels[6] from "etiqueta7".
      const std::string n = std::to_string(i + 1);
      v.values[i] = AnswerField(answer->fields, "valor" + n).value_or("");
      v.labels[i] = AnswerField(answer->fields, "etiqueta" + n).value_or("");
    }
    return v;
  }

  // The result and text of `answer`, or the connection failure when there was none.
  static Text TextOf(const std::optional<Answer>& answer) {
    Text t;
    if (!answer) {
      t.result = 3;
      t.text = kQuorviaConnectionFailed;
      return t;
    }
    t.result = answer->result;
    t.text = AnswerField(answer->fields, "texto").value_or("");
    return t;
  }
};

// Lays out the result, then one value per buffer, then one label per buffer, so 7 cost buffers
// give 15 items. Values missing from `v` become empty strings, and extra ones are dropped.
Value ValuesArray(const InformaService::Values& v, std::span<const size_t> buffers) {
  std::vector<Value> items;
  items.push_back(Value::Int(v.result));
  for (size_t i = 0; i < buffers.size(); ++i) {
    items.push_back(
        Value::Text(TextFromBuffer(i < v.values.size() ? v.values[i] : "", buffers[i])));
  }
  for (size_t i = 0; i < buffers.size(); ++i) {
    items.push_back(
        Value::Text(TextFromBuffer(i < v.labels.size() ? v.labels[i] : "", kLabelBuffer)));
  }
  return Value::NewArray(std::move(items));
}

Value TextArray(const InformaService::Text& t) {
  // The result, plus the text cut to 100 bytes.
  return Value::NewArray(
      {Value::Int(t.result), Value::Text(TextFromBuffer(t.text, kRequestTextBuffer))});
}

// Non-text arguments, nil included, are sent as empty strings.
std::string TextArg(const Value& v) { return v.IsText() ? std::string(v.text()) : std::string(); }

}  // namespace

QuorviaSettings CurrentQuorviaSettings() {
  {
    // Only the override check holds the lock; the file is read without it.
    std::lock_guard lock(quorvia_settings_mutex);
    if (QuorviaOverride()) return *QuorviaOverride();
  }
  const std::string file = ui::GETSECUREPATH() + kQuorviaSettingsFile;
  auto read = [&](const char* key) {
    // Missing keys read as empty, and blanks around values are trimmed.
    return std::string(
        TrimBlanks(os::GetPrivateProfileString(kQuorviaSettingsSection, key, "", file)));
  };
  QuorviaSettings s;
  s.service_url = read("Servicio");
  s.ca_file = read("Certificados");
  s.signup_url = read("Registro");
  s.search_url = read("Buscador");
  // Only Buscador has a default; an empty Servicio stays empty and stops every request.
  if (s.search_url.empty()) s.search_url = std::string(kMakerWebSite) + "/quorvia";
  return s;
}

void SetQuorviaSettings(std::optional<QuorviaSettings> settings) {
  std::lock_guard lock(quorvia_settings_mutex);
  QuorviaOverride() = std::move(settings);
}

std::unique_ptr<InformaService> NewHttpsInformaService() {
  return std::make_unique<HttpsInformaService>();
}

InformaService& CurrentInformaService() {
  std::unique_ptr<InformaService>& installed = InstalledService();
  // Created on first use; after SetInformaService(nullptr), the next call creates a new HTTPS
  // service.
  if (!installed) installed = NewHttpsInformaService();
  return *installed;
}

std::unique_ptr<InformaService> SetInformaService(std::unique_ptr<InformaService> service) {
  // The previous service is null if none had been created yet.
  std::unique_ptr<InformaService> previous = std::move(InstalledService());
  InstalledService() = std::move(service);
  return previous;
}

std::string TextFromBuffer(std::string_view text, size_t buffer) {
  // Cut to the buffer first, then at the first zero byte: "ABC\0DE" with buffer 5 gives "ABC",
  // "ABCDEFG" with buffer 3 gives "ABC", and buffer 0 gives an empty string.
  text = text.substr(0, std::min(buffer, text.size()));
  return std::string(text.substr(0, text.find('\0')));
}

Value EINFORMA_PETICIONCONEXION(std::string_view user, std::string_view password) {
  os::RegisterSecret(password);
  const InformaService::Connection c = CurrentInformaService().Connect(user, password);
  // The session is cut to 35 bytes and the text to 200.
  return Value::NewArray({Value::Int(c.result),
                          Value::Text(TextFromBuffer(c.session, kSessionBuffer)),
                          Value::Text(TextFromBuffer(c.text, kConnectTextBuffer))});
}

Value EINFORMA_PETICIONCOSTE(std::string_view session, std::string_view type,
                             std::string_view tax_number) {
  return ValuesArray(CurrentInformaService().Cost(session, type, tax_number), kCostValueBuffers);
}

Value EINFORMA_PETICIONDATOSFISCALES(std::string_view session, std::string_view tax_number) {
  return ValuesArray(CurrentInformaService().FiscalData(session, tax_number),
                     kFiscalValueBuffers);
}

Value EINFORMA_PETICIONRIESGO(std::string_view session, std::string_view tax_number) {
  return TextArray(CurrentInformaService().Risk(session, tax_number));
}

Value EINFORMA_BUSQUEDACIFNIF(std::string_view session, std::string_view tax_number) {
  return TextArray(CurrentInformaService().SearchTaxNumber(session, tax_number));
}

Value EINFORMA_BUSQUEDARAZONSOCIAL(std::string_view session, std::string_view text1,
                                   std::string_view text2) {
  return TextArray(CurrentInformaService().SearchName(session, text1, text2));
}

void RegisterOnlineClientFunctions(FunctionTable& table) {
  // Each wrapper's arguments go through TextArg, so a call with missing arguments still sends
  // every field, empty.
  table.Register("EINFORMA_PETICIONCONEXION", [](Args a) {
    return EINFORMA_PETICIONCONEXION(TextArg(a[0]), TextArg(a[1]));
  });
  table.Register("EINFORMA_PETICIONCOSTE", [](Args a) {
    return EINFORMA_PETICIONCOSTE(TextArg(a[0]), TextArg(a[1]), TextArg(a[2]));
  });
  table.Register("EINFORMA_PETICIONDATOSFISCALES", [](Args a) {
    return EINFORMA_PETICIONDATOSFISCALES(TextArg(a[0]), TextArg(a[1]));
  });
  table.Register("EINFORMA_PETICIONRIESGO",
                 [](Args a) { return EINFORMA_PETICIONRIESGO(TextArg(a[0]), TextArg(a[1])); });
  table.Register("EINFORMA_BUSQUEDACIFNIF",
                 [](Args a) { return EINFORMA_BUSQUEDACIFNIF(TextArg(a[0]), TextArg(a[1])); });
  table.Register("EINFORMA_BUSQUEDARAZONSOCIAL", [](Args a) {
    return EINFORMA_BUSQUEDARAZONSOCIAL(TextArg(a[0]), TextArg(a[1]), TextArg(a[2]));
  });
}

}  // namespace xb::framework
