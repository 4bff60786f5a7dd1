#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "platform/dispatch/Clock.h"
#include "platform/format/RawValueEnum.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// Where a duplicate-analysis job stands. Every state but `running` is terminal.
enum class DuplicateAnalysisJobState { running, completed, cancelled, failed };

template <>
struct RawValueNames<DuplicateAnalysisJobState> {
  static constexpr std::array<std::string_view, 4> names{"running", "completed", "cancelled", "failed"};
};

// The five fields that change during a job's life, each as its whole new value.
struct DuplicateAnalysisJobUpdate {
  DuplicateAnalysisJobState state = DuplicateAnalysisJobState::running;
  DuplicateAnalysisProgress progress;
  std::optional<DuplicateAnalysisResult> result;
  std::optional<std::string> failureMessage;
  std::optional<Clock::TimePoint> finishedAt;
};

// One verified-duplicates run as the app keeps it in memory: over one scan root, or over several.
// A snapshot is never changed in place; each change makes a new one through applying().
struct DuplicateAnalysisJobSnapshot {
  // The one sentence a failed job shows; the engine's own error never reaches people.
  static constexpr std::string_view failureMessageText = "Duplicate analysis could not be completed.";

  Uuid id;                                         // new for every run, also one that replaces another
  std::string rootPath;                            // the key of a single root; the first path of several
  std::vector<std::string> rootPaths;              // normalised, in request order, duplicates kept
  std::uint64_t publishedVersion = 0;              // of the single root's tree; 0 for several roots
  std::optional<ScanCoverageSnapshot> sourceScanCoverage;
  DuplicateAnalysisConfiguration configuration;
  DuplicateAnalysisJobState state = DuplicateAnalysisJobState::running;
  DuplicateAnalysisProgress progress;
  std::optional<DuplicateAnalysisResult> result;   // only when completed
  std::optional<std::string> failureMessage;       // only when failed
  Clock::TimePoint startedAt{};
  std::optional<Clock::TimePoint> finishedAt;      // absent while running

  DuplicateAnalysisJobSnapshot applying(DuplicateAnalysisJobUpdate update) const;

  // The four updates a job goes through.
  static DuplicateAnalysisJobUpdate progressUpdate(const DuplicateAnalysisProgress& progress);
  // The progress is rebuilt from the result: its coverage's counts and the groups it kept.
  static DuplicateAnalysisJobUpdate completion(DuplicateAnalysisResult result, Clock::TimePoint now);
  DuplicateAnalysisJobUpdate cancellation(Clock::TimePoint now) const;
  DuplicateAnalysisJobUpdate failure(Clock::TimePoint now) const;

  friend bool operator==(const DuplicateAnalysisJobSnapshot&, const DuplicateAnalysisJobSnapshot&) = default;
};

}  // namespace quorrel
