/*
 * Writes the status of one root as lines of text, the first naming the root and the rest indented
 * by two spaces. `volumeStatusLines` puts the sections together and calls the two diagnostics
 * functions, which are also public so that they can be used without a root line. The helpers
 * append to the caller's list and keep no state. A missing optional value either drops its piece
 * of text or is replaced by a fixed word such as "none" or "unknown", so that it can't be mistaken
 * for a zero or a false.
 */
#include "cli/VolumeStatusText.h"

#include <fmt/format.h>

#include "platform/format/DisplayText.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel::VolumeStatusText {
namespace {

std::string escaped(std::string_view text) { return escapedForDisplay(text); }

// Escapes each word but writes the separator as it is, so the separator has to be a constant of
// this code and not text from a reply.
std::string joinedEscaped(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (const auto& word : words) joined += (joined.empty() ? "" : std::string(separator)) + escaped(word);
  return joined;
}

// Seconds since 1970 in the shortest form that reads back the same, always with a fraction part.
std::string timestampText(double seconds) {
  std::string text = fmt::format("{}", seconds);
  // 1700000000 ends up as "1700000000.0" and 0.5 stays "0.5". Text with an exponent, "inf" and
  // "nan" contain one of the listed letters and are left alone, since ".0" after them would no
  // longer read as a number.
  if (text.find_first_of(".einfa") == std::string::npos) text += ".0";
  return text;
}

std::string_view flagText(bool value) { return value ? "true" : "false"; }

// Keeps "not reported" apart from "false", which a plain `value_or(false)` would merge.
std::string_view optionalFlagText(const std::optional<bool>& value) { return value ? flagText(*value) : "unknown"; }

// The line has the same fields whether or not the `viewer` part exists, so its readers can count
// on each key. `viewerPresent` is a field of its own beside that part: without the part, the line
// still reports it, followed by "none" for the kinds, "absent" for the publication state and
// "unknown" for the two flags.
std::string viewerLine(const QuorrelCLIExactRootDeveloperDiagnostics& developer) {
  const auto& viewer = developer.viewer;
  const auto kindOrNone = [](const std::optional<std::string>& kind) { return kind ? escaped(*kind) : "none"; };
  return fmt::format(
      "  viewer present={} selected={} published={} publication-state={} warmup-pending={} measurement-quiescent={}",
      flagText(developer.viewerPresent), viewer ? kindOrNone(viewer->selectedKind) : "none",
      viewer ? kindOrNone(viewer->publishedKind) : "none",
      viewer && viewer->publicationState ? rawValue(*viewer->publicationState) : "absent",
      viewer ? optionalFlagText(viewer->backgroundVisualizationWarmupPending) : "unknown",
      viewer ? optionalFlagText(viewer->measurementQuiescent) : "unknown");
}

void addRetainedViewer(std::vector<std::string>& lines, const QuorrelCLIViewerPresentationDiagnostics& presentation) {
  lines.push_back(fmt::format("  viewer-retained model={} schema={} revision={} estimated-bytes={} "
                              "exact-known-bitmap-bytes={} excludes-core-tree={}",
                              escaped(presentation.modelIdentifier), presentation.schemaVersion,
                              presentation.payloadRevision, presentation.estimatedRetainedBytes,
                              presentation.exactKnownBitmapBackingBytes, flagText(presentation.excludesCoreSnapshotTree)));
  // Printed even when the list is empty, in which case only the label remains.
  lines.push_back("  viewer-unestimated " + joinedEscaped(presentation.unestimated, ","));
  for (const auto& component : presentation.components) {
    lines.push_back(fmt::format("  viewer-component {} allocations={} elements={} estimated-bytes={} "
                                "exact-known-bitmap-bytes={} evidence={}",
                                escaped(component.kind), component.allocationCount, component.elementCount,
                                component.estimatedRetainedBytes, component.exactKnownBitmapBackingBytes,
                                joinedEscaped(component.evidence, ",")));
  }
}

// Pairs are written as before->after. An after value that is missing reads "released", so a
// generation 4 with nothing after it prints "generation=4->released", while the two viewer flags
// are always known and print as true or false.
void addViewerControl(std::vector<std::string>& lines, const QuorrelCLIViewerControlDiagnostics& control) {
  lines.push_back(fmt::format(
      "  viewer-control action={} requested={} outcome={} actor={}->{} generation={}->{} viewer={}->{}",
      escaped(control.action), control.requestedKind ? escaped(*control.requestedKind) : "none",
      rawValue(control.outcome), control.beforeActorInstanceID.text(),
      control.afterActorInstanceID ? control.afterActorInstanceID->text() : "released", control.beforeScanGeneration,
      control.afterScanGeneration ? fmt::format("{}", *control.afterScanGeneration) : "released",
      flagText(control.beforeViewerPresent), flagText(control.afterViewerPresent)));
  if (control.message) lines.push_back("  viewer-control-note " + escaped(*control.message));
}

std::string rootLine(const QuorrelCLIVolumeStatus& root) {
  std::string line = escaped(root.rootPath) + "  " + escaped(root.name) + "  " +
                     std::string(root.rootKind ? rawValue(*root.rootKind) : "unknown-root");
  if (root.scanState) line += "  " + escaped(*root.scanState);
  if (root.scanActivity) line += "  " + escaped(*root.scanActivity);
  // Current triggers take precedence, and only one of the two labels is ever printed. A current
  // list that is present but empty counts as none and lets the last recovery show instead.
  if (root.recoveryTriggers && !root.recoveryTriggers->empty()) {
    line += "  recovery=" + joinedEscaped(*root.recoveryTriggers, ",");
  } else if (root.lastRecoveryTriggers && !root.lastRecoveryTriggers->empty()) {
    line += "  last-recovery=" + joinedEscaped(*root.lastRecoveryTriggers, ",");
  }
  if (root.lifecycleStatus) line += "  " + escaped(*root.lifecycleStatus);
  if (root.progress) {
    const std::int64_t files = root.progress->filesSeen;
    const std::int64_t bytes = root.progress->bytesSeen;
    // The singular is used for exactly 1, so one empty file prints "1 file, 0 bytes".
    line += fmt::format("  {} {}, {} {}", files, files == 1 ? "file" : "files", bytes, bytes == 1 ? "byte" : "bytes");
  }
  if (root.isWatching) line += "  watching";
  if (root.watchState) line += fmt::format("  watch={}", rawValue(*root.watchState));
  if (root.watchRiskCategory) line += fmt::format("  watch-risk={}", rawValue(*root.watchRiskCategory));
  if (root.statusReason) line += "  (" + escaped(*root.statusReason) + ")";
  if (const auto& watch = root.watchPerformance) {
    // The utilization is already a percentage and isn't multiplied here: 1.25 with 40 events, 12
    // changes and a window of 60 seconds prints "watch-work 1.25% (40 events / 12 changes in
    // 60s)".
    line += fmt::format("  watch-work {:.2f}% ({} events / {} changes in {:.0f}s)", watch->handlerUtilizationPercent,
                        watch->eventsReceived, watch->changedPathsApplied, watch->windowSeconds);
  }
  return line;
}

// The totals are printed in either mode, while the single exclusions and unreadable paths need
// `verbose`, because each of them takes a line and a reply may hold many. Without it, the totals
// are the only sign that such entries exist.
void addCoverage(std::vector<std::string>& lines, const QuorrelCLIScanCoverage& coverage, bool verbose) {
  lines.push_back(fmt::format("  coverage {} source={} access={} readability={} version={}", rawValue(coverage.outcome),
                              rawValue(coverage.source), rawValue(coverage.accessScope),
                              rawValue(coverage.filesystemReadability), coverage.publishedVersion));
  // Without known progress the line is left out, since zeros would claim that nothing was seen.
  if (const auto& progress = coverage.bestKnownProgress) {
    lines.push_back(fmt::format("  coverage-counts files={} bytes={} unreadable={} excluded-matches={}",
                                progress->filesSeen, progress->bytesSeen, progress->unreadableCount,
                                progress->excludedCount));
  }
  // The code decides whether there is a failure line. A reason without a code is not shown, and a
  // code without a reason gets "no detail".
  if (coverage.failureCode) {
    lines.push_back("  coverage-failure " + escaped(*coverage.failureCode) + ": " +
                    (coverage.failureReason ? escaped(*coverage.failureReason) : "no detail"));
  }
  // "returned" is the size of the list in this reply, while the other two numbers are counts the
  // reply carries for rules that are not in that list.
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

// Gives one line for each assessment, with the reasons joined by commas and the whole reasons part
// dropped when there are none. Two reasons at generation 3 and version 7 end the line as
// "reasons=first,second generation=3 version=7". Subjects, states and reasons are rawValue names,
// so they aren't escaped.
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
  // Without `verbose` the contract is left to the caller, and TextOutput prints it once for all
  // roots.
  if (verbose && root.watchDegradationContract) lines.push_back("  watch-contract " + escaped(*root.watchDegradationContract));
  if (root.performanceDiagnostics) {
    std::ranges::move(performanceDiagnosticsLines(*root.performanceDiagnostics), std::back_inserter(lines));
  }
  if (root.developerDiagnostics) {
    std::ranges::move(developerDiagnosticsLines(*root.developerDiagnostics), std::back_inserter(lines));
  }
  if (root.coverage) addCoverage(lines, *root.coverage, verbose);
  if (root.completeness) addCompleteness(lines, *root.completeness);
  return lines;
}

// Used both for a root's own lines and for the active targets of a diagnostics export, so the
// lines must make sense without a root line directly above them. The pipeline line is always
// there; the scan buffer and its context are tested separately, and either may appear without the
// other.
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
  // Everything after this point reads the visualization part, so nothing may be added below that
  // should also appear without it.
  if (!visualization) return lines;
  // "samples" is the number of recent durations and not a time. A last duration of 12.3456 prints
  // as "12.346ms", and a missing one as "none".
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

std::vector<std::string> developerDiagnosticsLines(const QuorrelCLIExactRootDeveloperDiagnostics& developer) {
  std::vector<std::string> lines{"  developer-root " + escaped(developer.exactRootPath)};
  // Two missing values have defaults here: a missing sample phase reads "legacy_unspecified", and
  // a missing runtime flag counts as true. A reply that doesn't carry the flag therefore prints
  // "present-after-operation=true", the same as one that sets it.
  lines.push_back(fmt::format(
      "  runtime actor={} scan-generation={} published-version={} sample-phase={} present-after-operation={} "
      "captured-at={}",
      developer.actorInstanceID.text(), developer.scanGeneration, developer.publishedVersion,
      developer.runtimeSamplePhase ? rawValue(*developer.runtimeSamplePhase) : "legacy_unspecified",
      flagText(developer.runtimePresentAfterOperation.value_or(true)), timestampText(developer.capturedAtUnixSeconds)));
  // The footprint may be missing and then reads "unavailable", which keeps a failed measurement
  // apart from 0 bytes; the installed memory is always a number.
  lines.push_back(fmt::format("  process phys-footprint-bytes={} installed-ram-bytes={} measurement={}",
                              developer.processPhysicalFootprintBytes
                                  ? fmt::format("{}", *developer.processPhysicalFootprintBytes)
                                  : "unavailable",
                              developer.installedPhysicalMemoryBytes, escaped(developer.processMemoryMeasurement)));
  lines.push_back(fmt::format("  retention automatic-completed-scan-release={} maximum-closed-scans={}",
                              flagText(developer.automaticCompletedScanReleaseEnabled),
                              developer.maximumRetainedClosedScans));
  if (const auto& sample = developer.currentTimelineSample) {
    lines.push_back(fmt::format(
        "  timeline-current model={} schema={} captured-at={} phys-footprint-bytes={} total-system-bytes={}",
        escaped(sample->modelIdentifier), sample->schemaVersion, timestampText(sample->recordedAtUnixSeconds),
        sample->processPhysicalFootprintBytes,
        sample->totalSystemBytes ? fmt::format("{}", *sample->totalSystemBytes) : "unavailable"));
  }
  // The viewer line comes first and is always printed. The retained memory and control lines add
  // detail to it and follow only when the reply has those parts; the control part doesn't depend
  // on `viewer` being present.
  lines.push_back(viewerLine(developer));
  if (developer.viewer && developer.viewer->presentation) addRetainedViewer(lines, *developer.viewer->presentation);
  if (developer.control) addViewerControl(lines, *developer.control);
  return lines;
}

}  // namespace quorrel::VolumeStatusText
