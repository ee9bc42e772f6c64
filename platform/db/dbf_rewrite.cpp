#include <cstring>

#include "platform/db/dbf_internal.h"
#include "platform/db/dbf_io.h"
#include "platform/db/dbf_table.h"
#include "platform/db/fpt_file.h"
#include "platform/os/coding.h"
#include "platform/os/env.h"
#include "platform/os/write_behind.h"

namespace xb::db {

using namespace dbf_internal;

// Finishes a rewrite that a crash interrupted after its journal was written: the journal lists
// "from\tto" lines of complete files still to be moved into place, then "end" [T8].
Status dbf_internal::RollForward(const std::string& path) {
  // The moves are made before the journal goes (platform/os/write_behind.h).
  const os::WriteThrough now;
  const std::string jnl = JournalPath(path);
  auto text = DbfIo::ReadSmallFile(jnl);
  if (!text.ok()) return text.status();
  // The journal is written whole and synced before the first move; one without its final line
  // was cut by the crash itself, and then no move had begun.
  if (text->size() < 4 || text->compare(text->size() - 4, 4, "end\n") != 0) {
    DbfIo::Remove(jnl);
    return Status::Ok();
  }
  size_t pos = 0;
  while (pos < text->size()) {
    size_t nl = text->find('\n', pos);
    std::string line = text->substr(pos, nl - pos);
    pos = nl == std::string::npos ? text->size() : nl + 1;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string from = line.substr(0, tab);
    std::string to = line.substr(tab + 1);
    if (DbfIo::Exists(from)) XB_DB_RETURN_IF_ERROR(DbfIo::ReplaceFile(from, to));
  }
  DbfIo::Remove(jnl);
  return Status::Ok();
}

// ---------------------------------------------------------------------------------------------
// Rewrites [T8]

Status DbfTable::RequireRewrite(const char* what) const {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (!options_.exclusive) {
    return Status::Make(StatusCode::kNotExclusive, path_,
                        std::string(what) + " needs the table open exclusive");
  }
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  return Status::Ok();
}

namespace {

// Writes the journal that makes the moves of a rewrite roll forward after a crash.
Status WriteJournal(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& moves) {
  std::string text;
  for (const auto& [from, to] : moves) text += from + "\t" + to + "\n";
  text += "end\n";
  return DbfIo::WriteSmallFile(JournalPath(path), text);
}

}  // namespace

// Builds the new table beside this one through `fill`, then moves it into place.
// `fill` receives the new table (open exclusive) and appends to it.
Status DbfTable::Rewrite(const std::vector<FieldSpec>* structure,
                         const std::function<Status(DbfTable&)>& fill) {
  const bool dbt = version_ == TableVersion::kDbase3Memo;
  const std::string memo_target = memo_ ? memo_->path() : MemoPathFor(path_, dbt);
  // The new table is built beside the file the table's name leads to (behind a link), so that its
  // rename stays in one folder; its memo file beside it, where the new table looks for it.
  const std::string dbf_final = DbfIo::FinalPath(path_);
  const std::string new_dbf = NewDbfPath(dbf_final);
  const std::string new_fpt = NewFptPath(dbf_final, dbt);
  // A memo file in another folder than the table's file (one of the two is a link) gets its new
  // file there before the moves begin: a rename cannot cross file systems.
  const std::string memo_final = DbfIo::FinalPath(memo_target);
  const std::string placed_fpt =
      DbfIo::FolderOf(memo_final) == DbfIo::FolderOf(new_fpt) ? new_fpt : NewFptPath(memo_final, dbt);
  DbfIo::Remove(new_dbf);
  DbfIo::Remove(new_fpt);
  DbfIo::Remove(placed_fpt);
  std::unique_ptr<DbfTable> fresh;
  if (structure == nullptr) {
    // Same structure: the header bytes are kept exactly (flags, reserved bytes, backlink).
    std::unique_ptr<FptFile> memo;
    if (memo_) {
      auto m = FptFile::Create(new_fpt, memo_->block_size(), memo_->format());
      if (!m.ok()) return m.status();
      memo = std::move(m).value();
      XB_DB_RETURN_IF_ERROR(memo->Sync());
      memo.reset();
    }
    auto io = DbfIo::Create(new_dbf);
    if (!io.ok()) return io.status();
    std::string h = raw_header_;
    os::EncodeFixed32(h.data() + 4, 0);
    h.push_back(kEof);
    XB_DB_RETURN_IF_ERROR((*io)->WriteAt(0, h.data(), h.size()));
    fresh.reset(new DbfTable());
    fresh->path_ = new_dbf;
    fresh->options_.exclusive = true;
    fresh->io_ = std::move(io).value();
    XB_DB_RETURN_IF_ERROR(fresh->Load());
  } else {
    CreateOptions co;
    co.version = version_;  // the same family; Create picks 0x03 / 0xF5 by the memo fields
    co.memo_block_size = memo_ ? memo_->block_size() : kFptDefaultBlockSize;
    co.code_page = code_page_;
    auto t = Create(new_dbf, *structure, co);
    if (!t.ok()) return t.status();
    fresh = std::move(t).value();
    if (HasProductionIndex()) XB_DB_RETURN_IF_ERROR(fresh->SetProductionIndex(true));
  }
  // The new file is flushed whole before it is renamed into place: its count needs no flush of
  // its records before it.
  fresh->ordered_count_ = false;
  Status st = fill(*fresh);
  if (st.ok()) st = fresh->Close();  // header written, data synced, handles closed
  const bool fresh_has_memo = fresh->HasMemo() || DbfIo::Exists(new_fpt);
  fresh.reset();
  if (st.ok() && fresh_has_memo && placed_fpt != new_fpt) {
    st = DbfIo::CopyFile(new_fpt, placed_fpt);
    DbfIo::Remove(new_fpt);
  }
  if (!st.ok()) {
    DbfIo::Remove(new_dbf);
    DbfIo::Remove(new_fpt);
    DbfIo::Remove(placed_fpt);
    return st;
  }
  std::vector<std::pair<std::string, std::string>> moves;
  if (fresh_has_memo) moves.emplace_back(placed_fpt, memo_target);
  moves.emplace_back(new_dbf, path_);
  st = WriteJournal(path_, moves);
  if (!st.ok()) {
    DbfIo::Remove(JournalPath(path_));
    DbfIo::Remove(new_dbf);
    DbfIo::Remove(placed_fpt);
    return st;
  }
  // From here the journal finishes the moves if this process stops; the memo file goes first.
  if (fresh_has_memo) {
    st = memo_ ? memo_->ReplaceWith(placed_fpt) : DbfIo::ReplaceFile(placed_fpt, memo_target);
  }
  if (st.ok()) st = io_->ReplaceWith(new_dbf);
  if (!st.ok()) {
    // Perhaps half moved: finish the moves from the journal now and reopen; when even that
    // fails the handle stays closed and the next open rolls forward.
    memo_.reset();
    io_.reset();
    if (RollForward(path_).ok()) {
      auto io = DbfIo::Open(path_, true, true);
      if (io.ok()) {
        io_ = std::move(io).value();
        Status reload = Load();
        if (!reload.ok()) io_.reset();
      }
    }
    return st;
  }
  // The journal goes once the moves are on the disk, and a memo file the new table does without
  // once the table no longer points into it: queued behind the moves when they are.
  memo_.reset();
  const std::string jnl = JournalPath(path_);
  const bool stray_memo = !fresh_has_memo && DbfIo::Exists(memo_target);
  std::vector<std::string> names = {path_, new_dbf, jnl, memo_target, new_fpt};
  std::vector<std::string> renames = {jnl};
  if (stray_memo) renames.push_back(memo_target);
  (void)os::RunOrQueue({std::move(names), std::move(renames), [jnl, stray_memo, memo_target] {
                          DbfIo::Remove(jnl);
                          if (stray_memo) DbfIo::Remove(memo_target);
                          return os::Status::Ok();
                        }});
  header_dirty_ = false;
  return Load();
}

std::string DbfTable::NewTablePath(const std::string& path) { return NewDbfPath(path); }

std::string DbfTable::NewIndexPath(const std::string& path) { return NewCdxPath(path); }

Status DbfTable::ReplaceFiles(const std::string& path,
                              const std::vector<std::pair<std::string, std::string>>& moves) {
  std::vector<std::string> names = {path, JournalPath(path)};
  for (const auto& [from, to] : moves) {
    names.push_back(from);
    names.push_back(to);
  }
  os::Env& env = os::CurrentEnv();
  os::Status queued = os::RunOrQueue({names, names, [&env, path, moves]() -> os::Status {
    auto fail = [&](const Status& s) {
      for (const auto& move : moves) DbfIo::Remove(move.first);
      return os::Status::Error(os::OsError::kWriteFault, s.file(), s.message());
    };
    // Every new file's bytes on the disk, then the journal, then the moves [T8].
    for (const auto& move : moves) {
      auto file = env.Open(move.first, {os::Access::kRead, os::Share::kDenyNone,
                                        os::Disposition::kOpenExisting});
      if (!file.ok()) return fail(Status::Os(file.status().os_code(), move.first, file.status().detail()));
      os::Status synced = (*file)->Sync();
      if (!synced.ok()) return fail(Status::Os(synced.os_code(), move.first, synced.detail()));
    }
    Status st = WriteJournal(path, moves);
    if (!st.ok()) {
      DbfIo::Remove(JournalPath(path));
      return fail(st);
    }
    for (const auto& [from, to] : moves) {
      st = DbfIo::ReplaceFile(from, to);
      if (!st.ok()) break;
    }
    // A move that failed is made again by the roll forward, now or at the table's next open.
    if (!st.ok() && !RollForward(path).ok()) {
      return os::Status::Error(os::OsError::kWriteFault, st.file(), st.message());
    }
    DbfIo::Remove(JournalPath(path));
    return os::Status::Ok();
  }});
  if (!queued.ok()) return Status::Make(StatusCode::kIoError, queued.path(), queued.detail());
  return Status::Ok();
}

Status DbfTable::Zap() {
  XB_DB_RETURN_IF_ERROR(RequireRewrite("ZAP"));
  XB_DB_RETURN_IF_ERROR(Flush());
  return Rewrite(nullptr, [](DbfTable&) { return Status::Ok(); });
}

Status DbfTable::Pack(const std::function<void(uint32_t, uint32_t)>& progress) {
  XB_DB_RETURN_IF_ERROR(RequireRewrite("PACK"));
  XB_DB_RETURN_IF_ERROR(Flush());
  std::vector<int> memo_fields;
  for (int i = 0; i < FieldCount(); ++i) {
    if (fields_[i].IsMemo()) memo_fields.push_back(i);
  }
  return Rewrite(nullptr, [&](DbfTable& dest) -> Status {
    std::string rec;
    std::string out;
    const uint32_t total = record_count_;
    for (uint32_t r = 1; r <= total; ++r) {
      XB_DB_RETURN_IF_ERROR(ReadRecord(r, rec));
      if (progress) progress(r, total);
      if (IsDeleted(rec)) continue;
      for (int i : memo_fields) {
        const FieldDesc& f = fields_[i];
        // Copy the memo's bytes and type unchanged into the new memo file.
        auto v = GetValue(i, rec);
        if (!v.ok()) return Status(v.status()).WithRecord(r);
        if (v->IsNil()) continue;
        // Start from an empty pointer so the new file allocates fresh blocks.
        if (f.width == 4) {
          std::memset(rec.data() + f.offset, 0, 4);
        } else {
          std::memset(rec.data() + f.offset, ' ', 10);
        }
        Status st = dest.SetValue(i, *v, rec);
        if (!st.ok()) return st.WithRecord(r);
      }
      out.append(rec);
      if (out.size() >= kBulkBytes) {
        XB_DB_RETURN_IF_ERROR(dest.AppendMany(out));
        out.clear();
      }
    }
    return dest.AppendMany(out);
  });
}

Status DbfTable::Restructure(const std::vector<FieldSpec>& fields) {
  XB_DB_RETURN_IF_ERROR(RequireRewrite("restructure"));
  XB_DB_RETURN_IF_ERROR(Flush());
  return Rewrite(&fields, [&](DbfTable& dest) -> Status {
    std::vector<int> from(dest.FieldCount(), -1);
    for (int i = 0; i < dest.FieldCount(); ++i) from[i] = FieldIndex(dest.Field(i).name);
    std::string rec;
    std::string bulk;
    for (uint32_t r = 1; r <= record_count_; ++r) {
      XB_DB_RETURN_IF_ERROR(ReadRecord(r, rec));
      std::string out = dest.BlankRecord();
      SetDeleted(out, IsDeleted(rec));
      for (int i = 0; i < dest.FieldCount(); ++i) {
        if (from[i] < 0) continue;
        auto v = GetValue(from[i], rec);
        if (!v.ok()) return Status(v.status()).WithRecord(r);
        Value c = dest.ConvertValue(i, *v);
        if (c.IsNil()) continue;
        Status st = dest.SetValue(i, c, out);
        if (!st.ok()) return st.WithRecord(r);
      }
      bulk.append(out);
      if (bulk.size() >= kBulkBytes) {
        XB_DB_RETURN_IF_ERROR(dest.AppendMany(bulk));
        bulk.clear();
      }
    }
    return dest.AppendMany(bulk);
  });
}

Status DbfTable::CopyStructure(const std::string& dest, bool production_index) const {
  CreateOptions co;
  co.version = version_;
  co.memo_block_size = memo_ ? memo_->block_size() : kFptDefaultBlockSize;
  co.code_page = code_page_;
  auto t = Create(dest, Structure(), co);
  if (!t.ok()) return t.status();
  if (production_index) XB_DB_RETURN_IF_ERROR((*t)->SetProductionIndex(true));
  return (*t)->Close();
}

}  // namespace xb::db
