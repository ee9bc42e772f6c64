// An independent reader (Debian's libdbd-xbase-perl, its index_dump program) reads character and
// numeric tags we wrote and finds the same keys and record numbers in the same order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db {
namespace {

// The reader must be present and executable at this path; the test fails rather than skips when it
// is not.
constexpr const char* kIndexDump = "/usr/bin/index_dump";

// Runs `command` through the shell and returns its output lines without their newlines. A line
// longer than one 4096-byte `fgets` chunk is joined back into one entry, and a last line without a
// newline is kept. If `popen` fails, the result is empty, which the caller reports as a count
// mismatch.
std::vector<std::string> RunLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return lines;
  char buf[4096];
  std::string line;
  while (fgets(buf, sizeof buf, p) != nullptr) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  pclose(p);
  return lines;
}

TEST(CdxPerlReader, ReadsOurCharacterAndNumericTags) {
  ASSERT_EQ(access(kIndexDump, X_OK), 0)
      << kIndexDump << " is missing: scripts/setup installs it (Debian package libdbd-xbase-perl)";
  testing::ScratchDir dir;
  // A fixed seed gives the same keys on every run.
  std::mt19937 rng(3);
  TagBuild names;
  names.def = {"NAME", "NAME", "", {KeyType::kCharacter, 20}, false, false};
  names.keys = KeyList(20);
  TagBuild amounts;
  amounts.def = {"AMOUNT", "AMOUNT", "", {KeyType::kNumeric, 8}, false, false};
  amounts.keys = KeyList(8);
  for (uint32_t r = 1; r <= 6000; ++r) {
    std::string name;
    // Names of 1 to 12 letters drawn from only a to d give many duplicate keys and long shared
    // prefixes, blank-padded to 20 bytes.
    const int len = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < len; ++i) name += static_cast<char>('a' + rng() % 4);
    names.keys.Add(EncodeCharacter(name, 20), r);
    // A whole number in [-100000, 100000] divided by 4 gives quarters that a double holds exactly.
    // For example, a draw of 3 gives (3 - 100000) / 4 = -24999.25.
    const double amount = static_cast<double>(static_cast<int>(rng() % 200001) - 100000) / 4;
    amounts.keys.Add(EncodeDouble(amount), r);
  }
  std::vector<TagBuild> builds;
  builds.push_back(std::move(names));
  builds.push_back(std::move(amounts));
  const std::string path = dir.File("perl.cdx");
  auto file = CdxFile::Create(path, std::move(builds));
  ASSERT_TRUE(file.ok()) << file.status().ToString();
  file.value()->FindTag("AMOUNT")->SetKeyType(KeyType::kNumeric);

  struct Row {
    const char* tag;
    const char* type;
  } rows[] = {{"NAME", "char"}, {"AMOUNT", "num"}};
  for (const Row& row : rows) {
    CdxTag* tag = file.value()->FindTag(row.tag);
    KeyList ours(tag->key_len());
    // Our own tag, read in key order, is the reference the reader's output must match line by
    // line.
    ASSERT_TRUE(tag->ReadAll(&ours).ok());
    ASSERT_EQ(ours.size(), 6000u);
    // Stderr is merged, so when the counts differ, the reader's first error line shows in the
    // failure message.
    const auto lines = RunLines(std::string(kIndexDump) + " --type=" + row.type + " " + path + " " + row.tag + " 2>&1");
    ASSERT_EQ(lines.size(), ours.size()) << row.tag << ": " << (lines.empty() ? "" : lines.front());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Each line is the key, a space and the record number; splitting at the last space keeps a
      // key with inner blanks whole.
      const std::size_t space = lines[i].rfind(' ');
      ASSERT_NE(space, std::string::npos) << lines[i];
      const std::string key = lines[i].substr(0, space);
      const uint32_t recno = static_cast<uint32_t>(std::stoul(lines[i].substr(space + 1)));
      EXPECT_EQ(recno, ours.recno(i)) << row.tag << " line " << i;
      if (std::string(row.type) == "char") {
        std::string want(ours.key(i));
        // The reader prints character keys without their trailing pad blanks, so ours are trimmed
        // the same way before comparing.
        want.erase(want.find_last_not_of(' ') + 1);
        EXPECT_EQ(key, want) << row.tag << " line " << i;
      } else {
        // Numeric keys are compared as values: the printed text parsed back against our stored key
        // decoded.
        EXPECT_EQ(std::strtod(key.c_str(), nullptr), DecodeDouble(ours.key(i))) << row.tag << " line " << i;
      }
    }
  }
}

}  // namespace
}  // namespace xb::db
