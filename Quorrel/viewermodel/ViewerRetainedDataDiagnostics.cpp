#include "Quorrel/viewermodel/ViewerRetainedDataDiagnostics.h"

#include <algorithm>

#include "Quorrel/diagnostics/SaturatingCount.h"

namespace quorrel {

const ViewerRetainedComponent* ViewerVisualizationRetainedDataDiagnostics::component(
    ViewerRetainedComponentKind kind) const {
  const auto found = std::ranges::find(components, kind, &ViewerRetainedComponent::kind);
  return found == components.end() ? nullptr : &*found;
}

ViewerRetainedComponent& ViewerRetainedDataBuilder::component(ViewerRetainedComponentKind kind) {
  ViewerRetainedComponent& found = components_[kind];
  found.kind = kind;
  return found;
}

void ViewerRetainedDataBuilder::offer(const ViewerRetainedAllocationEstimate& estimate) {
  if (estimate.identity && !offered_.insert(estimate.identity.get()).second) {
    return;
  }
  ViewerRetainedComponent& total = component(estimate.component);
  total.allocationCount = saturatingAdd(total.allocationCount, 1);
  total.elementCount = saturatingAdd(total.elementCount, estimate.elementCount);
  total.logicalStringUTF8Bytes = saturatingAdd(total.logicalStringUTF8Bytes, estimate.logicalStringUTF8Bytes);
  total.sharedCoreStringUTF8Bytes = saturatingAdd(total.sharedCoreStringUTF8Bytes, estimate.sharedCoreStringUTF8Bytes);
  total.knownBitmapBackingBytes = saturatingAdd(total.knownBitmapBackingBytes, estimate.knownBitmapBackingBytes);
  total.estimatedRetainedBytes = saturatingAdd(total.estimatedRetainedBytes, estimate.estimatedRetainedBytes);
  total.evidence.bits |= estimate.evidence.bits;
}

void ViewerRetainedDataBuilder::offer(const std::vector<ViewerRetainedAllocationEstimate>& estimates) {
  for (const ViewerRetainedAllocationEstimate& estimate : estimates) {
    offer(estimate);
  }
}

void ViewerRetainedDataBuilder::addTreemapCacheMetadata(std::uint64_t entries, std::uint64_t orderKeys,
                                                        std::uint64_t keyStringBytes) {
  ViewerRetainedComponent& total = component(ViewerRetainedComponentKind::treemapCacheMetadata);
  // Both strings are held twice: by the table's key and by the use order's.
  const std::uint64_t logical = saturatingMultiply(2, keyStringBytes);
  total.allocationCount = saturatingAdd(total.allocationCount, 2);
  total.elementCount = saturatingAdd(total.elementCount, saturatingAdd(entries, orderKeys));
  total.logicalStringUTF8Bytes = saturatingAdd(total.logicalStringUTF8Bytes, logical);
  const std::uint64_t structural = saturatingAdd(saturatingMultiply(cacheEntryStride, entries),
                                                 saturatingMultiply(cacheOrderKeyStride, orderKeys));
  total.estimatedRetainedBytes = saturatingAdd(total.estimatedRetainedBytes, saturatingAdd(structural, logical));
  total.evidence.bits |= ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8;
}

void ViewerRetainedDataBuilder::addLeaderboardRows(const std::vector<LeaderboardRowModel>& rows) {
  std::uint64_t logical = 0;
  std::uint64_t shared = 0;
  for (const LeaderboardRowModel& row : rows) {
    logical = saturatingAdd(logical, row.path.size() + row.name.size() + row.breadcrumb.size());
    shared = saturatingAdd(shared, row.sharedCoreStringUTF8Bytes);
  }
  ViewerRetainedComponent& total = component(ViewerRetainedComponentKind::leaderboardRows);
  total.allocationCount = saturatingAdd(total.allocationCount, 1);
  total.elementCount = saturatingAdd(total.elementCount, rows.size());
  total.logicalStringUTF8Bytes = saturatingAdd(total.logicalStringUTF8Bytes, logical);
  total.sharedCoreStringUTF8Bytes = saturatingAdd(total.sharedCoreStringUTF8Bytes, shared);
  total.estimatedRetainedBytes =
      saturatingAdd(total.estimatedRetainedBytes,
                    saturatingAdd(saturatingMultiply(sizeof(LeaderboardRowModel), rows.size()), logical));
  total.evidence.bits |= ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8;
}

ViewerVisualizationRetainedDataDiagnostics ViewerRetainedDataBuilder::finish(std::uint64_t payloadRevision) const {
  ViewerVisualizationRetainedDataDiagnostics diagnostics;
  diagnostics.payloadRevision = payloadRevision;
  for (const auto& [kind, total] : components_) {
    diagnostics.components.push_back(total);
    diagnostics.estimatedRetainedBytes = saturatingAdd(diagnostics.estimatedRetainedBytes, total.estimatedRetainedBytes);
    diagnostics.logicalStringUTF8Bytes = saturatingAdd(diagnostics.logicalStringUTF8Bytes, total.logicalStringUTF8Bytes);
    diagnostics.sharedCoreStringUTF8Bytes =
        saturatingAdd(diagnostics.sharedCoreStringUTF8Bytes, total.sharedCoreStringUTF8Bytes);
    diagnostics.knownBitmapBackingBytes =
        saturatingAdd(diagnostics.knownBitmapBackingBytes, total.knownBitmapBackingBytes);
  }
  return diagnostics;
}

}  // namespace quorrel
