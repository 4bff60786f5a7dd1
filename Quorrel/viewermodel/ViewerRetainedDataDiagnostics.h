#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/viewermodel/LeaderboardRowModel.h"
#include "core/cliprotocol/QuorrelCLIViewerPresentationDiagnostics.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What one kind of retained memory adds up to across a viewer's results.
struct ViewerRetainedComponent {
  ViewerRetainedComponentKind kind = ViewerRetainedComponentKind::treemapLeaves;
  std::uint64_t allocationCount = 0;
  std::uint64_t elementCount = 0;
  std::uint64_t logicalStringUTF8Bytes = 0;
  std::uint64_t sharedCoreStringUTF8Bytes = 0;
  std::uint64_t knownBitmapBackingBytes = 0;
  std::uint64_t estimatedRetainedBytes = 0;
  ViewerRetainedEvidence evidence;

  friend bool operator==(const ViewerRetainedComponent&, const ViewerRetainedComponent&) = default;
};

// The memory a viewer's derived results keep alive beside the index, as the command-line
// diagnostics report it. An estimate: the index tree itself is left out.
struct ViewerVisualizationRetainedDataDiagnostics {
  static constexpr std::int64_t schemaVersion = 1;
  static constexpr std::string_view modelIdentifier = "quorrel.viewer-presentation-retained.v2";

  std::uint64_t payloadRevision = 0;  // one more with every recomputation
  std::vector<ViewerRetainedComponent> components;  // in kind order, only kinds present
  std::uint64_t estimatedRetainedBytes = 0;
  std::uint64_t logicalStringUTF8Bytes = 0;
  std::uint64_t sharedCoreStringUTF8Bytes = 0;
  std::uint64_t knownBitmapBackingBytes = 0;
  bool excludesCoreSnapshotTree = true;
  bool isPartialEstimate = true;
  QuorrelCLIViewerPipelineActivity pipelineActivity;  // all idle when built; filled when read

  const ViewerRetainedComponent* component(ViewerRetainedComponentKind kind) const;
  // The command line's record of this estimate, taken at `capturedAt`.
  QuorrelCLIViewerPresentationDiagnostics cliPresentationDiagnostics(Timestamp capturedAt) const;
};

// The name a component kind goes by on the command line ("treemap_leaves", "columns_boxes").
std::string_view viewerRetainedComponentWireName(ViewerRetainedComponentKind kind);

// Adds up the retained memory of a viewer's results. An allocation shared by several renders
// carries one identity and counts once, however often it is offered. Every sum saturates.
class ViewerRetainedDataBuilder {
 public:
  static constexpr std::uint64_t cacheEntryStride = 688;  // bytes per cached render entry
  static constexpr std::uint64_t cacheOrderKeyStride = 120;  // bytes per key of the use order

  void offer(const ViewerRetainedAllocationEstimate& estimate);
  void offer(const std::vector<ViewerRetainedAllocationEstimate>& estimates);
  // The render cache's own bookkeeping: its table and its use order. `keyStringBytes` is the
  // UTF-8 length of the keys' zoomed paths and baseline revisions.
  void addTreemapCacheMetadata(std::uint64_t entries, std::uint64_t orderKeys, std::uint64_t keyStringBytes);
  void addLeaderboardRows(const std::vector<LeaderboardRowModel>& rows);

  ViewerVisualizationRetainedDataDiagnostics finish(std::uint64_t payloadRevision) const;

 private:
  void merge(ViewerRetainedComponentKind kind, std::uint64_t allocations, std::uint64_t elements,
             std::uint64_t logical, std::uint64_t shared, std::uint64_t bitmap, std::uint64_t estimated,
             std::uint8_t evidence);

  std::set<const void*> offered_;
  std::map<ViewerRetainedComponentKind, ViewerRetainedComponent> components_;
};

}  // namespace quorrel
