#include "cli/VolumeStatusText.h"

#include <fmt/format.h>

#include "core/cliprotocol/QuorrelCLIText.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel::VolumeStatusText {
namespace {

std::string escaped(std::string_view text) { return QuorrelCLIText::escapedForTerminal(text); }

std::string joinedEscaped(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (const auto& word : words) joined += (joined.empty() ? "" : std::string(separator)) + escaped(word);
  return joined;
}

std::string rootLine(const QuorrelCLIVolumeStatus& root) {
  std::string line = escaped(root.rootPath) + "  " + escaped(root.name) + "  " +
                     std::string(root.rootKind ? rawValue(*root.rootKind) : "unknown-root");
  if (root.scanState) line += "  " + escaped(*root.scanState);
  if (root.scanActivity) line += "  " + escaped(*root.scanActivity);
  if (root.recoveryTriggers && !root.recoveryTriggers->empty()) {
    line += "  recovery=" + joinedEscaped(*root.recoveryTriggers, ",");
  } else if (root.lastRecoveryTriggers && !root.lastRecoveryTriggers->empty()) {
    line += "  last-recovery=" + joinedEscaped(*root.lastRecoveryTriggers, ",");
  }
  if (root.lifecycleStatus) line += "  " + escaped(*root.lifecycleStatus);
  if (root.progress) line += fmt::format("  {} files, {} bytes", root.progress->filesSeen, root.progress->bytesSeen);
  if (root.isWatching) line += "  watching";
  if (root.watchState) line += fmt::format("  watch={}", rawValue(*root.watchState));
  if (root.watchRiskCategory) line += fmt::format("  watch-risk={}", rawValue(*root.watchRiskCategory));
  if (root.statusReason) line += "  (" + escaped(*root.statusReason) + ")";
  if (const auto& watch = root.watchPerformance) {
    line += fmt::format("  watch-work {:.2f}% ({} events / {} changes in {:.0f}s)", watch->handlerUtilizationPercent,
                        watch->eventsReceived, watch->changedPathsApplied, watch->windowSeconds);
  }
  return line;
}

void addCoverage(std::vector<std::string>& lines, const QuorrelCLIScanCoverage& coverage, bool verbose) {
  lines.push_back(fmt::format("  coverage {} source={} access={} readability={} version={}", rawValue(coverage.outcome),
                              rawValue(coverage.source), rawValue(coverage.accessScope),
                              rawValue(coverage.filesystemReadability), coverage.publishedVersion));
  if (const auto& progress = coverage.bestKnownProgress) {
    lines.push_back(fmt::format("  coverage-counts files={} bytes={} unreadable={} excluded-matches={}",
                                progress->filesSeen, progress->bytesSeen, progress->unreadableCount,
                                progress->excludedCount));
  }
  if (coverage.failureCode) {
    lines.push_back("  coverage-failure " + escaped(*coverage.failureCode) + ": " +
                    (coverage.failureReason ? escaped(*coverage.failureReason) : "no detail"));
  }
  lines.push_back(fmt::format("  exclusions returned={} truncated={} undescribed={}", coverage.exclusionDescriptors.size(),
                              coverage.exclusionDescriptorTruncationCount, coverage.undescribedExclusionRuleCount));
  if (verbose) {
    for (const auto& exclusion : coverage.exclusionDescriptors) {
      lines.push_back(fmt::format("  exclusion {} {} {}", rawValue(exclusion.origin), escaped(exclusion.code),
                                  escaped(exclusion.displayPattern)));
    }
  }
  if (const auto& report = coverage.unreadableReport) {
    lines.push_back(fmt::format("  unreadable observed={} expected-system={} other={} omitted-in-response={}",
                                report->observedCount, report->expectedSystemRestrictionCount, report->otherCount,
                                report->omittedObservationCount));
    if (verbose) {
      for (const auto& observation : report->observations) {
        lines.push_back(fmt::format("  unreadable-path {} {} {}", rawValue(observation.reason),
                                    rawValue(observation.classification), escaped(observation.path)));
      }
    }
  }
  const auto& metadata = coverage.metadataCoverage;
  lines.push_back(fmt::format("  metadata policy={} observed={} captured={} unavailable={} budget-exceeded={}",
                              escaped(metadata.policy), metadata.observationCount, metadata.capturedAssociationCount,
                              metadata.unavailableObservationCount, metadata.budgetExceededObservationCount));
}

void addCompleteness(std::vector<std::string>& lines, const QuorrelCLICompletenessReport& report) {
  for (const auto& assessment : report.assessments) {
    std::string line = fmt::format("  completeness {}={}", rawValue(assessment.subject), rawValue(assessment.state));
    if (!assessment.reasons.empty()) {
      std::string reasons;
      for (const auto reason : assessment.reasons) reasons += (reasons.empty() ? "" : ",") + std::string(rawValue(reason));
      line += " reasons=" + reasons;
    }
    lines.push_back(line + fmt::format(" generation={} version={}", assessment.scanGeneration, assessment.publishedVersion));
  }
}

}  // namespace

std::vector<std::string> volumeStatusLines(const QuorrelCLIVolumeStatus& root, bool verbose) {
  std::vector<std::string> lines{rootLine(root)};
  if (verbose && root.watchDegradationContract) lines.push_back("  watch-contract " + escaped(*root.watchDegradationContract));
  if (root.performanceDiagnostics) {
    std::ranges::move(performanceDiagnosticsLines(*root.performanceDiagnostics), std::back_inserter(lines));
  }
  if (root.coverage) addCoverage(lines, *root.coverage, verbose);
  if (root.completeness) addCompleteness(lines, *root.completeness);
  return lines;
}

std::vector<std::string> performanceDiagnosticsLines(const QuorrelCLIPerformanceDiagnostics& diagnostics) {
  const auto& pipeline = diagnostics.pipeline;
  std::vector<std::string> lines{fmt::format("  pipeline revision={} subscribers={} coalesced-wakes={}",
                                             pipeline.presentationRevision, pipeline.presentationSubscriberCount,
                                             pipeline.presentationDroppedWakeCount)};
  if (const auto& buffer = pipeline.scanBuffer) {
    lines.push_back(fmt::format("  scan-buffer depth={}/{} peak={} waiting={} peak-waiting={} backpressure={}",
                                buffer->currentDepth, buffer->capacity, buffer->peakDepth,
                                buffer->currentWaitingProducerCount, buffer->peakWaitingProducerCount,
                                buffer->backpressureCount));
  }
  if (const auto& context = pipeline.scanBufferContext) {
    lines.push_back(fmt::format("  scan-buffer-context generation={} kind={} state={} sample-age={:.3f}s stale={}",
                                context->generation, rawValue(context->kind), rawValue(context->state),
                                context->sampleAgeSeconds, context->isStale));
  }
  const auto& visualization = diagnostics.visualization;
  if (!visualization) return lines;
  lines.push_back(fmt::format("  visualization last={} samples={} pending={}",
                              visualization->lastDurationMilliseconds
                                  ? fmt::format("{:.3f}ms", *visualization->lastDurationMilliseconds)
                                  : "none",
                              visualization->recentDurationMilliseconds.size(), visualization->heavyRefreshPending));
  if (const auto& presentation = visualization->presentation) {
    lines.push_back(fmt::format("  viewer-presentation model={} schema={} revision={} estimated-bytes={} "
                                "exact-known-bitmap-bytes={}",
                                escaped(presentation->modelIdentifier), presentation->schemaVersion,
                                presentation->payloadRevision, presentation->estimatedRetainedBytes,
                                presentation->exactKnownBitmapBackingBytes));
  }
  return lines;
}

}  // namespace quorrel::VolumeStatusText
