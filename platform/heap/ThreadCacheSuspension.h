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
//
// Ending the suspension does not bring the cache back: turning it on makes a fresh cache record
// (some 16 KB, resident while the thread lives), which a pool thread that idles and ends after
// its suspended work would keep for nothing. It comes back at resumeSuspendedThreadCache(), which
// a pool thread calls before it runs its next work.
// Does nothing on another allocator.
class ThreadCacheSuspension {
 public:
  ThreadCacheSuspension() noexcept;
  ~ThreadCacheSuspension();
  ThreadCacheSuspension(const ThreadCacheSuspension&) = delete;
  ThreadCacheSuspension& operator=(const ThreadCacheSuspension&) = delete;

 private:
  bool outermost_ = false;  // the cache was on, so it is owed back once this ends
};

// Turns the calling thread's cache back on if a suspension that ended left it off; does nothing
// while a suspension lives or when none has ended.
void resumeSuspendedThreadCache() noexcept;

}  // namespace quorrel
