#pragma once

#include <time.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quorrel {

// The processor time some threads spend on one kind of work, readable while they do it. A thread
// counts while it holds a Scope; seconds() adds what open scopes have taken so far to what closed
// ones took, so a reading in the middle of a long walk already holds most of it.
//
// Work a counted thread hands to the compute threads counts there too (ComputeExecutor), when the
// tally is held by a shared pointer: a table made or a tree freed for that work is part of it.
class ThreadCPUTally : public std::enable_shared_from_this<ThreadCPUTally> {
 public:
  // Counts the calling thread's processor time from its construction to its destruction, which
  // must happen on the same thread. A null tally counts nothing, and neither does a scope opened
  // where the thread counts for the same tally already (its time is counted once).
  class Scope {
   public:
    explicit Scope(ThreadCPUTally* tally) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ThreadCPUTally* tally_;
    ThreadCPUTally* enclosing_ = nullptr;  // what the thread counted for before
    std::uint64_t id_ = 0;
  };

  // Seconds of processor time counted so far; never goes backwards.
  double seconds() const;

  // The shared tally the calling thread counts for now; null when none (or one not held by a
  // shared pointer).
  static std::shared_ptr<ThreadCPUTally> counting();

 private:
  struct OpenScope {
    std::uint64_t id = 0;
    clockid_t clock = 0;
    double startSeconds = 0;
  };

  mutable std::mutex mutex_;
  std::vector<OpenScope> open_;  // guarded by mutex_, like the two below
  double closedSeconds_ = 0;
  std::uint64_t nextID_ = 1;
};

}  // namespace quorrel
