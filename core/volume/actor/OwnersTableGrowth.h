#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "core/index/metadata/FileIdentityRegistry.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Grows a scan's table of file owners ahead of its records without the building thread making the
// larger table: the kernel fills a large table's fresh pages slowly (on a virtual machine most of
// all), and the building thread is the scan's serial path. The walkers' running file count asks
// for the next table once the current one is three quarters used; a worker makes it; the building
// thread moves the owners in once it is ready and the count nears the table's limit, and the old
// table is freed on the worker too. Nothing waits: while the next table is being made, records
// that outrun it grow the table in place, as does a count that jumps past the limit at once.
//
// Confined to the thread of the registry it grows; the work it posts shares only its own table.
class OwnersTableGrowth {
 public:
  explicit OwnersTableGrowth(Executor& worker);

  // The walkers have met `files` files, each an owner of `registry` to be.
  void expect(FileIdentityRegistry& registry, std::size_t files);
  // No more files are coming: a table still being made is not wanted.
  void end() { pending_.reset(); }

  // Whether a larger table is being made or waits to be taken.
  bool hasPendingTable() const noexcept { return pending_ != nullptr; }

 private:
  struct PendingTable {
    std::atomic<bool> ready{false};
    FileIdentityRegistry::RetainedRoom table;
  };

  // Moves the owners into the pending table once the worker has made it.
  void adoptPendingIfReady(FileIdentityRegistry& registry);
  void requestTable(std::size_t slotCount);
  void freeOnWorker(FileIdentityRegistry::RetainedRoom table);

  Executor* worker_;
  std::shared_ptr<PendingTable> pending_;
};

}  // namespace quorrel
