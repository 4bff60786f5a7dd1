/*
 * Adds up the memory a viewer's derived results hold and turns the sums into the command line's
 * record. The record calls reduce their input to counts and bytes and hand these to merge(), which
 * keeps one running total per component kind. finish() then copies the totals out and sums them
 * into the overall figures, and cliPresentationDiagnostics() translates the outcome field by
 * field. Strings that the index also holds are reported separately and taken off the retained
 * estimate where it includes them. Running totals saturate, so a huge input cannot wrap round to a
 * small figure.
 */
#include "Quorrel/viewer/model/ViewerRetainedDataDiagnostics.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <variant>

#include "Quorrel/diagnostics/SaturatingCount.h"

namespace quorrel {

// Linear search over the few components present. The pointer aims into `components`, so it holds
// only until that vector changes; null means nothing of this kind was recorded.
const ViewerRetainedComponent* ViewerVisualizationRetainedDataDiagnostics::component(
    ViewerRetainedComponentKind kind) const {
  const auto found = std::ranges::find(components, kind, &ViewerRetainedComponent::kind);
  return found == components.end() ? nullptr : &*found;
}

// The enumerator's value is the index into the table, so the names must stand in the enum's order:
// a kind added in the middle without its name at the same place would shift the names after it.
// The returned view outlives the local array because it points at a string literal.
std::string_view viewerRetainedComponentWireName(ViewerRetainedComponentKind kind) {
  constexpr std::array<std::string_view, 20> names{
      "treemap_leaves",    "treemap_containers",      "treemap_interaction_index", "treemap_legend",
      "treemap_bitmap",    "treemap_cache_metadata",  "sunburst_slices",           "sunburst_slice_info",
      "sunburst_legend",   "sunburst_bitmap",         "columns_boxes",             "columns_bitmap",
      "leaderboard_rows",  "heatmap_model",           "file_kind_stats_rows",      "age_size_analysis",
      "file_kind_constituent_rows", "investigation_result", "investigation_membership", "growth_rows"};
  return names[static_cast<std::size_t>(kind)];
}

// A name's position is its flag's bit number: "qt_widget_state" stands at index 2 and belongs to
// the flag 4, "pipeline_temporaries" at index 6 to the flag 64. A new flag needs its name at the
// matching place, and `all` widened to include it.
std::vector<std::string_view> ViewerRetainedUnestimated::names() const {
  constexpr std::array<std::string_view, 7> kNames{
      "allocator_headers_and_spare_capacity", "string_capacity_and_shared_backing", "qt_widget_state",
      "image_wrapper_and_framework_caches",   "collection_hash_control_storage",    "nested_investigation_strings",
      "pipeline_temporaries"};
  return retainedFlagNames(bits, kNames);
}

// Copies everything into strings and numbers the record owns, so it can outlive these diagnostics.
// Component order is kept as it stands in `components`.
QuorrelCLIViewerPresentationDiagnostics ViewerVisualizationRetainedDataDiagnostics::cliPresentationDiagnostics(
    Timestamp capturedAt) const {
  QuorrelCLIViewerPresentationDiagnostics record;
  // A floating-point duration keeps the fraction of a second: 1500 ms after the epoch becomes 1.5.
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
  for (const std::string_view name : unestimated.names()) {
    record.unestimated.emplace_back(name);
  }
  // finish() leaves the pipeline activity at its default, so a caller that wants the current
  // activity in the record must fill it in before converting.
  record.pipeline = pipelineActivity;
  return record;
}

// An estimate with an identity counts the first time its address is offered and is dropped on
// later offers. One without an identity cannot be recognised again, so it is added on each call.
void ViewerRetainedDataBuilder::record(const ViewerRetainedAllocationEstimate& estimate) {
  if (estimate.identity && !offered_.insert(estimate.identity.get()).second) {
    return;
  }
  // Strings the index also holds are not this result's to count, beyond the bytes measured.
  const std::uint64_t shared = std::min(estimate.logicalStringUTF8Bytes, estimate.sharedCoreStringUTF8Bytes);
  // Shared bytes come off only when the evidence says that string bytes were measured; otherwise
  // the estimate stands whole. With 1000 estimated, 300 logical and 400 shared bytes, `shared` is
  // first cut to 300 and 700 remain. The inner min keeps the unsigned subtraction from wrapping:
  // 200 estimated and 300 shared give 0.
  const std::uint64_t retained = estimate.evidence.contains(ViewerRetainedEvidence::logicalUTF8)
                                     ? estimate.estimatedRetainedBytes - std::min(shared, estimate.estimatedRetainedBytes)
                                     : estimate.estimatedRetainedBytes;
  merge(estimate.component, 1, estimate.elementCount, estimate.logicalStringUTF8Bytes, shared,
        estimate.knownBitmapBackingBytes, retained, estimate.evidence.bits);
}

// The single place where totals change. A call whose figures are all zero still creates the kind's
// entry, so callers that want an empty result left out must test for that first.
void ViewerRetainedDataBuilder::merge(ViewerRetainedComponentKind kind, std::uint64_t allocations,
                                      std::uint64_t elements, std::uint64_t logical, std::uint64_t shared,
                                      std::uint64_t bitmap, std::uint64_t estimated, std::uint8_t evidence) {
  // operator[] makes a zeroed entry on first use, and its default kind is treemapLeaves whatever
  // the key, which is why the kind is written each time.
  ViewerRetainedComponent& total = components_[kind];
  total.kind = kind;
  total.allocationCount = saturatingAdd(total.allocationCount, allocations);
  total.elementCount = saturatingAdd(total.elementCount, elements);
  total.logicalStringUTF8Bytes = saturatingAdd(total.logicalStringUTF8Bytes, logical);
  total.sharedCoreStringUTF8Bytes = saturatingAdd(total.sharedCoreStringUTF8Bytes, shared);
  total.knownBitmapBackingBytes = saturatingAdd(total.knownBitmapBackingBytes, bitmap);
  total.estimatedRetainedBytes = saturatingAdd(total.estimatedRetainedBytes, estimated);
  // Evidence is a union: the total shows each way of measuring that contributed to it, not one
  // that holds for all its bytes.
  total.evidence.bits |= evidence;
}

void ViewerRetainedDataBuilder::record(const std::vector<ViewerRetainedAllocationEstimate>& estimates) {
  for (const ViewerRetainedAllocationEstimate& estimate : estimates) {
    record(estimate);
  }
}

void ViewerRetainedDataBuilder::recordTreemapCacheMetadata(std::uint64_t entries, std::uint64_t orderKeys,
                                                        std::uint64_t keyStringBytes) {
  // Both strings are held twice: by the table's key and by the use order's.
  const std::uint64_t logical = saturatingMultiply(2, keyStringBytes);
  // With 2 entries, 2 order keys and 50 key bytes, the strings come to 100, the records to 2 * 688
  // + 2 * 120 = 1616, and the estimate to 1716. The two allocations passed on are the table and
  // the use order.
  const std::uint64_t structural = saturatingAdd(saturatingMultiply(cacheEntryStride, entries),
                                                 saturatingMultiply(cacheOrderKeyStride, orderKeys));
  merge(ViewerRetainedComponentKind::treemapCacheMetadata, 2, saturatingAdd(entries, orderKeys), logical, 0, 0,
        saturatingAdd(structural, logical), ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8);
}

// Each row brings its own count of bytes shared with the index; the sum is capped at the logical
// bytes in mergeStrings(). An empty list still records one allocation, with no elements and no
// bytes.
void ViewerRetainedDataBuilder::recordLeaderboardRows(const std::vector<LeaderboardRowModel>& rows) {
  std::uint64_t logical = 0;
  std::uint64_t sharedWithIndex = 0;
  for (const LeaderboardRowModel& row : rows) {
    logical = saturatingAdd(logical, row.path.size() + row.name.size() + row.breadcrumb.size());
    sharedWithIndex = saturatingAdd(sharedWithIndex, row.sharedCoreStringUTF8Bytes);
  }
  mergeStrings(ViewerRetainedComponentKind::leaderboardRows, rows.size(),
               saturatingMultiply(sizeof(LeaderboardRowModel), rows.size()), logical, sharedWithIndex,
               ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8);
}

void ViewerRetainedDataBuilder::recordHeatmapModel(const HeatmapModel& model) {
  std::uint64_t logical = 0;
  std::uint64_t sharedWithIndex = 0;
  std::uint64_t cells = 0;
  for (const HeatmapRowModel& row : model.rows) {
    logical = saturatingAdd(logical, row.title.size() + row.path.value_or("").size());
    // The row's count is signed. A negative one is raised to 0 before the cast, since it would
    // otherwise turn into an enormous unsigned number and wipe out the row strings' whole charge.
    sharedWithIndex = saturatingAdd(sharedWithIndex, static_cast<std::uint64_t>(std::max<std::int64_t>(
                                                         row.sharedCoreStringUTF8Bytes, 0)));
    cells = saturatingAdd(cells, row.cells.size());
  }
  std::uint64_t foldedKinds = 0;
  for (const HeatmapColumnModel& column : model.columns) {
    // get_if gives null for a column that stands for anything but folded kinds, so only the folded
    // column's category list is added.
    if (const auto* other = std::get_if<HeatmapColumnModel::OtherKinds>(&column.kind)) {
      foldedKinds = saturatingAdd(foldedKinds, other->categories.size());
    }
  }
  // Each record in the model is one element: 3 rows, 4 columns, 12 cells and 2 folded kinds make
  // 21.
  const std::uint64_t elements =
      saturatingAdd(saturatingAdd(model.rows.size(), model.columns.size()), saturatingAdd(cells, foldedKinds));
  // The same four counts, each times the size of its record. Cells and folded kinds live in lists
  // of their own, so they are charged on top of the rows and columns that hold them.
  const std::uint64_t structural =
      saturatingAdd(saturatingAdd(saturatingMultiply(model.rows.size(), sizeof(HeatmapRowModel)),
                                  saturatingMultiply(model.columns.size(), sizeof(HeatmapColumnModel))),
                    saturatingAdd(saturatingMultiply(cells, sizeof(std::int64_t)),
                                  saturatingMultiply(foldedKinds, sizeof(FileKindCategory))));
  mergeStrings(ViewerRetainedComponentKind::heatmapModel, elements, structural, logical, sharedWithIndex,
               ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8);
}

// The strings inside the records go unmeasured, so logical and shared bytes stay 0 and the
// estimate is simply count times stride.
void ViewerRetainedDataBuilder::recordRows(ViewerRetainedComponentKind kind, std::uint64_t count,
                                           std::uint64_t stride, std::uint8_t evidence) {
  merge(kind, 1, count, 0, 0, 0, saturatingMultiply(count, stride), evidence);
}

void ViewerRetainedDataBuilder::recordAgeSizeAnalysis(const AgeSizeAnalysisResult& result) {
  constexpr std::uint8_t evidence = ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8;
  std::uint64_t logical = 0;
  std::uint64_t shared = 0;
  // A file that is both among the largest and among the oldest is counted twice, because each list
  // holds its own record of it.
  for (const auto* files : {&result.largestFiles, &result.oldestFiles}) {
    for (const InvestigationMatch& file : *files) {
      logical = saturatingAdd(logical, file.path.size() + file.name.size() + file.fileExtension.value_or("").size());
      shared = saturatingAdd(shared, file.name.size());
    }
  }
  const std::uint64_t files = result.largestFiles.size() + result.oldestFiles.size();
  const std::uint64_t elements = saturatingAdd(
      saturatingAdd(result.ageBins.size(), result.sizeBins.size()), saturatingAdd(result.densityCells.size(), files));
  const std::uint64_t structural = saturatingAdd(
      saturatingAdd(saturatingMultiply(result.ageBins.size(), sizeof(FileAgeHistogramBin)),
                    saturatingMultiply(result.sizeBins.size(), sizeof(FileSizeHistogramBin))),
      saturatingAdd(saturatingMultiply(result.densityCells.size(), sizeof(FileAgeSizeDensityCell)),
                    saturatingMultiply(files, sizeof(InvestigationMatch))));
  mergeStrings(ViewerRetainedComponentKind::ageSizeAnalysis, elements, structural, logical, shared, evidence);
}

void ViewerRetainedDataBuilder::recordInvestigation(const std::optional<InvestigationNodeResult>& result,
                                                    std::uint64_t matchedPathCount, std::uint64_t contextPathCount) {
  constexpr std::uint8_t evidence = ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::countOnly;
  // No result leaves investigationResult out altogether, whereas a result with no matches still
  // counts as one allocation. The bytes are the figure the result reports for itself.
  if (result) {
    merge(ViewerRetainedComponentKind::investigationResult, 1, result->size(), 0, 0, 0, result->retainedBytes(),
          evidence);
  }
  const std::uint64_t paths = saturatingAdd(matchedPathCount, contextPathCount);
  if (paths > 0) {
    // With 5 matched and 0 context paths this is one set of 5 paths; with 5 and 3 it is two sets
    // of 8. Each path is charged as one string object, without its characters or the set's own
    // nodes.
    const std::uint64_t sets = (matchedPathCount > 0 ? 1 : 0) + (contextPathCount > 0 ? 1 : 0);
    merge(ViewerRetainedComponentKind::investigationMembership, sets, paths, 0, 0, 0,
          saturatingMultiply(paths, sizeof(std::string)), evidence);
  }
}

void ViewerRetainedDataBuilder::recordGrowth(const std::vector<GrowthEntry>& growers,
                                             const std::vector<GrowthEntry>& shrinkers) {
  std::uint64_t logical = 0;
  for (const auto* entries : {&growers, &shrinkers}) {
    for (const GrowthEntry& entry : *entries) {
      logical = saturatingAdd(logical, entry.path.size() + entry.name.size());
    }
  }
  // Both lists are folded into one entry with one allocation, however the entries are divided
  // between them.
  const std::uint64_t count = growers.size() + shrinkers.size();
  // Growth paths are relative to the compared root, so nothing is shared with the index.
  merge(ViewerRetainedComponentKind::growthRows, 1, count, logical, 0, 0,
        saturatingAdd(saturatingMultiply(count, sizeof(GrowthEntry)), logical),
        ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8);
}

// With 500 structural, 200 logical and 250 shared bytes, shared is cut to 200 and the estimate is
// 500. The subtraction cannot wrap, because shared is at most logical and the saturated sum is at
// least logical.
void ViewerRetainedDataBuilder::mergeStrings(ViewerRetainedComponentKind kind, std::uint64_t elements,
                                             std::uint64_t structural, std::uint64_t logical,
                                             std::uint64_t sharedWithIndex, std::uint8_t evidence) {
  const std::uint64_t shared = std::min(logical, sharedWithIndex);
  merge(kind, 1, elements, logical, shared, 0, saturatingAdd(structural, logical) - shared, evidence);
}

// Leaves the builder untouched, so more can be recorded and finish() called again. The map is
// ordered by kind, which gives the components their order. The overall figures are sums of the
// components' figures, with shared strings already taken off.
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
