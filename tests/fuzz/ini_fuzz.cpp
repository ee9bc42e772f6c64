// Fuzz target for the INI file reader and writer. The input is an INI file; its first line (up to
// 40 bytes) is also used as a value. Parsing must keep every byte (parse then write back gives
// the input), and a value set must read back exactly, or be refused for a line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  xb::os::IniText ini = xb::os::IniText::Parse(bytes);
  if (ini.Serialize() != bytes) std::abort();
  (void)ini.SectionNames();
  for (const std::string& section : ini.SectionNames()) (void)ini.KeyNames(section);
  const std::string value(bytes.substr(0, std::min<std::size_t>(40, bytes.find('\n'))));
  const xb::os::Status set = ini.Set("Info", "Clave", value);
  if (set.ok()) {
    const xb::os::IniText again = xb::os::IniText::Parse(ini.Serialize());
    if (again.Get("INFO", "clave") != value) std::abort();
    if (!ini.DeleteSection("info") || ini.HasSection("Info")) std::abort();
  } else if (value.find_first_of("\r\n") == std::string::npos) {
    std::abort();
  }
  return 0;
}
