/*
 * Runs the queued flushes and renames on worker threads owned by one process-wide Pipeline, whose
 * pointer is null while write-behind is off. The exported calls reach the Pipeline through that
 * pointer and then work under the Pipeline's own mutex. Queue appends entries, each worker takes
 * the first entry that shares no name with an earlier one, and the wait calls block on changed_
 * until no pending entry holds the path concerned. A failure is kept as the first failing Status
 * plus the set of names involved, so later items on those names run their undo instead; Barrier
 * hands the Status back and clears both.
 */
#include "platform/os/write_behind.h"

#include "platform/os/cp1252.h"
#include "platform/os/paths.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace xb::os {
namespace {

// Running entries stay in pending_ until they finish, so they count against this bound as well.
constexpr size_t kMaxQueued = 64;  // [B6]

// Set by Work on each worker thread. A worker waiting on a name held by its own running entry
// would never wake, because that entry leaves pending_ only after its work returns.
thread_local bool t_is_worker = false;  // [B8]
// A count rather than a flag, so that nested scopes on one thread stack.
thread_local int t_write_through = 0;   // WriteThrough scopes open on this thread

// Trailing slashes would break the exact string comparison in WaitForFolder; "/data//" becomes
// "/data", while "/" stays "/".
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Exact string equality, with no case folding.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool Shares(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (const std::string& x : a) {
    if (Holds(b, x)) return true;
  }
  return false;
}

class Pipeline {
 public:
  // Each worker runs Work until Stop sets stopping_ and pending_ has drained.
  explicit Pipeline(int threads) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  // Blocks the producer while kMaxQueued entries are pending. The notify wakes idle workers, which
  // wait on changed_.
  void Queue(BehindItem item) {
    std::unique_lock<std::mutex> lock(mu_);
    room_.wait(lock, [&] { return pending_.size() < kMaxQueued; });
    auto entry = std::make_shared<Entry>();
    entry->item = std::move(item);
    pending_.push_back(std::move(entry));
    changed_.notify_all();
  }

  // The predicate is checked again on each changed_ notification, which Work sends after every
  // removal, so the caller returns once no entry lists `path`.
  void WaitForName(const std::string& path, bool flushes_too) {
    if (t_is_worker) return;
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [&] {
      for (const auto& e : pending_) {
        if (Holds(e->item.renames, path)) return false;
        if (flushes_too && Holds(e->item.names, path)) return false;
      }
      return true;
    });
  }

  // With `name` (UTF-8), only the renames of a file of that name without regard to case.
  void WaitForFolder(const std::string& folder, const std::string* name) {
    if (t_is_worker) return;
    // `wanted` is converted once, outside the lock. Folders must match exactly; only the file
    // names are compared in Windows-1252 without regard to case.
    const std::string wanted = name != nullptr ? Cp1252FromUtf8(*name) : std::string();
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [&] {
      for (const auto& e : pending_) {
        for (const std::string& path : e->item.renames) {
          if (LinuxFolderOf(path) != folder) continue;
          if (name == nullptr) return false;
          if (Cp1252EqualsIgnoreCase(Cp1252FromUtf8(LinuxNameOf(path)), wanted)) return false;
        }
      }
      return true;
    });
  }

  // Waits until pending_ is empty, so entries queued by other threads during the wait are waited
  // for too. Clearing failed_names_ lets items queued after the barrier run normally again.
  Status Barrier() {
    if (t_is_worker) return Status::Ok();
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [&] { return pending_.empty(); });
    Status first = std::move(first_failure_);
    first_failure_ = Status::Ok();
    failed_names_.clear();
    return first;
  }

  size_t Queued() {
    std::lock_guard<std::mutex> lock(mu_);
    return pending_.size();
  }

  // Lets every queued item run, then stops the workers.
  Status Stop() {
    // Every entry has finished before stopping_ is set. Work still returns only once pending_ is
    // empty, so an entry queued after the barrier still runs.
    Status s = Barrier();
    {
      std::lock_guard<std::mutex> lock(mu_);
      stopping_ = true;
      changed_.notify_all();
    }
    for (std::thread& w : workers_) w.join();
    workers_.clear();
    return s;
  }

  void SetDelay(int micros) {
    std::lock_guard<std::mutex> lock(mu_);
    delay_micros_ = micros;
  }

 private:
  struct Entry {
    BehindItem item;
    bool running = false;
  };

  // [B2] The first queued entry that no earlier entry shares a name with; null when none.
  std::shared_ptr<Entry> NextRunnable() {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if ((*it)->running) continue;
      bool blocked = false;
      for (auto before = pending_.begin(); before != it && !blocked; ++before) {
        blocked = Shares((*before)->item.names, (*it)->item.names);
      }
      if (!blocked) return *it;
    }
    return nullptr;
  }

  // Marking the entry running and reading the failure set and the delay happen under the lock; the
  // work itself runs unlocked, so other workers and producers carry on meanwhile.
  void Work() {
    t_is_worker = true;
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      std::shared_ptr<Entry> entry;
      changed_.wait(lock, [&] {
        entry = NextRunnable();
        return entry != nullptr || (stopping_ && pending_.empty());
      });
      if (entry == nullptr) return;
      entry->running = true;
      bool doomed = false;  // [B5]
      // Doomed when any of its names belongs to an item that failed or was doomed since the last
      // barrier.
      for (const std::string& name : entry->item.names) doomed = doomed || failed_names_.count(name);
      const int delay = delay_micros_;
      lock.unlock();
      if (delay > 0) usleep(static_cast<useconds_t>(delay));
      Status s;
      if (doomed) {
        if (entry->item.undo) entry->item.undo();
      } else {
        s = entry->item.work();
      }
      lock.lock();
      // A doomed item adds its names as well, so the failure spreads. Example: {a} fails, so {a,b}
      // is doomed, and then a later {b} is doomed too. Only a real failure of the work sets
      // first_failure_.
      if (doomed || !s.ok()) {
        if (!s.ok() && first_failure_.ok()) first_failure_ = s;
        for (const std::string& name : entry->item.names) failed_names_.insert(name);
      }
      // Failed names are recorded before removal. Later entries on those names are unblocked only
      // by this removal, so they always see the updated set.
      pending_.remove(entry);
      // room_ wakes blocked producers; changed_ wakes workers and waiters.
      room_.notify_all();
      changed_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable changed_;  // an item queued or finished, or stopping
  std::condition_variable room_;     // [B6]
  std::list<std::shared_ptr<Entry>> pending_;  // queued or running, in queue order
  // The first failure of any work since the last barrier.
  Status first_failure_;
  // The names of the failed and doomed items since the last barrier.
  std::set<std::string> failed_names_;
  bool stopping_ = false;
  int delay_micros_ = 0;
  std::vector<std::thread> workers_;
};

// Guards only the pointer; the Pipeline is used after this lock is released.
std::mutex g_pipeline_mu;
Pipeline* g_pipeline = nullptr;  // null while write-behind is off

Pipeline* Active() {
  std::lock_guard<std::mutex> lock(g_pipeline_mu);
  return g_pipeline;
}

// [B8] The process's exit waits for the queued work; whatever is flushed later (a static
// object's table closed on the way out) is flushed at once.
void DrainAtExit() { (void)DisableWriteBehind(); }

}  // namespace

void EnableWriteBehind(int threads) {
  // Keeps the atexit handler to one registration even when write-behind is disabled and enabled
  // again.
  static bool registered = false;
  std::lock_guard<std::mutex> lock(g_pipeline_mu);
  if (g_pipeline != nullptr) return;
  g_pipeline = new Pipeline(std::max(1, threads));
  // Crash tests of whole programs keep the work queued longer (SetWriteBehindDelayForTesting).
  if (const char* delay = std::getenv("XB_WRITE_BEHIND_DELAY_US"); delay != nullptr && *delay != '\0') {
    // atoi turns text that is not a number into 0, and negative values are clamped to 0.
    g_pipeline->SetDelay(std::max(0, std::atoi(delay)));
  }
  if (!registered) {
    registered = true;
    std::atexit(DrainAtExit);
  }
}

bool WriteBehindOn() { return !t_is_worker && t_write_through == 0 && Active() != nullptr; }

WriteThrough::WriteThrough() { ++t_write_through; }
WriteThrough::~WriteThrough() { --t_write_through; }

Status RunOrQueue(BehindItem item) {
  Pipeline* pipeline = WriteBehindOn() ? Active() : nullptr;
  // Off: the work runs on the caller's thread and its own Status is returned.
  if (pipeline == nullptr) return item.work();
  pipeline->Queue(std::move(item));
  return Status::Ok();
}

void OrderFlushes(const std::string& first, const std::string& then) {
  Pipeline* pipeline = WriteBehindOn() ? Active() : nullptr;
  if (pipeline == nullptr || first == then) return;
  // A no-op item that names both files. By NextRunnable it waits behind everything earlier on
  // `first`, and everything queued later on `then` waits behind it.
  pipeline->Queue({{first, then}, {}, [] { return Status::Ok(); }, {}});
}

void WaitForRenames(const std::string& path, bool flushes_too) {
  Pipeline* pipeline = Active();
  // The worker check happens inside WaitForName and WaitForFolder.
  if (pipeline != nullptr) pipeline->WaitForName(path, flushes_too);
}

void WaitForRenamesIn(const std::string& folder) {
  Pipeline* pipeline = Active();
  if (pipeline != nullptr) pipeline->WaitForFolder(WithoutTrailingSlash(folder), nullptr);
}

void WaitForRenamesLike(const std::string& folder, const std::string& name) {
  Pipeline* pipeline = Active();
  if (pipeline != nullptr) pipeline->WaitForFolder(WithoutTrailingSlash(folder), &name);
}

Status WriteBehindBarrier() {
  Pipeline* pipeline = Active();
  return pipeline == nullptr ? Status::Ok() : pipeline->Barrier();
}

size_t WriteBehindQueued() {
  Pipeline* pipeline = Active();
  return pipeline == nullptr ? 0 : pipeline->Queued();
}

Status DisableWriteBehind() {
  Pipeline* pipeline = nullptr;
  {
    // Off first: whatever is handed over from now on is done at once.
    std::lock_guard<std::mutex> lock(g_pipeline_mu);
    std::swap(pipeline, g_pipeline);
  }
  if (pipeline == nullptr) return Status::Ok();
  // Called outside g_pipeline_mu because Stop waits for the queue and joins the workers.
  Status s = pipeline->Stop();
  delete pipeline;
  return s;
}

void SetWriteBehindDelayForTesting(int micros) {
  Pipeline* pipeline = Active();
  if (pipeline != nullptr) pipeline->SetDelay(micros);
}

}  // namespace xb::os
