#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/tree/Instrumentation.h"
#include "platform/fs/FileError.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A span duration as whole seconds and attoseconds, wide enough that a sum of spans cannot overflow.
struct SpanDuration {
  std::int64_t seconds = 0;
  std::int64_t attoseconds = 0;
  static SpanDuration of(std::chrono::nanoseconds duration);
};

// "1_234_567": underscores between groups of three digits from four digits on.
std::string formatSpanCount(std::int64_t count);
// "0s", "999ns", "1.0µs", "1.50ms", "2.000s"; whole seconds ("%lds") when nanoseconds overflow.
std::string formatSpanDuration(SpanDuration duration);
// The plain-text report of the core's profiling spans, generated at `generatedAt` (local time).
std::string makePerformanceReport(const std::vector<Instrumentation::SpanReport>& spans, Timestamp generatedAt);
// "perf-" + ASCII digits + ".txt".
bool isPerformanceReportFileName(std::string_view name);
// Removes all but the `keeping` newest report files of `folder` (never hidden files, folders or
// symbolic links); answers the removed paths, or the first listing or removal error.
std::expected<std::vector<std::string>, FileError> prunePerformanceReports(const std::string& folder,
                                                                           std::int64_t keeping);

// What saving a report tells the user: the alert's message and its informative text.
struct PerformanceReportOutcome {
  std::string message;
  std::string informativeText;
  friend bool operator==(const PerformanceReportOutcome&, const PerformanceReportOutcome&) = default;
};

// Writes the report of `spans` to `logsFolder` as "perf-<unix seconds>.txt" (atomically, replacing
// one of the same second), keeps the 50 newest reports, and says how it went. Works on the disk:
// call it off the main queue.
PerformanceReportOutcome savePerformanceReport(const std::string& logsFolder,
                                               const std::vector<Instrumentation::SpanReport>& spans, Timestamp now);

// The spans the app has recorded: none, since spans are never timed.
std::vector<Instrumentation::SpanReport> performanceReportSpanSource();

}  // namespace quorrel
