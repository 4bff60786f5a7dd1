#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "core/analysis/duplicates/AnalysisState.h"
#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"

// Steps the parts of one duplicates run share; used only by the engine's own sources.
namespace quorrel::duplicate_run {

// The progress report of the state's counters.
DuplicateAnalysisProgress progressOf(const AnalysisState& state, DuplicateAnalysisPhase phase,
                                     std::int64_t verifiedGroupCount = 0);

// Adds `bytes` to `total`, saturating at Int64's largest value; true when it saturated.
bool addSaturating(std::int64_t& total, std::int64_t bytes) noexcept;

// A file's fresh metadata, or nothing when it was not read because the run was cancelled.
using FetchedMetadata = std::optional<std::expected<DuplicatePathObservation, DuplicateFileReaderError>>;
using MetadataVisitor = std::function<std::expected<void, DuplicateAnalysisError>(
    const std::string& path, const IndexNode& node, const FetchedMetadata& metadata)>;

// Walks the root's snapshot (walkSnapshot) and hands every node to `visit` in walk order; for a
// file, with its metadata opened beneath the root. The metadata of a batch of nodes is read ahead,
// spread over the workers, so `visit` runs on the caller's thread and decides in walk order.
std::expected<void, DuplicateAnalysisError> walkWithMetadata(const std::string& rootPath, const IndexNode& snapshot,
                                                             const DuplicateFileMetadataReading& metadataReader,
                                                             const DuplicateDigestWorkers& workers,
                                                             const AnalysisState& state,
                                                             const DuplicateAnalysisCalculator::Cancellation& isCancelled,
                                                             const MetadataVisitor& visit);

// Turns the verified groups into the result: rows with their reclaim figures and physical
// allocation, rank order, the result limit, the paths of the kept objects (a second walk), the
// groups, the final progress report and the coverage.
std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> assembleResult(
    AnalysisState& state, const std::vector<DuplicateAnalysisRootSnapshot>& roots,
    const std::vector<DuplicateAnalysisCalculator::Group>& verifiedGroups,
    const DuplicateAnalysisCalculator::Readers& readers, const DuplicateAnalysisCalculator::ProgressHandler& progress,
    const DuplicateAnalysisCalculator::Cancellation& isCancelled, const DuplicateDigestWorkers& workers);

}  // namespace quorrel::duplicate_run
