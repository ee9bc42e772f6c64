// Fuzz target for the compound index reader and its update paths. The input is a whole .cdx file.
// Every tag is opened with each key type, walked both ways, sought, counted and checked; then a
// few keys are inserted and removed. Damage must come back as a status, never as a crash, a hang
// or a huge allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/db/cdx_check.h"
#include "platform/db/cdx_file.h"

namespace {

const std::string& Path() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/cdx_fuzzXXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) std::abort();
    return std::string(made) + "/t.cdx";
  }();
  return path;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void Exercise(xb::db::CdxTag* tag) {
  using namespace xb::db;
  CdxCursor c(tag);
  int n = 0;
  for (Status s = c.First(); s.ok() && c.valid() && n < 100000; s = c.Next()) ++n;
  n = 0;
  for (Status s = c.Last(); s.ok() && c.valid() && n < 100000; s = c.Prev()) ++n;
  const std::string probe(static_cast<size_t>(tag->key_len()), 'M');
  if (c.SeekPrefix(probe.substr(0, 1)).ok() && c.valid()) {
    uint64_t kn = 0;
    if (c.KeyNo(&kn).ok()) (void)c.GoToKeyNo(kn);
  }
  (void)c.SeekPrefix(probe, true);
  uint64_t count = 0;
  (void)tag->KeyCount(&count);
  (void)CheckTagTree(*tag);
  for (uint32_t r = 1; r <= 40; ++r) {
    std::string key = probe;
    key[0] = static_cast<char>('A' + r % 26);
    if (!tag->Insert(key, r).ok()) break;
  }
  for (uint32_t r = 1; r <= 40; r += 2) {
    std::string key = probe;
    key[0] = static_cast<char>('A' + r % 26);
    if (!tag->Remove(key, r).ok()) break;
  }
  (void)CheckTagTree(*tag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace xb::db;
  if (size > (1u << 20)) return 0;
  Put(Path(), data, size);
  auto file = CdxFile::Open(Path(), {.read_only = false, .shared = false});
  if (!file.ok()) return 0;
  for (int i = 0; i < file.value()->TagCount(); ++i) {
    CdxTag* tag = file.value()->Tag(i);
    tag->SetKeyType(static_cast<KeyType>(i % 4));
    Exercise(tag);
  }
  (void)file.value()->Flush();
  return 0;
}
