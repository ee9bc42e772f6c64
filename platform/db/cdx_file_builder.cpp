#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/db/cdx_tree_builder.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;
using namespace cdx_internal;

Status CdxFile::BuildImage(std::vector<TagBuild>& tags, std::string* image) {
  image->assign(cdx::kHeaderSize, '\0');
  // Room for every page up front: leaves hold at least (512 - 24) / (K + 8) keys each, and the
  // interior levels add at most half as many pages again.
  std::size_t pages = 2;
  for (const TagBuild& t : tags) {
    const std::size_t per_leaf = (kPageSize - cdx::kLeafHeaderSize) / (static_cast<std::size_t>(t.keys.key_len()) + 8);
    pages += 4 + (t.keys.size() / per_leaf + 1) * 3 / 2;
  }
  image->reserve(pages * kPageSize + cdx::kHeaderSize);
  struct DirEntry {
    std::string name;
    uint32_t offset;
  };
  SortKeyLists(tags);
  std::vector<DirEntry> dir;
  for (TagBuild& t : tags) {
    const std::string name = UpperAscii(TrimName(t.def.name));
    if (name.empty() || name.size() > static_cast<std::size_t>(cdx::kDirectoryKeyLen)) {
      return Status::Make(StatusCode::kInvalid, "", "tag name \"" + t.def.name + "\" must have 1 to 10 characters");
    }
    for (const DirEntry& d : dir) {
      if (d.name == name) return Status::Make(StatusCode::kInvalid, "", "tag " + name + " defined twice");
    }
    const int k = t.def.shape.length;
    if (k < 1 || k > cdx::kMaxKeyLen || t.keys.key_len() != k) {
      return Status::Make(StatusCode::kInvalid, "", "tag " + name + ": key length " + std::to_string(k) + " out of range");
    }
    if (!cdx::ExpressionsFit(t.def.key_expr, t.def.for_expr)) {
      return Status::Make(StatusCode::kInvalid, "", "tag " + name + ": expressions too long");
    }
    if (!t.keys_sorted) t.keys.Sort(t.def.unique);
    const auto header_offset = static_cast<uint32_t>(image->size());
    image->resize(image->size() + cdx::kHeaderSize);
    TreeBuilder b(image, k, PadByte(t.def.shape.type));
    for (std::size_t i = 0; i < t.keys.size(); ++i) b.Add(Bytes(t.keys.key(i)), t.keys.recno(i));
    cdx::Header h;
    h.root = b.Finish();
    h.key_len = static_cast<uint16_t>(k);
    h.options = cdx::kOptCompact | cdx::kOptCompound | (t.def.unique ? cdx::kOptUnique : 0) |
                (t.def.for_expr.empty() ? 0 : cdx::kOptFor);
    h.descending = t.def.descending;
    h.key_expr = t.def.key_expr;
    h.for_expr = t.def.for_expr;
    cdx::EncodeHeader(h, reinterpret_cast<uint8_t*>(image->data()) + header_offset);
    dir.push_back({name, header_offset});
  }
  std::sort(dir.begin(), dir.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  TreeBuilder b(image, cdx::kDirectoryKeyLen, ' ');
  for (const DirEntry& d : dir) {
    const std::string key = EncodeCharacter(d.name, cdx::kDirectoryKeyLen);
    b.Add(Bytes(key), d.offset);
  }
  cdx::Header compound;
  compound.root = b.Finish();
  compound.key_len = cdx::kDirectoryKeyLen;
  compound.options = cdx::kOptCompact | cdx::kOptCompound | cdx::kOptDirectory;
  cdx::EncodeHeader(compound, reinterpret_cast<uint8_t*>(image->data()));
  return Status::Ok();
}

namespace {

// Writes `image` to a new file beside `path`; returns its name.
Result<std::string> WriteBeside(const std::string& path, const std::string& image) {
  auto created = os::CreateFileBeside(path);
  if (!created.ok()) return FromOs(created.status(), path);
  os::NewFile nf = std::move(created.value());
  os::Status s = nf.file->WriteAt(0, image.data(), image.size());
  if (s.ok()) s = nf.file->Sync();
  os::Status c = nf.file->Close();
  if (s.ok()) s = c;
  if (!s.ok()) {
    (void)os::EraseFile(nf.path);
    return FromOs(s, path);
  }
  return nf.path;
}

}  // namespace

Result<std::unique_ptr<CdxFile>> CdxFile::Create(const std::string& path, std::vector<TagBuild> tags,
                                                 CdxOpenOptions options) {
  std::string image;
  Status s = BuildImage(tags, &image);
  if (!s.ok()) return Status::Make(s.code(), path, s.message());
  auto tmp = WriteBeside(path, image);
  if (!tmp.ok()) return tmp.status();
  os::Status r = os::ReplaceFile(tmp.value(), path);
  if (!r.ok()) {
    (void)os::EraseFile(tmp.value());
    return FromOs(r, path);
  }
  return Open(path, options);
}

Status CdxFile::Rewrite(std::vector<TagBuild> tags) {
  if (read_only()) return Status::Make(StatusCode::kReadOnly, path_, "index opened read-only");
  std::string image;
  Status s = BuildImage(tags, &image);
  if (!s.ok()) return Status::Make(s.code(), path_, s.message());
  auto tmp = WriteBeside(path_, image);
  if (!tmp.ok()) return tmp.status();
  os::Status r;
  if (file_->share() == os::Share::kExclusive) {
    r = file_->ReplaceWith(tmp.value());
  } else {
    // Shared: the replacement succeeds only when no other handle has the file open.
    (void)file_->Close();
    r = os::ReplaceFile(tmp.value(), path_);
    os::OpenOptions o;
    o.access = os::Access::kReadWrite;
    o.share = os::Share::kDenyNone;
    auto reopened = os::CurrentEnv().Open(path_, o);
    if (!reopened.ok()) return FromOs(reopened.status(), path_);
    file_ = std::move(reopened.value());
  }
  if (!r.ok()) {
    (void)os::EraseFile(tmp.value());
    AfterRewrite(false);
    return FromOs(r, path_);
  }
  AfterRewrite(true);
  return Load();
}

}  // namespace xb::db
