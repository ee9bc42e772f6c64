/*
 * Builds whole index files from tag definitions and their key lists. CheckTags validates every
 * definition before any byte is written. WriteIndex then lays out the file in one forward pass:
 * room for the compound header, then per tag its header and its tree built bottom-up, then the tag
 * directory's tree. It goes back to fill in each tag header and finally the compound header once
 * their roots are known. WriteBeside puts the result in a new file next to the target and erases
 * it on failure; Create and Rewrite move that file into place [C3] and open or reload it.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/db/cdx_tree_builder.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"
#include "platform/xbase/text.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;
using namespace cdx_internal;

namespace {

// The directory names of `tags`, after checking every definition (nothing is written before).
Status CheckTags(const std::vector<TagBuild>& tags, std::vector<std::string>* names) {
  for (const TagBuild& t : tags) {
    // Names are trimmed and upper-cased before the duplicate check, so " cust" and "CUST" count as
    // the same tag.
    const std::string name = ToUpperAscii(TrimName(t.def.name));
    if (name.empty() || name.size() > static_cast<std::size_t>(cdx::kDirectoryKeyLen)) {
      return Status::Make(StatusCode::kInvalid, "", "tag name \"" + t.def.name + "\" must have 1 to 10 characters");
    }
    if (std::find(names->begin(), names->end(), name) != names->end()) {
      return Status::Make(StatusCode::kInvalid, "", "tag " + name + " defined twice");
    }
    const int k = t.def.shape.length;
    // The key list's own width must equal the definition's length, or the tree builder would copy
    // keys at the wrong width.
    if (k < 1 || k > cdx::kMaxKeyLen || t.keys.key_len() != k) {
      return Status::Make(StatusCode::kInvalid, "", "tag " + name + ": key length " + std::to_string(k) + " out of range");
    }
    if (!cdx::ExpressionsFit(t.def.key_expr, t.def.for_expr)) {
      return Status::Make(StatusCode::kInvalid, "", "tag " + name + ": expressions too long");
    }
    names->push_back(name);
  }
  return Status::Ok();
}

// Writes the whole index into `file`: the compound header, then per tag its header and its tree
// (leaves first, then each interior level), then the tag directory's tree [C3].
Status WriteIndex(std::vector<TagBuild>& tags, const std::vector<std::string>& names, os::File* file,
                  const std::string& path) {
  // Key lists are sorted before any tree is built, because TreeBuilder takes keys in final order
  // to fill leaves left to right.
  SortKeyLists(tags);
  PageSink sink(file, path);
  // Reserves the compound header at offset 0; it is filled in last, once the directory tree's root
  // is known.
  auto head = sink.Append(cdx::kHeaderSize);
  if (!head.ok()) return head.status();
  struct DirEntry {
    std::string name;
    uint32_t offset;
  };
  std::vector<DirEntry> dir;
  uint8_t header[cdx::kHeaderSize];
  for (std::size_t i = 0; i < tags.size(); ++i) {
    TagBuild& t = tags[i];
    XB_DB_RETURN_IF_ERROR(t.keys.status());
    // The sink's tail before the append is where this tag's header goes; the directory entry
    // points there.
    const auto header_offset = static_cast<uint32_t>(sink.tail());
    auto room = sink.Append(cdx::kHeaderSize);
    if (!room.ok()) return room.status();
    TreeBuilder b(&sink, t.def.shape.length, PadByte(t.def.shape.type));
    KeyList::Reader keys(t.keys, t.def.unique);
    const uint8_t* key = nullptr;
    uint32_t recno = 0;
    while (keys.Next(&key, &recno)) XB_DB_RETURN_IF_ERROR(b.Add(key, recno));
    XB_DB_RETURN_IF_ERROR(keys.status());
    cdx::Header h;
    // The root offset only exists after the tree is finished, which is why the tag header is
    // written back afterwards.
    XB_DB_RETURN_IF_ERROR(b.Finish(&h.root));
    h.key_len = static_cast<uint16_t>(t.def.shape.length);
    h.options = cdx::kOptCompact | cdx::kOptCompound | (t.def.unique ? cdx::kOptUnique : 0) |
                (t.def.for_expr.empty() ? 0 : cdx::kOptFor);
    h.descending = t.def.descending;
    h.key_expr = t.def.key_expr;
    h.for_expr = t.def.for_expr;
    std::memset(header, 0, sizeof header);
    cdx::EncodeHeader(h, header);
    XB_DB_RETURN_IF_ERROR(sink.WriteAt(header_offset, header, sizeof header));
    dir.push_back({names[i], header_offset});
  }
  // The directory tree needs its keys in ascending name order [C1]; the tag headers keep the order
  // in which the tags were given.
  std::sort(dir.begin(), dir.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  TreeBuilder b(&sink, cdx::kDirectoryKeyLen, ' ');
  for (const DirEntry& d : dir) {
    // The name is padded to the directory's key width, matching the pad byte given to that
    // TreeBuilder.
    const std::string key = EncodeCharacter(d.name, cdx::kDirectoryKeyLen);
    XB_DB_RETURN_IF_ERROR(b.Add(Bytes(key), d.offset));
  }
  cdx::Header compound;
  XB_DB_RETURN_IF_ERROR(b.Finish(&compound.root));
  compound.key_len = cdx::kDirectoryKeyLen;
  compound.options = cdx::kOptCompact | cdx::kOptCompound | cdx::kOptDirectory;
  std::memset(header, 0, sizeof header);
  cdx::EncodeHeader(compound, header);
  XB_DB_RETURN_IF_ERROR(sink.WriteAt(0, header, sizeof header));
  return sink.Flush();
}

}  // namespace

Result<std::string> CdxFile::WriteBeside(const std::string& path, std::vector<TagBuild>& tags) {
  std::vector<std::string> names;
  Status checked = CheckTags(tags, &names);
  // CheckTags reports without a path; the error is rebuilt so that it names the index file.
  if (!checked.ok()) return Status::Make(checked.code(), path, checked.message());
  auto created = os::CreateFileBeside(path);
  if (!created.ok()) return FromOs(created.status(), path);
  os::NewFile nf = std::move(created.value());
  // Not synced here: both replacements that move it into place (ReplaceWith, ReplaceFile) sync
  // the new file before the rename.
  Status s = WriteIndex(tags, names, nf.file.get(), path);
  // The file is closed on every path; a close error is reported only when the write itself
  // succeeded, so the first failure wins.
  os::Status c = nf.file->Close();
  if (s.ok() && !c.ok()) s = FromOs(c, path);
  if (!s.ok()) {
    (void)os::EraseFile(nf.path);
    return s;
  }
  return nf.path;
}

Result<std::unique_ptr<CdxFile>> CdxFile::Create(const std::string& path, std::vector<TagBuild> tags,
                                                 CdxOpenOptions options) {
  auto tmp = WriteBeside(path, tags);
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
  auto tmp = WriteBeside(path_, tags);
  if (!tmp.ok()) return tmp.status();
  os::Status r;
  // An exclusive handle can swap the file through itself. A shared one must first close its
  // handle, so the replacement fails while any other handle still has the file open.
  if (file_->share() == os::Share::kExclusive) {
    r = file_->ReplaceWith(tmp.value());
  } else {
    // Shared: the replacement succeeds only when no other handle has the file open.
    (void)file_->Close();
    r = os::ReplaceFile(tmp.value(), path_);
    os::OpenOptions o;
    o.access = os::Access::kReadWrite;
    o.share = os::Share::kDenyNone;
    // The reopen also happens when the replacement failed, so the handle goes on with whichever
    // file now lies at the path.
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
  // Load rereads the directory and the tag headers, since every old tag pointer is now stale.
  return Load();
}

}  // namespace xb::db
