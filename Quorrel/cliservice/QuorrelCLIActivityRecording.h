#pragma once

#include "Quorrel/analytics/AnalyticsEvent.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// The analytics activity recorder as the local CLI service sees it: it marks the tool as used and
// counts answered commands, one at a time on the recorder's own queue; `done` (may be empty) runs
// there afterwards. Recording off, both do nothing but run `done`.
class QuorrelCLIActivityRecording {
 public:
  virtual ~QuorrelCLIActivityRecording() = default;

  virtual void recordCLIUsed(Task done) = 0;
  virtual void recordCLICommand(AnalyticsEvent::CLICommand command, AnalyticsEvent::CLIOutcome outcome,
                                AnalyticsEvent::DurationBucket duration, Task done) = 0;
};

}  // namespace quorrel
