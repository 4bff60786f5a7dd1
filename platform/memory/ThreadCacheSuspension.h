#pragma once

namespace quorrel {

// While it lives, the calling thread allocates and frees without its heap cache: every block comes
// from and goes back to the heap itself. jemalloc's per-thread cache takes blocks in batches ahead
// of need and keeps what the thread frees, up to a hundred kilobytes or so a thread, all counted in
// use and resident: a scan's walkers (one a core) filling one each made up about a megabyte of
// its peak on eight cores.
// For threads off the critical path whose allocations are few beside their other work, where
// taking the heap's lock for each costs little (the scan's producer, which paces the tree's
// builder, was measured slower without its cache, and keeps it). What the cache held goes back
// to the heap when the suspension begins. Nested suspensions are fine: the outermost ends it.
// Does nothing on another allocator.
class ThreadCacheSuspension {
 public:
  ThreadCacheSuspension() noexcept;
  ~ThreadCacheSuspension();
  ThreadCacheSuspension(const ThreadCacheSuspension&) = delete;
  ThreadCacheSuspension& operator=(const ThreadCacheSuspension&) = delete;

 private:
  bool resumes_ = false;  // the cache was on, so it comes back on at the end
};

}  // namespace quorrel
