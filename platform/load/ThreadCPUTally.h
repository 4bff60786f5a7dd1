#pragma once

#include <time.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace quorrel {

// The processor time some threads spend on one kind of work, readable while they do it. A thread
// counts while it holds a Scope; seconds() adds what open scopes have taken so far to what closed
// ones took, so a reading in the middle of a long walk already holds most of it.
class ThreadCPUTally {
 public:
  // Counts the calling thread's processor time from its construction to its destruction, which
  // must happen on the same thread. A null tally counts nothing.
  class Scope {
   public:
    explicit Scope(ThreadCPUTally* tally) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ThreadCPUTally* tally_;
    std::uint64_t id_ = 0;
  };

  // Seconds of processor time counted so far; never goes backwards.
  double seconds() const;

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
