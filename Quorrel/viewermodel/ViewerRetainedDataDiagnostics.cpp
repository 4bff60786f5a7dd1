/*
 * Adds up what a visualization's data holds in memory and turns the sums into a diagnostics
 * record. Estimates, cache metadata and leaderboard rows all pass through merge, which keeps one
 * running total per component kind; finish then sums those totals into a diagnostics value, and
 * cliPresentationDiagnostics copies that into the record. Sums saturate, so a huge count stays at
 * the limit instead of wrapping to a small one.
 */
#include "Quorrel/viewermodel/ViewerRetainedDataDiagnostics.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "Quorrel/diagnostics/SaturatingCount.h"

namespace quorrel {

// Null means nothing of that kind was merged. The pointer leads into `components`, so it holds
// only as long as that vector is unchanged.
const ViewerRetainedComponent* ViewerVisualizationRetainedDataDiagnostics::component(
    ViewerRetainedComponentKind kind) const {
  const auto found = std::ranges::find(components, kind, &ViewerRetainedComponent::kind);
  return found == components.end() ? nullptr : &*found;
}

std::string_view viewerRetainedComponentWireName(ViewerRetainedComponentKind kind) {
  // The enum's value is the index, unchecked: names must stand in the enum's order, and a new kind
  // needs its name at the matching position and a larger array size.
  constexpr std::array<std::string_view, 13> names{
      "treemap_leaves", "treemap_containers", "treemap_interaction_index", "treemap_legend",
      "treemap_bitmap", "treemap_cache_metadata", "sunburst_slices", "sunburst_slice_info",
      "sunburst_legend", "sunburst_bitmap", "columns_boxes", "columns_bitmap", "leaderboard_rows"};
  return names[static_cast<std::size_t>(kind)];
}

QuorrelCLIViewerPresentationDiagnostics ViewerVisualizationRetainedDataDiagnostics::cliPresentationDiagnostics(
    Timestamp capturedAt) const {
  QuorrelCLIViewerPresentationDiagnostics record;
  // Seconds as a double keep the fraction of a second.
  record.capturedAtUnixSeconds = std::chrono::duration<double>(capturedAt.time_since_epoch()).count();
  record.modelIdentifier = std::string(modelIdentifier);
  record.schemaVersion = schemaVersion;
  record.payloadRevision = payloadRevision;
  record.estimatedRetainedBytes = estimatedRetainedBytes;
  record.logicalStringUTF8Bytes = logicalStringUTF8Bytes;
  record.sharedCoreStringUTF8Bytes = sharedCoreStringUTF8Bytes;
  record.exactKnownBitmapBackingBytes = knownBitmapBackingBytes;
  record.excludesCoreSnapshotTree = excludesCoreSnapshotTree;
  record.isPartialEstimate = isPartialEstimate;
  for (const ViewerRetainedComponent& part : components) {
    QuorrelCLIViewerPresentationComponent& line = record.components.emplace_back();
    line.kind = std::string(viewerRetainedComponentWireName(part.kind));
    line.allocationCount = part.allocationCount;
    line.elementCount = part.elementCount;
    line.logicalStringUTF8Bytes = part.logicalStringUTF8Bytes;
    line.sharedCoreStringUTF8Bytes = part.sharedCoreStringUTF8Bytes;
    line.exactKnownBitmapBackingBytes = part.knownBitmapBackingBytes;
    line.estimatedRetainedBytes = part.estimatedRetainedBytes;
    for (const std::string_view name : part.evidence.names()) {
      line.evidence.emplace_back(name);
    }
  }
  // No figure covers these; the estimate says so rather than pretend to.
  record.unestimated = {"allocator_headers_and_spare_capacity", "string_capacity_and_shared_backing",
                        "ui_framework_state",                   "image_wrapper_and_framework_caches",
                        "collection_hash_control_storage",      "nested_investigation_strings",
                        "pipeline_temporaries"};
  record.pipeline = pipelineActivity;
  return record;
}

void ViewerRetainedDataBuilder::offer(const ViewerRetainedAllocationEstimate& estimate) {
  // An allocation reachable from several places is counted once: a second offer with the same
  // identity is dropped whole, even under another component kind. An estimate without an identity
  // cannot be recognised again, so it counts at each offer.
  if (estimate.identity && !offered_.insert(estimate.identity.get()).second) {
    return;
  }
  // Strings the index also holds are not this result's to count, beyond the bytes measured.
  const std::uint64_t shared = std::min(estimate.logicalStringUTF8Bytes, estimate.sharedCoreStringUTF8Bytes);
  // Shared bytes come off only where the evidence says string bytes were part of the estimate.
  // With 1000 estimated, 300 logical and 200 shared, 800 remain; without that evidence it stays
  // 1000. The inner minimum keeps the unsigned subtraction from wrapping: 150 estimated with 200
  // shared gives 0.
  const std::uint64_t retained = estimate.evidence.contains(ViewerRetainedEvidence::logicalUTF8)
                                     ? estimate.estimatedRetainedBytes - std::min(shared, estimate.estimatedRetainedBytes)
                                     : estimate.estimatedRetainedBytes;
  merge(estimate.component, 1, estimate.elementCount, estimate.logicalStringUTF8Bytes, shared,
        estimate.knownBitmapBackingBytes, retained, estimate.evidence.bits);
}

void ViewerRetainedDataBuilder::merge(ViewerRetainedComponentKind kind, std::uint64_t allocations,
                                      std::uint64_t elements, std::uint64_t logical, std::uint64_t shared,
                                      std::uint64_t bitmap, std::uint64_t estimated, std::uint8_t evidence) {
  // The first merge of a kind creates its entry here, which is why the kind is written each time.
  // Evidence bits are joined, so a total carries the evidence of all its parts.
  ViewerRetainedComponent& total = components_[kind];
  total.kind = kind;
  total.allocationCount = saturatingAdd(total.allocationCount, allocations);
  total.elementCount = saturatingAdd(total.elementCount, elements);
  total.logicalStringUTF8Bytes = saturatingAdd(total.logicalStringUTF8Bytes, logical);
  total.sharedCoreStringUTF8Bytes = saturatingAdd(total.sharedCoreStringUTF8Bytes, shared);
  total.knownBitmapBackingBytes = saturatingAdd(total.knownBitmapBackingBytes, bitmap);
  total.estimatedRetainedBytes = saturatingAdd(total.estimatedRetainedBytes, estimated);
  total.evidence.bits |= evidence;
}

void ViewerRetainedDataBuilder::offer(const std::vector<ViewerRetainedAllocationEstimate>& estimates) {
  for (const ViewerRetainedAllocationEstimate& estimate : estimates) {
    offer(estimate);
  }
}

void ViewerRetainedDataBuilder::addTreemapCacheMetadata(std::uint64_t entries, std::uint64_t orderKeys,
                                                        std::uint64_t keyStringBytes) {
  // Both strings are held twice: by the table's key and by the use order's.
  const std::uint64_t logical = saturatingMultiply(2, keyStringBytes);
  const std::uint64_t structural = saturatingAdd(saturatingMultiply(cacheEntryStride, entries),
                                                 saturatingMultiply(cacheOrderKeyStride, orderKeys));
  // The two allocations are the table and the use order, and the element count is the sum of their
  // sizes.
  merge(ViewerRetainedComponentKind::treemapCacheMetadata, 2, saturatingAdd(entries, orderKeys), logical, 0, 0,
        saturatingAdd(structural, logical), ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8);
}

void ViewerRetainedDataBuilder::addLeaderboardRows(const std::vector<LeaderboardRowModel>& rows) {
  std::uint64_t logical = 0;
  std::uint64_t sharedWithIndex = 0;
  for (const LeaderboardRowModel& row : rows) {
    logical = saturatingAdd(logical, row.path.size() + row.name.size() + row.breadcrumb.size());
    sharedWithIndex = saturatingAdd(sharedWithIndex, row.sharedCoreStringUTF8Bytes);
  }
  // The cap applies to the sums, not row by row: rows with 100 and 60 string bytes that report 80
  // and 100 shared give 160 logical and min(160, 180) = 160 shared, leaving the structural bytes
  // alone.
  const std::uint64_t shared = std::min(logical, sharedWithIndex);
  const std::uint64_t structural = saturatingMultiply(sizeof(LeaderboardRowModel), rows.size());
  merge(ViewerRetainedComponentKind::leaderboardRows, 1, rows.size(), logical, shared, 0,
        saturatingAdd(structural, logical) - shared,
        ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8);
}

// Leaves the builder unchanged, so more can be offered and finish called again. The overall
// figures are sums of the component totals, hence duplicates dropped by offer are missing from
// both. Fields not set here keep their defaults.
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
