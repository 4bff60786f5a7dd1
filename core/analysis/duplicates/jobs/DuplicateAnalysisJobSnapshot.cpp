/*
 * Builds the updates of a duplicate-analysis job and applies them to make the next snapshot. The
 * factories fill in all five changing fields, and applying() joins these with the unchanged fields
 * of the current snapshot.
 */
#include "core/analysis/duplicates/jobs/DuplicateAnalysisJobSnapshot.h"

#include <utility>

namespace quorrel {

DuplicateAnalysisJobSnapshot DuplicateAnalysisJobSnapshot::applying(DuplicateAnalysisJobUpdate update) const {
  // The values are matched to the fields by position, so this list must follow the declaration
  // order in the struct. The update's optionals replace the old ones even when empty: a result or
  // message does not carry over.
  DuplicateAnalysisJobSnapshot next{id,
                                    rootPath,
                                    rootPaths,
                                    publishedVersion,
                                    sourceScanCoverage,
                                    configuration,
                                    update.state,
                                    update.progress,
                                    std::move(update.result),
                                    std::move(update.failureMessage),
                                    startedAt,
                                    update.finishedAt};
  return next;
}

DuplicateAnalysisJobUpdate DuplicateAnalysisJobSnapshot::progressUpdate(const DuplicateAnalysisProgress& progress) {
  return {DuplicateAnalysisJobState::running, progress, std::nullopt, std::nullopt, std::nullopt};
}

DuplicateAnalysisJobUpdate DuplicateAnalysisJobSnapshot::completion(DuplicateAnalysisResult result,
                                                                   Clock::TimePoint now) {
  // A reference into `result`, so the progress has to be built before the result is moved into the
  // update below.
  const DuplicateAnalysisCoverage& coverage = result.coverage;
  const DuplicateAnalysisProgress progress{.phase = DuplicateAnalysisPhase::complete,
                                           .visitedNodeCount = coverage.visitedNodeCount,
                                           .observedFileCount = coverage.observedFileCount,
                                           .candidateObjectCount = coverage.candidateObjectCount,
                                           .sampledBytes = coverage.sampledBytes,
                                           .fullyHashedBytes = coverage.fullyHashedBytes,
                                           .verifiedGroupCount = static_cast<std::int64_t>(result.groups.size())};
  return {DuplicateAnalysisJobState::completed, progress, std::move(result), std::nullopt, now};
}

DuplicateAnalysisJobUpdate DuplicateAnalysisJobSnapshot::cancellation(Clock::TimePoint now) const {
  // Keeps the progress of the snapshot it is called on, so calling it on an older snapshot would
  // set the counts back.
  return {DuplicateAnalysisJobState::cancelled, progress, std::nullopt, std::nullopt, now};
}

DuplicateAnalysisJobUpdate DuplicateAnalysisJobSnapshot::failure(Clock::TimePoint now) const {
  // As with cancellation, the last progress stays; only the fixed sentence is stored, and no error
  // is taken as an argument.
  return {DuplicateAnalysisJobState::failed, progress, std::nullopt, std::string(failureMessageText), now};
}

}  // namespace quorrel
