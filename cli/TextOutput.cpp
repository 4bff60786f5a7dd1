/*
 * Turns one decoded reply into the text a person reads in the terminal. `render` starts a list of
 * lines with the header and passes that list to the add functions in turn; they append to it, so
 * the order of the calls is the order on screen. A section whose part of the reply is missing adds
 * nothing, which lets one sequence serve the replies to different commands; only a few steps also
 * look at the command's name. The lines for roots and performance counters come from
 * VolumeStatusText, which escapes its own texts.
 */
#include "cli/TextOutput.h"

#include <fmt/format.h>
#include <map>

#include "cli/VolumeStatusText.h"
#include "platform/format/DisplayText.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel::TextOutput {
namespace {

// Numbers and rawValue names join a line as they are, but a text field added to any section has to
// pass through here first, since `render` joins the finished lines without looking at them again.
std::string shown(std::string_view text) { return escapedForDisplay(text); }

// Falls back to the code itself, so a code without an entry still gives a header. The result is a
// view into the static table or into `code`, so the caller's string must outlive it; `header`
// copies it at once through `shown`.
std::string_view title(const std::string& code) {
  static const std::map<std::string, std::string, std::less<>> titles{
      {"safe_mode_status", "Read-Only Mode status"},
      {"safe_mode_on", "Read-Only Mode enabled"},
      {"safe_mode_disabled", "Read-Only Mode disabled"},
      {"action_allowed", "Action allowed"},
      {"analytics_status", "Analytics status"},
      {"analytics_inspect", "Analytics inspection"},
      {"analytics_enabled", "Analytics enabled"},
      {"analytics_disabled", "Analytics disabled"},
      {"analytics_history_cleared", "Analytics local history cleared"},
      {"diagnostics_export", "Diagnostics export"},
      {"viewer_diagnostics", "Viewer diagnostics"},
      {"updates_status", "Software update status"},
  };
  const auto found = titles.find(code);
  return found == titles.end() ? std::string_view(code) : std::string_view(found->second);
}

// A success code is replaced by its title, so "safe_mode_on" gives "Quorrel: Read-Only Mode
// enabled", while a refusal keeps its raw code in front of the message. The line is never empty,
// and the joining in `render` relies on that.
std::string header(const QuorrelCLIResponse& reply) {
  if (reply.ok) return "Quorrel: " + shown(title(reply.code));
  return "Quorrel: " + shown(reply.code) + " \u2014 " + (reply.message ? shown(*reply.message) : "unknown error");
}

// Picks the list that the root sections walk. Only "scans.list" reads `scans`, falling back to
// `volumes` when that list is missing; one that is present but empty is still used. The reference
// points into `reply` and is valid only as long as the reply is.
const std::vector<QuorrelCLIVolumeStatus>& rootsOf(const QuorrelCLIResponse& reply, std::string_view command) {
  if (command == "scans.list" && reply.scans) return *reply.scans;
  return reply.volumes;
}

// Stops at the first root that carries a contract, so five watched roots give one line and not
// five. Roots without one are passed over.
void addWatchContract(std::vector<std::string>& lines, const QuorrelCLIResponse& reply, std::string_view command) {
  for (const auto& root : rootsOf(reply, command)) {
    if (root.watchDegradationContract) {
      lines.push_back("Watch degradation contract: " + shown(*root.watchDegradationContract));
      return;
    }
  }
}

void addRoots(std::vector<std::string>& lines, const QuorrelCLIResponse& reply, std::string_view command, bool verbose) {
  if (command == "scans.list") lines.push_back(fmt::format("Scans ({}):", rootsOf(reply, command).size()));
  // `render` tests the same prefix before it adds the contract line. The two tests must agree, or
  // a contract would appear for roots that were not printed.
  if (command.starts_with("settings.safe-mode.") && !verbose) return;
  for (const auto& root : rootsOf(reply, command)) {
    std::ranges::move(VolumeStatusText::volumeStatusLines(root, verbose), std::back_inserter(lines));
  }
}

// A text-to-count map as ["key": 1, "other": 2]; an empty one as [:].
std::string countsText(const std::map<std::string, std::int64_t>& counts) {
  if (counts.empty()) return "[:]";
  std::string text;
  // The map yields its keys in sorted order, so equal counts give equal text. `text` is empty for
  // the first pair only, which therefore gets no separator.
  for (const auto& [key, count] : counts) text += fmt::format("{}\"{}\": {}", text.empty() ? "" : ", ", shown(key), count);
  return "[" + text + "]";
}

void addDiagnosticsExport(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.diagnosticsExport) return;
  const auto& exported = *reply.diagnosticsExport;
  if (exported.appVersion && exported.appBuild) {
    lines.push_back("Quorrel " + shown(*exported.appVersion) + " (" + shown(*exported.appBuild) + ")");
  }
  lines.push_back(fmt::format("Diagnostics export: {} active scans, {} watched targets", exported.activeScanCount,
                              exported.watchedTargetCount));
  lines.push_back("Lifecycle counts: " + countsText(exported.lifecycleCounts));
  lines.push_back("Watch state counts: " + countsText(exported.watchStateCounts));
  // The disabled state gets a line of its own, so that missing counters are not read as a lack of
  // activity. The return also skips any target diagnostics the reply holds.
  if (!exported.debugDiagnosticsEnabled) {
    lines.push_back("Debug performance counters: disabled");
    return;
  }
  for (const auto& diagnostics : exported.activeTargetDiagnostics) {
    std::ranges::move(VolumeStatusText::performanceDiagnosticsLines(diagnostics), std::back_inserter(lines));
  }
}

void addWatchSummary(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.volumes.empty()) {
    lines.push_back(fmt::format("Watch: {} root(s) being watched (code: watch_performance_active)", reply.volumes.size()));
    return;
  }
  lines.push_back("Watch: no roots are being watched (code: watch_performance_idle)");
  lines.push_back(
      "  No roots are being watched. Watch is off (snapshot tier); run `quorrel watch start ROOT` to enable live "
      "monitoring, then retry.");
}

void addAnalytics(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.analytics) return;
  const auto& analytics = *reply.analytics;
  lines.push_back(fmt::format("Analytics: {} ({}, {})", analytics.enabled ? "enabled" : "disabled",
                              rawValue(analytics.configurationState),
                              analytics.environment ? rawValue(*analytics.environment) : "unknown"));
  // The counts below are printed in this state too, so the note comes first to say that those
  // events stay on this machine.
  if (analytics.configurationState == QuorrelCLIAnalyticsConfigurationState::notConfigured) {
    lines.push_back(
        "This build cannot transmit analytics: no TelemetryDeck routing is compiled in. The queue below is retained "
        "locally for inspection only and will never be uploaded by this build.");
  }
  lines.push_back(fmt::format("Pending: {} events, {} bytes", analytics.pendingCount, analytics.pendingBytes));
  lines.push_back(fmt::format("Recently sent: {} events, {} bytes", analytics.recentlySentCount, analytics.recentlySentBytes));
  if (analytics.oldestPendingTimestamp) lines.push_back("Oldest pending: " + shown(*analytics.oldestPendingTimestamp));
  if (analytics.lastAcceptedTimestamp) lines.push_back("Last accepted: " + shown(*analytics.lastAcceptedTimestamp));
  if (analytics.destinationHostname) lines.push_back("Destination: " + shown(*analytics.destinationHostname));
}

void addUpdates(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.updates) return;
  const auto& updates = *reply.updates;
  lines.push_back(fmt::format("Updates: {}", rawValue(updates.phase)));
  lines.push_back(shown(updates.summary));
  if (updates.channel) {
    const bool stable = *updates.channel == QuorrelCLIUpdateChannel::production;
    lines.push_back(fmt::format("Channel: {}", stable ? "stable" : rawValue(*updates.channel)));
  }
  if (updates.feedHostname) lines.push_back("Feed host: " + shown(*updates.feedHostname));
  lines.push_back("Current version: " + shown(updates.currentVersion) + " (" + shown(updates.currentBuild) + ")");
  if (updates.relaunchReadiness) lines.push_back(fmt::format("Relaunch: {}", rawValue(*updates.relaunchReadiness)));
  if (updates.blockingActivities && !updates.blockingActivities->empty()) {
    std::string activities;
    for (const auto& activity : *updates.blockingActivities) activities += (activities.empty() ? "" : ", ") + shown(activity);
    lines.push_back("Waiting for: " + activities);
  }
  if (updates.detail) lines.push_back(shown(*updates.detail));
}

void addAnalyticsRecords(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.analyticsRecords) return;
  for (const auto& record : *reply.analyticsRecords) {
    lines.push_back(fmt::format("{}  {}  {}  {} bytes  retries={}", rawValue(record.state), shown(record.eventName),
                                shown(record.createdTimestamp), record.byteSize, record.retryCount));
    lines.push_back(shown(record.rawJSON));
  }
}

void addQueryResult(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.investigationQueryResult) return;
  const auto& found = *reply.investigationQueryResult;
  // The second number is the size of the list below, so it equals the number of match lines that
  // follow; 500 matches with 100 in the list print "500 matched, 100 returned".
  lines.push_back(fmt::format("Query: {} matched, {} returned, {} visited, published version {}", found.result.totalMatched,
                              found.result.matches.size(), found.result.visitedNodes, found.publishedVersion));
  for (const auto& match : found.result.matches) {
    lines.push_back(fmt::format("{}\t{}\t{}", match.sizeBytes, rawValue(match.nodeKind), shown(match.path)));
  }
}

void addValidationErrors(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.investigationQueryError) return;
  for (const auto& error : reply.investigationQueryError->validationErrors) {
    lines.push_back("Validation: " + shown(error.field) + " " + std::string(rawValue(error.code)) + " \u2014 " + shown(error.message));
  }
}

// The distinct byte count is optional. With it, three objects and 8192 bytes print "3 copies; 8192
// distinct duplicate allocated bytes; 0 shared extent bytes", where a missing share counts as 0.
// Without it, the line gives the other figure and labels it as an upper bound.
std::string duplicateGroupLine(const QuorrelCLIDuplicateGroup& group) {
  if (group.distinctAllocatedDuplicateBytes) {
    return fmt::format("{}\t{} copies; {} distinct duplicate allocated bytes; {} shared extent bytes", shown(group.id),
                       group.objects.size(), *group.distinctAllocatedDuplicateBytes,
                       group.sharedExtentBytesWithinGroup.value_or(0));
  }
  return fmt::format("{}\t{} copies; {} allocated-byte upper bound", shown(group.id), group.objects.size(),
                     group.allocatedBytesUpperBound);
}

void addDuplicates(std::vector<std::string>& lines, const QuorrelCLIResponse& reply) {
  if (!reply.duplicateAnalysis) return;
  const auto& analysis = *reply.duplicateAnalysis;
  const auto& progress = analysis.progress;
  const auto beforeLimit = analysis.coverage ? analysis.coverage->verifiedGroupCountBeforeLimit : std::nullopt;
  // Both numbers appear only when the limit cut something: 120 before it and 50 in the progress
  // give "120 verified groups found, 50 shown", while 50 and 50, or no number before the limit,
  // give "50 verified groups".
  const std::string groups = beforeLimit && progress.verifiedGroupCount < *beforeLimit
                                 ? fmt::format("{} verified groups found, {} shown", *beforeLimit, progress.verifiedGroupCount)
                                 : fmt::format("{} verified groups", progress.verifiedGroupCount);
  lines.push_back("Duplicates: " + shown(analysis.state) + ", " + shown(analysis.phase) + ", " + groups);
  lines.push_back(fmt::format("Visited {} nodes; sampled {} bytes; staged verification read {} bytes",
                              progress.visitedNodeCount, progress.sampledBytes, progress.fullyHashedBytes));
  if (analysis.coverage) {
    std::string coverage = std::string("Coverage: ") + (analysis.coverage->isComplete ? "complete" : "partial");
    for (const auto& issue : analysis.coverage->issues) coverage += fmt::format("  {}: {}", shown(issue.code), issue.count);
    lines.push_back(coverage);
  }
  // A missing group list is walked as an empty one. `value_or` returns a copy, which the
  // range-based loop keeps alive until it ends.
  for (const auto& group : analysis.groups.value_or(std::vector<QuorrelCLIDuplicateGroup>{})) {
    lines.push_back(duplicateGroupLine(group));
    for (const auto& object : group.objects) {
      for (const auto& path : object.paths) lines.push_back("  " + shown(path));
    }
  }
  if (analysis.nextCursor) lines.push_back("Next cursor: " + shown(*analysis.nextCursor));
}

}  // namespace

std::string render(const QuorrelCLIResponse& reply, std::string_view command, bool verbose) {
  std::vector<std::string> lines{header(reply)};
  if (reply.refreshRate) lines.push_back("Refresh rate: " + shown(*reply.refreshRate));
  if (reply.safeModeEnabled) lines.push_back(std::string("Read-Only Mode: ") + (*reply.safeModeEnabled ? "on" : "off"));
  if (reply.operationDurationMilliseconds) {
    lines.push_back(fmt::format("Operation duration: {:.3f} ms", *reply.operationDurationMilliseconds));
  }
  if (reply.remediation) lines.push_back("Remediation: " + shown(*reply.remediation));
  addRoots(lines, reply, command, verbose);
  // With `verbose`, each root's own lines already carry its contract, and this line would repeat
  // it.
  if (!verbose && !command.starts_with("settings.safe-mode.")) addWatchContract(lines, reply, command);
  addAnalytics(lines, reply);
  addDiagnosticsExport(lines, reply);
  addUpdates(lines, reply);
  addAnalyticsRecords(lines, reply);
  addQueryResult(lines, reply);
  addValidationErrors(lines, reply);
  addDuplicates(lines, reply);
  // Tested by command and not by content, because the summary also speaks when `volumes` is empty
  // and would otherwise add its idle text to replies on other subjects.
  if (command == "watch.performance") addWatchSummary(lines, reply);
  if (verbose && reply.instance) {
    lines.push_back(fmt::format("Answered by: Quorrel pid {} (instance {})", reply.instance->processID,
                                shown(reply.instance->instanceID)));
  }
  std::string text;
  for (const auto& line : lines) {
    // The separator goes before a line, so the text ends without a newline, which the printing
    // code adds. Only the header meets an empty `text`; an empty line later on still gets its line
    // feed.
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

}  // namespace quorrel::TextOutput
