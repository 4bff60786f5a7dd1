#pragma once

#include <cstdint>
#include <limits>
#include <map>

#include "Quorrel/analytics/AnalyticsEvent.h"

namespace quorrel {

// The key of one usage count of the command-line tool.
struct CLIKey {
  AnalyticsEvent::CLICommand command = AnalyticsEvent::CLICommand::health;
  AnalyticsEvent::CLIOutcome outcome = AnalyticsEvent::CLIOutcome::succeeded;
  AnalyticsEvent::DurationBucket duration = AnalyticsEvent::DurationBucket::underOneSecond;

  friend auto operator<=>(const CLIKey&, const CLIKey&) = default;
};

// The activity recorder's state about the command-line tool: whether recording is on, the
// "tool was used" summary (waiting or already sent) and the per-command counts. Sending the
// summaries and clearing these fields is the recorder's work; the local CLI service only marks
// and counts.
struct CLIActivity {
  bool enabled = false;
  bool cliUsedPending = false;
  bool cliUsedSent = false;
  std::map<CLIKey, std::int64_t> cliCommands;

  // While recording, marks the tool as used unless that was reported already.
  void markCLIUsed() {
    if (enabled && !cliUsedSent) {
      cliUsedPending = true;
    }
  }

  // While recording, adds one to the count under `key`; a count at the largest value stays there.
  void count(const CLIKey& key) {
    if (!enabled) {
      return;
    }
    std::int64_t& value = cliCommands[key];
    if (value < std::numeric_limits<std::int64_t>::max()) {
      ++value;
    }
  }

  friend bool operator==(const CLIActivity&, const CLIActivity&) = default;
};

}  // namespace quorrel
