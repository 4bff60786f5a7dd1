#include "cli/TextOutput.h"

#include <fmt/format.h>
#include <map>

#include "core/cliprotocol/QuorrelCLIText.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel::TextOutput {
namespace {

std::string shown(std::string_view text) { return QuorrelCLIText::escapedForTerminal(text); }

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
  };
  const auto found = titles.find(code);
  return found == titles.end() ? std::string_view(code) : std::string_view(found->second);
}

std::string header(const QuorrelCLIResponse& reply) {
  if (reply.ok) return "Quorrel: " + shown(title(reply.code));
  return "Quorrel: " + shown(reply.code) + " \u2014 " + (reply.message ? shown(*reply.message) : "unknown error");
}

const std::vector<QuorrelCLIVolumeStatus>& rootsOf(const QuorrelCLIResponse& reply, std::string_view command) {
  if (command == "scans.list" && reply.scans) return *reply.scans;
  return reply.volumes;
}

void addWatchContract(std::vector<std::string>& lines, const QuorrelCLIResponse& reply, std::string_view command) {
  for (const auto& root : rootsOf(reply, command)) {
    if (root.watchDegradationContract) {
      lines.push_back("Watch degradation contract: " + shown(*root.watchDegradationContract));
      return;
    }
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
  lines.push_back(fmt::format("Query: {} matched, {} returned, {} visited, published version {}", found.result.totalMatched,
                              found.result.matches.size(), found.result.visitedNodes, found.publishedVersion));
  for (const auto& match : found.result.matches) {
    lines.push_back(fmt::format("{}\t{}\t{}", match.sizeBytes, rawValue(match.nodeKind), shown(match.path)));
  }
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
  if (command == "scans.list") lines.push_back(fmt::format("Scans ({}):", rootsOf(reply, command).size()));
  if (!verbose && !command.starts_with("settings.safe-mode.")) addWatchContract(lines, reply, command);
  addAnalyticsRecords(lines, reply);
  addQueryResult(lines, reply);
  if (command == "watch.performance") addWatchSummary(lines, reply);
  if (verbose && reply.instance) {
    lines.push_back(fmt::format("Answered by: Quorrel pid {} (instance {})", reply.instance->processID,
                                shown(reply.instance->instanceID)));
  }
  std::string text;
  for (const auto& line : lines) {
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

}  // namespace quorrel::TextOutput
