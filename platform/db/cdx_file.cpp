/*
 * Opens a compound index file. It reads the compound header, then walks the tag directory (a tag
 * whose keys are tag names and whose record numbers are header offsets) to build one CdxTag per
 * readable tag. Open loads the file, then checks for a writer that stopped with the change mark
 * set. Load clears every cached page and all dirty state first, so it rebuilds entirely from disk.
 * Close flushes unless the file is read-only, ends any change in progress and releases the handle,
 * reporting the first failure.
 */
#include "platform/db/cdx_file.h"

#include <algorithm>
#include <cstring>

#include "platform/db/cdx_internal.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/xbase/text.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;
using namespace cdx_internal;

// ---------------------------------------------------------------------------------------------
// CdxFile

CdxFile::CdxFile(std::string path, CdxOpenOptions options) : path_(std::move(path)), options_(options) {}

CdxFile::~CdxFile() { (void)Close(); }

Status CdxFile::Corrupt(const std::string& tag, uint32_t offset, const std::string& what) const {
  std::string message = "index damaged";
  if (!tag.empty()) message += ", tag " + tag;
  message += ": " + what;
  // kNoPage means the damage has no page location, and it is reported as offset -1.
  return Status::Corrupt(path_, message, offset == kNoPage ? -1 : static_cast<int64_t>(offset));
}

Result<std::unique_ptr<CdxFile>> CdxFile::Open(const std::string& path, CdxOpenOptions options) {
  std::unique_ptr<CdxFile> f(new CdxFile(path, options));
  os::OpenOptions o;
  o.access = options.read_only ? os::Access::kRead : os::Access::kReadWrite;
  // A shared open denies nobody. An exclusive read-only open denies others only writing, and an
  // exclusive writable open denies everything.
  o.share = options.shared ? os::Share::kDenyNone : (options.read_only ? os::Share::kDenyWrite : os::Share::kExclusive);
  auto opened = os::CurrentEnv().Open(path, o);
  if (!opened.ok()) return FromOs(opened.status(), path);
  f->file_ = std::move(opened.value());
  Status s = f->Load();
  if (s.ok()) s = f->DetectStoppedWriter();  // [C7]
  if (!s.ok()) return s;
  return f;
}

Status CdxFile::Load() {
  tags_.clear();
  directory_.reset();
  damaged_tags_.clear();
  nodes_.clear();
  dirty_nodes_.clear();
  dirty_raw_.clear();
  dirty_headers_.clear();
  compound_dirty_ = false;
  auto size = file_->Size();
  if (!size.ok()) return FromOs(size.status(), path_);
  file_size_ = size.value();
  // Each header is read as two consecutive pages, so the file must hold at least the compound
  // header and one more page.
  if (file_size_ < cdx::kHeaderSize + kPageSize) return Corrupt("", 0, "file shorter than a header and a page");
  uint8_t head[cdx::kHeaderSize];
  XB_DB_RETURN_IF_ERROR(ReadPage(0, head));
  XB_DB_RETURN_IF_ERROR(ReadPage(kPageSize, head + kPageSize));
  Status s = cdx::DecodeHeader(head, &compound_);
  if (!s.ok()) return Corrupt("", 0, "compound header: " + s.message());
  std::memcpy(seen_stamp_, head + 4, 8);
  directory_.reset(new CdxTag(this, "(tag directory)", 0, compound_));
  CdxCursor c(directory_.get());
  struct Entry {
    std::string name;
    uint32_t offset;
  };
  std::vector<Entry> entries;
  XB_DB_RETURN_IF_ERROR(c.First());
  for (; c.valid(); ) {
    // The entry count is bounded by page_limit, so a looping directory chain is reported as
    // damage.
    if (entries.size() > page_limit()) return Corrupt("", compound_.root, "tag directory loops");
    // Names are stored trimmed and upper-cased, so that FindTag can find them with a
    // case-insensitive ASCII lookup.
    entries.push_back({ToUpperAscii(TrimName(c.key())), c.recno()});
    XB_DB_RETURN_IF_ERROR(c.Next());
  }
  // Headers are read in file order, so tags_ ends up ordered by header offset, not by name.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  for (const Entry& e : entries) {
    cdx::Header h;
    Status hs;
    // A header offset must be page-aligned, must lie past the compound header, and must leave room
    // for a whole header inside the file.
    if (e.offset % kPageSize != 0 || e.offset < cdx::kHeaderSize ||
        static_cast<uint64_t>(e.offset) + cdx::kHeaderSize > file_size_) {
      hs = Status::Corrupt("", "header offset outside the file");
    } else {
      hs = ReadPage(e.offset, head);
      if (hs.ok()) hs = ReadPage(e.offset + kPageSize, head + kPageSize);
      if (hs.ok()) hs = cdx::DecodeHeader(head, &h);
    }
    // A tag whose header cannot be read is listed by name in damaged_tags_ and left out of tags_;
    // the file still opens.
    if (!hs.ok()) {
      damaged_tags_.push_back(e.name);
      continue;
    }
    tags_.emplace_back(new CdxTag(this, e.name, e.offset, std::move(h)));
  }
  return Status::Ok();
}

CdxTag* CdxFile::FindTag(std::string_view name) {
  const std::string upper = ToUpperAscii(TrimName(name));
  for (auto& t : tags_) {
    if (t->name() == upper) return t.get();
  }
  return nullptr;
}

Status CdxFile::Close() {
  if (!file_) return Status::Ok();
  // Flush, the end of the change mark and the close are all attempted, and the handle is released
  // even if an earlier step failed. The first failure in that order is the one returned.
  Status s = read_only() ? Status::Ok() : Flush();
  Status e = EndChanging();
  os::Status c = file_->Close();
  file_.reset();
  if (!s.ok()) return s;
  if (!e.ok()) return e;
  return c.ok() ? Status::Ok() : FromOs(c, path_);
}

}  // namespace xb::db
