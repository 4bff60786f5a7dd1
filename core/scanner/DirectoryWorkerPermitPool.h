#pragma once

#include <cstdint>
#include <mutex>

namespace quorrel {

// The process-wide bound on threads that are, or may be, stuck in a file-system call: every
// brokered call and every timed directory read holds one permit while it blocks, abandoned
// calls included. When all permits are taken, new calls are refused instead of piling up.
class DirectoryWorkerPermitPool {
 public:
  static constexpr std::int64_t maximumWorkers = 16;

  // Created on first use and never freed: abandoned calls on detached worker threads may return
  // their permit at any time, even while the process exits.
  static DirectoryWorkerPermitPool& shared();

  // Takes a permit when one is free.
  bool tryAcquire();
  // Returns a permit; never counts below zero.
  void release();

  std::int64_t activeWorkerCount() const;

 private:
  DirectoryWorkerPermitPool() = default;

  mutable std::mutex mutex_;
  std::int64_t activeWorkerCount_ = 0;
};

}  // namespace quorrel
