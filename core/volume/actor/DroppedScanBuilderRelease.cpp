/*
 * Destroys the builder before either memory step, since blocks it still owned could not be handed
 * back by them.
 */
#include "core/volume/actor/DroppedScanBuilderRelease.h"

#include "core/index/builder/ScanBuilder.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/memory/HeapStatistics.h"

namespace quorrel {

void DroppedScanBuilderRelease::release(std::unique_ptr<ScanBuilder> builder) {
  if (!builder) {
    return;
  }
  builder.reset();
  returnThreadCachedBlocks();
  ComputeExecutor::shared().post([] { returnFreeHeapMemory(); });
}

}  // namespace quorrel
