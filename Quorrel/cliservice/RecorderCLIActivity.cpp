#include "Quorrel/cliservice/RecorderCLIActivity.h"

#include <utility>

namespace quorrel {

RecorderCLIActivity::RecorderCLIActivity(std::shared_ptr<AnalyticsActivityRecorder> recorder)
    : recorder_(std::move(recorder)) {}

void RecorderCLIActivity::updateCLIActivity(std::move_only_function<void(CLIActivity&)> change, Task done) {
  recorder_->perform([change = std::move(change), done = std::move(done)](AnalyticsActivityRecorder& recorder) mutable {
    CLIActivity state{.enabled = recorder.enabled,
                      .cliUsedPending = recorder.cliUsedPending,
                      .cliUsedSent = recorder.cliUsedSent,
                      .cliCommands = {}};
    for (const auto& [key, count] : recorder.cliCommands) {
      state.cliCommands.emplace(CLIKey{key.command, key.outcome, key.duration}, count);
    }
    change(state);
    recorder.cliUsedPending = state.cliUsedPending;
    recorder.cliUsedSent = state.cliUsedSent;
    recorder.cliCommands.clear();
    for (const auto& [key, count] : state.cliCommands) {
      recorder.cliCommands.emplace(AnalyticsCLIKey{key.command, key.outcome, key.duration}, count);
    }
    if (done) {
      done();
    }
  });
}

}  // namespace quorrel
