#pragma once

#include <memory>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/cliservice/QuorrelCLIActivityRecording.h"

namespace quorrel {

// The app's activity recorder as the local command-line service records into it, so that the
// tool's use and per-command counts leave with the recorder's periodic flush like every other count.
class RecorderCLIActivity final : public QuorrelCLIActivityRecording {
 public:
  explicit RecorderCLIActivity(std::shared_ptr<AnalyticsActivityRecorder> recorder);

  void recordCLIUsed(Task done) override;
  void recordCLICommand(AnalyticsEvent::CLICommand command, AnalyticsEvent::CLIOutcome outcome,
                        AnalyticsEvent::DurationBucket duration, Task done) override;

 private:
  std::shared_ptr<AnalyticsActivityRecorder> recorder_;
};

}  // namespace quorrel
