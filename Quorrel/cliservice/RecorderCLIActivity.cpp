/*
 * Passes each usage record to the shared recorder as a closure for its perform(), which makes the
 * record and then signals completion.
 */
#include "Quorrel/cliservice/RecorderCLIActivity.h"

#include <utility>

namespace quorrel {

RecorderCLIActivity::RecorderCLIActivity(std::shared_ptr<AnalyticsActivityRecorder> recorder)
    : recorder_(std::move(recorder)) {}

void RecorderCLIActivity::recordCLIUsed(Task done) {
  recorder_->perform([done = std::move(done)](AnalyticsActivityRecorder& recorder) mutable {
    recorder.recordCLIUsed();
    // The callback may be empty, hence the test; it runs after the record call has returned, in
    // the same closure.
    if (done) {
      done();
    }
  });
}

void RecorderCLIActivity::recordCLICommand(AnalyticsEvent::CLICommand command, AnalyticsEvent::CLIOutcome outcome,
                                           AnalyticsEvent::DurationBucket duration, Task done) {
  recorder_->perform([command, outcome, duration, done = std::move(done)](AnalyticsActivityRecorder& recorder) mutable {
    recorder.recordCLICommand(command, outcome, duration);
    if (done) {
      done();
    }
  });
}

}  // namespace quorrel
