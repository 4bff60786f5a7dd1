#pragma once

#include <memory>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/cliservice/QuorrelCLIActivityRecording.h"

namespace quorrel {

// The app's activity recorder as the local command-line service records into it: the tool's use
// and per-command counts are the recorder's own, changed on the recorder's queue, so that they
// leave with its periodic flush like every other count.
class RecorderCLIActivity final : public QuorrelCLIActivityRecording {
 public:
  explicit RecorderCLIActivity(std::shared_ptr<AnalyticsActivityRecorder> recorder);

  void updateCLIActivity(std::move_only_function<void(CLIActivity&)> change, Task done) override;

 private:
  std::shared_ptr<AnalyticsActivityRecorder> recorder_;
};

}  // namespace quorrel
