#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/viewer/model/HeatmapModel.h"
#include "Quorrel/viewer/model/LeaderboardRowModel.h"
#include "core/analysis/agesize/AgeSizeAnalysisResult.h"
#include "core/analysis/query/InvestigationNodeResult.h"
#include "core/documents/growth/GrowthEntry.h"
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

// The kinds of memory no figure of the estimate covers; a set of flags.
struct ViewerRetainedUnestimated {
  static constexpr std::uint16_t allocatorHeadersAndSpareCapacity = 1;
  static constexpr std::uint16_t stringCapacityAndSharedBacking = 2;
  static constexpr std::uint16_t toolkitWidgetState = 4;
  static constexpr std::uint16_t imageWrapperAndToolkitCaches = 8;
  static constexpr std::uint16_t collectionHashControlStorage = 16;
  static constexpr std::uint16_t nestedInvestigationStrings = 32;
  static constexpr std::uint16_t pipelineTemporaries = 64;
  static constexpr std::uint16_t all = 127;

  std::uint16_t bits = all;

  bool contains(std::uint16_t flag) const noexcept { return (bits & flag) != 0; }
  // The members' report names, in bit order.
  std::vector<std::string_view> names() const;

  friend bool operator==(const ViewerRetainedUnestimated&, const ViewerRetainedUnestimated&) = default;
};

// The memory a viewer's derived results keep alive beside the index, as the command-line
// diagnostics report it. An estimate: the index tree itself is left out.
struct ViewerVisualizationRetainedDataDiagnostics {
  static constexpr std::int64_t schemaVersion = 1;
  static constexpr std::string_view modelIdentifier = "quorrel.viewer-presentation-retained.v2";

  // What a viewer starts with: nothing retained, revision 0.
  static ViewerVisualizationRetainedDataDiagnostics empty() { return {}; }

  std::uint64_t payloadRevision = 0;  // one more with every recomputation
  std::vector<ViewerRetainedComponent> components;  // in kind order, only kinds present
  std::uint64_t estimatedRetainedBytes = 0;
  std::uint64_t logicalStringUTF8Bytes = 0;
  std::uint64_t sharedCoreStringUTF8Bytes = 0;
  std::uint64_t knownBitmapBackingBytes = 0;
  bool excludesCoreSnapshotTree = true;
  bool isPartialEstimate = true;
  ViewerRetainedUnestimated unestimated;  // always every flag
  QuorrelCLIViewerPipelineActivity pipelineActivity;  // all idle when built; filled when read

  const ViewerRetainedComponent* component(ViewerRetainedComponentKind kind) const;
  // The command line's record of this estimate, taken at `capturedAt`.
  QuorrelCLIViewerPresentationDiagnostics cliPresentationDiagnostics(Timestamp capturedAt) const;
};

// The name a component kind goes by on the command line ("treemap_leaves", "columns_boxes").
std::string_view viewerRetainedComponentWireName(ViewerRetainedComponentKind kind);

// Adds up the retained memory of a viewer's results, whatever the order of the calls. An
// allocation shared by several renders carries one identity and counts once, however often it is
// recorded. Strides are the sizes of our own element records. Every sum saturates.
class ViewerRetainedDataBuilder {
 public:
  static constexpr std::uint64_t cacheEntryStride = 688;  // bytes per cached render entry
  static constexpr std::uint64_t cacheOrderKeyStride = 120;  // bytes per key of the use order

  void record(const ViewerRetainedAllocationEstimate& estimate);
  void record(const std::vector<ViewerRetainedAllocationEstimate>& estimates);
  // The render cache's own bookkeeping: its table and its use order. `keyStringBytes` is the
  // UTF-8 length of the keys' zoomed paths and baseline revisions.
  void recordTreemapCacheMetadata(std::uint64_t entries, std::uint64_t orderKeys, std::uint64_t keyStringBytes);
  void recordLeaderboardRows(const std::vector<LeaderboardRowModel>& rows);
  // Rows, columns, cells and the kinds folded into "Other kinds"; row titles and paths are
  // measured, the paths a summary row stands for are not.
  void recordHeatmapModel(const HeatmapModel& model);
  // The File Kinds statistics rows, counted by their record's size.
  template <class Row>
  void recordFileKindStatsRows(const std::vector<Row>& rows) {
    recordRows(ViewerRetainedComponentKind::fileKindStatsRows, rows.size(), sizeof(Row),
               ViewerRetainedEvidence::valueStride);
  }
  // One kind's list of files, counted only; an empty list retains nothing.
  template <class Row>
  void recordFileKindConstituentRows(const std::vector<Row>& rows) {
    if (!rows.empty()) {
      recordRows(ViewerRetainedComponentKind::fileKindConstituentRows, rows.size(), sizeof(Row),
                 ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::countOnly);
    }
  }
  // The bins, cells and outlying files of an age-and-size analysis; file names are also the
  // index's, so they are not charged.
  void recordAgeSizeAnalysis(const AgeSizeAnalysisResult& result);
  // An investigation's matches (when it has a result) and the viewer's sets of matched and
  // context paths (one allocation for each set that is not empty), counted only.
  void recordInvestigation(const std::optional<InvestigationNodeResult>& result, std::uint64_t matchedPathCount,
                           std::uint64_t contextPathCount);
  // The largest growers and shrinkers of the Growth comparison.
  void recordGrowth(const std::vector<GrowthEntry>& growers, const std::vector<GrowthEntry>& shrinkers);

  ViewerVisualizationRetainedDataDiagnostics finish(std::uint64_t payloadRevision) const;

 private:
  // One allocation of `count` records of `stride` bytes whose strings are not measured.
  void recordRows(ViewerRetainedComponentKind kind, std::uint64_t count, std::uint64_t stride, std::uint8_t evidence);
  void merge(ViewerRetainedComponentKind kind, std::uint64_t allocations, std::uint64_t elements,
             std::uint64_t logical, std::uint64_t shared, std::uint64_t bitmap, std::uint64_t estimated,
             std::uint8_t evidence);
  // One allocation of records holding strings: structural + logical bytes, less the strings the
  // index also holds (at most the logical bytes).
  void mergeStrings(ViewerRetainedComponentKind kind, std::uint64_t elements, std::uint64_t structural,
                    std::uint64_t logical, std::uint64_t sharedWithIndex, std::uint8_t evidence);

  std::set<const void*> offered_;
  std::map<ViewerRetainedComponentKind, ViewerRetainedComponent> components_;
};

}  // namespace quorrel
