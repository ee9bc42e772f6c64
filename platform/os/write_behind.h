// Write-behind: the flushes and renames that put a program's finished files on the disk, done by a
// few threads of their own while the program goes on, so that flushes wait for the disk together
// instead of one after another.
//
// Off unless a program turns it on (EnableWriteBehind). On, the OS layer queues here:
//   - each replacement of a whole file by a complete new one (CopyFile, ReplaceFile,
//     WriteFileAtomically in files.h, File::ReplaceWith): the new file synced, renamed over its
//     target, the folder synced;
//   - each flush of a file its writer is done with for now (File::SyncBehind).
// A layer above may queue items of its own through RunOrQueue: the table engine queues the commit
// of a raised record count (flushes of the memo file and the table, the header's write, a flush;
// db::DbfIo::CommitBehind) as one item that holds the table's name [B3], so that an open of the
// table waits for it.
// Off, the same work is done at once, in the caller's thread, and reports its failure there. On,
// a caller still learns at once what can be known at once (a missing file, a refused share, a
// disk that filled up while the copy was written); a failure of the queued part is kept for the
// next barrier.
//
// Invariants (cited as [Bn]):
//  [B1] An item keeps its own order: a new file's bytes are synced before it is renamed over its
//       target, and the folder is synced after the rename. No name reaches a file whose bytes are
//       not on the disk.
//  [B2] Items that name a common file run one after another, in the order they were queued;
//       others run side by side. An item names every file whose order matters to it; a caller
//       that needs one file flushed before another is replaced ties their queues (OrderFlushes).
//  [B3] While an item that renames a file is queued or running, every operation of the
//       environment on either of its names (open, stat, erase, rename, the share checks) waits for
//       it, and so does a lookup of the name without regard to case (ResolvePath) and a listing by
//       wildcard (FindFiles): the program never meets the old file under a name it has replaced,
//       nor misses a new one. A bare Env::ListFolder does not wait. A flush alone holds no name: a
//       file handed over to be flushed may be opened again at once. A rename of a file waits for
//       its queued flushes too (posix_env.cpp), so nothing is renamed into place before its bytes
//       are on the disk.
//  [B4] A barrier waits until every item queued before it has finished and returns the first
//       failure since the previous barrier: what a program changed before a barrier is on the
//       disk before anything it changes after it.
//  [B5] An item that names a file of an earlier item that failed does not run (its undo runs):
//       nothing is renamed over a file whose flush failed, nor a file flushed after one whose
//       flush failed.
//  [B6] At most kMaxQueued items wait at a time (each holds open files); a producer waits for
//       room.
//  [B7] A process stopped with items queued loses them as if it had stopped before queuing them:
//       the new files stay under their temporary names beside their targets, which keep their old
//       files; files handed over to be flushed are as written.
//  [B8] The workers' own calls into the environment never wait for items ([B3] holds for the
//       program's threads), and a program's exit waits for every item (EnableWriteBehind
//       registers it).
//  [B9] Order on the disk. Between two barriers the program's own changes (a file written in
//       place, created, erased) and the queued items reach the disk in no fixed order: after a
//       power loss the disk may hold an in-place change of one file without a replacement of
//       another queued before it, or the reverse, each replacement whole or not at all [B1]; a
//       kill leaves the same kind of mix, with everything the program itself did kept. What came
//       before a barrier is all there. A program that uses write-behind is sound when each of its
//       files is whole on its own after any such mix, when the work a rerun repeats gives the
//       same result from any mix of its own earlier output, and when every change that tells the
//       next run "done" (so that it will not do the work again) follows a barrier, and every file
//       changed in place before that barrier was flushed (closed, or committed) before it. The
//       update tool's argument is in update/README.md ("After a stop or a power loss").
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/status.h"

namespace xb::os {

// One piece of queued work.
struct BehindItem {
  std::vector<std::string> names;    // Linux paths whose queue order the item keeps [B2]
  std::vector<std::string> renames;  // paths held until the item has finished [B3]
  std::function<Status()> work;      // runs once, on a worker
  std::function<void()> undo;        // instead of `work` when it may not run [B5]; may be empty
};

// Turns write-behind on with `threads` workers (at least 1) for the rest of the process; turning
// it on again changes nothing. The process's exit then waits for every item. When the environment
// variable XB_WRITE_BEHIND_DELAY_US holds a number, the workers pause that long before each item
// (SetWriteBehindDelayForTesting), for crash tests of a whole program.
void EnableWriteBehind(int threads = 8);
// Whether work handed over on this thread is queued: on, and not inside a worker or a
// WriteThrough scope.
bool WriteBehindOn();

// Within its scope the thread's replacements and flushes are done at once, as with write-behind
// off (the waits of [B3] still hold): for work whose next step needs them done, such as the moves
// of a journal, which may not go before its moves are made.
class WriteThrough {
 public:
  WriteThrough();
  ~WriteThrough();
  WriteThrough(const WriteThrough&) = delete;
  WriteThrough& operator=(const WriteThrough&) = delete;
};

// Runs `item.work` at once when WriteBehindOn() is false and returns its status (so a worker's
// own work never queues more); queues it otherwise and returns Ok (the failure, if any, comes
// from the next barrier).
Status RunOrQueue(BehindItem item);

// [B2] Everything queued later on `then` runs after everything queued so far on `first`. Nothing
// happens when write-behind is off (everything is done in order then).
void OrderFlushes(const std::string& first, const std::string& then);

// [B3] Waits for the items that rename `path` (with `flushes_too`, for every item naming it).
// Returns at once when off, and in a worker.
void WaitForRenames(const std::string& path, bool flushes_too = false);
// [B3] Waits for the items that rename a file of `folder`, or only, for a lookup without regard
// to case, a file of `folder` whose name (UTF-8) equals `name` without regard to case.
void WaitForRenamesIn(const std::string& folder);
void WaitForRenamesLike(const std::string& folder, const std::string& name);

// [B4] Waits for every queued item; returns the first failure since the previous barrier (Ok when
// write-behind is off).
Status WriteBehindBarrier();

// How many items are queued or running (0 when off); for tests and the benchmark.
size_t WriteBehindQueued();

// Stops every worker after the queued items have run, and turns write-behind off (tests).
// Returns what WriteBehindBarrier would.
Status DisableWriteBehind();

// What the workers of a test may be made to do before each item, so that items stay queued while
// a test looks: a pause in microseconds (0: none).
void SetWriteBehindDelayForTesting(int micros);

}  // namespace xb::os
