#include "core/volume/actor/OwnersTableGrowth.h"

#include <utility>

namespace quorrel {

OwnersTableGrowth::OwnersTableGrowth(Executor& worker) : worker_(&worker) {}

void OwnersTableGrowth::expect(FileIdentityRegistry& registry, std::size_t files) {
  // Taken once the count is within an eighth of the limit, so that the records, which trail the
  // walkers, rarely outrun it; asked for once it is within a quarter.
  const bool nearLimit = registry.retainedRoomSlotCount(files + files / 8) != 0;
  if (pending_ != nullptr) {
    if (nearLimit) {
      adoptPendingIfReady(registry);
    }
    return;
  }
  if (registry.retainedRoomSlotCount(files) != 0) {
    registry.reserveRetained(files);
    return;
  }
  if (const std::size_t slotCount = registry.retainedRoomSlotCount(files + files / 3); slotCount != 0) {
    requestTable(slotCount);
  }
}

void OwnersTableGrowth::adoptPendingIfReady(FileIdentityRegistry& registry) {
  if (pending_->ready.load(std::memory_order_acquire)) {
    freeOnWorker(registry.adoptRetainedRoom(std::move(pending_->table)));
    pending_.reset();
  }
}

void OwnersTableGrowth::requestTable(std::size_t slotCount) {
  pending_ = std::make_shared<PendingTable>();
  worker_->post([pending = pending_, slotCount] {
    pending->table = FileIdentityRegistry::makeRetainedRoom(slotCount);
    pending->ready.store(true, std::memory_order_release);
  });
}

void OwnersTableGrowth::freeOnWorker(FileIdentityRegistry::RetainedRoom table) {
  if (!table.empty()) {
    worker_->post([table = std::move(table)]() mutable { table = {}; });
  }
}

}  // namespace quorrel
