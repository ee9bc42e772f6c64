// The peer tables' expected contents (records.txt, order-TAG.txt) and the keys each of their tags
// holds, computed here from the records, for the index tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"

namespace xb::db::testing {

struct PeerRecord {
  uint32_t recno = 0;
  bool deleted = false;
  std::string name;  // Windows-1252, trailing blanks removed
  double amount = 0;
  int qty = 0;
  std::string ddate;  // YYYYMMDD or empty
  bool active = false;
};

// Records of `<table>.records.txt` in the peer folder, by record number (index 0 = record 1).
std::vector<PeerRecord> ReadPeerRecords(const std::string& table);
// Record numbers listed by `<table>.order-<tag>.txt`, in order.
std::vector<uint32_t> ReadPeerOrder(const std::string& table, const std::string& tag);

// The peer tags' definitions (see the peer README) and keys computed from the records: nullopt
// when a record has no key in that tag (FOR false).
struct PeerTag {
  const char* name;
  KeyType type;
  bool descending;
};
const std::vector<PeerTag>& PeerTags();
std::optional<std::string> PeerKey(const std::string& tag, const PeerRecord& r);
// Every expected key of `tag` sorted (unique tags keep the first record of a key).
KeyList PeerKeys(const std::string& tag, const std::vector<PeerRecord>& records, bool unique);
// Tag definitions with keys for a rebuild of a whole peer index.
TagDef PeerTagDef(const std::string& tag);

}  // namespace xb::db::testing
